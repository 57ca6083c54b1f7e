#pragma once
// The scene "Building": the theme's background, the word's speech bubble,
// the slot and tile templates, the tile area and the drop area over the
// slot row, the demonstration, hearts and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildBuildingScene(platform::Scene& scene);

}  // namespace Marblemoor
