#pragma once
// The game content this build made, and reading one of its files whole.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gamecontent {

inline const std::filesystem::path kContent = std::filesystem::path(MM_BINARY_DIR) / "game-content";

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace gamecontent
