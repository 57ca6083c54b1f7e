/*
 * Keeps the background player's enabled flag, the stored preference and the usage events in step
 * by sending changes through Toggle. Without a player, music counts as on and nothing is stored or
 * sent.
 */
#include "audio/music_switch.h"

#include "audio/audio_controller.h"
#include "platform/prefs.h"
#include "platform/usage.h"

namespace Marblemoor {

namespace {
constexpr const char* kMusicState = "musicState";

platform::AudioPlayer* Music() {
  auto* controller = AudioController::getInstance();
  return controller ? controller->soundBackground.get() : nullptr;
}
}  // namespace

bool MusicSwitch::IsOn() {
  auto* music = Music();
  return !music || music->enabled();
}

bool MusicSwitch::Toggle() {
  auto* music = Music();
  if (!music) return true;
  music->SetEnabled(!music->enabled());
  const bool on = music->enabled();
  platform::Engine& engine = music->engine();
  engine.usage().Send(on ? "all.unmute" : "all.mute");
  engine.prefs().SetInt(kMusicState, on ? 1 : 0);
  return on;
}

void MusicSwitch::ApplyStoredState() {
  auto* music = Music();
  if (!music) return;
  auto& prefs = music->engine().prefs();
  // Going through Toggle also sends "all.mute" and stores 0 again. The enabled check keeps a
  // repeated call from switching music back on.
  if (prefs.HasKey(kMusicState) && prefs.GetInt(kMusicState, 1) == 0 && music->enabled()) Toggle();
}

}  // namespace Marblemoor
