#include "server/content_routes.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "server/json_reply.h"

namespace server {
namespace {

void ServeFrom(const std::filesystem::path& folder, std::string_view extension, std::string_view contentType,
               const Request& req, Response& res) {
  const std::string name = req.matches[1] + std::string(extension);
  std::optional<std::filesystem::path> file = ResolveInside(folder, name);
  if (!file) {
    ReplyError(res, 404, "no such file");
    return;
  }
  res.status = 200;
  res.contentType = contentType;
  res.file = std::move(*file);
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

// Where the kernel's walk of `path` ends, following every link: the file
// is opened and its descriptor asked for its path (three system calls
// instead of one per component). Empty when it is no regular file.
std::optional<std::filesystem::path> OpenedRealPath(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::filesystem::path> real;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n > 0 && static_cast<size_t>(n) < sizeof target) {
      real = std::filesystem::path(std::string(target, static_cast<size_t>(n)));
    } else {
      std::error_code ec;  // no /proc: the slow walk
      real = std::filesystem::canonical(path, ec);
      if (ec) real.reset();
    }
  }
  ::close(fd);
  return real;
}

}  // namespace

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::optional<fs::path> root = CanonicalFolder(folder);
  if (!root) return std::nullopt;
  const fs::path requested(name);
  if (requested.is_absolute() || requested.has_root_name()) return std::nullopt;
  const std::optional<fs::path> resolved = OpenedRealPath(*root / requested);
  if (!resolved) return std::nullopt;
  // Inside means: root is a leading run of whole components of the result.
  auto [rootEnd, resolvedAt] = std::mismatch(root->begin(), root->end(), resolved->begin(), resolved->end());
  if (rootEnd != root->end() || resolvedAt == resolved->end()) return std::nullopt;
  return resolved;
}

void RegisterContentRoutes(Router& router, const std::filesystem::path& contentDir) {
  router.Get("/audio/{name}.wav", [folder = contentDir / "audio"](const Request& req, Response& res) {
    ServeFrom(folder, ".wav", "audio/wav", req, res);
  }, Router::Work::kQuick);
  router.Get("/sprites/{name}.png", [folder = contentDir / "sprites"](const Request& req, Response& res) {
    ServeFrom(folder, ".png", "image/png", req, res);
  }, Router::Work::kQuick);
}

}  // namespace server
