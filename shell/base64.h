#pragma once
// Base64 (the standard alphabet with "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace Lumora::UI {

std::string Base64Encode(std::string_view bytes);
// The bytes of a Base64 text; spaces, tabs and line breaks are skipped.
// None when the text has another character, a wrong length or padding
// anywhere but at the end.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace Lumora::UI
