// A True-or-false stage played end to end against the real reference
// service: the developer flag signs a demo child in and opens the stage, a
// scripted child presses the controls, and what was played is read back
// from the service's own store.
#include <gtest/gtest.h>

#include "content/item_bank.h"
#include "content/s3.h"
#include "games/true_or_false/game_true_or_false.h"
#include "service/player.h"
#include "service_stage_fixture.h"

namespace {

using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;
using testsupport::QueryStore;

class TrueOrFalseEndToEnd : public servicestagetest::ServiceStageFixture {
 protected:
  GameTrueOrFalse* LaunchToDemo(const std::string& flag) { return ServiceStageFixture::LaunchToDemo<GameTrueOrFalse>(flag); }
};

TEST_F(TrueOrFalseEndToEnd, AChildPlaysAStageAndTheServiceStoresWhatWasPlayed) {
  auto launch = Marblemoor::ParseStageFlag("1:3");
  ASSERT_TRUE(launch);
  launch->sheet = *data / "service" / "demo-accounts.txt";
  Marblemoor::LaunchStage(engine(), *launch);
  GameTrueOrFalse* tf = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (tf = engine().FindFirstOfType<GameTrueOrFalse>()) && tf->gameStarted; }))
      << "the stage did not start";
  ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::TrueOrFalse);
  // Every picture and sound the level names is in the cache.
  auto* bank = Marblemoor::ItemBank::GetInstance();
  ASSERT_NE(bank, nullptr);
  EXPECT_GT(bank->audioRequests.size() + bank->spriteRequests.size(), 0u);
  EXPECT_EQ(bank->MissingDownloads(), 0);
  for (auto& [name, wanted] : bank->audioRequests) EXPECT_TRUE(Marblemoor::S3::GetInstance()->audioDictionary.contains(name)) << name;
  for (auto& [name, wanted] : bank->spriteRequests) EXPECT_TRUE(Marblemoor::S3::GetInstance()->spriteDictionary.contains(name)) << name;
  const size_t questions = tf->stageQuestions.size();
  ASSERT_GE(questions, 6u);
  ASSERT_TRUE(RunUntil([&] { return !GameUtils::stageAttemptID.empty(); })) << "the attempt was not opened";

  // The child closes the demonstration, misses the first statement, then
  // answers every other one rightly until the meter is full.
  ASSERT_TRUE(RunUntil([&] {
    platform::Object* d = engine().FindByName("demo");
    return d && d->activeInHierarchy();
  }));
  Press("demoClose");
  struct Played {
    std::string truth, pressed;
  };
  std::vector<Played> played;
  const platform::Ref<GameTrueOrFalse> live = platform::MakeRef(tf);
  while (!engine().sceneByName("GameComplete")) {
    // The stage's scene goes away as the completion screen comes: read the
    // game through a handle that empties with it.
    ASSERT_TRUE(RunUntil([&] { return (live && live->awaitingAnswer()) || engine().sceneByName("GameComplete"); }));
    if (!live || !live->awaitingAnswer()) break;
    const bool truth = tf->stageQuestions[tf->questionNumber].isRight;
    const bool answer = played.empty() ? !truth : truth;
    played.push_back({truth ? "true" : "false", answer ? "true" : "false"});
    Press(answer ? "trueButton" : "falseButton");
    ASSERT_TRUE(RunUntil([&] { return !live || !live->awaitingAnswer(); }));
  }
  ASSERT_EQ(played.size(), 6u);  // one wrong (half a right one back), then five right fill the meter
  const int stars = GameUtils::GetStars();
  EXPECT_EQ(stars, 2);
  const float accuracy = GameUtils::accuracy;
  EXPECT_NEAR(accuracy, 5.f / 6.f, 1e-5);

  // The scene went away: progress queued and sent, the attempt closed.
  const std::string level = std::to_string(GameUtils::stage->levelID);
  ASSERT_TRUE(RunUntil([&] {
    auto rows = QueryStore(Store(), "SELECT closed_at FROM stage_attempts WHERE closed_at IS NOT NULL");
    auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
    return !rows.empty() && !progress.empty();
  })) << "the attempt was not closed or the progress not stored";
  auto attempts = QueryStore(Store(),
                             "SELECT id, level, game_type, count_of_questions, accuracy, time_ms, hardest_items_json "
                             "FROM stage_attempts");
  ASSERT_EQ(attempts.size(), 1u);
  const auto& a = attempts[0];
  EXPECT_EQ(a[0], GameUtils::stageAttemptID);
  EXPECT_EQ(a[1], level);
  EXPECT_EQ(a[2], "TrueOrFalse");
  EXPECT_EQ(a[3], "6");  // answers given
  EXPECT_NEAR(std::stod(a[4]), accuracy, 1e-4);
  EXPECT_GT(std::stoll(a[5]), 0);

  // Per-question statistics: keyed by the right answer, in order of first
  // answer, with the counts and the wrong submission as played.
  struct Expected {
    std::string item;
    int answered = 0, right = 0, wrong = 0;
    nlohmann::json wrongs = nlohmann::json::array();
  };
  std::vector<Expected> expected;
  for (const Played& p : played) {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) { return e.item == p.truth; });
    if (it == expected.end()) it = expected.insert(expected.end(), Expected{p.truth});
    ++it->answered;
    if (p.truth == p.pressed) ++it->right;
    else {
      ++it->wrong;
      it->wrongs.push_back(nlohmann::json::array({p.pressed}));
    }
  }
  auto rows = QueryStore(Store(), "SELECT item, times_answered, correct_answers, incorrect_answers, "
                                  "incorrect_submissions_json, item_accuracy FROM attempt_questions "
                                  "WHERE attempt_id = '" + a[0] + "' ORDER BY position");
  ASSERT_EQ(rows.size(), expected.size());
  std::vector<std::string> hardest;
  double lowest = 2;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].item);
    EXPECT_EQ(rows[i][0], expected[i].item);
    EXPECT_EQ(std::stoi(rows[i][1]), expected[i].answered);
    EXPECT_EQ(std::stoi(rows[i][2]), expected[i].right);
    EXPECT_EQ(std::stoi(rows[i][3]), expected[i].wrong);
    EXPECT_EQ(nlohmann::json::parse(rows[i][4]), expected[i].wrongs);
    lowest = std::min(lowest, std::stod(rows[i][5]));
  }
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::stod(rows[i][5]) == lowest) hardest.push_back(rows[i][0]);
  EXPECT_EQ(nlohmann::json::parse(a[6]), nlohmann::json(hardest));

  auto progress = QueryStore(Store(), "SELECT stars, mastered FROM level_progress WHERE level_id = " + level);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0][0], std::to_string(stars));
}

TEST_F(TrueOrFalseEndToEnd, ScreensOfTheDemoAQuestionAndAWrongAnswer) {
  GameTrueOrFalse* tf = LaunchToDemo("1:3");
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
