#pragma once
// Audio output for runs without sound: records what each player started,
// when, and how loud, for tests and scenarios. Playback time itself is kept
// by the players on the engine clock (platform/audio.h), so on the virtual
// clock it is exact.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace platform {

struct AudioPlayRecord {
  std::string player;  // the player's object name
  std::string clip;    // the clip's name
  double time = 0;     // engine clock when it started
  float from = 0;      // seconds into the clip it started at
  float volume = 1;
  float pitch = 1;
  bool audible = true; // false when the player was disabled or inactive
};

class HeadlessAudio : public AudioOutput {
 public:
  void Started(const AudioPlayer& player, double engineTime) override;
  void Update(const std::vector<AudioVoiceState>& voices) override { voices_ = voices; }

  const std::vector<AudioPlayRecord>& plays() const { return plays_; }
  // Records of one player, oldest first.
  std::vector<AudioPlayRecord> PlaysOn(std::string_view player) const;
  // The voices as of the last frame.
  const std::vector<AudioVoiceState>& voices() const { return voices_; }
  void Clear() { plays_.clear(); }

 private:
  std::vector<AudioPlayRecord> plays_;
  std::vector<AudioVoiceState> voices_;
};

}  // namespace platform
