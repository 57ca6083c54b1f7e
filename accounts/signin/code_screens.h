#pragma once
// The "ClassCode" and "PlayerCode" screens.
#include "platform/scene.h"

namespace Marblemoor {

void BuildClassCodeScreen(platform::Scene& scene);
void BuildPlayerCodeScreen(platform::Scene& scene);
// Registers the four student sign-in screens and answers the router's
// question whether this device remembers any class.
void RegisterSignInScreens(platform::Engine& e);

}  // namespace Marblemoor
