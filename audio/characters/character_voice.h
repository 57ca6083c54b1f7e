#pragma once
// The speaking seam: the audio controller finds a speaking character
// through the registry (its animator's "Talk Layer" or "Talking" flag, and
// its state checker's no-talk states). Speak plays a voice line and makes
// the character's mouth move for as long as the line lasts.
#include <memory>

#include "audio/actor.h"
#include "platform/audio_clip.h"

namespace Marblemoor {

struct CharacterVoice {
  // Points AudioHooks::findCharacter at the character registry.
  static void Install();
  // PlayVoice(clip, actor), then animate_Speaking for the clip's length.
  static void Speak(const std::shared_ptr<platform::AudioClip>& clip, Actor actor);
};

}  // namespace Marblemoor
