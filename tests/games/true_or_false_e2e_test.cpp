// A True-or-false stage played end to end against the real reference
// service: the developer flag signs a demo child in and opens the stage, a
// scripted child presses the controls, and what was played is read back
// from the service's own store.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/game.h"
#include "app/stage_launch.h"
#include "content/item_bank.h"
#include "content/s3.h"
#include "game/game_utils.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "service/player.h"
#include "tests/support/frame_steps.h"
#include "tests/support/demo_sheet.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"
#include "../game/stage_fixture.h"

namespace {

using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;
using testsupport::QueryStore;

class TrueOrFalseEndToEnd : public ::testing::Test {
 protected:
  // Real fonts measure the words, as in the game.
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  void SetUp() override {
    platform::Log::SetEcho(false);
    stagetest::ResetStageState();
    if (!std::filesystem::exists(testsupport::ServiceBinary())) GTEST_SKIP() << "marblemoor-service is not built";
    data = std::make_unique<testsupport::TempDir>();
    service = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--host", "127.0.0.1", "--port", "0", "--data-dir", (*data / "service").string(), "--demo"});
    ASSERT_GT(service->WaitListening(std::chrono::seconds(20)), 0) << service->Stderr();
    root = service->BaseUrl();
    const std::string config = nlohmann::json{{"api", root}, {"contentHost", root + "/"}, {"booksHost", root},
                                              {"webSite", root + "/site"}, {"crashReport", ""}}
                                   .dump();
    Marblemoor::GameSettings s;
    s.dataDir = (*data / "client").string();
    s.configFile = data->Write("config.json", config).string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 9;
    game = std::make_unique<Marblemoor::Game>(s);
    ASSERT_TRUE(game->Boot());
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;  // frames run far ahead of the wall clock
      platform::Reachability::Install(game->engine(), settings);
    }
    if (!game->engine().HasScene("GameComplete"))
      game->engine().RegisterScene("GameComplete", [](platform::Scene& scene) {
        platform::Engine::Current()->CreateObjectIn(scene, "completion");
      });
  }
  void TearDown() override {
    game.reset();
    stagetest::ResetStageState();
    if (service) {
      service->Signal(SIGTERM);
      service->WaitExit(std::chrono::seconds(5));
    }
    platform::Log::SetEcho(true);
  }
  platform::Engine& engine() { return game->engine(); }
  // Frames while the service answers; false past the wall-clock bound.
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    return testsupport::StepUntil(engine(), done, bound);
  }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    ASSERT_NE(o, nullptr) << name;
    platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    engine().Step(1.0 / 60);
  }
  std::filesystem::path Store() const { return *data / "service" / "marblemoor.db"; }
  // The stage launched by the developer flag, up to its demonstration.
  GameTrueOrFalse* LaunchToDemo(const std::string& flag) {
    auto launch = Marblemoor::ParseStageFlag(flag);
    if (!launch) return nullptr;
    launch->sheet = *data / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(engine(), *launch);
    GameTrueOrFalse* tf = nullptr;
    if (!RunUntil([&] { return (tf = engine().FindFirstOfType<GameTrueOrFalse>()) && tf->gameStarted; })) return nullptr;
    if (!RunUntil([&] {
          platform::Object* d = engine().FindByName("demo");
          return d && d->activeInHierarchy();
        }))
      return nullptr;
    return tf;
  }
  // Writes the screen at the window sizes of a desktop and of a phone.
  void Shots(const std::string& name) {
    platform::DrawList frame;
    game->ui().Paint(frame);
    auto dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
      platform::sdl::OffscreenPresenter shot;
      shot.width = w;
      shot.height = h;
      const auto path = dir / (name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
      EXPECT_TRUE(shot.SaveScreenshot(frame, path.string()));
      EXPECT_GT(std::filesystem::file_size(path), 10000u);
    }
  }

  std::unique_ptr<testsupport::TempDir> data;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::unique_ptr<Marblemoor::Game> game;
  std::string root;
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
