/*
 * Turns each started playback into a record copied from the player at that moment, so later
 * changes to the player do not alter it.
 */
#include "platform/headless/audio_headless.h"

namespace platform {

void HeadlessAudio::Started(const AudioPlayer& player, double engineTime) {
  AudioPlayRecord r;
  r.player = player.object().name();
  // A player without a clip gets an empty clip name.
  r.clip = player.clip() ? player.clip()->name : std::string();
  r.time = engineTime;
  r.from = player.time();
  r.volume = player.volume();
  r.pitch = player.pitch();
  r.audible = player.IsActiveAndEnabled();
  plays_.push_back(std::move(r));
}

std::vector<AudioPlayRecord> HeadlessAudio::PlaysOn(std::string_view player) const {
  std::vector<AudioPlayRecord> out;
  for (const auto& r : plays_)
    if (r.player == player) out.push_back(r);
  return out;
}

}  // namespace platform
