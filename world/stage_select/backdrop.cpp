#include "world/stage_select/backdrop.h"

#include "audio/audio_controller.h"
#include "content/art_by_theme.h"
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
  if (Object* scenery = art->GetWorldBackgroundsByWorld(WorldBuilder::curWorld)) engine().Spawn(*scenery, &object());
}

}  // namespace Marblemoor
