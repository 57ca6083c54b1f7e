#pragma once
// Destroys the animated object when its animation leaves this state.
#include "shell/animation_state_hook.h"

namespace Lumora::UI {

class DestroyOnExit : public AnimationStateHook {
 public:
  void OnStateExit(AnimatorControl& animator) override;
};

}  // namespace Lumora::UI
