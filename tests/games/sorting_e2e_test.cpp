// A Sorting stage of the shipped content played end to end against the
// real reference service: the developer flag signs a demo child in and
// opens the stage, a scripted child drags each picture into a bin (once
// always right, once with wrong bins), and the attempt's closing with its
// per-category statistics and the level's progress are read back from the
// service's store; the completion screen shows the stars.
#include <gtest/gtest.h>

#include <map>

#include "game/option.h"
#include "games/sorting/game_sorting.h"
#include "service_stage_fixture.h"

namespace {

using Marblemoor::GameSorting;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using testsupport::QueryStore;

class SortingEndToEnd : public servicestagetest::ServiceStageFixture {
 protected:
  // The stage of world 1 that sorts pictures by their start sound.
  static constexpr const char* kStage = "1:6";

  struct Played {
    int right = 0, wrong = 0;
    std::vector<std::vector<std::string>> wrongs;  // the items dropped into it wrongly
  };

  // Plays to the completion screen; `wrongAt` lists the questions answered
  // with a wrong bin. Returns what each category's bin received.
  std::map<std::string, Played> PlayStage(GameSorting* g, std::vector<int> wrongAt) {
    std::map<std::string, Played> played;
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
      Played& p = played[q.options[bin]->ID];
      if (wrong) {
        ++p.wrong;
        p.wrongs.push_back({item->item->ID});
      } else {
        ++p.right;
      }
      Drag(item->object().position(), g->targets[bin]->object().position());
    }
    return played;
  }
  int StarsShown() {
    int shown = 0;
    for (const char* name : {"firstStar", "secondStar", "thirdStar"})
      if (platform::Object* s = engine().FindByName(name); s && s->activeInHierarchy()) ++shown;
    return shown;
  }
  void CheckStored(const std::map<std::string, Played>& played, int stars) {
    ASSERT_TRUE(AttemptClosedAndProgressStored()) << "the attempt was not closed or the progress not stored";
    const std::string level = std::to_string(GameUtils::stage->levelID);
    auto attempts = QueryStore(Store(), "SELECT id, level, game_type, accuracy, time_ms FROM stage_attempts");
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0][1], level);
    EXPECT_EQ(attempts[0][2], "Sorting");
    EXPECT_NEAR(std::stod(attempts[0][3]), GameUtils::accuracy, 1e-4);
    EXPECT_GT(std::stoll(attempts[0][4]), 0);
    // One row per chosen category, with what reached its bin.
    auto rows = QueryStore(Store(), "SELECT item, correct_answers, incorrect_answers, incorrect_submissions_json "
                                    "FROM attempt_questions WHERE attempt_id = '" + attempts[0][0] + "'");
    ASSERT_EQ(rows.size(), played.size());
    for (const auto& row : rows) {
      SCOPED_TRACE(row[0]);
      auto it = played.find(row[0]);
      ASSERT_NE(it, played.end());
      EXPECT_EQ(std::stoi(row[1]), it->second.right);
      EXPECT_EQ(std::stoi(row[2]), it->second.wrong);
      EXPECT_EQ(nlohmann::json::parse(row[3]), nlohmann::json(it->second.wrongs));
    }
    auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][0], std::to_string(stars));
    ASSERT_TRUE(RunUntil([&] { return StarsShown() == stars; }));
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
  CheckStored(played, 3);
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
  CheckStored(played, stars);
}

TEST_F(SortingEndToEnd, ScreensOfTheDemoAndAnItemByTheSea) {
  GameSorting* g = LaunchToDemo<GameSorting>("1:6");
  ASSERT_NE(g, nullptr);
  engine().Advance(0.5);
  Shots("sorting-demo-water");
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  engine().Advance(0.5);
  Shots("sorting-item-water");
}

TEST_F(SortingEndToEnd, ScreensOfAnItemAndARightBinInTheForest) {
  GameSorting* g = LaunchToDemo<GameSorting>("3:6");
  ASSERT_NE(g, nullptr);
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }));
  engine().Advance(0.5);
  Shots("sorting-item-forest");
  // Dropped into its bin: the item sinks in, the bin pops, sparkles.
  const auto& q = g->stageQuestions[static_cast<size_t>(g->questionNumber)];
  size_t bin = 0;
  while (bin + 1 < q.options.size() && !q.options[bin]->isAnswer) ++bin;
  Option* item = g->activeOptions.front().get();
  Drag(item->object().position(), g->targets[bin]->object().position());
  engine().Advance(0.15);
  Shots("sorting-right-forest");
}

}  // namespace
