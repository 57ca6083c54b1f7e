#pragma once
// The scene "Sorting": the theme's background, the themed bins and item
// card, the drop area over the bin row, the demonstration, hearts and the
// meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildSortingScene(platform::Scene& scene);

}  // namespace Marblemoor
