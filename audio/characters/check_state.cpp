/*
 * Compares the animator's current state on layer 0 with a list of state paths by hash; one match
 * makes the answer false.
 */
#include "audio/characters/check_state.h"

namespace Marblemoor {

using platform::StateInfo;

void CheckState::Awake() {
  if (!anim)
    if (auto* a = object().GetComponent<platform::Animator>()) anim = platform::MakeRef(a);
}

platform::Animator* CheckState::Anim() const {
  // Covers a check made before Awake has filled in the default.
  if (anim) return anim.get();
  return object().GetComponent<platform::Animator>();
}

bool CheckState::checkState(const std::vector<std::string>& states) const {
  platform::Animator* a = Anim();
  // With no animator nothing holds the character back, so it counts as free.
  if (!a) return true;
  const size_t current = a->CurrentState(0).fullPathHash;
  for (const std::string& s : states)
    if (StateInfo::Hash(s) == current) return false;
  return true;
}

}  // namespace Marblemoor
