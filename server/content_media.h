#pragma once
// Whether a content file is a whole, decodable sound or picture: the WAV
// header, format and sample data, and the PNG chunks with their image data
// inflated to exactly the rows the header promises.
#include <string>
#include <string_view>

namespace server {

// Empty when the bytes are a usable file; otherwise what is wrong.
std::string WavProblem(std::string_view bytes);
std::string PngProblem(std::string_view bytes);

}  // namespace server
