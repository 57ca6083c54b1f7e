#pragma once
// The stage map's backdrop (the theme's far sky, and the world theme's
// music), its scenery (a copy of the world's scenery template: clouds, hills
// and the world's props), and the scenery's slide as the map scrolls.
#include "audio/backgrounds/parallax.h"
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

// Slides the scenery's layers at their own depths as the map moves
// sideways (a drag, the clamp, the first scroll to the latest stage): the
// nearest layer at `rate` of the map's movement, the farthest at
// rate × the parallax's damp. The backdrop behind them stays still, and so
// does everything when the map does.
class SceneryScroll : public platform::ComponentOf<SceneryScroll> {
 public:
  platform::Ref<platform::RectTransform> map;
  float rate = 0.5f;

 protected:
  void LateUpdate() override;

 private:
  float lastX_ = 0;
  bool placed_ = false;
};

}  // namespace Marblemoor
