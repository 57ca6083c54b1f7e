#pragma once
// Registers the scene of every mini-game with the engine, by scene name.
#include "platform/engine.h"

namespace Marblemoor {

void RegisterStageGameScenes(platform::Engine& engine);

}  // namespace Marblemoor
