#pragma once
// Behaviour attached to one state of an animation state machine: the
// animator calls it when the state is entered, on each update of the state
// (also while the animator's speed is 0) and when the state is left.
#include "platform/engine.h"

namespace Lumora::UI {

// What a state hook may reach of the animator that runs its state.
class AnimatorControl {
 public:
  virtual ~AnimatorControl() = default;
  // The object that carries the animator.
  virtual platform::Object& animatedObject() = 0;
  // Playback speed: 1 normal, 0 held.
  virtual void SetSpeed(float speed) = 0;
};

class AnimationStateHook {
 public:
  virtual ~AnimationStateHook() = default;
  virtual void OnStateEnter(AnimatorControl&) {}
  virtual void OnStateUpdate(AnimatorControl&) {}
  virtual void OnStateExit(AnimatorControl&) {}
};

}  // namespace Lumora::UI
