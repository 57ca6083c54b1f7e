#pragma once
// Eyes that blink now and then and look where their pupils are: the eye
// renderers' texture offsets follow the pupils (or the override vector),
// and a blink briefly raises the animator's "Eye Layer" and fires "Blink".
#include <vector>

#include "audio/characters/check_state.h"
#include "audio/characters/eye_renderer.h"
#include "platform/animator.h"

namespace Marblemoor {

class EyeControls : public platform::ComponentOf<EyeControls> {
 public:
  platform::Ref<platform::Animator> anim;       // defaults to its own object's
  platform::Ref<CheckState> stateChecker;       // defaults to its own object's
  platform::Vec2 overrideVector{0, 0};
  float lookScale = 1.0f;
  float lookRange = 1.0f;
  platform::Ref<platform::Object> leftPupil, leftEye, rightPupil, rightEye;
  std::vector<platform::Ref<EyeRenderer>> leftEyeRenderers, rightEyeRenderers;
  float minimumBlinkInterval = 1.0f;
  platform::Vec2 randomBlinkInterval{0, 1.5f};  // seconds, low to high

  EyeControls();
  // Starts one blink routine.
  void blink();
  // The vectors the eyes took last frame.
  platform::Vec2 leftLook() const { return left_; }
  platform::Vec2 rightLook() const { return right_; }

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  platform::Routine Blink();
  platform::Vec2 Look(const platform::Ref<platform::Object>& pupil, const platform::Ref<platform::Object>& eye) const;
  platform::Vec2 left_{}, right_{};
};

}  // namespace Marblemoor
