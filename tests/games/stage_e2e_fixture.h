#pragma once
// A stage of the shipped content played end to end against the real
// reference service: the developer flag signs a demo child in and opens
// the stage, a scripted child taps and drags what is on screen, and what
// was played is read back from the service's own store.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../game/stage_fixture.h"
#include "app/game.h"
#include "app/stage_launch.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "tests/support/finger.h"
#include "tests/support/frame_steps.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"

namespace e2etest {

using Marblemoor::GameUtils;
using testsupport::QueryStore;

// One judged answer as the child gave it.
struct Played {
  std::string question;  // the question text recorded
  std::string answer;    // the item tapped or dropped
  bool right = false;
  std::vector<std::string> attempt;  // several keys in order (a built word); empty: the answer alone
};

class StageEndToEnd : public ::testing::Test {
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
    ASSERT_GT(service->WaitListening(std::chrono::seconds(60)), 0) << service->Stderr();
    const std::string root = service->BaseUrl();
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
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& e : platform::Log::Recent()) std::cerr << "  log: " << e.text << "\n";
    game.reset();
    stagetest::ResetStageState();
    if (service) {
      service->Signal(SIGTERM);
      service->WaitExit(std::chrono::seconds(5));
    }
    platform::Log::SetEcho(true);
  }
  platform::Engine& engine() { return game->engine(); }
  void Frame() { testsupport::StepWithTransport(engine()); }
  // Frames while the service answers; false past the wall-clock bound.
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60)) {
    return testsupport::StepUntil(engine(), done, bound);
  }
  void RunFor(double seconds) { testsupport::StepFor(engine(), seconds); }
  std::filesystem::path Store() const { return *data / "service" / "marblemoor.db"; }

  // The stage opened by the developer flag, its demonstration up.
  template <class G>
  G* LaunchToDemo(const std::string& flag) {
    auto launch = Marblemoor::ParseStageFlag(flag);
    if (!launch) return nullptr;
    launch->sheet = *data / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(engine(), *launch);
    G* g = nullptr;
    if (!RunUntil([&] { return (g = engine().FindFirstOfType<G>()) && g->gameStarted; })) return nullptr;
    if (!RunUntil([&] { return DemoShown(); })) return nullptr;
    if (!RunUntil([&] { return !GameUtils::stageAttemptID.empty(); })) return nullptr;
    return g;
  }
  bool DemoShown() {
    platform::Object* d = engine().FindByName("demo");
    return d && d->activeInHierarchy();
  }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    ASSERT_NE(o, nullptr) << name;
    Push(platform::InputEvent::Kind::PointerDown, platform::RectTransform::Of(*o)->CanvasRect().Center());
    Push(platform::InputEvent::Kind::PointerUp, platform::RectTransform::Of(*o)->CanvasRect().Center());
    Frame();
  }
  void Push(platform::InputEvent::Kind kind, platform::Vec2 at) { game->ui().input().Push({kind, at, {}}); }
  testsupport::Finger Finger() { return {game->ui().input(), [this] { Frame(); }}; }
  void TapWorld(platform::Vec3 w) { Finger().Tap(w); }
  void DragWorld(platform::Vec3 from, platform::Vec3 to) { Finger().Drag(from, to, 6); }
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
  // The gold stars the completion screen lights, once it has shown them.
  int StarsShown() {
    if (!RunUntil([&] { return engine().sceneByName("GameComplete") != nullptr; })) return -1;
    RunFor(3);
    int n = 0;
    for (const char* name : {"firstStar", "secondStar", "thirdStar"})
      if (platform::Object* s = engine().FindByName(name); s && s->activeInHierarchy()) ++n;
    return n;
  }

  // What reached the service's store once the stage's scene went away: the
  // closed attempt (game type, answers, accuracy), its per-question rows
  // in order of first answer with their counts and wrong submissions, the
  // hardest items, and the level's stars.
  void ExpectStored(const std::vector<Played>& played, const std::string& gameType, int stars) {
    const std::string level = std::to_string(GameUtils::stage->levelID);
    ASSERT_TRUE(RunUntil([&] {
      auto rows = QueryStore(Store(), "SELECT closed_at FROM stage_attempts WHERE closed_at IS NOT NULL");
      auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
      return !rows.empty() && !progress.empty();
    })) << "the attempt was not closed or the progress not stored";
    auto attempts = QueryStore(Store(), "SELECT id, level, game_type, count_of_questions, accuracy, time_ms, "
                                        "hardest_items_json FROM stage_attempts");
    ASSERT_EQ(attempts.size(), 1u);
    const auto& a = attempts[0];
    EXPECT_EQ(a[0], GameUtils::stageAttemptID);
    EXPECT_EQ(a[1], level);
    EXPECT_EQ(a[2], gameType);
    EXPECT_EQ(a[3], std::to_string(played.size()));
    EXPECT_NEAR(std::stod(a[4]), GameUtils::accuracy, 1e-4);
    EXPECT_GT(std::stoll(a[5]), 0);

    struct Expected {
      std::string item;
      int answered = 0, right = 0, wrong = 0;
      nlohmann::json wrongs = nlohmann::json::array();
    };
    std::vector<Expected> expected;
    for (const Played& p : played) {
      auto it = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) { return e.item == p.question; });
      if (it == expected.end()) it = expected.insert(expected.end(), Expected{p.question});
      ++it->answered;
      if (p.right) {
        ++it->right;
      } else {
        ++it->wrong;
        it->wrongs.push_back(p.attempt.empty() ? nlohmann::json::array({p.answer}) : nlohmann::json(p.attempt));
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
    for (const auto& r : rows)
      if (std::stod(r[5]) == lowest) hardest.push_back(r[0]);
    EXPECT_EQ(nlohmann::json::parse(a[6]), nlohmann::json(hardest));
    auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][0], std::to_string(stars));
  }

  std::unique_ptr<testsupport::TempDir> data;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::unique_ptr<Marblemoor::Game> game;
};

}  // namespace e2etest
