#pragma once
// The padlock of a locked world: "hidden" and "hide" make it bounce to
// invite a tap (the placement test), "shine" gives it a golden glow. Each
// plays for a short while and then rests, so an idle screen stays still.
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class LockAnimator : public platform::ComponentOf<LockAnimator> {
 public:
  void OnCloned(const platform::CloneMap& map) override;
  platform::Ref<platform::RectTransform> padlock;
  platform::Ref<platform::Object> glow;
  std::string lastTrigger;
  float playFor = 2.5f;  // seconds an animation plays

  void SetTrigger(const std::string& name);

 protected:
  void Update() override;

 private:
  float t_ = -1;
  platform::Vec2 rest_{};
  bool haveRest_ = false;
};

}  // namespace Marblemoor
