#pragma once
// Fills the base scene's "Store" and "Inventory" overlays with the item
// store and the backpack, and connects them to the top bar, the stage
// rules and the player profile.
#include "platform/scene.h"

namespace Marblemoor {

void AddStoreToBaseScene(platform::Scene& scene);

}  // namespace Marblemoor
