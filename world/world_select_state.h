#pragma once
// World select's run-wide fields, which the stage map and the stage rules
// also read and set. The progress sender's flags are ProgressRetry's.
#include <cstdint>
#include <memory>

#include "content/monster_collection.h"

namespace Marblemoor {

struct WorldSelectState {
  // The monster icon sets of every world (index world id − 1), once the
  // monster collection has loaded.
  static inline std::shared_ptr<const MonsterCollection> worldIcons;
  static inline int32_t mostRecentlyPlayedWorld = 1;
  static inline bool placementUnlocked = false;  // a placement test has just opened a world
  static inline bool placementDisabled = false;  // a placement test has just been failed

  static bool worldIconsLoaded() { return worldIcons != nullptr; }
  static void Reset() {
    worldIcons.reset();
    mostRecentlyPlayedWorld = 1;
    placementUnlocked = placementDisabled = false;
  }
};

}  // namespace Marblemoor
