// The game content loader: the fixture folder, faulty files refused whole
// with a message that names the fault, and reloading on a new version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "server/game_content.h"
#include "tests/support/temp_dir.h"

using nlohmann::json;
using server::ContentLibrary;
using server::LoadGameContent;
using server::ParseGameContent;
using testsupport::TempDir;

namespace {

// Built from the source folder, so the tests do not depend on the directory they are started in.
const std::filesystem::path kFixture = std::filesystem::path(MM_SOURCE_DIR) / "tests/support/game-content";

// Reads the file without the loader, which gives the loader's result something independent to be
// compared with.
json FixtureJson() {
  std::ifstream in(kFixture / "game.json");
  return json::parse(in);
}

// A small valid document to break in one place per case.
json Minimal() {
  // The gaps are deliberate. World 1 has no totalStars while world 2 states 9, the book has no
  // effectType, and level 10 is shared by stages 1 and 3. Stage 3 is the only one in world 2,
  // which gives the cases below a stage that world 1 does not have.
  return json::parse(R"({
    "version": "v1",
    "worlds": [{"worldId": 1, "theme": "water"}, {"worldId": 2, "totalStars": 9}],
    "stages": [
      {"stageId": 1, "worldId": 1, "levelId": 10, "gameType": "Match", "unlocks": ["2"], "starsEarned": 3,
       "isLocked": false},
      {"stageId": 2, "worldId": 1, "levelId": 11},
      {"stageId": 3, "worldId": 2, "levelId": 10}
    ],
    "levels": {"10": [{"id": "a", "itemType": "Letter"}], "11": []},
    "storeItems": [{"_id": "h", "effectType": "Health", "cost": 5, "effectQuantity": 1}],
    "books": [{"_id": "b1", "cost": 0, "effectQuantity": 1}]
  })");
}

TEST(GameContent, TheFixtureFolderLoadsWithItsWorldsStagesLevelsAndStore) {
  server::ContentLoad load = LoadGameContent(kFixture);
  ASSERT_TRUE(load.content) << load.error;
  const server::GameContent& content = *load.content;
  EXPECT_EQ(content.version, FixtureJson()["version"]);
  ASSERT_EQ(content.worlds.size(), 3u);
  EXPECT_EQ(content.LastWorldId(), 3);
  // Stages are grouped under their world's number, while levels keep the text keys of the JSON
  // file.
  EXPECT_EQ(content.stages.at(1).size(), 4u);
  EXPECT_EQ(content.levels.at("2").size(), 3u);
  ASSERT_NE(content.StoreItem("book-2"), nullptr);
  EXPECT_EQ((*content.StoreItem("book-2"))["effectType"], "Book");
  EXPECT_EQ(content.StoreItem("nothing"), nullptr);
}

TEST(GameContent, PerPlayerFieldsAreDroppedAndMissingTotalsCounted) {
  server::ContentLoad load = ParseGameContent(Minimal().dump());
  ASSERT_TRUE(load.content) << load.error;
  const json& stage = load.content->stages.at(1)[0];
  // starsEarned and isLocked belong to one player's progress, and this content is shared by all
  // players, so the loader has to strip them.
  EXPECT_FALSE(stage.contains("starsEarned"));
  EXPECT_FALSE(stage.contains("isLocked"));
  EXPECT_EQ(stage["gameType"], "Match");  // other fields pass through
  EXPECT_EQ((*load.content->World(1))["totalStars"], 6);  // 3 x two stages
  // World 2 has a single stage, so counting would give 3. The 9 shows that a stated total wins
  // over the count.
  EXPECT_EQ((*load.content->World(2))["totalStars"], 9);  // given
  // The book in the document names no effect, so the loader has filled in "Book".
  EXPECT_EQ((*load.content->StoreItem("b1"))["effectType"], "Book");
  // Three stages name the levels 10, 11 and 10; as a set, the shared level appears once.
  EXPECT_EQ(load.content->playedLevels, (std::set<int64_t>{10, 11}));
}

// Each case makes one change to a valid document and expects no content at all, plus a message
// that points at the spot.
TEST(GameContent, AFaultyFileIsRefusedWholeWithTheFaultNamed) {
  struct Case {
    const char* name;
    std::function<void(json&)> breakIt;
    const char* message;
  };
  // The messages are fragments, so the wording around them may change. A braced value such as
  // {"3"} becomes a JSON array with one element. In the case of the unlock into another world,
  // stage 1 lies in world 1 and stage 3 in world 2, so the id exists but is still refused.
  const std::vector<Case> cases = {
      {"no version", [](json& j) { j.erase("version"); }, "\"version\""},
      {"empty version", [](json& j) { j["version"] = ""; }, "\"version\""},
      {"worlds not an array", [](json& j) { j["worlds"] = json::object(); }, "\"worlds\": must be an array"},
      {"levels not an object", [](json& j) { j["levels"] = json::array(); }, "\"levels\": must be an object"},
      {"world id a text", [](json& j) { j["worlds"][0]["worldId"] = "1"; }, "worlds[0]: \"worldId\""},
      {"world id 0", [](json& j) { j["worlds"][0]["worldId"] = 0; }, "at least 1"},
      {"world twice", [](json& j) { j["worlds"][1]["worldId"] = 1; }, "listed twice"},
      {"theme a number", [](json& j) { j["worlds"][0]["theme"] = 3; }, "\"theme\" must be a text"},
      {"stage of no world", [](json& j) { j["stages"][2]["worldId"] = 7; }, "world 7 is not in \"worlds\""},
      {"stage of no level", [](json& j) { j["stages"][1]["levelId"] = 99; }, "level 99 is not in \"levels\""},
      {"stage id twice", [](json& j) { j["stages"][1]["stageId"] = 1; }, "stage id is used twice"},
      {"unlock into another world", [](json& j) { j["stages"][0]["unlocks"] = {"3"}; },
       "unlocks stage 3, which world 1 does not have"},
      {"unlock as a number", [](json& j) { j["stages"][0]["unlocks"] = {2}; }, "stage ids as texts"},
      {"placement stage elsewhere", [](json& j) { j["worlds"][1]["placementStages"] = {1}; }, "world 2"},
      {"level key not a number", [](json& j) { j["levels"]["x1"] = json::array(); }, "levels[\"x1\"]"},
      {"level key with a zero in front", [](json& j) { j["levels"]["010"] = json::array(); }, "levels[\"010\"]"},
      {"level not an array", [](json& j) { j["levels"]["11"] = json::object(); }, "array of item records"},
      {"item not an object", [](json& j) { j["levels"]["11"] = {1}; }, "levels[\"11\"][0]"},
      {"store item without id", [](json& j) { j["storeItems"][0].erase("_id"); }, "storeItems[0]: \"_id\""},
      {"unknown effect", [](json& j) { j["storeItems"][0]["effectType"] = "Magic"; }, "\"effectType\""},
      {"negative cost", [](json& j) { j["storeItems"][0]["cost"] = -1; }, "\"cost\" must be at least 0"},
      {"book of another kind", [](json& j) { j["books"][0]["effectType"] = "Health"; }, "of a book must be"},
      {"id in both lists", [](json& j) { j["books"][0]["_id"] = "h"; }, "used twice"},
  };
  // The untouched document has to load first; otherwise the cases below could be refused for some
  // fault they all share.
  ASSERT_TRUE(ParseGameContent(Minimal().dump()).content);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the faults from adding up.
    json broken = Minimal();
    c.breakIt(broken);
    server::ContentLoad load = ParseGameContent(broken.dump());
    EXPECT_FALSE(load.content);
    EXPECT_NE(load.error.find(c.message), std::string::npos) << load.error;
    EXPECT_TRUE(load.error.starts_with("game.json: ")) << load.error;
  }
  // The first text is cut off and does not parse. The second is valid JSON but has an array where
  // the object should be.
  EXPECT_FALSE(ParseGameContent("{\"version\": \"v1\", \"worlds\": [").content);
  EXPECT_FALSE(ParseGameContent("[]").content);
}

// A missing file is no error, unlike a faulty one: content is set and has no worlds. World ids
// start at 1, so a LastWorldId of 0 cannot be mistaken for a real world.
TEST(GameContent, AFolderWithoutTheFileIsAnEmptyGame) {
  TempDir dir;
  server::ContentLoad load = LoadGameContent(dir.path());
  ASSERT_TRUE(load.content) << load.error;
  EXPECT_TRUE(load.content->worlds.empty());
  EXPECT_EQ(load.content->LastWorldId(), 0);
}

TEST(GameContent, TheLibraryTakesANewVersionAndKeepsServingThroughABadFile) {
  TempDir dir;
  json doc = Minimal();
  auto write = [&](const std::string& text) {
    // As an operator should: a new file renamed over the old one.
    dir.Write("game.json.new", text);
    // A rename within one folder swaps the file in a single step, so a reader sees either the old
    // text or the new one, never half of it.
    std::filesystem::rename(dir / "game.json.new", dir / "game.json");
  };
  write(doc.dump());
  std::vector<std::string> logged;
  ContentLibrary library(dir.path(), [&](const std::string& line) { logged.push_back(line); });
  ASSERT_EQ(library.Load(), "");
  auto first = library.Current();
  EXPECT_EQ(first->version, "v1");

  doc["worlds"][0]["theme"] = "cave";  // same version: not taken
  // The indentation changes the file's bytes and size as well, yet the version is still "v1", and
  // the version is what decides.
  write(doc.dump(1));
  library.CheckForChange();
  // This compares pointers, not contents: the library must still hand out the very same object.
  EXPECT_EQ(library.Current(), first);

  write("{\"version\": \"v2\", \"worlds\": 5}");  // broken: logged, old content stays
  library.CheckForChange();
  EXPECT_EQ(library.Current(), first);
  // Exactly one line so far, so neither the first load nor the check that found the same version
  // logged anything.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("still serving version \"v1\""), std::string::npos) << logged[0];

  // doc still carries the "cave" edit that was passed over before, so it arrives together with the
  // new version.
  doc["version"] = "v2";
  write(doc.dump());
  library.CheckForChange();
  EXPECT_EQ(library.Current()->version, "v2");
  EXPECT_EQ((*library.Current()->World(1))["theme"], "cave");
  EXPECT_EQ(first->version, "v1");  // a holder of the old content keeps it whole
}

// At the start there is no earlier content to go on serving, so Load returns the fault to its
// caller. The version here is a number where a text is required.
TEST(GameContent, AStartWithAFaultyFileFails) {
  TempDir dir;
  dir.Write("game.json", "{\"version\": 1}");
  ContentLibrary library(dir.path(), nullptr);
  EXPECT_NE(library.Load().find("\"version\""), std::string::npos);
}

}  // namespace
