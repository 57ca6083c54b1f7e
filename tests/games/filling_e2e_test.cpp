// A Filling stage of the shipped content played end to end against the
// real reference service: the developer flag signs a demo child in and
// opens the stage, a scripted child drags letters into the gaps (once
// always right, once with wrong drops), and the attempt's closing and the
// level's progress are read back from the service's store; the completion
// screen shows the stars.
#include <gtest/gtest.h>

#include "game/drag_functionality.h"
#include "games/filling/game_filling.h"
#include "service_stage_fixture.h"

namespace {

using Marblemoor::GameFilling;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using testsupport::QueryStore;

class FillingEndToEnd : public servicestagetest::ServiceStageFixture {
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
      Drag(o->object().position(), gap->position());
      ++drops;
      if (!right) engine().Advance(0.6);  // the letter glides home
    }
    return drops;
  }
  int StarsShown() {
    int shown = 0;
    for (const char* name : {"firstStar", "secondStar", "thirdStar"})
      if (platform::Object* s = engine().FindByName(name); s && s->activeInHierarchy()) ++shown;
    return shown;
  }
  void CheckStored(int stars, float accuracy) {
    ASSERT_TRUE(AttemptClosedAndProgressStored()) << "the attempt was not closed or the progress not stored";
    const std::string level = std::to_string(GameUtils::stage->levelID);
    auto attempts = QueryStore(Store(), "SELECT id, level, game_type, answer_type, accuracy, time_ms, closed_at, "
                                        "count_of_questions FROM stage_attempts");
    ASSERT_EQ(attempts.size(), 1u);
    const auto& a = attempts[0];
    EXPECT_EQ(a[1], level);
    EXPECT_EQ(a[2], "Fill");
    EXPECT_EQ(a[3], "FillWord");
    EXPECT_NEAR(std::stod(a[4]), accuracy, 1e-4);
    EXPECT_GT(std::stoll(a[5]), 0);
    EXPECT_EQ(a[7], "0");  // this game keeps no per-question statistics
    EXPECT_TRUE(QueryStore(Store(), "SELECT item FROM attempt_questions").empty());
    auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][0], std::to_string(stars));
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
  ASSERT_TRUE(RunUntil([&] { return StarsShown() == 3; }));
  CheckStored(3, 1);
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
  ASSERT_TRUE(RunUntil([&] { return StarsShown() == 2; }));
  engine().Advance(1);
  EXPECT_EQ(StarsShown(), 2);
  CheckStored(2, GameUtils::accuracy);
}

TEST_F(FillingEndToEnd, ScreensOfTheDemoAndAWord) {
  // A word of world 1 (water) mid-question, with one letter on its way.
  GameFilling* g = LaunchToDemo<GameFilling>(kStage);
  ASSERT_NE(g, nullptr);
  engine().Advance(0.5);
  Shots("filling-demo-water");
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  engine().Advance(0.5);
  Shots("filling-word-water");
}

TEST_F(FillingEndToEnd, ScreensOfASentence) {
  // World 8 (cave) fills words into sentences.
  GameFilling* g = LaunchToDemo<GameFilling>("8:9");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(GameUtils::stage->answerType, Marblemoor::ItemType::Sentence);
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  engine().Advance(0.5);
  Shots("filling-sentence-cave");
  platform::Object* gap = g->answerTargets.front().get();
  Option* o = OptionWith(g, gap->name(), true);
  ASSERT_NE(o, nullptr);
  Drag(o->object().position(), gap->position());
  engine().Advance(0.3);
  Shots("filling-sentence-filled-cave");
}

}  // namespace
