#include "content/theme_art_setup.h"

#include <cstdio>
#include <string>

#include "audio/backgrounds/theme_scenery.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Marblemoor {

namespace {
// Natural sizes of the pictures (their longer side, in pixels).
constexpr int kScreenSide = 1920;
constexpr int kIconSide = 256;
constexpr int kMonsterSide = 512;
constexpr int kMatchingSide = 300;
constexpr int kPairingSide = 320;
constexpr int kTileSide = 256;
constexpr int kTreatSide = 256;

std::string WorldKey(int world) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "world%02d", world);
  return buf;
}

ArtArray ByTheme(const std::string& folder, int side) {
  ArtArray out;
  for (auto theme : kThemeNames) out.push_back(ArtPicture::FromResource(folder + "/" + std::string(theme), side));
  return out;
}

ArtArray ByMonster(const std::string& folder, const std::string& leaf, int side) {
  ArtArray out;
  for (auto monster : kMonsterNames)
    out.push_back(ArtPicture::FromResource(folder + "/" + std::string(monster) + leaf, side));
  return out;
}

ArtArray ByWorld(const std::string& folder, int side) {
  ArtArray out;
  for (int w = 1; w <= kWorldCount; ++w) out.push_back(ArtPicture::FromResource(folder + "/" + WorldKey(w), side));
  return out;
}

// A world's scenery on the stage map: the clouds, the hills and the world's
// own props, layers that repeat sideways and slide at their own depths as
// the map scrolls (nearest first in the parallax). Its pictures are drawn
// when it is spawned. The hills and clouds are those of the theme the
// world's props are drawn for; the stage map swaps them for the world's
// actual theme.
platform::Object* SceneryTemplate(platform::Engine& engine, int world) {
  platform::Object* t = engine.CreateTemplate("WorldScenery" + WorldKey(world).substr(5));
  t->AddComponent<platform::RectTransform>()->Stretch();
  auto* image = t->AddComponent<LayeredImage>();
  image->raycastTarget = false;
  auto* parallax = t->AddComponent<Parallax>();
  parallax->parallaxDamp = 0.2f;
  parallax->layers = {{kNearLayer}, {kHillsLayer}, {kDriftLayer}};
  const std::string theme(kThemeNames[static_cast<size_t>(world - 1) % kThemeNames.size()]);
  auto* source = t->AddComponent<SceneryLayers>();
  source->layers = {{kDriftLayer, SceneryLayerPath(theme, "drift")},
                    {kHillsLayer, SceneryLayerPath(theme, "hills")},
                    {kNearLayer, "ThemeArt/WorldScenery/" + WorldKey(world)}};
  source->maxSide = kScreenSide;
  return t;
}
}  // namespace

void FillThemeArt(ArtByTheme& art, platform::Engine& engine) {
  const std::string root = "ThemeArt/";
  art.allBackgrounds = ByTheme(root + "Backgrounds", kScreenSide);
  art.allStageSelectBackdrops = ByTheme(root + "StageBackdrops", kScreenSide);
  art.allMatchingOptions = ByTheme(root + "Options/Matching", kMatchingSide);
  art.allPairingOptions = ByTheme(root + "Options/Pairing", kPairingSide);
  art.allStageIconsFilling = ByTheme(root + "Icons/Fill", kIconSide);
  art.allStageIconsMatching = ByTheme(root + "Icons/Match", kIconSide);
  art.allStageIconsPairing = ByTheme(root + "Icons/Pair", kIconSide);
  art.allStageIconsTrueOrFalse = ByTheme(root + "Icons/TrueOrFalse", kIconSide);

  for (auto& old : art.allWorldBackgrounds)
    if (platform::Object* t = old.get()) engine.Destroy(t);
  art.allWorldBackgrounds.clear();
  for (int w = 1; w <= kWorldCount; ++w) art.allWorldBackgrounds.push_back(SceneryTemplate(engine, w)->SelfRef());
  art.allCollectionOptions = ByWorld(root + "Options/Collection", kTreatSide);

  art.allHappyMonsters = ByMonster(root + "Monsters", "/happy", kMonsterSide);
  art.allStageIconsCollection = ByMonster(root + "Icons/Collect", "", kIconSide);

  art.allBuildingOptions = {ArtPicture::FromResource(root + "Options/Building/tile", kTileSide)};
  art.allStageIconsBubblePop = {ArtPicture::FromResource(root + "Icons/Identify", kIconSide)};
  art.allStageIconsSorting = {ArtPicture::FromResource(root + "Icons/Sorting", kIconSide)};
  // The building icon is read from entry 4; every theme slot holds it.
  art.allStageIconsBuilding.assign(kThemeNames.size(), ArtPicture::FromResource(root + "Icons/Build", kIconSide));
}

void AddThemeArtToBaseScene(platform::Scene& scene) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("The theme art needs a running engine");
    return;
  }
  auto* art = engine->CreateObjectIn(scene, "ArtByTheme")->AddComponent<ArtByTheme>();
  FillThemeArt(*art, *engine);
}

}  // namespace Marblemoor
