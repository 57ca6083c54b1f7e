#pragma once
// The scene "TrueOrFalse": the theme's background, the option template, the
// big true and false controls, the demonstration, hearts and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildTrueOrFalseScene(platform::Scene& scene);

}  // namespace Marblemoor
