#pragma once
// Escaping of values put into share addresses.
#include <string>
#include <string_view>

namespace Marblemoor {

// The form encoding of web addresses: letters, digits and "-_.~" stay,
// a space becomes "+", every other byte "%XX" (upper-case hex).
std::string FormEscape(std::string_view text);

}  // namespace Marblemoor
