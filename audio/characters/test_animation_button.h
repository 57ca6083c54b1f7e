#pragma once
// A test control for the reward animation: each press makes a copy of the
// money animation template.
#include "platform/engine.h"

namespace Marblemoor {

class TestAnimationButton : public platform::ComponentOf<TestAnimationButton> {
 public:
  platform::Ref<platform::Object> moneyAnimation;  // a template
  TestAnimationButton() {
    RegisterMethod("CreateMoneyAnimation", [this] { CreateMoneyAnimation(); });
  }
  // The copy, or null when no template is set.
  platform::Object* CreateMoneyAnimation() {
    return moneyAnimation ? engine().Spawn(*moneyAnimation, object().parent()) : nullptr;
  }
};

}  // namespace Marblemoor
