#include "server/content_routes.h"

#include <algorithm>
#include <string>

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

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path requested(name);
  if (requested.is_absolute() || requested.has_root_name()) return std::nullopt;
  const fs::path resolved = fs::canonical(root / requested, ec);
  if (ec) return std::nullopt;
  // Inside means: root is a leading run of whole components of the result.
  auto [rootEnd, resolvedAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  if (rootEnd != root.end() || resolvedAt == resolved.end()) return std::nullopt;
  if (!fs::is_regular_file(resolved, ec) || ec) return std::nullopt;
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
