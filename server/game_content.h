#pragma once
// The game's content as the service serves it: worlds, stages, the items of
// each level and the store, read from one file `game.json` in the content
// folder. A file is taken whole or not at all; the library swaps in a new
// file only when its "version" changes, and never serves half of one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct GameContent {
  std::string version;
  std::vector<nlohmann::json> worlds;                      // by "worldId", ascending
  std::map<int64_t, std::vector<nlohmann::json>> stages;   // world id -> its stages, in file order
  std::map<std::string, nlohmann::json> levels;            // level id text -> array of item records
  std::vector<nlohmann::json> storeItems;                  // "storeItems", then "books"
  std::set<int64_t> playedLevels;                          // levels some stage plays

  // The same records as JSON text, made once at load so that answers copy
  // text instead of building documents: worlds and stages without their
  // closing brace (the player's fields are appended), levels whole.
  std::vector<std::string> worldTexts;
  std::map<int64_t, std::vector<std::string>> stageTexts;
  std::map<std::string, std::string, std::less<>> levelTexts;

  const nlohmann::json* World(int64_t id) const;
  const nlohmann::json* StoreItem(std::string_view id) const;
  int64_t LastWorldId() const;  // 0 without worlds

 private:
  friend struct ContentParser;
  std::map<std::string, size_t, std::less<>> storeIndex_;
};

struct ContentLoad {
  std::shared_ptr<const GameContent> content;  // null on error
  std::string error;                           // "game.json: stages[3]: ..."
};

// Checks and indexes the text of a game.json.
ContentLoad ParseGameContent(std::string_view text);
// Reads DIR/game.json; a folder without one holds an empty game (version "").
ContentLoad LoadGameContent(const std::filesystem::path& dir);

class ContentLibrary {
 public:
  using Log = std::function<void(const std::string&)>;
  ContentLibrary(std::filesystem::path dir, Log log);

  // The first load; an error text when the file is unusable.
  std::string Load();
  // The content to answer with. At most once a second it looks whether
  // game.json changed; a file with a new "version" replaces the content, a
  // bad one is logged and the old content stays.
  std::shared_ptr<const GameContent> Current();
  // Looks now, without waiting for the second to pass.
  void CheckForChange();

 private:
  std::filesystem::path dir_;
  Log log_;
  std::mutex mutex_;
  std::shared_ptr<const GameContent> content_;
  std::filesystem::file_time_type seenTime_{};
  std::uintmax_t seenSize_ = 0;
  std::atomic<int64_t> nextCheckMs_{0};
};

}  // namespace server
