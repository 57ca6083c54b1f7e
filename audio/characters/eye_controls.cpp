/*
 * Drives blinks and gaze. A repeating call starts Blink routines, each waiting a random time
 * before it plays; LateUpdate picks a look vector per eye, clamps it and writes it to that eye's
 * renderers as a texture offset. While the state checker reports the character free, the gaze is
 * the override vector, otherwise it is read from the pupils. Without a checker there are no blinks
 * and the pupils decide.
 */
#include "audio/characters/eye_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace Marblemoor {

using namespace platform;

EyeControls::EyeControls() {
  // InvokeRepeating in Awake finds the method by this name, so the two strings must agree.
  RegisterMethod("blink", [this] { blink(); });
}

void EyeControls::OnCloned(const CloneMap& map) {
  anim = map.Remap(anim);
  stateChecker = map.Remap(stateChecker);
  leftPupil = map.Remap(leftPupil);
  leftEye = map.Remap(leftEye);
  rightPupil = map.Remap(rightPupil);
  rightEye = map.Remap(rightEye);
  for (auto& r : leftEyeRenderers) r = map.Remap(r);
  for (auto& r : rightEyeRenderers) r = map.Remap(r);
}

void EyeControls::Awake() {
  if (!anim)
    if (auto* a = object().GetComponent<Animator>()) anim = MakeRef(a);
  if (!stateChecker)
    if (auto* c = object().GetComponent<CheckState>()) stateChecker = MakeRef(c);
  // A period of 0 or less would call every frame; one blink a second at most.
  InvokeRepeating("blink", 1.f, std::max(minimumBlinkInterval, 0.05f));
}

void EyeControls::blink() { StartRoutine(Blink()); }

Routine EyeControls::Blink() {
  const float lo = std::min(randomBlinkInterval.x, randomBlinkInterval.y);
  const float hi = std::max(randomBlinkInterval.x, randomBlinkInterval.y);
  // The wait comes on top of the repeat: with the defaults the calls come at about 1, 2 and 3
  // seconds, and each blink 0 to 1.5 seconds after its call. The state is checked only after the
  // wait, so the one at the moment of the blink decides.
  co_await WaitSeconds{Random::Range(lo, hi)};
  CheckState* checker = stateChecker.get();
  Animator* a = anim.get();
  if (!checker || !a || !checker->checkState(checker->noBlinkStates)) co_return;
  const int layer = a->LayerIndex("Eye Layer");
  a->SetLayerWeight(layer, 1);
  a->SetTrigger("Blink");
  co_await WaitSeconds{0.25f};
  if (anim) anim->SetLayerWeight(layer, 0);
}

Vec2 EyeControls::Look(const Ref<Object>& pupil, const Ref<Object>& eye) const {
  if (!pupil || !eye) return {0, 0};
  const Vec3 d = pupil->position() - eye->position();
  return Vec2{d.x, d.y} * lookScale;
}

void EyeControls::LateUpdate() {
  CheckState* checker = stateChecker.get();
  if (checker && checker->checkState(checker->noLookStates)) {
    left_ = right_ = overrideVector;
  } else {
    left_ = Look(leftPupil, leftEye);
    right_ = Look(rightPupil, rightEye);
  }
  // The absolute value keeps the lower bound at or below the upper one, which std::clamp requires,
  // even when lookRange is negative.
  auto clampTo = [r = std::abs(lookRange)](Vec2 v) {
    return Vec2{std::clamp(v.x, -r, r), std::clamp(v.y, -r, r)};
  };
  left_ = clampTo(left_);
  right_ = clampTo(right_);
  // Negated because EyeRenderer shifts by minus the offset: a look of (1, 0) becomes the offset
  // (-1, 0) and moves the pupil right.
  for (auto& r : leftEyeRenderers)
    if (r) r->mainTextureOffset = left_ * -1.f;
  for (auto& r : rightEyeRenderers)
    if (r) r->mainTextureOffset = right_ * -1.f;
}

}  // namespace Marblemoor
