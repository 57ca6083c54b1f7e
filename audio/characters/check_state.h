#pragma once
// Says whether a character is busy in a state during which it must not
// blink, look around or talk.
#include <string>
#include <vector>

#include "platform/animator.h"

namespace Marblemoor {

class CheckState : public platform::ComponentOf<CheckState> {
 public:
  platform::Ref<platform::Animator> anim;  // defaults to its own object's
  std::vector<std::string> noBlinkStates{"Base Layer.No", "Base Layer.Dancing"};
  std::vector<std::string> noLookStates{"Base Layer.No", "Base Layer.Dancing", "Base Layer.HungryStand",
                                        "Base Layer.HungrySit", "Base Layer.Eating"};
  std::vector<std::string> noTalkStates{"Base Layer.No", "Base Layer.Eating"};

  // True when the base layer's current state is none of the given full
  // state paths (compared by hash), false when it is one of them.
  bool checkState(const std::vector<std::string>& states) const;

  void OnCloned(const platform::CloneMap& map) override { anim = map.Remap(anim); }

 protected:
  void Awake() override;

 private:
  platform::Animator* Anim() const;
};

}  // namespace Marblemoor
