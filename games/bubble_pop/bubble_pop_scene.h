#pragma once
// The scene "BubblePop": the theme's background, the item bubble and the
// recovery-heart bubble templates, the pop effect, the demonstration,
// hearts and the meter.
#include "platform/scene.h"

namespace Marblemoor {

void BuildBubblePopScene(platform::Scene& scene);

}  // namespace Marblemoor
