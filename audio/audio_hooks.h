#pragma once
// Where the audio controller asks other subsystems for what it plays: the
// current world's theme key, the current stage's instruction clip and the
// scene characters. Unset hooks answer "none".
#include <functional>
#include <memory>
#include <string>

#include "audio/actor.h"
#include "audio/speaking_character.h"
#include "platform/audio_clip.h"

namespace Marblemoor {

struct AudioHooks {
  // The theme key of the world being shown ("water", "cave", ...).
  static inline std::function<std::string()> currentWorldTheme;
  // The instruction clip of the stage being played, or null.
  static inline std::function<std::shared_ptr<platform::AudioClip>()> stageInstruction;
  // The first registered character of a kind, or null.
  static inline std::function<std::shared_ptr<SpeakingCharacter>(Actor)> findCharacter;

  static void Reset() {
    currentWorldTheme = nullptr;
    stageInstruction = nullptr;
    findCharacter = nullptr;
  }
};

}  // namespace Marblemoor
