/*
 * Works out what one player sees of the worlds and stages by joining the content with the player's
 * best results. Locks are computed on each call from PlayerProgress, the order of the worlds and
 * the "unlocks" lists of the stages. The text builders append the player's fields to record texts
 * held by the content, and the document forms parse that same text, so the two cannot disagree.
 * This needs worldTexts and stageTexts to run in step, index by index, with worlds and stages.
 */
#include "server/player_view.h"

#include <algorithm>
#include <set>
#include <string>

namespace server {

using nlohmann::json;

// When a level id occurs twice in the list, the later entry replaces the earlier one.
PlayerProgress PlayerProgress::Of(const std::vector<LevelProgress>& levels, int startingWorld) {
  PlayerProgress progress;
  progress.startingWorld = startingWorld;
  for (const LevelProgress& level : levels) progress.levels[level.levelId] = level;
  return progress;
}

namespace {

// Null means the player has no result for the level. The pointer leads into `progress` and is good
// only as long as that map is.
const LevelProgress* LevelOf(const json& stage, const PlayerProgress& progress) {
  auto it = progress.levels.find(stage["levelId"].get<int64_t>());
  return it == progress.levels.end() ? nullptr : &it->second;
}

// An unknown world gives a shared empty list, so callers can loop over the reference without a
// check.
const std::vector<json>& StagesOf(const GameContent& content, int64_t worldId) {
  static const std::vector<json> kNone;
  auto it = content.stages.find(worldId);
  return it == content.stages.end() ? kNone : it->second;
}

}  // namespace

int64_t StageStars(const json& stage, const PlayerProgress& progress) {
  const LevelProgress* level = LevelOf(stage, progress);
  // The stored number is clamped, so one odd record cannot push a world's sum past 3 stars per
  // stage.
  return level ? std::clamp<int64_t>(level->stars, 0, 3) : 0;
}

bool StageMastered(const json& stage, const PlayerProgress& progress) {
  const LevelProgress* level = LevelOf(stage, progress);
  return level && level->mastered;
}

int64_t WorldStars(const GameContent& content, int64_t worldId, const PlayerProgress& progress) {
  int64_t stars = 0;
  for (const json& stage : StagesOf(content, worldId)) stars += StageStars(stage, progress);
  return stars;
}

bool WorldMastered(const GameContent& content, const json& world, const PlayerProgress& progress) {
  const int64_t total = world["totalStars"].get<int64_t>();
  // The division comes first and drops the remainder: a total of 20 needs 6 x 2 = 12 stars, not
  // 13. A total below 3 needs none.
  return WorldStars(content, world["worldId"].get<int64_t>(), progress) >= (total / 3) * 2;
}

// "Before" means the previous entry in content.worlds, not the id less one, so the order of that
// list decides. Without content only world 1 is open, and an id that is not listed is closed.
bool WorldOpen(const GameContent& content, int64_t worldId, const PlayerProgress& progress) {
  if (content.worlds.empty()) return worldId == 1;
  const json* previous = nullptr;
  for (const json& world : content.worlds) {
    if (world["worldId"].get<int64_t>() == worldId) {
      return previous == nullptr || progress.startingWorld >= worldId || WorldMastered(content, *previous, progress);
    }
    previous = &world;
  }
  return false;
}

// Goes through the whole list instead of stopping at the first locked world. With world 1 not
// mastered but world 2 mastered, world 2 is locked and world 3 open, and the answer is 3.
int64_t HighestOpenWorld(const GameContent& content, const PlayerProgress& progress) {
  int64_t highest = 1;
  for (const json& world : content.worlds) {
    const int64_t id = world["worldId"].get<int64_t>();
    if (WorldOpen(content, id, progress)) highest = std::max(highest, id);
  }
  return highest;
}

namespace {

// Closes a record's text with the player's fields.
void Close(std::string& out, const std::string& open, std::initializer_list<std::pair<const char*, std::string>> fields) {
  // `open` is a record's text without its closing brace: {"a":1 becomes {"a":1,"isLocked":true}.
  // Values are added as they are, so callers must pass finished JSON, with quotes where a string
  // needs them.
  out += open;
  bool first = open.size() == 1;  // "{" of an empty record
  for (const auto& [key, value] : fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    out += value;
  }
  out += '}';
}

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

// Applies the rule of WorldOpen while carrying `previous` along, which spares a search from the
// start for each world. A change to the rule has to be made in both places.
std::string WorldsText(const GameContent& content, const PlayerProgress& progress, bool everythingOpen) {
  std::string out = "[";
  const json* previous = nullptr;
  for (size_t i = 0; i < content.worlds.size(); ++i) {
    const json& world = content.worlds[i];
    const int64_t id = world["worldId"].get<int64_t>();
    const bool open = everythingOpen || previous == nullptr || progress.startingWorld >= id ||
                      WorldMastered(content, *previous, progress);
    if (i) out += ',';
    Close(out, content.worldTexts[i],
          {{"isLocked", Bool(!open)}, {"starsEarned", std::to_string(WorldStars(content, id, progress))}});
    previous = &world;
  }
  out += ']';
  return out;
}

std::optional<std::string> StagesText(const GameContent& content, int64_t worldId, const PlayerProgress& progress,
                                      bool everythingOpen) {
  // Tested first so that a known world without stages answers "[]" and only an unknown one answers
  // nothing.
  if (!content.World(worldId)) return std::nullopt;
  const std::vector<json>& stages = StagesOf(content, worldId);
  // Both sets are filled before any lock is decided, because a stage may be unlocked by one that
  // stands later in the list. Ids are compared as text, since "unlocks" holds strings while
  // stageId is a number.
  std::set<std::string> unlockedByOthers, openedByMastery;
  for (const json& stage : stages) {
    const bool mastered = StageMastered(stage, progress);
    for (const json& target : stage.value("unlocks", json::array())) {
      unlockedByOthers.insert(target.get<std::string>());
      if (mastered) openedByMastery.insert(target.get<std::string>());
    }
  }
  std::string out = "[";
  for (size_t i = 0; i < stages.size(); ++i) {
    const json& stage = stages[i];
    const std::string id = std::to_string(stage["stageId"].get<int64_t>());
    const bool mastered = StageMastered(stage, progress);
    // If stage 1 lists "2" and is not mastered, "2" is only in the first set and stage 2 is
    // locked; mastering stage 1 puts it in the second set and opens it.
    const bool open = everythingOpen || mastered || !unlockedByOthers.count(id) || openedByMastery.count(id);
    if (i) out += ',';
    Close(out, content.stageTexts.at(worldId)[i],
          {{"isLocked", Bool(!open)}, {"isMastered", Bool(mastered)},
           {"starsEarned", std::to_string(StageStars(stage, progress))}});
  }
  out += ']';
  return out;
}

json WorldsFor(const GameContent& content, const PlayerProgress& progress, bool everythingOpen) {
  return json::parse(WorldsText(content, progress, everythingOpen));
}

std::optional<json> StagesFor(const GameContent& content, int64_t worldId, const PlayerProgress& progress,
                              bool everythingOpen) {
  std::optional<std::string> text = StagesText(content, worldId, progress, everythingOpen);
  if (!text) return std::nullopt;
  return json::parse(*text);
}

bool BookGranted(const json& book, const GameContent& content, const PlayerProgress& progress) {
  // A missing or non-integer quantity counts as world 0, which grants nothing.
  const int64_t world = book.value("effectQuantity", json(0)).is_number_integer() ? book["effectQuantity"].get<int64_t>()
                                                                                  : 0;
  if (world < 1) return false;
  // Strictly beyond: starting world 3 grants the books of worlds 1 and 2, while the book of world
  // 3 still needs that world mastered.
  if (progress.startingWorld > world) return true;
  const json* record = content.World(world);
  return record && WorldMastered(content, *record, progress);
}

}  // namespace server
