#pragma once
// The built-in pictures of every world theme and monster, kept for the
// whole run in the base scene, and the lookups by theme name ("water" ..
// "winter", exact), monster name (any case) or world number (1 to 25).
// Lookups that find nothing write one log line and give null.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/art_picture.h"
#include "platform/object.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

using ArtArray = std::vector<ArtPicture>;
using ArtSprite = std::shared_ptr<const platform::Sprite>;

inline constexpr std::array<std::string_view, 6> kThemeNames{"water", "cave", "forest", "moor", "sky", "winter"};
inline constexpr std::array<std::string_view, 25> kMonsterNames{
    "ack",  "bood", "caga", "dindow", "elp",  "frug",   "grimp", "hender", "ippa",
    "jig",  "ko",   "laz",  "marf",   "nim",  "obb",    "pesh",  "quamp",  "rikken",
    "thup", "urg",  "vorp", "wibbin", "xar",  "yeep",   "zababa"};
inline constexpr int kWorldCount = 25;

class ArtByTheme : public Lumora::UI::ClassSingleton<ArtByTheme> {
 public:
  // By theme index.
  ArtArray allBackgrounds;
  ArtArray allStageSelectBackdrops;
  ArtArray allMatchingOptions;
  ArtArray allPairingOptions;
  ArtArray allStageIconsFilling;
  ArtArray allStageIconsMatching;
  ArtArray allStageIconsPairing;
  ArtArray allStageIconsTrueOrFalse;
  // By world − 1: templates of the stage map's scenery, and collection treats.
  std::vector<platform::Ref<platform::Object>> allWorldBackgrounds;
  ArtArray allCollectionOptions;
  // By monster index.
  ArtArray allHappyMonsters;
  ArtArray allStageIconsCollection;
  // The same for every theme: entry 0 (building's icon: entry 4).
  ArtArray allBuildingOptions;
  ArtArray allStageIconsBubblePop;
  ArtArray allStageIconsBuilding;
  ArtArray allStageIconsSorting;

  // 0 .. 5 for the theme names above (case-sensitive), otherwise −1.
  static int GetIndexByTheme(std::string_view theme);
  // 0 .. 24 for the monster names above, in any case, otherwise −1.
  static int GetIndexByMonster(std::string_view monster);

  // The entry at the theme's index; "Invalid theme" when there is none.
  ArtSprite GetSpriteByThemeAndArray(std::string_view theme, const ArtArray& array) const;

  ArtSprite GetBackgroundByTheme(std::string_view theme) const;
  ArtSprite GetStageSelectBackdropsByTheme(std::string_view theme) const;
  // A template to spawn; "Invalid world" outside 1 to 25.
  platform::Object* GetWorldBackgroundsByWorld(int world) const;
  ArtSprite GetCollectionArtByWorld(int world) const;
  ArtSprite GetMatchingArtByTheme(std::string_view theme) const;
  ArtSprite GetBuildingArtByTheme(std::string_view theme) const;
  ArtSprite GetPairingArt(std::string_view theme) const;
  ArtSprite GetMonsterHappyByName(std::string_view monster) const;

  ArtSprite GetBubblePopIcon(std::string_view theme) const;
  ArtSprite GetBuildingIcon(std::string_view theme) const;
  ArtSprite GetCollectionIcon(std::string_view monster) const;
  ArtSprite GetFillingIcon(std::string_view theme) const;
  ArtSprite GetMatchingGameIcon(std::string_view theme) const;
  ArtSprite GetPairingGameIcon(std::string_view theme) const;
  ArtSprite GetSortingGameIcon(std::string_view theme) const;
  ArtSprite GetTrueOrFalseIcon(std::string_view theme) const;

 protected:
  // The scenery templates belong to the registered instance and go with it.
  void OnDestroy() override;

 private:
  static ArtSprite Entry(const ArtArray& array, int index, std::string_view arrayName);
  ArtSprite ByMonster(const ArtArray& array, std::string_view monster, std::string_view arrayName,
                    const std::string& unknownLine) const;
};

}  // namespace Marblemoor
