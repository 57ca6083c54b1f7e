#pragma once
// Puts the learning-content services into the base scene "UI": the asset
// cache S3 on the long-lived object "TopBar" (made when the scene has none
// yet), the item bank on "ItemBank" and the asset manager on
// "AssetManager".
#include "platform/scene.h"

namespace Marblemoor {

void AddContentToBaseScene(platform::Scene& scene);

}  // namespace Marblemoor
