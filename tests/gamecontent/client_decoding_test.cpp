// The game's own decoders read the shipped content: every world, stage and
// level item decodes without a warning, into the kinds and games the
// records name, with the stage's spoken instruction found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "content/art_by_theme.h"
#include "content/item_decoder.h"
#include "platform/resources.h"
#include "tests/world/log_lines.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace Marblemoor;
using nlohmann::json;
using platform::LogKind;

// A file that can't be opened gives an empty string, which json::parse rejects by throwing, so
// missing content fails the test instead of leaving its loops with nothing to check.
json Game() {
  std::ifstream in(fs::path(MM_BINARY_DIR) / "game-content" / "game.json");
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

TEST(ClientDecoding, WorldsAndStagesDecodeIntoPlayableRecords) {
  // The roots are set before any record is extracted, because each stage's instructionAudio is
  // expected to be found among the built assets.
  platform::Resources::SetRoots({(fs::path(MM_BINARY_DIR) / "assets").string()});
  const json game = Game();
  worldtest::LogLines log;
  for (const json& w : game["worlds"]) {
    const World world = WorldBank::ExtractWorld(w);
    EXPECT_GE(ArtByTheme::GetIndexByTheme(world.theme), 0) << world.ID;
    EXPECT_GE(ArtByTheme::GetIndexByMonster(world.monster), 0) << world.ID;
    EXPECT_GT(world.totalStars, 0);
  }
  std::set<GameType> games;
  for (const json& s : game["stages"]) {
    const Stage stage = WorldBuilder::ExtractStage(s);
    const std::string name = "world " + std::to_string(stage.worldID) + " stage " + stage.ID;
    EXPECT_FALSE(GameSceneName(stage.gameType).empty()) << name;
    EXPECT_NE(stage.optionType, ItemType::None) << name;
    EXPECT_NE(stage.answerType, ItemType::None) << name;
    EXPECT_TRUE(stage.instructionAudio) << name << " has no spoken instruction '" << stage.instructionAudioName << "'";
    games.insert(stage.gameType);
  }
  // The set drops repeats, so a size of 8 means eight different game types occur, however many
  // stages share one.
  EXPECT_EQ(games.size(), 8u);
  EXPECT_EQ(log.Count(LogKind::Warning) + log.Count(LogKind::Error), 0) << (log.lines.empty() ? "" : log.lines[0].text);
}

TEST(ClientDecoding, EveryLevelDecodesIntoTheKindsItNames) {
  const json game = Game();
  worldtest::LogLines log;
  // Stages give levelId as a number, while levels is keyed by strings, so 1001 is stored here as
  // "1001" to match. Only Build stages are entered, which limits the tile check below to their
  // levels.
  std::map<std::string, std::string> optionTypeOfLevel;
  for (const json& s : game["stages"]) {
    if (s["gameType"] == "Build") optionTypeOfLevel[std::to_string(s["levelId"].get<int>())] = s["optionType"];
  }
  int questions = 0;
  for (const auto& [levelId, level] : game["levels"].items()) {
    const auto decoded = ItemDecoder::ExtractLevel(level);
    // This has to hold before the loop, which pairs decoded[i] with level[i]; one dropped item
    // would set every later pair against the wrong record.
    ASSERT_EQ(decoded.size(), level.size()) << levelId;
    for (size_t i = 0; i < decoded.size(); ++i) {
      ++questions;
      const auto& q = decoded[i];
      EXPECT_EQ(ItemTypeName(q.item->type), level[i]["itemType"].get<std::string>()) << q.item->ID;
      // Building compares tile ids with the word's pieces.
      if (auto it = optionTypeOfLevel.find(levelId); it != optionTypeOfLevel.end()) {
        auto word = ItemAs<WordItem>(q.item);
        ASSERT_TRUE(word) << levelId;
        // A stage that offers letters is checked against the word's letters, and any other Build
        // stage against its graphemes. Tiles beyond those the word needs are allowed.
        const auto& pieces = it->second == "Letter" ? word->letterOrdering : word->graphemeOrdering;
        std::multiset<std::string> tiles;
        for (const auto& o : q.options) tiles.insert(o->ID);
        for (const auto& p : pieces) {
          EXPECT_TRUE(tiles.count(p)) << word->text << " lacks the tile " << p;
        }
      }
    }
  }
  // The floor keeps the test from passing on empty or nearly empty levels, where the loop above
  // would have little to disagree with.
  EXPECT_GT(questions, 1000);
  EXPECT_EQ(log.Count(LogKind::Warning) + log.Count(LogKind::Error), 0) << (log.lines.empty() ? "" : log.lines[0].text);
}

}  // namespace
