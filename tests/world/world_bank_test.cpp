// World records, the world bank's table and its progression rules, and the
// order of grade labels.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "tests/world/log_lines.h"
#include "world/grade.h"
#include "world/world_bank.h"

namespace {

using Marblemoor::Grade;
using Marblemoor::World;
using Marblemoor::WorldBank;
using nlohmann::json;
using platform::LogKind;

// The bank's table and hooks are static and outlive a test, so they are cleared on both sides of
// each one. The hooks must be dropped because tests set lambdas that refer to their own local
// variables.
class WorldBankTest : public ::testing::Test {
 protected:
  void SetUp() override { WorldBank::Clear(); }
  void TearDown() override {
    WorldBank::Clear();
    WorldBank::onWorldsParsed = nullptr;
    WorldBank::onWorldsMade = nullptr;
  }
  static World WithStars(int32_t total, int64_t earned) {
    World world;
    world.totalStars = total;
    world.starsEarned = earned;
    return world;
  }
};

TEST_F(WorldBankTest, EveryFieldOfAWorld) {
  worldtest::LogLines log;
  const World world = WorldBank::ExtractWorld(json::parse(R"({
    "worldId": 3, "unlocks": 4, "description": "The cave", "grade": "K/SK", "monster": "Grub",
    "theme": "cave", "totalStars": 30, "starsEarned": 12, "placementStages": [31, 35, 40], "isLocked": false
  })"));
  EXPECT_EQ(world.ID, 3);
  EXPECT_EQ(world.unlocks, 4);
  EXPECT_EQ(world.description, "The cave");
  EXPECT_EQ(world.grade, "K/SK");
  EXPECT_EQ(world.monster, "Grub");
  EXPECT_EQ(world.theme, "cave");
  EXPECT_EQ(world.totalStars, 30);
  EXPECT_EQ(world.starsEarned, 12);
  EXPECT_EQ(world.placementStages, json::array({31, 35, 40}));
  EXPECT_TRUE(world.unlocked);
  EXPECT_FALSE(world.hide);
  EXPECT_EQ(log.Count(LogKind::Warning), 0);
}

// Two worlds are decoded in a row because hiding depends on an earlier locked world. A missing
// flag locks a world but does not count as that first one, so the shared hideSubsequentWorlds
// stays false and the second is not hidden.
TEST_F(WorldBankTest, AWorldWithoutTheLockFlagIsLockedButNotHidden) {
  const World first = WorldBank::ExtractWorld({{"worldId", 1}});
  const World second = WorldBank::ExtractWorld({{"worldId", 2}});
  EXPECT_FALSE(first.unlocked);
  EXPECT_FALSE(second.unlocked);
  EXPECT_FALSE(first.hide);
  EXPECT_FALSE(second.hide);
  EXPECT_FALSE(WorldBank::hideSubsequentWorlds);
  // Missing placement stages stay null, which keeps them apart from an empty list.
  EXPECT_TRUE(first.placementStages.is_null());
}

TEST_F(WorldBankTest, OnlyTheFirstLockedWorldIsShown) {
  json list = json::array();
  // Worlds 4, 5 and 6 are locked; 4 is still shown, and 5 and 6 are hidden after it.
  for (int id = 1; id <= 6; ++id) list.push_back({{"worldId", id}, {"isLocked", id > 3}});
  WorldBank::MakeWorlds(list);
  std::vector<std::pair<bool, bool>> seen;  // (unlocked, hide) by id
  for (const auto& [id, world] : WorldBank::GetWorlds()) seen.emplace_back(world.unlocked, world.hide);
  const std::vector<std::pair<bool, bool>> expected = {{true, false},  {true, false},  {true, false},
                                                       {false, false}, {false, true}, {false, true}};
  EXPECT_EQ(seen, expected);
  // A new list starts over: its first locked world is shown again.
  WorldBank::MakeWorlds(json::array({json{{"worldId", 5}, {"isLocked", true}}}));
  // World 5 was hidden by the first list. It is shown now because the hiding starts anew with each
  // list and is not carried over from the last call.
  EXPECT_FALSE(WorldBank::GetWorldById(5).hide);
}

TEST_F(WorldBankTest, MakeWorldsReplacesByIdInFirstOrderAndCallsTheScreen) {
  std::vector<std::string> calls;
  WorldBank::onWorldsParsed = [&] { calls.push_back("parsed"); };
  WorldBank::onWorldsMade = [&](const Marblemoor::WorldMap& worlds) {
    calls.push_back("made " + std::to_string(worlds.size()));
  };
  WorldBank::MakeWorlds(json::parse(R"([{"worldId": 2, "theme": "sky"}, {"worldId": 1, "theme": "water"}])"));
  // Created after the first list, so the counts below belong to the second call alone.
  worldtest::LogLines log;
  WorldBank::MakeWorlds(json::parse(R"([{"worldId": 1, "theme": "moor"}, "junk", {"worldId": 7}])"));
  std::vector<int32_t> order;
  for (const auto& [id, world] : WorldBank::GetWorlds()) order.push_back(id);
  // World 1 is replaced in its old place, 7 is added at the end and the text entry is skipped.
  // World 2 is not in the second list and stays as it was, so lists are merged into the table.
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 7}));
  EXPECT_EQ(WorldBank::GetWorldById(1).theme, "moor");
  EXPECT_EQ(WorldBank::GetWorldById(2).theme, "sky");
  // The parsed hook runs before the made hook, and the latter gets the whole table: 3 worlds,
  // although the second list held two.
  EXPECT_EQ(calls, (std::vector<std::string>{"parsed", "made 2", "parsed", "made 3"}));
  EXPECT_EQ(log.Count(LogKind::Warning), 1);
  // The texts are matched whole, so rewording these log lines breaks the test.
  for (int step = 1; step <= 5; ++step) EXPECT_TRUE(log.Has(LogKind::Log, "Make w " + std::to_string(step)));
}

TEST_F(WorldBankTest, AnAnswerThatIsNotAListDecodesNothing) {
  worldtest::LogLines log;
  bool made = false;
  WorldBank::onWorldsMade = [&](const Marblemoor::WorldMap&) { made = true; };
  WorldBank::MakeWorlds(json{{"msg", "Bad Gateway"}});
  EXPECT_TRUE(WorldBank::GetWorlds().empty());
  // The made hook runs even when nothing was decoded, so a screen that waits for it must expect an
  // empty table.
  EXPECT_TRUE(made);
  EXPECT_EQ(log.Count(LogKind::Warning), 1);
}

TEST_F(WorldBankTest, LookupsOfKnownAndUnknownWorlds) {
  WorldBank::MakeWorlds(json::array({json{{"worldId", 4}, {"totalStars", 9}}}));
  ASSERT_NE(WorldBank::GetWorld(4), nullptr);
  EXPECT_EQ(WorldBank::GetWorld(4)->totalStars, 9);
  EXPECT_EQ(WorldBank::GetWorld(5), nullptr);
  worldtest::LogLines log;
  // The two lookups fail differently: GetWorld gives null, while GetWorldById gives a default
  // world with ID 0 and logs an error.
  EXPECT_EQ(WorldBank::GetWorldById(5).ID, 0);
  EXPECT_EQ(log.Count(LogKind::Error), 1);
}

TEST_F(WorldBankTest, WrongTypesAndBadPlacementStages) {
  worldtest::LogLines log;
  const World world = WorldBank::ExtractWorld(json::parse(
      R"({"worldId": 2, "theme": 5, "totalStars": "30", "isLocked": "yes", "placementStages": [3, "x", 4.0]})"));
  EXPECT_EQ(world.ID, 2);
  EXPECT_EQ(world.theme, "");
  EXPECT_EQ(world.totalStars, 0);
  EXPECT_FALSE(world.unlocked);
  EXPECT_EQ(world.placementStages, json::parse("[3, 4.0]"));
  // One each for the theme, the total stars and the lock flag, and one for the "x" dropped from
  // the placement stages.
  EXPECT_EQ(log.Count(LogKind::Warning), 4);
  log.Clear();
  // A single number becomes a list of one without a warning; a text is refused and leaves null,
  // which accounts for the one warning counted below.
  EXPECT_EQ(WorldBank::ExtractWorld({{"placementStages", 12}}).placementStages, json::array({12}));
  EXPECT_TRUE(WorldBank::ExtractWorld({{"placementStages", "12"}}).placementStages.is_null());
  EXPECT_EQ(log.Count(LogKind::Warning), 1);
}

// The cases fit a threshold of twice a third of the total, with the third rounded down first: 30
// needs 20 stars, and 10 needs 2 * 3 = 6. A total of 2 needs 0, so that world is mastered without
// a star but is not complete, since completion takes the full total.
TEST_F(WorldBankTest, MasteryAndCompletion) {
  const struct {
    int32_t total;
    int64_t earned;
    bool mastered, complete;
  } cases[] = {
      {30, 19, false, false}, {30, 20, true, false}, {30, 30, true, true}, {10, 5, false, false},
      {10, 6, true, false},   {10, 10, true, true},  {2, 0, true, false},  {0, 0, true, true},
  };
  for (const auto& c : cases) {
    const World world = WithStars(c.total, c.earned);
    EXPECT_EQ(WorldBank::IsWorldMastered(world), c.mastered) << c.earned << "/" << c.total;
    EXPECT_EQ(WorldBank::IsWorldComplete(world), c.complete) << c.earned << "/" << c.total;
  }
}

// The second argument is the gain, already included in the world's stars. With a threshold of 20,
// 21 after a gain of 2 was 19 before, so it was crossed; 23 was 21 before, so it was not.
TEST_F(WorldBankTest, FirstMasteryOnlyWhenTheThresholdIsCrossed) {
  EXPECT_TRUE(WorldBank::IsWorldMasteredFirstTime(WithStars(30, 21), 2));   // 19 -> 21
  EXPECT_FALSE(WorldBank::IsWorldMasteredFirstTime(WithStars(30, 23), 2));  // 21 -> 23
  EXPECT_TRUE(WorldBank::IsWorldMasteredFirstTime(WithStars(30, 20), 1));   // 19 -> 20
  EXPECT_FALSE(WorldBank::IsWorldMasteredFirstTime(WithStars(30, 19), 1));  // not yet
  EXPECT_FALSE(WorldBank::IsWorldMasteredFirstTime(WithStars(30, 20), 0));  // already there
}

TEST_F(WorldBankTest, StarsAddOnlyByGainsToKnownWorlds) {
  WorldBank::MakeWorlds(json::array({json{{"worldId", 1}, {"totalStars", 30}, {"starsEarned", 19}}}));
  // Gains of zero or less are ignored, so replaying a stage with a worse result cannot lower the
  // world's stars.
  WorldBank::UpdateWorldStars(1, 0);
  WorldBank::UpdateWorldStars(1, -2);
  EXPECT_EQ(WorldBank::GetWorldById(1).starsEarned, 19);
  WorldBank::UpdateWorldStars(1, 2);
  EXPECT_EQ(WorldBank::GetWorldById(1).starsEarned, 21);
  // A gain for an unknown world is dropped and does not create an entry for it.
  WorldBank::UpdateWorldStars(9, 3);
  EXPECT_EQ(WorldBank::GetWorld(9), nullptr);
}

// Grades are ordered PreK/JK, K/SK and then the numbers, which compare by value: as text "10"
// would come before "2".
TEST(GradeOrder, CompareLabels) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"PreK/JK", "K/SK", -1}, {"K/SK", "PreK/JK", 1}, {"K/SK", "1", -1}, {"1", "K/SK", 1},
      {"PreK/JK", "1", -1},    {"2", "10", -1},        {"10", "2", 1},    {"3", "3", 0},
      {"K/SK", "K/SK", 0},     {"Grade", "2", -1},     {"2", "Grade", 1}, {"Grade", "1", 1},
      {"1", "Grade", 1},       {" 4 ", "5", -1},       {"03", "3", 1},    {"", "", 0},
  };
  for (const auto& c : cases) {
    // The result must be exactly -1, 0 or 1; having the right sign is not enough.
    EXPECT_EQ(Grade::Compare(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

}  // namespace
