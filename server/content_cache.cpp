/*
 * Keeps the bytes of small files in a map per thread, keyed by path. Keep reads an already opened
 * file and stores its bytes with the identity fstat gave; Find compares that identity with a fresh
 * stat of the path and drops the entry when they differ. The bytes are handed out as shared
 * pointers, so a caller can go on using them after the entry is evicted.
 */
#include "server/content_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <unordered_map>

namespace server {
namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  explicit Identity(const struct stat& info)
      : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim), changed(info.st_ctim) {}
  bool operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

struct Entry {
  Identity identity;
  std::shared_ptr<const std::string> bytes;
};

struct ThreadCache {
  std::unordered_map<std::string, Entry> entries;
  std::uint64_t bytes = 0;

  // The size is taken off first, because the iterator is dead once the entry is erased.
  void Erase(std::unordered_map<std::string, Entry>::iterator it) {
    bytes -= it->second.bytes->size();
    entries.erase(it);
  }
};

ThreadCache& Cache() {
  // Each thread has its own map and byte count, so no lock is taken.
  thread_local ThreadCache cache;
  return cache;
}

// Changed within the last second, or stamped in the future.
bool Unsettled(const struct stat& info, std::chrono::system_clock::time_point now) {
  // With now at second 100, a stamp of 99 or later is unsettled and one of 98 is settled.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  for (const timespec& stamp : {info.st_mtim, info.st_ctim}) {
    if (stamp.tv_sec >= seconds - 1) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<const std::string> SmallFileCache::Find(const std::string& path) {
  ThreadCache& cache = Cache();
  auto it = cache.entries.find(path);
  if (it == cache.entries.end()) return nullptr;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(Identity(info) == it->second.identity)) {
    cache.Erase(it);
    return nullptr;
  }
  return it->second.bytes;
}

std::uint64_t SmallFileCache::BytesKept() { return Cache().bytes; }

std::shared_ptr<const std::string> SmallFileCache::Keep(const std::string& path, const OpenedFile& file,
                                                        std::chrono::system_clock::time_point now) {
  // A NUL would cut the path short in Find's stat, which would then look at another file.
  if (file.size > kMaxFileBytes || path.find('\0') != std::string::npos) return nullptr;
  struct stat info {};
  // Taken before the read, so a write during it leaves a newer change time on the file and the
  // next Find drops the entry.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || Unsettled(info, now)) return nullptr;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return nullptr;
  auto bytes = std::make_shared<std::string>(static_cast<size_t>(info.st_size), '\0');
  for (size_t done = 0; done < bytes->size();) {
    const ssize_t n = ::pread(file.fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;  // shrank while read: not kept
    done += static_cast<size_t>(n);
  }
  ThreadCache& cache = Cache();
  // The old entry goes first, so that its bytes are not counted twice when room is made below.
  if (auto old = cache.entries.find(path); old != cache.entries.end()) cache.Erase(old);
  while (!cache.entries.empty() && cache.bytes + bytes->size() > kBytesPerThread) cache.Erase(cache.entries.begin());
  cache.bytes += bytes->size();
  cache.entries.insert_or_assign(path, Entry{Identity(info), bytes});
  return bytes;
}

}  // namespace server
