#pragma once
// One themed world of the map as the service describes it for the player.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Marblemoor {

struct World {
  int32_t ID = 0;            // the world's number, from 1
  int32_t unlocks = 0;       // carried with the world
  std::string description;
  std::string grade;         // a grade label, ordered by Grade::Compare
  std::string monster;       // the world's monster character (art by name)
  std::string theme;         // "water", "cave", "forest", "moor", "sky", "winter"
  int32_t totalStars = 0;    // stars the world holds
  int64_t starsEarned = 0;   // stars the player has in it
  // The stage ids of the world's placement test, in order: a JSON array of
  // numbers, or null when the world has none.
  nlohmann::json placementStages;
  bool unlocked = false;     // the world can be entered
  bool hide = false;         // locked and not the first locked world of its list
};

}  // namespace Marblemoor
