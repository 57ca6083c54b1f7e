// How one player sees the content: stage and world locks, stars, mastery,
// the teacher view and free books.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/game_content.h"
#include "server/player_view.h"

using nlohmann::json;
using server::LevelProgress;
using server::PlayerProgress;

namespace {

// World 1: stages 1 -> 2 -> 3 and 1 -> 4 (levels 11..14), 12 stars, mastered
// at 8. World 2: stage 5 (level 15), 3 stars. World 3: stage 6 (level 16).
std::shared_ptr<const server::GameContent> Content() {
  // Parsed on the first call and shared by all later ones. Level ids are the stage ids plus 10, so
  // code that confuses the two finds nothing. The unlocks are strings while stageId is a number,
  // and the lookup has to bridge that.
  static auto content = server::ParseGameContent(R"({
    "version": "t",
    "worlds": [{"worldId": 1}, {"worldId": 2}, {"worldId": 3}],
    "stages": [
      {"stageId": 1, "worldId": 1, "levelId": 11, "unlocks": ["2", "4"]},
      {"stageId": 2, "worldId": 1, "levelId": 12, "unlocks": ["3"]},
      {"stageId": 3, "worldId": 1, "levelId": 13},
      {"stageId": 4, "worldId": 1, "levelId": 14},
      {"stageId": 5, "worldId": 2, "levelId": 15},
      {"stageId": 6, "worldId": 3, "levelId": 16}
    ],
    "levels": {"11": [], "12": [], "13": [], "14": [], "15": [], "16": []},
    "books": [{"_id": "b1", "cost": 50, "effectQuantity": 1}, {"_id": "b2", "cost": 50, "effectQuantity": 2},
              {"_id": "b3", "cost": 50, "effectQuantity": 3}]
  })").content;
  return content;
}

// Levels are given as {level id, mastered, stars}; a level left out has not been played.
PlayerProgress Progress(std::vector<LevelProgress> levels, int startingWorld = 1) {
  return PlayerProgress::Of(levels, startingWorld);
}

// Keyed by stage id, so a comparison does not depend on the order of the array and a failure names
// the stage.
std::map<int64_t, bool> StageLocks(const json& stages) {
  std::map<int64_t, bool> locks;
  for (const json& stage : stages) locks[stage["stageId"]] = stage["isLocked"];
  return locks;
}

// Keeps the order of the answer: position 0 is world 1, position 2 is world 3.
std::vector<bool> WorldLocks(const json& worlds) {
  std::vector<bool> locks;
  for (const json& world : worlds) locks.push_back(world["isLocked"]);
  return locks;
}

// Stage 1 is open in every case, since no stage unlocks it and it starts the world. The others
// need their own mastery or that of a stage naming them: with level 13 alone mastered, stage 3 is
// open while stage 2, which leads to it, stays locked. In the chain, level 11 opens stages 2 and
// 4, and level 12 opens stage 3.
TEST(PlayerView, AStageOpensWhenAStageThatUnlocksItIsMastered) {
  struct Case {
    const char* name;
    std::vector<LevelProgress> levels;
    std::map<int64_t, bool> locked;
  };
  const std::vector<Case> cases = {
      {"new player: only the first stage", {}, {{1, false}, {2, true}, {3, true}, {4, true}}},
      {"first stage played without mastery", {{11, false, 0}}, {{1, false}, {2, true}, {3, true}, {4, true}}},
      {"first stage mastered opens both it names", {{11, true, 1}}, {{1, false}, {2, false}, {3, true}, {4, false}}},
      {"a mastered stage stays open on its own", {{13, true, 2}}, {{1, false}, {2, true}, {3, false}, {4, true}}},
      {"a chain", {{11, true, 3}, {12, true, 2}}, {{1, false}, {2, false}, {3, false}, {4, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stages = server::StagesFor(*Content(), 1, Progress(c.levels), false);
    ASSERT_TRUE(stages);
    EXPECT_EQ(StageLocks(*stages), c.locked);
  }
}

TEST(PlayerView, StagesCarryThePlayersStarsAndMastery) {
  auto stages = server::StagesFor(*Content(), 1, Progress({{11, true, 3}, {12, false, 0}}), false);
  ASSERT_TRUE(stages);
  EXPECT_EQ((*stages)[0]["starsEarned"], 3);
  EXPECT_EQ((*stages)[0]["isMastered"], true);
  EXPECT_EQ((*stages)[1]["starsEarned"], 0);
  EXPECT_EQ((*stages)[1]["isMastered"], false);
  EXPECT_EQ((*stages)[0]["unlocks"], json({"2", "4"}));  // content fields pass through
  // The content has no world 9, and the result is then empty instead of an empty list of stages.
  EXPECT_FALSE(server::StagesFor(*Content(), 9, Progress({}), false));
}

// Mastery of a world counts stars over all its stages: 3+3+1 = 7 leaves world 2 locked, 3+3+2 = 8
// opens it. In the last case the starting world opens world 2 with no stars in world 1, and 2 of 3
// stars in world 2 then open world 3. HighestOpenWorld must agree with the last unlocked entry of
// the list.
TEST(PlayerView, AWorldOpensWhenThePreviousIsMasteredOrTheStartingWorldReachesIt) {
  struct Case {
    const char* name;
    std::vector<LevelProgress> levels;
    int startingWorld;
    std::vector<bool> locked;
    int64_t highest;
  };
  const std::vector<Case> cases = {
      {"new player", {}, 1, {false, true, true}, 1},
      {"7 of 12 stars is not mastery", {{11, true, 3}, {12, true, 3}, {13, true, 1}}, 1, {false, true, true}, 1},
      {"8 of 12 stars masters world 1", {{11, true, 3}, {12, true, 3}, {13, true, 2}}, 1, {false, false, true}, 2},
      {"starting world 3 opens 2 and 3", {}, 3, {false, false, false}, 3},
      {"starting world 2 and world 2 mastered", {{15, true, 2}}, 2, {false, false, false}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayerProgress progress = Progress(c.levels, c.startingWorld);
    const json worlds = server::WorldsFor(*Content(), progress, false);
    EXPECT_EQ(WorldLocks(worlds), c.locked);
    EXPECT_EQ(server::HighestOpenWorld(*Content(), progress), c.highest);
  }
  // Stars are summed per world, so level 15 adds to world 2 only. The total of 12 is four stages
  // at 3 stars each.
  const json worlds = server::WorldsFor(*Content(), Progress({{11, true, 3}, {15, true, 2}}), false);
  EXPECT_EQ(worlds[0]["starsEarned"], 3);
  EXPECT_EQ(worlds[0]["totalStars"], 12);
  EXPECT_EQ(worlds[1]["starsEarned"], 2);
}

TEST(PlayerView, TheTeacherViewLocksNothingButKeepsTheStars) {
  // As a player's own view this progress would leave stage 4 and worlds 2 and 3 locked: stage 1 is
  // not mastered and world 1 has 2 stars of the 8 it needs. The true passed below is what opens
  // them.
  const PlayerProgress progress = Progress({{12, true, 2}});
  EXPECT_EQ(WorldLocks(server::WorldsFor(*Content(), progress, true)), (std::vector<bool>{false, false, false}));
  auto stages = server::StagesFor(*Content(), 1, progress, true);
  ASSERT_TRUE(stages);
  EXPECT_EQ(StageLocks(*stages), (std::map<int64_t, bool>{{1, false}, {2, false}, {3, false}, {4, false}}));
  EXPECT_EQ((*stages)[1]["starsEarned"], 2);
}

TEST(PlayerView, ABookIsGrantedOnceTheWorldAfterItIsOpenByProgress) {
  const auto& content = *Content();
  // The result of StoreItem is dereferenced at once, so the id must be one of the books in
  // Content().
  auto granted = [&](const char* book, const PlayerProgress& progress) {
    return server::BookGranted(*content.StoreItem(book), content, progress);
  };
  // Starting in world 3 grants the books of worlds 1 and 2, not 3.
  EXPECT_TRUE(granted("b1", Progress({}, 3)));
  // b2 belongs to world 2 and needs world 3 open, which the starting world provides. b3 would need
  // a world after the last one.
  EXPECT_TRUE(granted("b2", Progress({}, 3)));
  EXPECT_FALSE(granted("b3", Progress({}, 3)));
  // Starting world 1: nothing until world 1 is mastered.
  EXPECT_FALSE(granted("b1", Progress({})));
  // 3+3+2 = 8 stars master world 1 and open world 2, which grants b1. World 3 is still locked, so
  // b2 is not granted.
  EXPECT_TRUE(granted("b1", Progress({{11, true, 3}, {12, true, 3}, {13, true, 2}})));
  EXPECT_FALSE(granted("b2", Progress({{11, true, 3}, {12, true, 3}, {13, true, 2}})));
}

}  // namespace
