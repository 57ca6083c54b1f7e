#pragma once
// The service client's part of the base scene "UI".
#include "platform/scene.h"

namespace Lumora::API {

// Creates the object "API" with the service client singleton in the scene.
void AddServiceToBaseScene(platform::Scene& scene);

}  // namespace Lumora::API
