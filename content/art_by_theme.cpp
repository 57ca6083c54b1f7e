/*
 * Turns a theme name, monster name or world number into an array index and hands out the picture
 * there. The lookups check the index against the array's real size, then ask the ArtPicture, which
 * may load its resource at that moment. Null can mean a refused lookup, logged here, or an entry
 * that has no picture. World scenery differs: those entries are template objects, which this
 * component destroys when it goes.
 */
#include "content/art_by_theme.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace Marblemoor {

using platform::Log;

namespace {
// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return out;
}
}  // namespace

// The position in kThemeNames is the index into the theme arrays, so their orders must agree:
// "moor" gives 3, "Moor" gives −1.
int ArtByTheme::GetIndexByTheme(std::string_view theme) {
  for (size_t i = 0; i < kThemeNames.size(); ++i)
    if (kThemeNames[i] == theme) return static_cast<int>(i);
  return -1;
}

// "Grimp" is lowered to "grimp" and gives 6.
int ArtByTheme::GetIndexByMonster(std::string_view monster) {
  std::string name = Lower(monster);
  for (size_t i = 0; i < kMonsterNames.size(); ++i)
    if (kMonsterNames[i] == name) return static_cast<int>(i);
  return -1;
}

ArtSprite ArtByTheme::Entry(const ArtArray& array, int index, std::string_view arrayName) {
  // The arrays are filled separately from the name tables and may be shorter than them.
  if (index < 0 || static_cast<size_t>(index) >= array.size()) {
    Log::Warning("ArtByTheme: no entry " + std::to_string(index) + " in " + std::string(arrayName));
    return nullptr;
  }
  return array[static_cast<size_t>(index)].Get();
}

ArtSprite ArtByTheme::GetSpriteByThemeAndArray(std::string_view theme, const ArtArray& array) const {
  int index = GetIndexByTheme(theme);
  // An unknown name and a short array end in the same log line: "sky" is index 4, so an array of
  // four entries refuses it too.
  if (index < 0 || static_cast<size_t>(index) >= array.size()) {
    Log::Warning("Invalid theme");
    return nullptr;
  }
  return array[static_cast<size_t>(index)].Get();
}

ArtSprite ArtByTheme::ByMonster(const ArtArray& array, std::string_view monster, std::string_view arrayName,
                              const std::string& unknownLine) const {
  int index = GetIndexByMonster(monster);
  // Only an unknown name gets the caller's line; a known monster beyond the array's end is
  // reported by Entry.
  if (index < 0) {
    Log::Warning(unknownLine + Lower(monster));
    return nullptr;
  }
  return Entry(array, index, arrayName);
}

ArtSprite ArtByTheme::GetBackgroundByTheme(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allBackgrounds);
}

ArtSprite ArtByTheme::GetStageSelectBackdropsByTheme(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allStageSelectBackdrops);
}

platform::Object* ArtByTheme::GetWorldBackgroundsByWorld(int world) const {
  // Worlds count from 1, so world 25 reads entry 24 and needs an array of at least 25.
  if (world < 1 || world > kWorldCount || static_cast<size_t>(world) > allWorldBackgrounds.size()) {
    Log::Warning("Invalid world");
    return nullptr;
  }
  return allWorldBackgrounds[static_cast<size_t>(world - 1)].get();
}

// Bounded by the array alone, not by kWorldCount.
ArtSprite ArtByTheme::GetCollectionArtByWorld(int world) const {
  // Worlds past the array are refused rather than read out of bounds.
  if (world < 1 || static_cast<size_t>(world) > allCollectionOptions.size()) {
    Log::Warning("Invalid world");
    return nullptr;
  }
  return allCollectionOptions[static_cast<size_t>(world - 1)].Get();
}

ArtSprite ArtByTheme::GetMatchingArtByTheme(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allMatchingOptions);
}

// The theme is ignored, so even an unknown one gets the picture.
ArtSprite ArtByTheme::GetBuildingArtByTheme(std::string_view) const {
  return Entry(allBuildingOptions, 0, "allBuildingOptions");
}

ArtSprite ArtByTheme::GetPairingArt(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allPairingOptions);
}

ArtSprite ArtByTheme::GetMonsterHappyByName(std::string_view monster) const {
  return ByMonster(allHappyMonsters, monster, "allHappyMonsters",
                   "No condition in ArtByTheme.GetMonsterHappyByName() for ");
}

ArtSprite ArtByTheme::GetBubblePopIcon(std::string_view) const {
  return Entry(allStageIconsBubblePop, 0, "allStageIconsBubblePop");
}

// Needs at least five entries in the array; with fewer it logs and gives null.
ArtSprite ArtByTheme::GetBuildingIcon(std::string_view) const {
  return Entry(allStageIconsBuilding, 4, "allStageIconsBuilding");
}

// Takes a monster where the other icon lookups take a theme; passing "water" here finds nothing.
ArtSprite ArtByTheme::GetCollectionIcon(std::string_view monster) const {
  return ByMonster(allStageIconsCollection, monster, "allStageIconsCollection",
                   "No condition in ArtByTheme.GetCollectionIcon() for monster: ");
}

ArtSprite ArtByTheme::GetFillingIcon(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allStageIconsFilling);
}

ArtSprite ArtByTheme::GetMatchingGameIcon(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allStageIconsMatching);
}

ArtSprite ArtByTheme::GetPairingGameIcon(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allStageIconsPairing);
}

ArtSprite ArtByTheme::GetSortingGameIcon(std::string_view) const {
  return Entry(allStageIconsSorting, 0, "allStageIconsSorting");
}

ArtSprite ArtByTheme::GetTrueOrFalseIcon(std::string_view theme) const {
  return GetSpriteByThemeAndArray(theme, allStageIconsTrueOrFalse);
}

void ArtByTheme::OnDestroy() {
  // Every instance owns the templates its scene builder made for it.
  for (auto& ref : allWorldBackgrounds)
    if (platform::Object* t = ref.get()) engine().Destroy(t);
  // With the array empty, a later scenery lookup is refused as an invalid world instead of
  // reaching a destroyed template.
  allWorldBackgrounds.clear();
}

}  // namespace Marblemoor
