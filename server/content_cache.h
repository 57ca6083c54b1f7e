#pragma once
// Small content files (pictures and sounds) kept in memory, per thread:
// a request for one costs a stat of its path and one write, instead of
// opening, resolving, sending and closing the file. An entry is used only
// while the path still leads to the very file it was read from (same
// device, inode, size and change times), so a replaced, edited or
// re-linked file is read again, and checked again for being inside its
// folder. Files changed within the last second are not kept (they may
// still be being written).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/http_types.h"

namespace server {

class SmallFileCache {
 public:
  static constexpr std::uint64_t kMaxFileBytes = 64 * 1024;
  static constexpr std::uint64_t kBytesPerThread = 4 * 1024 * 1024;

  // The bytes kept for `path`, when the file there is still the one they
  // were read from; else null.
  static std::shared_ptr<const std::string> Find(const std::string& path);
  // Reads the opened file (the one `path` led to) and keeps its bytes when
  // it is small and settled at `now`; null when it is not kept.
  static std::shared_ptr<const std::string> Keep(
      const std::string& path, const OpenedFile& file,
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
  // Bytes kept by this thread.
  static std::uint64_t BytesKept();
};

}  // namespace server
