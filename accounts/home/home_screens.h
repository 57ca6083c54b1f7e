#pragma once
// Registers the home road's screens with the engine: "HomeSchool", "LogIn",
// "RegisterUser", "AddChild", "ChildSelect".
#include "platform/engine.h"

namespace Marblemoor {

void RegisterHomeScreens(platform::Engine& engine);

}  // namespace Marblemoor
