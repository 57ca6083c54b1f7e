#include "shell/delay_start.h"

#include <algorithm>

#include "platform/random.h"

namespace Lumora::UI {

using namespace platform;

void DelayStart::OnStateEnter(AnimatorControl& animator) {
  animator.SetSpeed(0);
  // A range written the wrong way round is read from its smaller end.
  const auto [low, high] = std::minmax(pauseRange.first, pauseRange.second);
  resumeTime = animator.animatedObject().engine().time() + Random::Range(low, high);
}

void DelayStart::OnStateUpdate(AnimatorControl& animator) {
  if (animator.animatedObject().engine().time() > resumeTime) animator.SetSpeed(1);
}

}  // namespace Lumora::UI
