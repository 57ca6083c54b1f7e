// A Sorting stage of the shipped content played end to end against the
// real reference service: the developer flag signs a demo child in and
// opens the stage, a scripted child drags each picture into a bin (once
// always right, once with wrong bins), and the attempt's closing with its
// per-category statistics and the level's progress are read back from the
// service's store; the completion screen shows the stars.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/option.h"
#include "games/sorting/game_sorting.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GameSorting;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using testsupport::QueryStore;

class SortingEndToEnd : public e2etest::StageEndToEnd {
 protected:
  // The stage of world 1 that sorts pictures by their start sound.
  static constexpr const char* kStage = "1:6";

  // Plays to the completion screen; `wrongAt` lists the questions answered
  // with a wrong bin. Each drop as recorded: the chosen category, the item.
  std::vector<e2etest::Played> PlayStage(GameSorting* g, std::vector<int> wrongAt) {
    std::vector<e2etest::Played> played;
    const platform::Ref<GameSorting> live = platform::MakeRef(g);
    while (!engine().sceneByName("GameComplete")) {
      if (!RunUntil([&] { return (live && live->awaitingDrop()) || engine().sceneByName("GameComplete"); })) break;
      if (!live || !live->awaitingDrop()) break;
      const auto& q = g->stageQuestions[static_cast<size_t>(g->questionNumber)];
      const bool wrong = std::find(wrongAt.begin(), wrongAt.end(), g->questionNumber) != wrongAt.end();
      size_t bin = 0;
      while (bin < q.options.size() && q.options[bin]->isAnswer == wrong) ++bin;
      if (bin >= g->targets.size()) break;
      Option* item = g->activeOptions.front().get();
      played.push_back({q.options[bin]->ID, item->item->ID, !wrong});
      DragWorld(item->object().position(), g->targets[bin]->object().position());
    }
    return played;
  }
};

TEST_F(SortingEndToEnd, AChildSortsEveryPictureRightAndEarnsThreeStars) {
  GameSorting* g = LaunchToDemo<GameSorting>(kStage);
  ASSERT_NE(g, nullptr) << "the stage did not start";
  ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Sorting);
  Press("demoClose");
  auto played = PlayStage(g, {});
  ASSERT_TRUE(engine().sceneByName("GameComplete"));
  EXPECT_EQ(GameUtils::questionsAsked, 5);  // five right answers fill the meter
  EXPECT_EQ(GameUtils::GetStars(), 3);
  EXPECT_EQ(StarsShown(), 3);
  ExpectStored(played, "Sorting", 3);
}

TEST_F(SortingEndToEnd, WrongBinsCostLivesAndMoveOn) {
  GameSorting* g = LaunchToDemo<GameSorting>(kStage);
  ASSERT_NE(g, nullptr) << "the stage did not start";
  Press("demoClose");
  auto played = PlayStage(g, {0, 2});
  ASSERT_TRUE(engine().sceneByName("GameComplete"));
  EXPECT_EQ(GameUtils::incorrect, 2);
  EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives - 2);
  const int stars = GameUtils::GetStars();
  EXPECT_EQ(stars, 2);  // six right of eight: accuracy 0.75
  EXPECT_EQ(StarsShown(), stars);
  ExpectStored(played, "Sorting", stars);
}

TEST_F(SortingEndToEnd, ScreensOfTheDemoAndAnItemByTheSea) {
  GameSorting* g = LaunchToDemo<GameSorting>("1:6");
  ASSERT_NE(g, nullptr);
  RunFor(0.5);
  Shots("sorting-demo-water");
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  RunFor(0.5);
  Shots("sorting-item-water");
}

TEST_F(SortingEndToEnd, ScreensOfAnItemAndARightBinInTheForest) {
  GameSorting* g = LaunchToDemo<GameSorting>("3:6");
  ASSERT_NE(g, nullptr);
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  RunFor(0.5);
  Shots("sorting-item-forest");
  // Dropped into its bin: the item sinks in, the bin pops, sparkles.
  const auto& q = g->stageQuestions[static_cast<size_t>(g->questionNumber)];
  size_t bin = 0;
  while (bin + 1 < q.options.size() && !q.options[bin]->isAnswer) ++bin;
  Option* item = g->activeOptions.front().get();
  DragWorld(item->object().position(), g->targets[bin]->object().position());
  RunFor(0.15);
  Shots("sorting-right-forest");
}

}  // namespace
