#pragma once
// Holds an animation state still for a random moment when it is entered, so
// that characters on one screen start their idle animations out of step.
#include <utility>

#include "shell/animation_state_hook.h"

namespace Lumora::UI {

class DelayStart : public AnimationStateHook {
 public:
  std::pair<float, float> pauseRange{0, 1};  // seconds, drawn uniformly
  double resumeTime = 0;                     // clock time at which play resumes

  void OnStateEnter(AnimatorControl& animator) override;
  void OnStateUpdate(AnimatorControl& animator) override;
};

}  // namespace Lumora::UI
