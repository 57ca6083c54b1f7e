#pragma once
// A tap on the jar starts the hiding-place transition (Reginald pops out
// and runs to the next cave); a tap while one is under way does nothing.
#include "platform/engine.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class SeekOnTap : public platform::ComponentOf<SeekOnTap>, public platform::TouchHandler {
 public:
  void OnTouchPress() override;
};

}  // namespace Marblemoor
