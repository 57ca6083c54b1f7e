#pragma once
// A stage of the shipped content played against the real reference
// service: the service started on loopback with its demo accounts, the
// whole game booted headless over it, the developer flag signing a demo
// child in and opening a stage, a child's presses and drags, screenshots,
// and what reached the service's store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "../game/stage_fixture.h"
#include "app/game.h"
#include "app/stage_launch.h"
#include "game/game_utils.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "tests/support/frame_steps.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"

namespace servicestagetest {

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
  // A finger on the board: picks up what lies at `from`, carries it to
  // `to` a frame a step, and lets go.
  void Drag(platform::Vec3 from, platform::Vec3 to) {
    using K = platform::InputEvent::Kind;
    auto at = [](platform::Vec3 w) {
      platform::Vec3 s = platform::Camera::main()->WorldToScreen(w);
      return platform::Vec2{s.x, s.y};
    };
    game->ui().input().Push({K::PointerDown, at(from), {}});
    engine().Step(1.0 / 60);
    for (int i = 1; i <= 4; ++i) {
      game->ui().input().Push({K::PointerMove, at(platform::Vec3::Lerp(from, to, i / 4.f)), {}});
      engine().Step(1.0 / 60);
    }
    engine().Step(1.0 / 60);
    game->ui().input().Push({K::PointerUp, at(to), {}});
    engine().Step(1.0 / 60);
  }
  std::filesystem::path Store() const { return *data / "service" / "marblemoor.db"; }
  bool DemoShown() {
    platform::Object* d = engine().FindByName("demo");
    return d && d->activeInHierarchy();
  }
  // The stage launched by the developer flag ("world:stage"), up to its
  // demonstration.
  template <class Game>
  Game* LaunchToDemo(const std::string& flag) {
    auto launch = Marblemoor::ParseStageFlag(flag);
    if (!launch) return nullptr;
    launch->sheet = *data / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(engine(), *launch);
    Game* g = nullptr;
    if (!RunUntil([&] { return (g = engine().FindFirstOfType<Game>()) && g->gameStarted; })) return nullptr;
    if (!RunUntil([&] { return DemoShown(); })) return nullptr;
    return g;
  }
  // The stage's attempt closed and its level's progress stored.
  bool AttemptClosedAndProgressStored() {
    const std::string level = std::to_string(Marblemoor::GameUtils::stage->levelID);
    return RunUntil([&] {
      auto rows = testsupport::QueryStore(Store(), "SELECT closed_at FROM stage_attempts WHERE closed_at IS NOT NULL");
      auto progress = testsupport::QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level);
      return !rows.empty() && !progress.empty();
    });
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

}  // namespace servicestagetest
