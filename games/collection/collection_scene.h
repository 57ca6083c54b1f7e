#pragma once
// The scene "Collection": the theme's background, the world's monster with
// its speech bubble and drop area, the treat-shaped option template, the
// demonstration, hearts and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildCollectionScene(platform::Scene& scene);

}  // namespace Marblemoor
