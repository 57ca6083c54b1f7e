#pragma once
// The content host: item sounds at "/audio/{name}.wav" and pictures at
// "/sprites/{name}.png", and picture books at "/mmpdfs/books/{name}.pdf",
// read from the audio/, sprites/ and books/ folders of the content folder.
// Version queries ("?v=3?v=1") are accepted and ignored.
#include <filesystem>
#include <optional>
#include <string_view>

#include "server/http_types.h"
#include "server/router.h"

namespace server {

void RegisterContentRoutes(Router& router, const std::filesystem::path& contentDir);

// The regular file `name` inside `folder`, after resolving "..", links and
// the like, or nothing when the name leads anywhere else or to no file.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name);

// The same, with the file left open for sending.
struct InsideFile {
  std::filesystem::path path;
  std::shared_ptr<const OpenedFile> opened;
};
std::optional<InsideFile> OpenInside(const std::filesystem::path& folder, std::string_view name);

}  // namespace server
