#pragma once
// Mixes the players' PCM clips into interleaved stereo float frames, for a
// device callback. Each voice runs its own cursor, resampled for the clip's
// rate and the player's pitch (linear interpolation), and follows the
// player's position only when playback jumps (a new generation), so that
// jitter of the game clock never clicks. Not thread-safe: the caller locks.
//
// The sum goes through a master bus: a fixed headroom gain, then a soft
// limiter (stereo-linked, instant attack, smooth release, soft knee), so
// that any number of overlapping sounds stays below full scale without hard
// clipping. A single line or tune at its normal level passes untouched.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace platform {

class AudioMixer {
 public:
  // Master bus settings (linear amplitude).
  static constexpr float kHeadroom = 0.7f;       // about -3 dB on the sum
  static constexpr float kKnee = 0.7f;           // the limiter leaves peaks below this alone
  static constexpr float kCeiling = 0.94f;       // about -0.5 dBFS: nothing goes above
  static constexpr float kReleaseSeconds = 0.2f; // gain recovers with this time constant

  explicit AudioMixer(int outputRate);
  // The players as of the last frame (replaces the previous set).
  void SetVoices(std::vector<AudioVoiceState> voices);
  // Writes frames x 2 samples in [-kCeiling, kCeiling].
  void Mix(float* out, size_t frames);
  // A voice's cursor in seconds of its clip (tests), or -1 when unknown.
  double CursorSeconds(uint64_t id) const;
  // The limiter's current gain (1 when it is not working).
  float LimiterGain() const { return gain_; }

 private:
  struct Cursor {
    uint64_t generation = 0;
    double frame = 0;  // in source frames
    bool running = false;
  };
  void Limit(float* out, size_t frames);

  int rate_;
  float release_;     // per-frame share of the way back to unity gain
  float gain_ = 1.f;  // limiter gain, carried across calls
  std::vector<AudioVoiceState> voices_;
  std::unordered_map<uint64_t, Cursor> cursors_;
};

}  // namespace platform
