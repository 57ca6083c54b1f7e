#pragma once
// Minimal PNG writer (8-bit RGB, uncompressed deflate blocks) for contact sheets.
#include <cstdint>
#include <string>
#include <vector>

namespace mmsheet {

// rgb holds width * height * 3 bytes, rows top to bottom. False on an I/O error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace mmsheet
