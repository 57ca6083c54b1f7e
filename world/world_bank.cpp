/*
 * Decodes the service's world list into worldByID and answers questions about a world's stars.
 * MakeWorlds passes each record to ExtractWorld, then calls one hook before the bank changes and
 * another after it. The flag hideSubsequentWorlds carries over from record to record, so the
 * list's order decides which locked worlds are hidden. The star checks only read the World they
 * are given.
 */
#include "world/world_bank.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/json_numbers.h"
#include "platform/log.h"
#include "world/json_fields.h"

namespace Marblemoor {

using nlohmann::json;

void WorldBank::MakeWorlds(const json& worlds) {
  platform::Log::Info("Make w 1");
  // Each list starts afresh, so its first locked world is shown again.
  hideSubsequentWorlds = false;
  std::vector<World> decoded;
  if (worlds.is_array()) {
    decoded.reserve(worlds.size());
    size_t skipped = 0;
    for (const json& element : worlds) {
      if (element.is_object()) {
        decoded.push_back(ExtractWorld(element));
      } else {
        ++skipped;
      }
    }
    if (skipped > 0) {
      platform::Log::Warning("Worlds: " + std::to_string(skipped) + " entries that are not objects were skipped");
    }
  } else {
    platform::Log::Warning(std::string("Worlds: expected a JSON array but got ") + worlds.type_name() +
                           "; no worlds decoded");
  }
  platform::Log::Info("Make w 2");
  // The new worlds are still held apart here, so this hook sees the bank as it was, and clearing
  // it now does not lose them.
  if (onWorldsParsed) onWorldsParsed();
  platform::Log::Info("Make w 3");
  // A world already in the bank is replaced, and the later of two records with one ID wins. Worlds
  // missing from the new list stay unless the bank was cleared.
  for (World& world : decoded) worldByID[world.ID] = std::move(world);
  platform::Log::Info("Make w 4");
  if (onWorldsMade) onWorldsMade(worldByID);
  platform::Log::Info("Make w 5");
}

World WorldBank::ExtractWorld(const json& object) {
  World world;
  if (!object.is_object()) {
    platform::Log::Warning(std::string("World: expected a JSON object but got ") + object.type_name() +
                           "; empty world used");
    return world;
  }
  JsonFields fields(object, "World");
  if (auto id = fields.Int32("worldId")) {
    world.ID = *id;
    fields.SetSubject("World " + std::to_string(*id));
  }
  if (auto unlocks = fields.Int32("unlocks")) world.unlocks = *unlocks;
  if (auto description = fields.String("description")) world.description = std::move(*description);
  if (auto grade = fields.String("grade")) world.grade = std::move(*grade);
  if (auto monster = fields.String("monster")) world.monster = std::move(*monster);
  if (auto theme = fields.String("theme")) world.theme = std::move(*theme);
  if (auto total = fields.Int32("totalStars")) world.totalStars = *total;
  if (auto earned = fields.Int64("starsEarned")) world.starsEarned = *earned;
  if (const json* stages = fields.Find("placementStages")) {
    if (stages->is_array()) {
      // Only whole numbers are kept, in their order, so one bad entry does not cost the world its
      // whole test.
      json ids = json::array();
      bool dropped = false;
      for (const json& id : *stages) {
        if (platform::JsonWholeNumber(id)) {
          ids.push_back(id);
        } else {
          dropped = true;
        }
      }
      if (dropped) fields.Warn("placementStages", "holds values that are not stage numbers; they were left out");
      world.placementStages = std::move(ids);
    } else if (platform::JsonWholeNumber(*stages)) {
      // A lone number such as 7 is taken as the list [7].
      world.placementStages = json::array({*stages});
    } else {
      fields.Warn("placementStages", std::string("should be an array of stage numbers but is of type ") +
                                         stages->type_name() + "; none used");
    }
  }
  if (auto locked = fields.Bool("isLocked")) {
    world.unlocked = !*locked;
    if (*locked) {
      // The first locked world stays visible and later ones are hidden: open, locked, locked,
      // locked gives hide values of false, false, true, true. A record without isLocked stays
      // locked but does not count as the first.
      if (hideSubsequentWorlds) {
        world.hide = true;
      } else {
        hideSubsequentWorlds = true;
      }
    }
  }
  return world;
}

World* WorldBank::GetWorld(int32_t id) {
  auto it = worldByID.find(id);
  return it == worldByID.end() ? nullptr : &it->second;
}

const World& WorldBank::GetWorldById(int32_t id) {
  // Static, so the returned reference outlives the call; each failed lookup shares this one empty
  // world.
  static const World kNone;
  if (const World* world = GetWorld(id)) return *world;
  platform::Log::Error("World " + std::to_string(id) + " is not known; the world list may not have arrived yet");
  return kNone;
}

void WorldBank::UpdateWorldStars(int32_t worldId, int64_t starsGained) {
  if (starsGained <= 0) return;
  if (World* world = GetWorld(worldId)) world->starsEarned += starsGained;
}

// The division comes first and drops the remainder: 45 stars give 30, and 50 give 16 * 2 = 32. A
// total below 3 gives 0.
int64_t WorldBank::MasteryThreshold(const World& world) { return static_cast<int64_t>(world.totalStars / 3) * 2; }

bool WorldBank::IsWorldMastered(const World& world) { return world.starsEarned >= MasteryThreshold(world); }

// starsEarned must already include the gain. With a threshold of 30, going from 28 to 31 by a gain
// of 3 is true; a further gain of 2 is false, since 31 had already passed it.
bool WorldBank::IsWorldMasteredFirstTime(const World& world, int64_t starsGained) {
  const int64_t threshold = MasteryThreshold(world);
  return world.starsEarned >= threshold && world.starsEarned - starsGained < threshold;
}

bool WorldBank::IsWorldComplete(const World& world) { return world.starsEarned == world.totalStars; }

// Pointers from GetWorld are invalid after this. The flag is reset too, so that a later
// ExtractWorld does not hide the first locked world.
void WorldBank::Clear() {
  worldByID.clear();
  hideSubsequentWorlds = false;
}

}  // namespace Marblemoor
