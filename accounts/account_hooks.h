#pragma once
// What the sign-in flows need from modules that are wired in at start-up:
// loading the signed-in player's profile and world select's most recently
// played world. An unset hook is skipped (a profile load then ends at once).
#include <functional>

namespace Marblemoor {

struct AccountHooks {
  // Loads the signed-in user's profile into the player record, then calls done.
  static inline std::function<void(std::function<void()> done)> initPlayer;
  // Signs the player out locally.
  static inline std::function<void()> logoutPlayer;
  // World select's most recently played world.
  static inline std::function<void(int world)> setMostRecentWorld;

  static void InitPlayer(std::function<void()> done) {
    if (initPlayer) initPlayer(std::move(done));
    else if (done) done();
  }
  static void Reset() {
    initPlayer = nullptr;
    logoutPlayer = nullptr;
    setMostRecentWorld = nullptr;
  }
};

}  // namespace Marblemoor
