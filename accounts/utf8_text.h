#pragma once
// Text as Unicode characters (code points) over UTF-8 bytes. Invalid bytes
// decode as U+FFFD, one per maximal ill-formed part, so any bytes decode.
#include <string>
#include <string_view>

namespace Marblemoor {

std::u32string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view chars);

}  // namespace Marblemoor
