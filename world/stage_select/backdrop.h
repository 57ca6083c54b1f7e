#pragma once
// The stage map's backdrop (the theme's picture, and the world theme's
// music) and its scenery (a copy of the world's scenery template).
#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class BackdropSelect : public platform::ComponentOf<BackdropSelect> {
 protected:
  void Start() override;
};

class WorldBackgroundGenerator : public platform::ComponentOf<WorldBackgroundGenerator> {
 protected:
  void Start() override;
};

}  // namespace Marblemoor
