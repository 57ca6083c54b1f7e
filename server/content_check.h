#pragma once
// The content check (`marblemoor-service --check-content DIR`): everything a
// content folder must hold for a child to play it, beyond what the loader
// needs to serve it. Every stage reaches its level, items and media; every
// stage is on its world's map or in its placement test; a word's letters,
// graphemes and sounds agree with its spelling; real words are English
// words and made-up ones are not; nothing is read before its graphemes are
// taught; each game type's stages hold the items that game needs; every
// media file named exists and decodes.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace server {

struct ContentCheckReport {
  std::vector<std::string> faults;  // each names what is wrong and where
  int worlds = 0, mapStages = 0, placementStages = 0;
  std::map<std::string, int> itemsByKind;  // distinct item ids per "itemType"
  int wordsWithPictures = 0;
  int voiceLines = 0;  // distinct sound files
  int pictures = 0;    // distinct picture files
  std::string Summary() const;
};

// The word list of Debian's wamerican package.
inline const std::filesystem::path kDefaultWordList = "/usr/share/dict/american-english";

ContentCheckReport CheckContent(const std::filesystem::path& dir,
                                const std::filesystem::path& wordList = kDefaultWordList);

// `--check-content DIR [--words FILE]`: prints the faults and the summary;
// 0 when there is no fault, 1 otherwise, 2 for a bad command line.
int CheckContentMain(const std::vector<std::string>& args);

}  // namespace server
