#include "server/content_routes.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "server/content_cache.h"
#include "server/json_reply.h"

namespace server {
namespace {

void ServeFrom(const std::filesystem::path& folder, std::string_view extension, std::string_view contentType,
               const Request& req, Response& res) {
  thread_local std::string path;  // the cache's key: folder/name
  path.assign(folder.native()).append("/").append(req.matches[1]).append(extension);
  if (std::shared_ptr<const std::string> bytes = SmallFileCache::Find(path)) {
    res.status = 200;
    res.contentType = contentType;
    res.sharedBody = std::move(bytes);
    return;
  }
  const std::string name = req.matches[1] + std::string(extension);
  std::optional<InsideFile> file = OpenInside(folder, name);
  if (!file) {
    ReplyError(res, 404, "no such file");
    return;
  }
  res.status = 200;
  res.contentType = contentType;
  if (std::shared_ptr<const std::string> bytes = SmallFileCache::Keep(path, *file->opened)) {
    res.sharedBody = std::move(bytes);
    return;
  }
  res.file = std::move(file->path);
  res.opened = std::move(file->opened);
}

}  // namespace

namespace {

// The folder's canonical path, remembered per thread: content folders do
// not move while the service runs, and resolving one costs a system call
// per component.
std::optional<std::filesystem::path> CanonicalFolder(const std::filesystem::path& folder) {
  thread_local std::unordered_map<std::string, std::filesystem::path> known;
  if (auto it = known.find(folder.native()); it != known.end()) return it->second;
  std::error_code ec;
  std::filesystem::path root = std::filesystem::canonical(folder, ec);
  if (ec) return std::nullopt;
  if (known.size() > 64) known.clear();
  known.emplace(folder.native(), root);
  return root;
}

// Where the kernel's walk of `path` ends, following every link, with the
// file opened there: its descriptor is asked for its path (one system call
// instead of one per component). Nothing when it is no regular file.
std::optional<InsideFile> OpenRealPath(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  InsideFile file{{}, std::make_shared<const OpenedFile>(fd, static_cast<std::uint64_t>(info.st_size))};
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target);
  if (n > 0 && static_cast<size_t>(n) < sizeof target) {
    file.path = std::string(target, static_cast<size_t>(n));
  } else {
    std::error_code ec;  // no /proc: the slow walk
    file.path = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
  }
  return file;
}

}  // namespace

std::optional<InsideFile> OpenInside(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::optional<fs::path> root = CanonicalFolder(folder);
  if (!root) return std::nullopt;
  const fs::path requested(name);
  if (requested.is_absolute() || requested.has_root_name()) return std::nullopt;
  std::optional<InsideFile> resolved = OpenRealPath(*root / requested);
  if (!resolved) return std::nullopt;
  // Inside means: root is a leading run of whole components of the result.
  auto [rootEnd, resolvedAt] =
      std::mismatch(root->begin(), root->end(), resolved->path.begin(), resolved->path.end());
  if (rootEnd != root->end() || resolvedAt == resolved->path.end()) return std::nullopt;
  return resolved;
}

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name) {
  std::optional<InsideFile> file = OpenInside(folder, name);
  if (!file) return std::nullopt;
  return std::move(file->path);
}

void RegisterContentRoutes(Router& router, const std::filesystem::path& contentDir) {
  router.Get("/audio/{name}.wav", [folder = contentDir / "audio"](const Request& req, Response& res) {
    ServeFrom(folder, ".wav", "audio/wav", req, res);
  }, Router::Work::kQuick);
  router.Get("/sprites/{name}.png", [folder = contentDir / "sprites"](const Request& req, Response& res) {
    ServeFrom(folder, ".png", "image/png", req, res);
  }, Router::Work::kQuick);
  router.Get("/mmpdfs/books/{name}.pdf", [folder = contentDir / "books"](const Request& req, Response& res) {
    ServeFrom(folder, ".pdf", "application/pdf", req, res);
  }, Router::Work::kQuick);
}

}  // namespace server
