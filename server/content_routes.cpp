#include "server/content_routes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "server/json_reply.h"

namespace server {
namespace {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(data).str();
}

void ServeFrom(const std::filesystem::path& folder, std::string_view extension, std::string_view contentType,
               const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1].str() + std::string(extension);
  std::optional<std::filesystem::path> file = ResolveInside(folder, name);
  std::optional<std::string> data = file ? ReadWholeFile(*file) : std::nullopt;
  if (!data) {
    ReplyError(res, 404, "no such file");
    return;
  }
  res.status = 200;
  res.set_content(std::move(*data), std::string(contentType));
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
  router.Get("/audio/{name}.wav", [folder = contentDir / "audio"](const httplib::Request& req, httplib::Response& res) {
    ServeFrom(folder, ".wav", "audio/wav", req, res);
  });
  router.Get("/sprites/{name}.png", [folder = contentDir / "sprites"](const httplib::Request& req,
                                                                     httplib::Response& res) {
    ServeFrom(folder, ".png", "image/png", req, res);
  });
}

}  // namespace server
