#pragma once
// Pieces for building request addresses.
#include <string>
#include <string_view>

namespace platform {

// Percent-encodes every byte except the unreserved characters
// A-Z a-z 0-9 - . _ ~, so the result is safe as one path segment (a "/" in
// the value becomes %2F). Uses upper-case hex digits.
std::string PercentEncodePathSegment(std::string_view value);

}  // namespace platform
