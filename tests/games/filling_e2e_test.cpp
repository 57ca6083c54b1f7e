// A Filling stage of the shipped content played end to end against the
// real reference service: the developer flag signs a demo child in and
// opens the stage, a scripted child drags letters into the gaps (once
// always right, once with wrong drops), and the attempt's closing and the
// level's progress are read back from the service's store; the completion
// screen shows the stars.
#include <gtest/gtest.h>

#include "game/drag_functionality.h"
#include "games/filling/game_filling.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GameFilling;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using testsupport::QueryStore;

class FillingEndToEnd : public e2etest::StageEndToEnd {
 protected:
  // The stage of world 1 that fills missing letters.
  static constexpr const char* kStage = "1:8";

  Option* OptionWith(GameFilling* g, const std::string& id, bool right) {
    for (auto& o : g->activeOptions)
      if (o && o->item && (o->item->ID == id) == right) return o.get();
    return nullptr;
  }
  // Plays the stage to the completion screen: each gap gets the right
  // letter, after `wrongFirst` wrong letters on the first question.
  // Returns the drops made.
  int PlayStage(GameFilling* g, int wrongFirst) {
    const platform::Ref<GameFilling> live = platform::MakeRef(g);
    int drops = 0;
    while (!engine().sceneByName("GameComplete")) {
      if (!RunUntil([&] { return (live && live->awaitingDrop()) || engine().sceneByName("GameComplete"); })) return -1;
      if (!live || !live->awaitingDrop()) break;
      platform::Object* gap = g->answerTargets.front().get();
      const bool right = !(g->questionNumber == 0 && wrongFirst > 0);
      Option* o = OptionWith(g, gap->name(), right);
      if (!o) return -1;
      if (!right) --wrongFirst;
      DragWorld(o->object().position(), gap->position());
      ++drops;
      if (!right) RunFor(0.6);  // the letter glides home
    }
    return drops;
  }
  // The attempt closed with no per-question rows (this game keeps none),
  // the answer type it was opened with, and the level's stars.
  void CheckStored(int stars) {
    ExpectStored({}, "Fill", stars);
    auto types = QueryStore(Store(), "SELECT answer_type FROM stage_attempts");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0][0], "FillWord");
  }
};

TEST_F(FillingEndToEnd, AChildFillsEveryGapRightAndEarnsThreeStars) {
  GameFilling* g = LaunchToDemo<GameFilling>(kStage);
  ASSERT_NE(g, nullptr) << "the stage did not start";
  ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Fill);
  ASSERT_FALSE(g->stageOptions.empty());
  Press("demoClose");
  const int drops = PlayStage(g, 0);
  ASSERT_GT(drops, 0);
  EXPECT_EQ(GameUtils::incorrect, 0);
  EXPECT_EQ(GameUtils::GetStars(), 3);
  EXPECT_FLOAT_EQ(GameUtils::accuracy, 1);
  EXPECT_EQ(StarsShown(), 3);
  CheckStored(3);
}

TEST_F(FillingEndToEnd, WrongLettersCostLivesAndAStar) {
  GameFilling* g = LaunchToDemo<GameFilling>(kStage);
  ASSERT_NE(g, nullptr) << "the stage did not start";
  Press("demoClose");
  const int drops = PlayStage(g, 2);
  ASSERT_GT(drops, 2);
  EXPECT_EQ(GameUtils::incorrect, 2);
  EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives - 2);
  const int stars = GameUtils::GetStars();
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(StarsShown(), 2);
  CheckStored(2);
}

TEST_F(FillingEndToEnd, ScreensOfTheDemoAndAWord) {
  // A word of world 1 (water) mid-question, with one letter on its way.
  GameFilling* g = LaunchToDemo<GameFilling>(kStage);
  ASSERT_NE(g, nullptr);
  RunFor(0.5);
  Shots("filling-demo-water");
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  RunFor(0.5);
  Shots("filling-word-water");
}

TEST_F(FillingEndToEnd, ScreensOfASentence) {
  // World 8 (cave) fills words into sentences.
  GameFilling* g = LaunchToDemo<GameFilling>("8:9");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(GameUtils::stage->answerType, Marblemoor::ItemType::Sentence);
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  RunFor(0.5);
  Shots("filling-sentence-cave");
  platform::Object* gap = g->answerTargets.front().get();
  Option* o = OptionWith(g, gap->name(), true);
  ASSERT_NE(o, nullptr);
  DragWorld(o->object().position(), gap->position());
  RunFor(0.3);
  Shots("filling-sentence-filled-cave");
}

}  // namespace
