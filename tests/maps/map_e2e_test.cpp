// World select, the stage map, a stage played as a child and the
// completion screen, end to end against the reference service; what was
// played is read back from the service's own store.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "app/stage_launch.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/prefs.h"
#include "platform/sdl/sdl_backend.h"
#include "rewards/completion/completed_game.h"
#include "tests/maps/booted_game.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "world/stage_select/world_map.h"
#include "world/world_select/world_select.h"

namespace {

using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;
using Marblemoor::StageButton;
using Marblemoor::StageMap::WorldBuilder;
using testsupport::QueryStore;

class MapEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  void SetUp() override {
    platform::Log::SetEcho(std::getenv("MM_ECHO") != nullptr);
    maptest::ResetRunState();
    if (!std::filesystem::exists(testsupport::ServiceBinary())) GTEST_SKIP() << "marblemoor-service is not built";
    StartService(0);
    config = maptest::BootedGame::Config(dir, root);
    Boot();
  }
  void TearDown() override {
    game.reset();
    maptest::ResetRunState();
    StopService();
    platform::Log::SetEcho(true);
  }
  void StartService(int port) {
    service = std::make_unique<testsupport::ServiceProcess>(
        std::vector<std::string>{"--host", "127.0.0.1", "--port", std::to_string(port), "--data-dir",
                                 (dir / "service").string(), "--demo"});
    port = service->WaitListening(std::chrono::seconds(20));
    ASSERT_GT(port, 0) << service->Stderr();
    root = service->BaseUrl();
  }
  void StopService() {
    if (!service) return;
    service->Signal(SIGTERM);
    service->WaitExit(std::chrono::seconds(5));
    service.reset();
  }
  void Boot() {
    game = std::make_unique<maptest::BootedGame>(root, (dir / "client").string(), config, false);
    ASSERT_TRUE(game->ok);
    if (const char* shots = std::getenv("MM_MAP_SHOTS")) shotDir = shots;
  }
  // --player: the first demo child, signed in, on world select.
  void SignInToWorldSelect() {
    Marblemoor::StageLaunch launch;
    launch.sheet = dir / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(game->engine(), launch);
    ASSERT_TRUE(game->RunUntil([&] {
      auto* s = Marblemoor::WorldSelect::getInstance();
      return s && !s->worldButtons.empty() && game->Loaded("WorldSelect") && !game->Loaded("Landing");
    })) << "world select did not show its worlds";
    ASSERT_FALSE(Lumora::API::Player::playerID.empty());
  }
  WorldBuilder* Map() { return WorldBuilder::instance.get(); }
  void EnterWorld(int world) {
    // A world opened just now plays its opening first.
    ASSERT_TRUE(game->RunUntil([&] {
      auto* s = Marblemoor::WorldSelect::getInstance();
      Marblemoor::WorldButton* b = s ? s->ButtonOf(world) : nullptr;
      auto* ui = Lumora::UI::UIController::getInstance();
      return b && b->button->interactable && ui && !ui->loadingScreen->activeSelf();
    }));
    ASSERT_TRUE(game->Press(std::to_string(world)));
    ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("WorldSelect"); }))
        << "the stage map was not built";
  }
  StageButton* MapButton(const std::string& id) {
    auto it = Map()->dictionaryStageButtons.find(id);
    return it == Map()->dictionaryStageButtons.end() ? nullptr : it->second.get();
  }
  int GoldStars(StageButton& b) {
    int n = 0;
    for (auto* s : {b.firstStar.get(), b.secondStar.get(), b.thirdStar.get()})
      if (s && s->color == b.goldStarColor) ++n;
    return n;
  }
  void MasterStageOne() {
    Lumora::API::Player::SaveStageProgress(1001, 3);
    ASSERT_TRUE(game->RunUntil([&] { return !Store("SELECT stars FROM level_progress WHERE level_id = 1001").empty(); }));
    Lumora::API::Player::unsentProgress.clear();
  }
  // From the map: the child taps the stage, closes the demonstration and
  // answers every statement rightly.
  void PlayTrueOrFalse(const std::string& stage, const std::function<void()>& midway = nullptr) {
    ASSERT_TRUE(game->Press(stage));
    GameTrueOrFalse* tf = nullptr;
    ASSERT_TRUE(game->RunUntil([&] { return (tf = game->engine().FindFirstOfType<GameTrueOrFalse>()) && tf->gameStarted; }))
        << "the stage did not start";
    ASSERT_TRUE(game->RunUntil([&] {
      platform::Object* d = game->engine().FindByName("demo");
      return d && d->activeInHierarchy();
    }));
    ASSERT_TRUE(game->Press("demoClose"));
    int answered = 0;
    while (!game->Loaded("GameComplete")) {
      ASSERT_TRUE(game->RunUntil([&] { return tf->awaitingAnswer() || game->Loaded("GameComplete"); }));
      if (!tf->awaitingAnswer()) break;
      if (answered == 1 && midway) midway();
      const bool truth = tf->stageQuestions[tf->questionNumber].isRight;
      ASSERT_TRUE(game->Press(truth ? "trueButton" : "falseButton"));
      ++answered;
      ASSERT_TRUE(game->RunUntil([&] { return !tf->awaitingAnswer(); }));
    }
    ASSERT_TRUE(game->RunUntil([&] {
      platform::Object* next = game->engine().FindByName("next");
      return game->Loaded("GameComplete") && next && next->activeInHierarchy();
    }));
  }
  void Shot(const std::string& name) {
    if (shotDir.empty()) return;
    platform::DrawList frame;
    game->game->ui().Paint(frame);
    offscreen.SaveScreenshot(frame, shotDir + "/" + name);
  }
  std::vector<std::vector<std::string>> Store(const std::string& sql) {
    return QueryStore(dir / "service" / "marblemoor.db", sql);
  }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::string root, config, shotDir;
  int port = 0;
  std::unique_ptr<maptest::BootedGame> game;
  platform::sdl::OffscreenPresenter offscreen;
};

TEST_F(MapEndToEnd, AStagePlayedFromTheMapShowsItsStarsAndOpensTheNextStages) {
  SignInToWorldSelect();
  Shot("world-select.png");
  MasterStageOne();
  EnterWorld(1);
  Shot("stage-map.png");
  EXPECT_EQ(GoldStars(*MapButton("1")), 3);
  ASSERT_NE(MapButton("3"), nullptr);
  EXPECT_TRUE(MapButton("3")->button->interactable);
  EXPECT_FALSE(MapButton("4")->button->interactable);
  EXPECT_TRUE(MapButton("3")->goHighlight->activeSelf()) << "open and not yet played";

  PlayTrueOrFalse("3");
  EXPECT_EQ(Marblemoor::CompletedGame::stars, 3);
  auto* info = game->engine().FindByName("info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetComponent<platform::Text>()->text, "Wow - Perfect Play!");
  game->Run(2.5);
  Shot("completion-after-play.png");
  EXPECT_TRUE(game->engine().FindByName("thirdStar")->activeSelf());
  ASSERT_TRUE(game->Press("next"));
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("GameComplete"); }))
      << "Next did not lead back to the map";
  EXPECT_EQ(GoldStars(*MapButton("3")), 3);
  EXPECT_TRUE(MapButton("4")->button->interactable) << "opened by mastering stage 3";
  EXPECT_TRUE(MapButton("5")->button->interactable);
  EXPECT_FALSE(MapButton("6")->button->interactable);
  EXPECT_FALSE(MapButton("3")->goHighlight->activeSelf());
  Shot("stage-map-after-play.png");
  ASSERT_TRUE(game->RunUntil([&] {
    auto rows = Store("SELECT stars, mastered FROM level_progress WHERE level_id = 1003");
    return !rows.empty() && rows[0][0] == "3";
  })) << "the stage's stars did not reach the service";

  // A new run with the same data folder shows the same stars.
  game.reset();
  maptest::ResetRunState();
  Boot();
  SignInToWorldSelect();
  EnterWorld(1);
  EXPECT_EQ(GoldStars(*MapButton("3")), 3);
  EXPECT_TRUE(MapButton("5")->button->interactable);
}

TEST_F(MapEndToEnd, AStageFinishedWhileTheServiceCannotBeReachedGetsThereOnTheNextVisitOfWorldSelect) {
  SignInToWorldSelect();
  MasterStageOne();
  EnterWorld(1);
  PlayTrueOrFalse("3", [&] { game->line->down = true; });
  ASSERT_TRUE(game->Press("next"));
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("GameComplete"); }));
  EXPECT_EQ(GoldStars(*MapButton("3")), 3) << "the map shows the stars at once";
  EXPECT_TRUE(MapButton("4")->button->interactable);
  EXPECT_TRUE(game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey));

  EXPECT_TRUE(Store("SELECT stars FROM level_progress WHERE level_id = 1003").empty());
  game->line->down = false;
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  ASSERT_NE(routes, nullptr);
  routes->InvokeRoute("GoTo_WorldSelect");
  ASSERT_TRUE(game->RunUntil([&] {
    auto rows = Store("SELECT stars FROM level_progress WHERE level_id = 1003");
    return !rows.empty() && rows[0][0] == "3";
  }, std::chrono::seconds(40))) << "the queued progress did not reach the service";
  ASSERT_TRUE(game->RunUntil([&] { return !game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey); }));
  ASSERT_TRUE(game->RunUntil([&] {
    auto* s = Marblemoor::WorldSelect::getInstance();
    return s && s->worldsAreParsed;
  })) << "the worlds were not fetched after the progress was sent";
}

}  // namespace
