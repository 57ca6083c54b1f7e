#pragma once
// The music on/off switch: the music player's enabled flag, remembered in
// the preference "musicState" (1 on, 0 off, missing = on). The top bar shows
// the mute icons; this keeps the flag, the preference and the usage events.
namespace Marblemoor {

struct MusicSwitch {
  // Inverts the switch; sends "all.unmute" or "all.mute" and stores the
  // preference. Returns whether music is now on (true without a player).
  static bool Toggle();
  // Music is on (the music player is enabled).
  static bool IsOn();
  // Switches music off when "musicState" is stored as 0 and it is on; the
  // controller calls it at start, and calling it again changes nothing.
  static void ApplyStoredState();
};

}  // namespace Marblemoor
