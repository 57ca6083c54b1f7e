#pragma once
// What the audio controller needs of a character to make it look as if it
// speaks: its animator's talk layer or talk flag, and whether its current
// base-layer state forbids talking. The character rigs provide these through
// AudioHooks::findCharacter; until then no character is ever found.
#include <memory>

namespace Marblemoor {

class SpeakingCharacter {
 public:
  virtual ~SpeakingCharacter() = default;
  // False once the animator has gone (its scene was unloaded).
  virtual bool alive() const = 0;
  virtual bool hasAnimator() const = 0;
  // The current base-layer state is one of the states that must not talk.
  virtual bool inNoTalkState() const = 0;
  // Weight of the layer "Talk Layer"; ignored when the animator has none.
  virtual void SetTalkLayerWeight(float weight) = 0;
  // The animator's bool parameter "Talking".
  virtual void SetTalking(bool on) = 0;
};

}  // namespace Marblemoor
