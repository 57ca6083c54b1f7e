/*
 * Turns the text of game.json into one read-only GameContent and swaps in newer ones while
 * requests are answered. ContentParser checks the sections in a fixed order, because later checks
 * look up what earlier ones stored, and the answer texts are made only after all of them pass.
 * ContentLibrary keeps the current content behind a mutex and hands out shared pointers, so a
 * caller keeps its content alive and unchanged after a swap. Load has to succeed before any check
 * for changes, since the reload path reads the version already held.
 */
#include "server/game_content.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace server {

using nlohmann::json;

// Walks the list and returns a pointer into it, which is valid only while this content lives; null
// when no world has the id.
const json* GameContent::World(int64_t id) const {
  for (const json& world : worlds) {
    if (world["worldId"].get<int64_t>() == id) return &world;
  }
  return nullptr;
}

// The index keeps positions, not pointers, so it stays right while the list grows during parsing
// and when the content is moved.
const json* GameContent::StoreItem(std::string_view id) const {
  auto it = storeIndex_.find(id);
  return it == storeIndex_.end() ? nullptr : &storeItems[it->second];
}

// The last world has the highest id because the parser stores worlds in ascending order. Ids may
// have gaps: 1, 2 and 7 give 7.
int64_t GameContent::LastWorldId() const { return worlds.empty() ? 0 : worlds.back()["worldId"].get<int64_t>(); }

// Checks one game.json; the first fault found becomes the error.
struct ContentParser {
  std::string error;
  GameContent content;

  // Returns false so that a check can end with "return Fail(...)". A later fault never overwrites
  // the first.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = "game.json: " + where + ": " + what;
    return false;
  }
  static std::string At(std::string_view list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

  // A missing key passes, but a key that is present with null fails. Whole numbers need their own
  // test because the JSON library stores 5 as unsigned and -5 as signed, so comparing the exact
  // type would refuse 5.
  bool Optional(const json& record, const std::string& where, const char* key, json::value_t type, const char* kind) {
    auto it = record.find(key);
    if (it == record.end()) return true;
    const bool ok = type == json::value_t::number_integer ? it->is_number_integer()
                    : type == json::value_t::number_float ? it->is_number()
                                                          : it->type() == type;
    return ok || Fail(where, std::string("\"") + key + "\" must be " + kind);
  }
  // The key is required, and 3.0 is refused because it is stored as a fraction. `out` is written
  // before the range check, so it means something only when this returns true.
  bool Integer(const json& record, const std::string& where, const char* key, int64_t low, int64_t& out) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) {
      return Fail(where, std::string("\"") + key + "\" must be a whole number");
    }
    out = it->get<int64_t>();
    if (out < low) return Fail(where, std::string("\"") + key + "\" must be at least " + std::to_string(low));
    return true;
  }

  bool Parse(std::string_view text) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value instead.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return Fail("the file", "is not valid JSON");
    if (!root.is_object()) return Fail("the file", "must hold one JSON object");
    auto version = root.find("version");
    // An empty version belongs to a folder without game.json, so a real file must differ from it
    // to be taken when it appears later.
    if (version == root.end() || !version->is_string() || version->get<std::string>().empty()) {
      return Fail("\"version\"", "must be a text that is not empty");
    }
    content.version = version->get<std::string>();
    for (const char* key : {"worlds", "stages"}) {
      if (!root.contains(key) || !root[key].is_array()) return Fail(std::string("\"") + key + "\"", "must be an array");
    }
    if (!root.contains("levels") || !root["levels"].is_object()) return Fail("\"levels\"", "must be an object");
    for (const char* key : {"storeItems", "books"}) {
      if (root.contains(key) && !root[key].is_array()) return Fail(std::string("\"") + key + "\"", "must be an array");
    }
    // The order matters: stages look up levels and worlds, and placement lists look up stages.
    // Books come after the store items so that an id used in both lists is found.
    return Levels(root["levels"]) && Worlds(root["worlds"]) && Stages(root["stages"]) && Placement() &&
           StoreItems(root.value("storeItems", json::array()), "storeItems", false) &&
           StoreItems(root.value("books", json::array()), "books", true);
  }

  bool Levels(const json& levels) {
    for (const auto& [key, items] : levels.items()) {
      int64_t number = 0;
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
      const std::string where = "levels[\"" + key + "\"]";
      // Stages look a level up by the text of its number, so a key must be exactly that text.
      // "007" reads as 7, which is written "7", and is refused; it could never be found.
      if (ec != std::errc() || end != key.data() + key.size() || std::to_string(number) != key) {
        return Fail(where, "a level id must be a whole number written plainly");
      }
      if (!items.is_array()) return Fail(where, "must be an array of item records");
      for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_object()) return Fail(At(where, i), "must be an item record (an object)");
      }
      content.levels[key] = items;
    }
    return true;
  }

  bool Worlds(const json& worlds) {
    // Gathering by id both finds duplicates and sorts: worlds listed as 3, 1, 2 are stored as 1,
    // 2, 3.
    std::map<int64_t, json> byId;
    for (size_t i = 0; i < worlds.size(); ++i) {
      const std::string where = At("worlds", i);
      if (!worlds[i].is_object()) return Fail(where, "must be an object");
      json world = worlds[i];
      int64_t id = 0;
      if (!Integer(world, where, "worldId", 1, id)) return false;
      if (byId.count(id)) return Fail(where, "world " + std::to_string(id) + " is listed twice");
      for (const char* key : {"description", "grade", "monster", "theme"}) {
        if (!Optional(world, where, key, json::value_t::string, "a text")) return false;
      }
      // Only the outer type of "placementStages" is checked here, since no stage has been read
      // yet; Placement checks its entries.
      if (!Optional(world, where, "totalStars", json::value_t::number_integer, "a whole number") ||
          !Optional(world, where, "unlocks", json::value_t::number_integer, "a whole number") ||
          !Optional(world, where, "placementStages", json::value_t::array, "an array of stage ids")) {
        return false;
      }
      // These fields describe one player. Left in, they would become part of the shared text to
      // which each player's own fields are appended.
      world.erase("starsEarned");
      world.erase("isLocked");
      byId[id] = std::move(world);
    }
    for (auto& [id, world] : byId) content.worlds.push_back(std::move(world));
    return true;
  }

  // Ids are kept as text because "unlocks" names stages as texts. Stages fills this and Placement
  // reads it afterwards.
  std::map<int64_t, std::set<std::string>> stageIdsByWorld;

  bool Stages(const json& stages) {
    // Stage ids are a world's own: every world's map starts at stage "1".
    std::map<int64_t, std::set<int64_t>> seen;
    for (size_t i = 0; i < stages.size(); ++i) {
      const std::string where = At("stages", i);
      if (!stages[i].is_object()) return Fail(where, "must be an object");
      int64_t id = 0, world = 0, level = 0;
      if (!Integer(stages[i], where, "stageId", 0, id)) return false;
      const std::string named = where + " (stage " + std::to_string(id) + ")";
      if (!Integer(stages[i], named, "worldId", 1, world) || !Integer(stages[i], named, "levelId", 0, level)) {
        return false;
      }
      // The set is per world, so stage 1 may appear in worlds 1 and 2 but not twice in world 1.
      if (!seen[world].insert(id).second) return Fail(named, "the stage id is used twice in its world");
      if (!content.World(world)) return Fail(named, "world " + std::to_string(world) + " is not in \"worlds\"");
      if (!content.levels.count(std::to_string(level))) {
        return Fail(named, "level " + std::to_string(level) + " is not in \"levels\"");
      }
      if (!Optional(stages[i], named, "gameType", json::value_t::string, "a text") ||
          !Optional(stages[i], named, "unlocks", json::value_t::array, "an array of stage ids (texts)")) {
        return false;
      }
      json stage = stages[i];
      stage.erase("starsEarned");
      stage.erase("isMastered");
      stage.erase("isLocked");
      content.stages[world].push_back(std::move(stage));
      content.playedLevels.insert(level);
      stageIdsByWorld[world].insert(std::to_string(id));
    }
    // Unlocks name stages of the same world.
    for (auto& [world, list] : content.stages) {
      // This needs a second pass because a stage may unlock one that stands later in the file.
      for (const json& stage : list) {
        for (const json& target : stage.value("unlocks", json::array())) {
          const std::string named = "stage " + std::to_string(stage["stageId"].get<int64_t>());
          if (!target.is_string()) return Fail(named, "\"unlocks\" must hold stage ids as texts");
          // The texts are compared as they are, so "01" does not name stage 1.
          if (!stageIdsByWorld[world].count(target.get<std::string>())) {
            return Fail(named, "unlocks stage " + target.get<std::string>() + ", which world " +
                                   std::to_string(world) + " does not have");
          }
        }
      }
    }
    return true;
  }

  bool Placement() {
    for (json& world : content.worlds) {
      const int64_t id = world["worldId"].get<int64_t>();
      const std::string where = "world " + std::to_string(id);
      for (const json& stage : world.value("placementStages", json::array())) {
        // Here stages are named by numbers, unlike in "unlocks", so each is turned into text
        // before the lookup.
        if (!stage.is_number_integer() || !stageIdsByWorld[id].count(std::to_string(stage.get<int64_t>()))) {
          return Fail(where, "\"placementStages\" must list stage ids (numbers) of this world");
        }
      }
      // Without a total, each stage counts three stars: 12 stages give 36, and a world without
      // stages gives 0. A total in the file is kept as it is. This has to run before MakeTexts, or
      // the text would lack the field.
      if (!world.contains("totalStars")) world["totalStars"] = 3 * static_cast<int64_t>(content.stages[id].size());
    }
    return true;
  }

  // {"worldId":1} becomes {"worldId":1 without its brace. The records passed in hold at least
  // their id, so whoever appends fields can begin with a comma. Bytes that are not valid UTF-8 are
  // replaced, where the default would throw.
  static std::string Open(const json& record) {
    std::string text = record.dump(-1, ' ', false, json::error_handler_t::replace);
    text.pop_back();  // the closing brace
    return text;
  }
  // Texts are added in the order of the records, so worldTexts[i] belongs to worlds[i], and
  // likewise for the stages of a world.
  void MakeTexts() {
    for (const json& world : content.worlds) content.worldTexts.push_back(Open(world));
    for (const auto& [world, stages] : content.stages) {
      for (const json& stage : stages) content.stageTexts[world].push_back(Open(stage));
    }
    for (const auto& [level, items] : content.levels) {
      content.levelTexts[level] = items.dump(-1, ' ', false, json::error_handler_t::replace);
    }
  }

  bool StoreItems(const json& items, const char* list, bool books) {
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string where = At(list, i);
      if (!items[i].is_object()) return Fail(where, "must be an object");
      json item = items[i];
      auto id = item.find("_id");
      if (id == item.end() || !id->is_string() || id->get<std::string>().empty()) {
        return Fail(where, "\"_id\" must be a text that is not empty");
      }
      const std::string named = where + " (\"" + id->get<std::string>() + "\")";
      // Both lists share one index, so a book cannot reuse the id of a store item.
      if (content.StoreItem(id->get<std::string>())) return Fail(named, "the id is used twice");
      // `id` still points into this record after the insertion, because the library's default
      // object is a std::map, whose iterators survive it.
      if (books && !item.contains("effectType")) item["effectType"] = "Book";
      // An effect that is missing or not a text becomes empty and fails the next check.
      const std::string effect = item.value("effectType", json()).is_string() ? item["effectType"].get<std::string>() : "";
      if (books ? effect != "Book" : (effect != "Storage" && effect != "Health" && effect != "Book")) {
        return Fail(named, books ? "\"effectType\" of a book must be \"Book\""
                                 : "\"effectType\" must be \"Storage\", \"Health\" or \"Book\"");
      }
      int64_t number = 0;
      if (!Integer(item, named, "cost", 0, number) || !Integer(item, named, "effectQuantity", 0, number)) return false;
      if (!Optional(item, named, "name", json::value_t::string, "a text") ||
          !Optional(item, named, "worldUnlocked", json::value_t::number_integer, "a whole number")) {
        return false;
      }
      // The current size is the position the item is about to take, so the index entry comes
      // before the push. The id must also be read before the record is moved away.
      content.storeIndex_[id->get<std::string>()] = content.storeItems.size();
      content.storeItems.push_back(std::move(item));
    }
    return true;
  }
};

ContentLoad ParseGameContent(std::string_view text) {
  ContentParser parser;
  if (!parser.Parse(text)) return {nullptr, parser.error};
  parser.MakeTexts();
  return {std::make_shared<const GameContent>(std::move(parser.content)), ""};
}

ContentLoad LoadGameContent(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "game.json";
  std::error_code ec;
  // A missing file is not an error: it gives an empty game.
  if (!std::filesystem::exists(file, ec)) return {std::make_shared<const GameContent>(), ""};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file gets past this, as only the output stream notes that nothing was copied; the
  // parser then refuses it as invalid JSON.
  if (!in || in.bad()) return {nullptr, "cannot read " + file.string()};
  ContentLoad load = ParseGameContent(text.str());
  // The parser's error begins with "game.json: ", so putting the folder in front gives the full
  // path.
  if (!load.content) load.error = file.parent_path().string() + "/" + load.error;
  return load;
}

ContentLibrary::ContentLibrary(std::filesystem::path dir, Log log) : dir_(std::move(dir)), log_(std::move(log)) {}

std::string ContentLibrary::Load() {
  std::error_code ec;
  const auto file = dir_ / "game.json";
  // Time and size are taken before reading. If the file changes during the read, the stored pair
  // is the older one and the next check reads it again.
  auto time = std::filesystem::last_write_time(file, ec);
  auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  ContentLoad load = LoadGameContent(dir_);
  if (!load.content) return load.error;
  std::lock_guard lock(mutex_);
  content_ = load.content;
  seenTime_ = time;
  seenSize_ = size;
  return {};
}

std::shared_ptr<const GameContent> ContentLibrary::Current() {
  const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  int64_t due = nextCheckMs_.load();
  // Only the thread that moves the due time forward does the check. With 5000 due and 5200 now,
  // the winner sets 6200 and the others go on with the content held.
  if (nowMs >= due && nextCheckMs_.compare_exchange_strong(due, nowMs + 1000)) CheckForChange();
  // The pointer is copied under the lock because a reload in another thread may be replacing it.
  std::lock_guard lock(mutex_);
  return content_;
}

void ContentLibrary::CheckForChange() {
  std::error_code ec;
  const auto file = dir_ / "game.json";
  auto time = std::filesystem::last_write_time(file, ec);
  if (ec) return;  // a missing file keeps what is served
  auto size = std::filesystem::file_size(file, ec);
  {
    std::lock_guard lock(mutex_);
    if (time == seenTime_ && size == seenSize_) return;
    // The new time and size are noted before the file is judged, so a bad file is read and logged
    // once, not every second. The lock is then released, so that others can be answered during the
    // slow read.
    seenTime_ = time;
    seenSize_ = size;
  }
  ContentLoad load = LoadGameContent(dir_);
  std::lock_guard lock(mutex_);
  if (!load.content) {
    if (log_) log_("game content not reloaded, still serving version \"" + content_->version + "\": " + load.error);
    return;
  }
  // An edit that leaves the version alone is dropped here, and is not read again until the file
  // changes once more.
  if (content_ && load.content->version == content_->version) return;
  if (log_) log_("game content version \"" + load.content->version + "\" loaded");
  content_ = load.content;
}

}  // namespace server
