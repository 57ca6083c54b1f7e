#pragma once
// Mixes the players' PCM clips into interleaved stereo float frames, for a
// device callback. Each voice runs its own cursor, resampled for the clip's
// rate and the player's pitch (linear interpolation), and follows the
// player's position only when playback jumps (a new generation), so that
// jitter of the game clock never clicks. Not thread-safe: the caller locks.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace platform {

class AudioMixer {
 public:
  explicit AudioMixer(int outputRate) : rate_(outputRate) {}
  // The players as of the last frame (replaces the previous set).
  void SetVoices(std::vector<AudioVoiceState> voices);
  // Writes frames x 2 samples in [-1, 1].
  void Mix(float* out, size_t frames);
  // A voice's cursor in seconds of its clip (tests), or -1 when unknown.
  double CursorSeconds(uint64_t id) const;

 private:
  struct Cursor {
    uint64_t generation = 0;
    double frame = 0;  // in source frames
    bool running = false;
  };
  int rate_;
  std::vector<AudioVoiceState> voices_;
  std::unordered_map<uint64_t, Cursor> cursors_;
};

}  // namespace platform
