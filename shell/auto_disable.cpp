#include "shell/auto_disable.h"

namespace Lumora::UI {

using namespace platform;

void AutoDisable::OnEnable() {
  if (waiting_) StopRoutine(waiting_);  // showing it again starts the wait again
  waiting_ = StartRoutine(DisableLater());
}

Routine AutoDisable::DisableLater() {
  // A time of zero or less still waits one frame, so the object is never
  // hidden from inside its own activation.
  if (time > 0) {
    co_await WaitSeconds{time};
  } else {
    co_await NextFrame{};
  }
  if (destroy) {
    engine().Destroy(&object());
  } else {
    object().SetActive(false);
  }
}

}  // namespace Lumora::UI
