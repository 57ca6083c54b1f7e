#pragma once
// Sound through an SDL audio device: a callback that mixes the players'
// PCM clips, resampling for the clip's rate and the player's pitch.
#include <memory>

#include "platform/audio.h"

namespace platform::sdl {

// Opens the default output device (44.1 kHz stereo). When no device can be
// opened it logs one warning and returns an output that stays silent.
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();

}  // namespace platform::sdl
