/*
 * Runs the padlock's short animations: SetTrigger restarts the clock, and Update moves the padlock
 * until playFor has passed, then returns it to rest.
 */
#include "world/world_select/lock_animator.h"

#include <cmath>

namespace Marblemoor {

using namespace platform;

void LockAnimator::SetTrigger(const std::string& name) {
  lastTrigger = name;
  // Taken only once, so a trigger that arrives in mid-hop cannot store a raised position.
  if (padlock && !haveRest_) {
    rest_ = padlock->anchoredPosition;
    haveRest_ = true;
  }
  t_ = 0;
  if (glow) glow->SetActive(name == "shine");
}

void LockAnimator::Update() {
  if (t_ < 0 || !padlock) return;
  t_ += static_cast<float>(engine().deltaTime());
  if (t_ >= playFor) {
    t_ = -1;
    padlock->anchoredPosition = rest_;
    return;
  }
  if (lastTrigger == "shine") return;  // the glow shows; the padlock stays put
  // At 0.25 s, sin(1.5) lifts it about 21.9.
  const float hop = std::abs(std::sin(t_ * 6.f)) * 22.f;
  padlock->anchoredPosition = {rest_.x, rest_.y + hop};
}

void LockAnimator::OnCloned(const CloneMap& map) {
  padlock = map.Remap(padlock);
  glow = map.Remap(glow);
}

}  // namespace Marblemoor
