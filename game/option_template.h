#pragma once
// The standard answer-option template the mini-games copy: a themed body
// picture, the item's picture, its word on a plate, a loudspeaker for
// sound-only options, a touch area, the tap behaviour and an idle bob that
// pops on a right answer and shakes on a wrong one. Games change the look
// (skin, sizes) or add a drag behaviour.
#include <memory>
#include <string>

#include "platform/animator.h"
#include "platform/engine.h"

namespace Marblemoor {

class Option;

struct OptionLook {
  std::string skin;              // resource path of the body picture
  platform::Vec2 size{3.6f, 3.6f};
  platform::Vec2 pictureSize{2.1f, 2.1f};
  float pictureY = 0.4f;
  float textY = -1.1f;
  float fontSize = 0.75f;
  bool draggable = false;
};

// Parameters "Drag" (bool), "Accept", "Reject", "Submit", "Clear", "Exit",
// "Hint" (triggers); states Idle (a slow bob), Drag, Accept, Reject.
std::shared_ptr<const platform::AnimatorController> OptionAnimatorController();

// An inactive template object under parent; copies are made active.
platform::Object* BuildOptionTemplate(platform::Object* parent, const std::string& name, const OptionLook& look);

// After SetItemProperties, so that an option never looks empty: a word
// shown without a picture moves to the middle and grows; an option that
// shows neither (an item with only a sound, such as a phoneme) shows the
// loudspeaker, which a child taps to hear it again.
void ArrangeFace(Option& option, const OptionLook& look);

}  // namespace Marblemoor
