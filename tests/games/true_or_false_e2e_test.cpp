// A True-or-false stage played end to end against the real reference
// service: the developer flag signs a demo child in and opens the stage, a
// scripted child presses the controls, and what was played is read back
// from the service's own store.
#include "content/item_bank.h"
#include "content/s3.h"
#include "games/true_or_false/game_true_or_false.h"
#include "stage_e2e_fixture.h"

namespace {

using e2etest::Played;
using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;

class TrueOrFalseEndToEnd : public e2etest::StageEndToEnd {};

TEST_F(TrueOrFalseEndToEnd, AChildPlaysAStageAndTheServiceStoresWhatWasPlayed) {
  GameTrueOrFalse* tf = LaunchToDemo<GameTrueOrFalse>("1:3");
  ASSERT_NE(tf, nullptr) << "the stage did not start";
  ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::TrueOrFalse);
  // Every picture and sound the level names is in the cache.
  auto* bank = Marblemoor::ItemBank::GetInstance();
  ASSERT_NE(bank, nullptr);
  EXPECT_GT(bank->audioRequests.size() + bank->spriteRequests.size(), 0u);
  EXPECT_EQ(bank->MissingDownloads(), 0);
  for (auto& [name, wanted] : bank->audioRequests) EXPECT_TRUE(Marblemoor::S3::GetInstance()->audioDictionary.contains(name)) << name;
  for (auto& [name, wanted] : bank->spriteRequests) EXPECT_TRUE(Marblemoor::S3::GetInstance()->spriteDictionary.contains(name)) << name;
  ASSERT_GE(tf->stageQuestions.size(), 6u);

  // The child closes the demonstration, misses the first statement, then
  // answers every other one rightly until the meter is full.
  Press("demoClose");
  std::vector<Played> played;
  const platform::Ref<GameTrueOrFalse> live = platform::MakeRef(tf);
  while (!engine().sceneByName("GameComplete")) {
    // The stage's scene goes away as the completion screen comes: read the
    // game through a handle that empties with it.
    ASSERT_TRUE(RunUntil([&] { return (live && live->awaitingAnswer()) || engine().sceneByName("GameComplete"); }));
    if (!live || !live->awaitingAnswer()) break;
    const bool truth = tf->stageQuestions[tf->questionNumber].isRight;
    const bool answer = played.empty() ? !truth : truth;
    played.push_back({truth ? "true" : "false", answer ? "true" : "false", answer == truth});
    Press(answer ? "trueButton" : "falseButton");
    ASSERT_TRUE(RunUntil([&] { return !live || !live->awaitingAnswer(); }));
  }
  ASSERT_EQ(played.size(), 6u);  // one wrong (half a right one back), then five right fill the meter
  EXPECT_EQ(GameUtils::GetStars(), 2);
  EXPECT_NEAR(GameUtils::accuracy, 5.f / 6.f, 1e-5);
  // Per-question statistics are keyed by the right answer.
  ExpectStored(played, "TrueOrFalse", 2);
}

TEST_F(TrueOrFalseEndToEnd, ScreensOfTheDemoAQuestionAndAWrongAnswer) {
  GameTrueOrFalse* tf = LaunchToDemo<GameTrueOrFalse>("1:3");
  ASSERT_NE(tf, nullptr);
  engine().Advance(0.5);
  Shots("trueorfalse-demo");
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return tf->awaitingAnswer(); }));
  engine().Advance(0.4);
  Shots("trueorfalse-question");
  const bool truth = tf->stageQuestions[tf->questionNumber].isRight;
  Press(truth ? "falseButton" : "trueButton");
  engine().Advance(0.25);  // the options shake, a heart empties
  EXPECT_EQ(GameUtils::curLives, 4);
  Shots("trueorfalse-wrong");
}

}  // namespace
