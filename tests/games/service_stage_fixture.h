#pragma once
// A stage of the shipped content played against the real reference
// service: the developer flag signs a demo child in and opens the stage,
// the test plays it as a child would, and what was played is read back
// from the service's own store.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>

#include "app/game.h"
#include "app/stage_launch.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "game/option.h"
#include "platform/camera.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "rewards/completion/completed_game.h"
#include "service/question.h"
#include "service/stage_attempt_api.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"
#include "../game/stage_fixture.h"

namespace servicetest {

using Marblemoor::GameUtils;
using platform::Vec3;
using testsupport::QueryStore;

class ServiceStageFixture : public ::testing::Test {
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
      settings.probeTimeout = 0;
      platform::Reachability::Install(game->engine(), settings);
    }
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
  // Steps frames until the condition holds. While the service is being
  // asked, the virtual clock stands still and only the answers are polled,
  // so the game's timing never depends on how fast the service answers.
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      platform::Http* http = engine().http();
      if (http && http->InFlight() > 0) {
        http->WaitForActivity(5);  // blocks on the transport's sockets, briefly
        http->Poll();
        continue;
      }
      engine().Step(1.0 / 60);
    }
    return true;
  }
  // Virtual seconds, the service answering as they pass.
  void Run(double seconds) {
    const double end = engine().time() + seconds;
    RunUntil([&] { return engine().time() >= end; });
  }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    ASSERT_NE(o, nullptr) << name;
    platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    engine().Step(1.0 / 60);
  }
  platform::Vec2 Screen(Vec3 w) {
    Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  // A finger presses the option, moves to a world point and lets go.
  void Drag(Marblemoor::Option* option, Vec3 to) {
    ASSERT_NE(option, nullptr);
    auto& input = game->ui().input();
    input.Push({platform::InputEvent::Kind::PointerDown, Screen(option->object().position()), {}});
    engine().Step(1.0 / 60);
    input.Push({platform::InputEvent::Kind::PointerMove, Screen(to), {}});
    engine().Step(1.0 / 60);
    engine().Step(1.0 / 60);
    input.Push({platform::InputEvent::Kind::PointerUp, Screen(to), {}});
    engine().Step(1.0 / 60);
  }
  std::filesystem::path Store() const { return *data / "service" / "marblemoor.db"; }
  // Launches the stage by the developer flag and waits for its demonstration.
  template <class G>
  G* LaunchToDemo(const std::string& flag) {
    auto launch = Marblemoor::ParseStageFlag(flag);
    if (!launch) return nullptr;
    launch->sheet = *data / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(engine(), *launch);
    G* g = nullptr;
    if (!RunUntil([&] { return (g = engine().FindFirstOfType<G>()) && g->gameStarted; })) return nullptr;
    if (!RunUntil([&] {
          platform::Object* d = engine().FindByName("demo");
          return d && d->activeInHierarchy();
        }))
      return nullptr;
    return g;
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

  // What the child played, question by question, as the store should
  // hold it: keyed by the asked item, in order of first answer.
  struct Expected {
    std::string item;
    int answered = 0, right = 0, wrong = 0;
    nlohmann::json wrongs = nlohmann::json::array();
  };
  void Played(const std::string& item, const std::vector<std::string>& submitted, bool right) {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) { return e.item == item; });
    if (it == expected.end()) it = expected.insert(expected.end(), Expected{item});
    ++it->answered;
    if (right) {
      ++it->right;
    } else {
      ++it->wrong;
      it->wrongs.push_back(submitted);
    }
  }

  // Waits for the completion screen, then for the attempt's closing and the
  // level's progress in the store, and checks them against what was played.
  void ExpectStored(const std::string& gameType, int stars) {
    ASSERT_TRUE(RunUntil([&] { return engine().FindFirstOfType<Marblemoor::CompletedGame>() != nullptr; }))
        << "the completion screen did not open";
    const std::string level = std::to_string(GameUtils::stage->levelID);
    ASSERT_TRUE(RunUntil([&] {
      auto rows = QueryStore(Store(), "SELECT closed_at FROM stage_attempts WHERE closed_at IS NOT NULL");
      auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
      return !rows.empty() && !progress.empty();
    })) << "the attempt was not closed or the progress not stored";
    auto attempts = QueryStore(Store(), "SELECT id, level, game_type, count_of_questions, accuracy, hardest_items_json "
                                        "FROM stage_attempts");
    ASSERT_EQ(attempts.size(), 1u);
    const auto& a = attempts[0];
    EXPECT_EQ(a[0], GameUtils::stageAttemptID);
    EXPECT_EQ(a[1], level);
    EXPECT_EQ(a[2], gameType);
    int answers = 0;
    for (const auto& e : expected) answers += e.answered;
    EXPECT_EQ(a[3], std::to_string(answers));
    EXPECT_NEAR(std::stod(a[4]), GameUtils::accuracy, 1e-4);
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
    EXPECT_EQ(nlohmann::json::parse(a[5]), nlohmann::json(hardest));
    auto progress = QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][0], std::to_string(stars));
    // The completion screen lights as many stars as were earned.
    Run(2.5);
    int lit = 0;
    for (const char* name : {"firstStar", "secondStar", "thirdStar"})
      if (platform::Object* star = engine().FindByName(name); star && star->activeInHierarchy()) ++lit;
    EXPECT_EQ(lit, stars);
  }

  std::unique_ptr<testsupport::TempDir> data;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::unique_ptr<Marblemoor::Game> game;
  std::vector<Expected> expected;
};

}  // namespace servicetest
