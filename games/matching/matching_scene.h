#pragma once
// The scene "Matching": the theme's background, the receptacle with its
// drop area, the speech bubble above it, the two option templates (the
// ordinary one and the cave's), the option area, the demonstration, hearts
// and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildMatchingScene(platform::Scene& scene);

}  // namespace Marblemoor
