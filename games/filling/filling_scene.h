#pragma once
// The scene "Filling": the theme's background, the card that shows the
// question item, the character template the text is set from, the themed
// option tiles, the demonstration, hearts and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildFillingScene(platform::Scene& scene);

}  // namespace Marblemoor
