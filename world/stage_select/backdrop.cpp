/*
 * Dresses the stage map from the current world and theme. The two Start methods fetch art and
 * spawn the scenery once; SceneryScroll then reads the map's position each frame and hands it to
 * the Parallax components found below its own object.
 */
#include "world/stage_select/backdrop.h"

#include "audio/audio_controller.h"
#include "audio/backgrounds/theme_scenery.h"
#include "content/art_by_theme.h"
#include "platform/image.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;

void BackdropSelect::Start() {
  AudioController::PlayWorldTheme();
  auto* image = object().GetComponent<Image>();
  ArtByTheme* art = ArtByTheme::getInstance();
  if (image && art) image->sprite = art->GetSpriteByThemeAndArray(WorldBuilder::theme, art->allStageSelectBackdrops);
}

void WorldBackgroundGenerator::Start() {
  ArtByTheme* art = ArtByTheme::getInstance();
  if (!art) return;
  Object* scenery = art->GetWorldBackgroundsByWorld(WorldBuilder::curWorld);
  if (!scenery) return;
  Object* copy = engine().Spawn(*scenery, &object());
  // The hills and clouds of the world's own theme (the props are the world's).
  auto* layers = copy->GetComponent<LayeredImage>();
  // With an unknown theme the scenery keeps the layers it came with.
  if (!layers || ArtByTheme::GetIndexByTheme(WorldBuilder::theme) < 0) return;
  const std::pair<const char*, const char*> swaps[] = {{kDriftLayer, "drift"}, {kHillsLayer, "hills"}};
  for (auto [name, layer] : swaps)
    if (TextureLayer* t = layers->material.Layer(name))
      t->sprite = LoadSpriteResource(SceneryLayerPath(WorldBuilder::theme, layer), 1920);
}

void SceneryScroll::LateUpdate() {
  RectTransform* m = map.get();
  if (!m) return;
  const float x = m->anchoredPosition.x;
  // placed_ lets the first pass through even when the map stands at 0, the starting value of
  // lastX_.
  if (placed_ && x == lastX_) return;
  std::vector<Parallax*> all = object().GetComponentsInChildren<Parallax>();
  // Leaves placed_ unset, so the search is repeated next frame until a layer exists.
  if (all.empty()) return;
  // A map moved to -1920 at rate 0.5 gives a parallax of 0.5.
  for (Parallax* p : all) p->SetParallax(-x * rate / 1920, 0);
  lastX_ = x;
  placed_ = true;
}

}  // namespace Marblemoor
