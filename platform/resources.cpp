/*
 * Maps resource names without extension to files under an ordered list of roots. Find tries an
 * alias first, then each root in turn; List produces names in the form Find accepts, and ReadText
 * reads the file Find picks. Roots and aliases are process-wide state, so a change affects every
 * later lookup.
 */
#include "platform/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {
std::vector<std::string>& RootList() {
  // A function-local static is built on first use, so a call made during another file's static
  // initialisation still finds it ready.
  static std::vector<std::string> roots;
  return roots;
}
std::map<std::string, std::string>& Aliases() {
  static std::map<std::string, std::string> a;
  return a;
}
// The order is a priority: with both a .svg and a .png of one name in the same root, Find returns
// the .svg.
const std::vector<std::string>& Extensions(ResourceKind kind) {
  static const std::vector<std::string> audio{".wav", ".mp3", ".ogg"};
  static const std::vector<std::string> picture{".svg", ".png"};
  static const std::vector<std::string> font{".ttf", ".otf"};
  static const std::vector<std::string> text{".json", ".txt", ".pdf"};
  static const std::vector<std::string> any{".wav", ".mp3", ".ogg", ".svg", ".png", ".ttf", ".otf", ".json", ".txt",
                                            ".pdf"};
  switch (kind) {
    case ResourceKind::Audio: return audio;
    case ResourceKind::Picture: return picture;
    case ResourceKind::Font: return font;
    case ResourceKind::Text: return text;
    case ResourceKind::Any: return any;
  }
  return any;
}
// Resource paths come from game data: refuse anything that could leave the roots.
bool SafePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes the end, so the empty part after a trailing slash is visited too. Whole
  // parts are compared: "a/../b" is refused, while "a..b" passes.
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string_view part = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) { RootList() = std::move(roots); }
const std::vector<std::string>& Resources::Roots() { return RootList(); }
void Resources::Alias(std::string path, std::string file) { Aliases()[std::move(path)] = std::move(file); }

std::optional<std::string> Resources::Find(std::string_view path, ResourceKind kind) {
  if (auto it = Aliases().find(std::string(path)); it != Aliases().end()) {
    // An alias whose file does not exist falls through to the ordinary search.
    if (fs::exists(it->second)) return it->second;
  }
  if (!SafePath(path)) return std::nullopt;
  std::error_code ec;
  // Roots are the outer loop, so an earlier root wins even when a later one has the preferred
  // extension.
  for (auto& root : RootList()) {
    for (auto& ext : Extensions(kind)) {
      // The extension is appended to the text, not swapped in, so "v1.2" becomes "v1.2.png" and
      // keeps its ".2".
      fs::path f = fs::path(root) / (std::string(path) + ext);
      if (fs::is_regular_file(f, ec)) return f.string();
    }
  }
  return std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view folder, ResourceKind kind) {
  std::vector<std::string> out;
  if (!folder.empty() && !SafePath(folder)) return out;
  const auto& exts = Extensions(kind);
  std::error_code ec;
  for (auto& root : RootList()) {
    fs::path dir = fs::path(root) / std::string(folder);
    // A folder need not exist in every root; those without it are skipped.
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      auto ext = entry.path().extension().string();
      if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
      std::string p = folder.empty() ? entry.path().stem().string()
                                     : std::string(folder) + "/" + entry.path().stem().string();
      // A name found in several roots or with several extensions is listed once.
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
  }
  // Directory iteration has no defined order, so sorting is what makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
  auto file = Find(path, ResourceKind::Text);
  if (!file) return std::nullopt;
  // Binary mode keeps the bytes as stored, without line-end translation; the Text kind also covers
  // .pdf.
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // Inserting an empty file sets only the string stream's fail flag, so the result is "" and not
  // nullopt.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace platform
