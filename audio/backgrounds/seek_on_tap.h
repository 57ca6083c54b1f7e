#pragma once
// A tap on the jar starts the hiding-place transition (Reginald pops out
// and runs to the next cave); a tap while one is under way does nothing.
// While the cave waits for a tap the jar glows softly (its bool "Glow"),
// so a child sees what to touch; the glow goes out while Reginald moves.
#include "platform/engine.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class SeekOnTap : public platform::ComponentOf<SeekOnTap>, public platform::TouchHandler {
 public:
  void OnTouchPress() override;

 protected:
  void Update() override;

 private:
  int glowing_ = -1;  // the "Glow" last set (-1: not yet)
};

}  // namespace Marblemoor
