#include "games/register_games.h"

#include "games/true_or_false/true_or_false_scene.h"

namespace Marblemoor {

void RegisterStageGameScenes(platform::Engine& engine) {
  engine.RegisterScene("TrueOrFalse", [](platform::Scene& s) { BuildTrueOrFalseScene(s); });
}

}  // namespace Marblemoor
