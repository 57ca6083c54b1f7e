#pragma once
// A speech bubble that shows the question item (its picture, its word, or a
// loudspeaker when it is only a sound) through an Answer marker. Tapping the
// bubble says the item again. The marker's object carries the bubble; the
// marker's `bubble` is the same object, hidden until SetItem shows it.
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

class Answer;

struct AnswerBubbleLook {
  platform::Vec3 position{0, 2.7f, 0};
  platform::Vec2 size{3.2f, 2.5f};
  float tailX = -0.6f;  // where the little tail hangs below the bubble (0: none)
  float fontSize = 0.9f;
};

Answer* BuildAnswerBubble(platform::Scene& scene, const std::string& name, const AnswerBubbleLook& look);
// After Answer::SetItem: a picture with its word stand one above the other;
// a word alone grows to fill the bubble.
void ArrangeBubble(Answer& marker, const AnswerBubbleLook& look);

}  // namespace Marblemoor
