#pragma once
// Speaking and drawing the content's media: one job per file, run on
// several workers, each skipped when its output exists and was made from
// the same input (a key file beside the work files records it).
#include <filesystem>
#include <map>
#include <string>

#include "levels.h"

namespace mmcontent {

struct MediaSetup {
  std::filesystem::path out;    // content folder: audio/, sprites/
  std::filesystem::path work;   // texts, SVGs, keys
  std::filesystem::path speak;  // speak.sh
  std::filesystem::path voice;  // voice.conf
  std::filesystem::path level;  // mmlevel (loudness levelling); empty: speak.sh levels by peak
  int jobs = 2;
};

struct MediaCount {
  int made = 0, kept = 0, removed = 0;
};

// Throws std::runtime_error naming the file when a tool fails.
MediaCount MakeMedia(const MediaSetup& setup, const std::map<std::string, MediaLine>& voice,
                     const std::map<std::string, std::string>& svgs);

}  // namespace mmcontent
