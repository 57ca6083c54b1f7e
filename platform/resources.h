#pragma once
// Built-in resources found by path, like "Feedback/Phrase/welcometoMM" or
// "WorldThemes/MM_BEACH". A path names a file under the resource root
// without its extension; Find() tries the extensions of the wanted kind.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ResourceKind { Audio, Picture, Font, Text, Any };

class Resources {
 public:
  // Folders searched in order (the build's generated assets first).
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();
  // Maps a resource path to a file outside the roots (e.g. a system font).
  static void Alias(std::string path, std::string file);
  // Full file path of a resource, or none (no log line; callers log).
  static std::optional<std::string> Find(std::string_view path, ResourceKind kind);
  // Every resource path of a kind directly under a folder, sorted.
  static std::vector<std::string> List(std::string_view folder, ResourceKind kind);
  static std::optional<std::string> ReadText(std::string_view path);
};

}  // namespace platform
