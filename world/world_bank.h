#pragma once
// The process-wide table of worlds received from the service, and the
// rules that say when a world is mastered or complete.
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>
#include <nlohmann/ordered_map.hpp>

#include "world/world.h"

namespace Marblemoor {

// World id -> world, in the order the worlds were first received.
using WorldMap = nlohmann::ordered_map<int32_t, World>;

class WorldBank {
 public:
  static inline WorldMap worldByID;
  // A locked world has already been met in the list being decoded.
  static inline bool hideSubsequentWorlds = false;

  // Called by MakeWorlds: once the list is decoded (the world select
  // screen's "worlds are parsed" mark), and with the stored worlds so that
  // the world select screen builds its buttons. Unset hooks do nothing.
  static inline std::function<void()> onWorldsParsed;
  static inline std::function<void(const WorldMap&)> onWorldsMade;

  // Decodes every world object of the array in order and stores each under
  // its id (a world of the same id is replaced in place). Elements that are
  // not objects are skipped with a warning; a value that is not an array
  // decodes no world (one warning). Logs "Make w 1" to "Make w 5".
  static void MakeWorlds(const nlohmann::json& worlds);
  // Decodes one world; the hide rule reads and updates hideSubsequentWorlds.
  static World ExtractWorld(const nlohmann::json& object);

  // The world, or null.
  static World* GetWorld(int32_t id);
  // A world that must exist; an unknown id logs an error and gives an
  // empty world (id 0, locked, no stars).
  static const World& GetWorldById(int32_t id);
  static const WorldMap& GetWorlds() { return worldByID; }

  // Adds the stars to a known world when there are more than 0.
  static void UpdateWorldStars(int32_t worldId, int64_t starsGained);

  // Two thirds of the stars, counted as (totalStars / 3, rounded down) * 2.
  static int64_t MasteryThreshold(const World& world);
  static bool IsWorldMastered(const World& world);
  // Mastered now, and not before the stars just gained.
  static bool IsWorldMasteredFirstTime(const World& world, int64_t starsGained);
  static bool IsWorldComplete(const World& world);

  // Forgets every world (a new run in tests).
  static void Clear();
};

}  // namespace Marblemoor
