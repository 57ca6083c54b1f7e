// World select, the stage map, a stage played as a child and the
// completion screen, end to end against the reference service; what was
// played is read back from the service's own store.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>
#include <cstdlib>

#include "app/stage_launch.h"
#include "audio/backgrounds/background_controller.h"
#include "audio/backgrounds/theme_scenery.h"
#include "audio/characters/character_view.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/camera.h"
#include "platform/prefs.h"
#include "platform/renderer2d.h"
#include "platform/sdl/sdl_backend.h"
#include "rewards/completion/completed_game.h"
#include "tests/maps/booted_game.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "shell/dialog_overlay.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "world/stage_select/map_props.h"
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
    std::vector<std::string> args{"--host", "127.0.0.1", "--port", std::to_string(port), "--data-dir",
                                  (dir / "service").string(), "--demo"};
    if (!databaseUrl.empty()) args.insert(args.end(), {"--database", databaseUrl});
    service = std::make_unique<testsupport::ServiceProcess>(args);
    port = service->WaitListening(std::chrono::seconds(60));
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
  void SettleWorldSelect(int world) {
    // A world opened just now plays its opening first.
    ASSERT_TRUE(game->RunUntil([&] {
      auto* s = Marblemoor::WorldSelect::getInstance();
      Marblemoor::WorldButton* b = s ? s->ButtonOf(world) : nullptr;
      auto* ui = Lumora::UI::UIController::getInstance();
      return b && b->button->interactable && ui && !ui->loadingScreen->activeSelf();
    }));
  }
  void EnterWorld(int world) {
    SettleWorldSelect(world);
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
    // The game goes with its scene when the stage ends: read it through a weak handle.
    const platform::Ref<GameTrueOrFalse> game_ = platform::MakeRef(tf);
    auto awaiting = [&] { return game_ && game_->awaitingAnswer(); };
    int answered = 0;
    while (!game->Loaded("GameComplete")) {
      ASSERT_TRUE(game->RunUntil([&] { return awaiting() || game->Loaded("GameComplete"); }));
      if (!awaiting()) break;
      if (answered == 1 && midway) midway();
      const bool truth = game_->stageQuestions[game_->questionNumber].isRight;
      ASSERT_TRUE(game->Press(truth ? "trueButton" : "falseButton"));
      ++answered;
      ASSERT_TRUE(game->RunUntil([&] { return !awaiting(); }));
    }
    ASSERT_TRUE(game->RunUntil([&] {
      platform::Object* next = game->engine().FindByName("next");
      return game->Loaded("GameComplete") && next && next->activeInHierarchy();
    }));
  }
  // With MM_MAP_SHOTS set: the screen at 1920 x 1080 and scaled to 1280 x 720.
  void Shot(const std::string& name) {
    if (shotDir.empty()) return;
    platform::DrawList frame;
    game->game->ui().Paint(frame);
    const std::string big = shotDir + "/" + name + "-1920.png";
    ASSERT_TRUE(offscreen.SaveScreenshot(frame, big));
    SDL_Surface* full = IMG_Load(big.c_str());
    ASSERT_NE(full, nullptr);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_BlitScaled(full, nullptr, small, nullptr);
    IMG_SavePNG(small, (shotDir + "/" + name + "-1280.png").c_str());
    SDL_FreeSurface(small);
    SDL_FreeSurface(full);
  }
  std::vector<std::vector<std::string>> Store(const std::string& sql) {
    if (!databaseUrl.empty()) return testsupport::QueryPostgres(databaseUrl, sql);
    return QueryStore(dir / "service" / "marblemoor.db", sql);
  }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> service;
  std::string root, config, shotDir;
  std::string databaseUrl;  // the service's PostgreSQL database; SQLite when empty
  int port = 0;
  std::unique_ptr<maptest::BootedGame> game;
  platform::sdl::OffscreenPresenter offscreen;
};

TEST_F(MapEndToEnd, AStagePlayedFromTheMapShowsItsStarsAndOpensTheNextStages) {
  SignInToWorldSelect();
  SettleWorldSelect(1);
  Shot("world-select");
  MasterStageOne();
  EnterWorld(1);
  Shot("stage-map-world1");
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
  Shot("completion-3-stars");
  EXPECT_TRUE(game->engine().FindByName("thirdStar")->activeSelf());
  ASSERT_TRUE(game->Press("next"));
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("GameComplete"); }))
      << "Next did not lead back to the map";
  EXPECT_EQ(GoldStars(*MapButton("3")), 3);
  EXPECT_TRUE(MapButton("4")->button->interactable) << "opened by mastering stage 3";
  EXPECT_TRUE(MapButton("5")->button->interactable);
  EXPECT_FALSE(MapButton("6")->button->interactable);
  EXPECT_FALSE(MapButton("3")->goHighlight->activeSelf());
  Shot("stage-map-world1-after-play");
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

// The same game against a service on PostgreSQL, for the database's own
// faults. Skipped where PostgreSQL's server programs are not installed.
class MapOnPostgresql : public MapEndToEnd {
 protected:
  void SetUp() override {
    std::string why;
    cluster = testsupport::PgCluster::Shared(&why);
    if (!cluster) GTEST_SKIP() << why;
    databaseUrl = cluster->NewDatabase();
    MapEndToEnd::SetUp();
  }
  void TearDown() override {
    if (cluster) cluster->StartServer();  // a failed check may leave it stopped
    MapEndToEnd::TearDown();
  }
  bool DialogSays(const std::string& title) {
    auto* dialog = Lumora::UI::DialogOverlay::getInstance();
    return dialog && dialog->isShowing() && dialog->titleText->text == title;
  }
  testsupport::PgCluster* cluster = nullptr;
};

TEST_F(MapOnPostgresql, ADatabaseRestartShowsTheConnectionDialogAndTheQueuedStageGetsThereAfterwards) {
  SignInToWorldSelect();
  MasterStageOne();
  EnterWorld(1);
  // The database goes away while the child is answering.
  PlayTrueOrFalse("3", [&] { ASSERT_TRUE(cluster->StopServer()); });
  ASSERT_TRUE(game->Press("next"));
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("GameComplete"); }));
  EXPECT_EQ(GoldStars(*MapButton("3")), 3) << "the map shows the stars at once";
  EXPECT_TRUE(game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey)) << "the result was not kept";

  // Back on world select the service answers that it cannot serve: the
  // child sees the usual dialog, and the result stays queued.
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  ASSERT_NE(routes, nullptr);
  routes->InvokeRoute("GoTo_WorldSelect");
  ASSERT_TRUE(game->RunUntil([&] { return DialogSays("Unable to connect"); }))
      << "no connection dialog while the database was down";
  EXPECT_TRUE(game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey));

  ASSERT_TRUE(cluster->StartServer());
  ASSERT_TRUE(game->RunUntil([&] {
    auto rows = Store("SELECT stars FROM level_progress WHERE level_id = 1003");
    return !rows.empty() && rows[0][0] == "3";
  }, std::chrono::seconds(60))) << "the queued progress did not reach the service";
  ASSERT_TRUE(game->RunUntil([&] { return !game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey); }));
  ASSERT_TRUE(game->RunUntil([&] { return !DialogSays("Unable to connect"); })) << "the dialog stayed up";
  ASSERT_TRUE(game->RunUntil([&] {
    auto* s = Marblemoor::WorldSelect::getInstance();
    return s && s->worldsAreParsed;
  })) << "the worlds were not fetched after the progress was sent";
}

}  // namespace

namespace {

nlohmann::json TwelveStages() {
  // 1 opens 2 and 3; the two roads meet again at 6, then a fork at 8 and a
  // long road to 12.
  const std::vector<std::pair<int, std::vector<std::string>>> graph{
      {1, {"2", "3"}}, {2, {"4"}}, {3, {"5"}}, {4, {"6"}}, {5, {"6"}}, {6, {"7"}},
      {7, {"8"}},      {8, {"9", "10"}}, {9, {"11"}}, {10, {"11"}}, {11, {"12"}}, {12, {}}};
  const char* games[] = {"TrueOrFalse", "Match", "Build", "Pair", "Collect", "Sorting", "Identify", "Fill"};
  nlohmann::json stages = nlohmann::json::array();
  for (auto& [id, unlocks] : graph)
    stages.push_back({{"stageId", id}, {"worldId", 3}, {"levelId", 3000 + id}, {"gameType", games[id % 8]},
                      {"unlocks", unlocks}, {"isLocked", id > 7}, {"starsEarned", id < 5 ? 3 - id % 3 : id < 7 ? 1 : 0},
                      {"isMastered", id < 7}});
  return stages;
}

}  // namespace

TEST_F(MapEndToEnd, TheCompletionScreenForEachResultAndATwelveStageMap) {
  SignInToWorldSelect();
  SettleWorldSelect(1);
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  ASSERT_NE(routes, nullptr);
  // A twelve-stage world held from an earlier visit is drawn without a request.
  Marblemoor::WorldBuilder::curWorld = 3;
  Marblemoor::WorldBuilder::theme = "forest";
  Marblemoor::WorldBuilder::monster = "caga";
  Marblemoor::WorldBuilder::stagesJSON = TwelveStages();
  Marblemoor::WorldBuilder::mostRecentStage = "7";
  routes->InvokeRoute("GoTo_StageSelect");
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("WorldSelect"); }));
  game->Run(1);
  EXPECT_EQ(Map()->dictionaryStageButtons.size(), 12u);
  // Buttons and roads keep their parts inside the margin they promise the
  // painter (which skips them whole far off the screen), also while the
  // next stage hops and its glow breathes.
  auto keepsInside = [&](platform::Object& o) {
    const auto* r = platform::RectTransform::Of(o);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->childrenInside, 0.f) << o.name();
    const platform::Rect own = r->CanvasRect();
    const float m = r->childrenInside;
    std::vector<platform::Object*> stack{&o};
    while (!stack.empty()) {
      platform::Object* c = stack.back();
      stack.pop_back();
      for (size_t i = 0; i < c->childCount(); ++i) stack.push_back(c->child(i));
      const auto* rect = platform::RectTransform::Of(*c);
      if (!rect) {  // paints nothing itself; what lay below it would be placed on the whole canvas
        EXPECT_EQ(c->childCount(), 0u) << o.name() << " / " << c->name();
        continue;
      }
      const platform::Rect at = rect->CanvasRect();
      EXPECT_GE(at.x, own.x - m - 1e-3f) << o.name() << " / " << c->name();
      EXPECT_GE(at.y, own.y - m - 1e-3f) << o.name() << " / " << c->name();
      EXPECT_LE(at.x + at.w, own.x + own.w + m + 1e-3f) << o.name() << " / " << c->name();
      EXPECT_LE(at.y + at.h, own.y + own.h + m + 1e-3f) << o.name() << " / " << c->name();
    }
  };
  for (double t : {0.0, 0.35, 0.8}) {
    if (t > 0) game->Run(t);
    for (auto& [id, b] : Map()->dictionaryStageButtons) {
      keepsInside(b->object());
      for (auto& road : b->roads) keepsInside(road->object());
    }
  }
  EXPECT_EQ(MapButton("6")->parents, (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(GoldStars(*MapButton("1")), 2);
  EXPECT_FALSE(MapButton("8")->button->interactable);
  EXPECT_NE(game->engine().FindByName("roadX: 8 to 9"), nullptr);
  EXPECT_NE(game->engine().FindByName("roadY: 8 to 10"), nullptr);
  // The stage played last is on the screen.
  const platform::Rect seven = MapButton("7")->rect->CanvasRect();
  EXPECT_GT(seven.x, 0.f);
  EXPECT_LT(seven.x + seven.w, platform::kCanvasWidth);
  EXPECT_GT(seven.y, 0.f);
  EXPECT_LT(seven.y + seven.h, platform::kCanvasHeight - 140);
  // So is the first, near enough to the last to share the screen with it.
  const platform::Rect one = MapButton("1")->rect->CanvasRect();
  EXPECT_GT(one.x, 0.f);
  EXPECT_LT(one.x + one.w, platform::kCanvasWidth);
  EXPECT_GT(one.y, 0.f);
  EXPECT_LT(one.y + one.h, platform::kCanvasHeight - 140);
  // The stage to play next is hopping; a few seconds later everything rests
  // and the screen paints the same frame again and again.
  auto moving = [&] {
    int n = 0;
    for (auto& [id, b] : Map()->dictionaryStageButtons)
      if (b && b->Animating()) ++n;
    return n;
  };
  EXPECT_GT(moving(), 0);
  Shot("stage-map-12");
  game->Run(StageButton::kCueSeconds);
  EXPECT_EQ(moving(), 0);
  auto paintedHash = [&] {
    platform::DrawList frame;
    game->game->ui().Paint(frame);
    return frame.Hash();
  };
  const uint64_t still = paintedHash();
  game->Run(0.5);
  EXPECT_EQ(paintedHash(), still) << "the map still moves after its cue";
  Shot("stage-map-12-still");

  // The scenery slides at its own depths as the map moves sideways: the
  // world's props at half the map's movement, the hills at 0.3, the clouds
  // at 0.1; the sky behind them stays, and a drag up or down moves none.
  platform::Object* scenery = game->engine().FindByName("scenery");
  ASSERT_NE(scenery, nullptr);
  auto sceneries = scenery->GetComponentsInChildren<Marblemoor::LayeredImage>();
  ASSERT_EQ(sceneries.size(), 1u);
  Marblemoor::LayeredMaterial& layers = sceneries[0]->material;
  ASSERT_TRUE(layers.Layer(Marblemoor::kNearLayer)->sprite);
  EXPECT_EQ(layers.Layer(Marblemoor::kNearLayer)->sprite->name, "ThemeArt/WorldScenery/world03");
  auto expectDepths = [&] {
    const float x = Map()->rect->anchoredPosition.x;
    EXPECT_NEAR(layers.Layer(Marblemoor::kNearLayer)->offset.x, -x * 0.5f / 1920, 1e-5);
    EXPECT_NEAR(layers.Layer(Marblemoor::kHillsLayer)->offset.x, -x * 0.3f / 1920, 1e-5);
    EXPECT_NEAR(layers.Layer(Marblemoor::kDriftLayer)->offset.x, -x * 0.1f / 1920, 1e-5);
    for (const char* l : {Marblemoor::kNearLayer, Marblemoor::kHillsLayer, Marblemoor::kDriftLayer})
      EXPECT_FLOAT_EQ(layers.Layer(l)->offset.y, 0) << l;
  };
  expectDepths();  // placed where the first scroll (to stage 7) left the map
  auto drag = [&](platform::Vec2 from, platform::Vec2 to) {
    auto& input = game->game->ui().input();
    input.Push({platform::InputEvent::Kind::PointerDown, from, {}});
    game->Run(0.05);
    for (int i = 1; i <= 6; ++i) {
      input.Push({platform::InputEvent::Kind::PointerMove, from + (to - from) * (i / 6.f), {}});
      game->Run(1.0 / 60);
    }
    input.Push({platform::InputEvent::Kind::PointerUp, to, {}});
    game->Run(0.1);
  };
  const float before = Map()->rect->anchoredPosition.x;
  const float nearBefore = layers.Layer(Marblemoor::kNearLayer)->offset.x;
  drag({1400, 300}, {1100, 300});
  ASSERT_LT(Map()->rect->anchoredPosition.x, before - 100) << "the map did not scroll";
  expectDepths();
  EXPECT_GT(layers.Layer(Marblemoor::kNearLayer)->offset.x, nearBefore);  // the props went left with the map
  const float nearNow = layers.Layer(Marblemoor::kNearLayer)->offset.x;
  drag({900, 700}, {900, 500});
  EXPECT_FLOAT_EQ(layers.Layer(Marblemoor::kNearLayer)->offset.x, nearNow);
  expectDepths();
  Shot("stage-map-12-scrolled");

  struct Case {
    int stars;
    const char* info;
    int shown;
  };
  for (const Case& c : {Case{1, "So close. Try Again!", 1}, Case{0, "Uh Oh! Try Again!", 0}}) {
    SCOPED_TRACE(c.stars);
    Marblemoor::Stage stage;
    stage.ID = "7";
    stage.worldID = 3;
    GameUtils::stage = stage;
    Marblemoor::CompletedGame::stars = c.stars;
    routes->InvokeRoute("GoTo_GameComplete");
    ASSERT_TRUE(game->RunUntil([&] { return game->Loaded("GameComplete") && !game->Loaded("StageSelect"); }));
    game->Run(2.5);
    EXPECT_EQ(game->engine().FindByName("info")->GetComponent<platform::Text>()->text, c.info);
    int shown = 0;
    for (const char* star : {"firstStar", "secondStar", "thirdStar"})
      if (game->engine().FindByName(star)) ++shown;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(game->engine().FindByName("rewardPopup") != nullptr, c.stars > 0) << "no chest without stars";
    // The world's monster (caga, world 3) reacts: it hops with its happy face
    // and stays cheerful for any star; without one it slumps and sulks.
    auto* screen = game->engine().FindFirstOfType<Marblemoor::CompletedGame>();
    ASSERT_NE(screen, nullptr);
    platform::Animator* monster = screen->worldMonster.get();
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->CurrentState().name, c.stars > 0 ? "Cheerful" : "Sulking");
    const std::string pose = c.stars > 0 ? "happy" : "sad";
    platform::Object* face = monster->object().FindChild("rig/" + pose);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->activeSelf());
    EXPECT_FALSE(monster->object().FindChild("rig/neutral")->activeSelf());
    EXPECT_EQ(face->GetComponent<platform::SpriteRenderer>()->sprite->name, "ThemeArt/Monsters/caga/" + pose);
    Shot("completion-" + std::to_string(c.stars) + "-stars");
    routes->InvokeRoute("GoTo_StageSelect");
    ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("GameComplete"); }));
  }

  // The end screen: four monsters cheer (their rigs hop and sway with their
  // happy faces) around the dancing mascot.
  routes->InvokeRoute("GoTo_EndScene");
  ASSERT_TRUE(game->RunUntil([&] { return game->Loaded("EndScene") && !game->Loaded("StageSelect"); }));
  game->Run(2);
  for (const char* name : {"ack", "elp", "yeep", "zababa"}) {
    SCOPED_TRACE(name);
    platform::Object* view = game->engine().FindByName(std::string("monster") + name);
    ASSERT_NE(view, nullptr);
    auto* cv = view->GetComponent<Marblemoor::CharacterView>();
    ASSERT_NE(cv, nullptr);
    platform::Object* rig = cv->subject.get();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->GetComponent<platform::Animator>()->CurrentState().name, "Cheerful");
    platform::Object* happy = rig->FindChild("rig/happy");
    ASSERT_NE(happy, nullptr);
    EXPECT_TRUE(happy->activeSelf());
    EXPECT_EQ(happy->GetComponent<platform::SpriteRenderer>()->sprite->name, std::string("ThemeArt/Monsters/") + name + "/happy");
  }
  Shot("end-screen");
}

namespace {

// Every map marks the stage played last. In a cave world the jar in the
// corner opens Reginald's caves ("GoTo_Caves"); a tap on the jar there sends
// him to his next hiding place, and the back button brings the child back
// to the same map. Marker and jar rest with the map after its cue.
TEST_F(MapEndToEnd, TheJarOfACaveWorldOpensTheCavesAndBackReturnsToTheMap) {
  SignInToWorldSelect();
  SettleWorldSelect(1);
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  ASSERT_NE(routes, nullptr);
  Marblemoor::WorldBuilder::curWorld = 2;
  Marblemoor::WorldBuilder::theme = "cave";
  Marblemoor::WorldBuilder::monster = "bood";
  Marblemoor::WorldBuilder::stagesJSON = TwelveStages();
  Marblemoor::WorldBuilder::mostRecentStage = "7";
  routes->InvokeRoute("GoTo_StageSelect");
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("WorldSelect"); }));
  game->Run(1);
  auto* props = game->engine().FindFirstOfType<Marblemoor::MapProps>();
  ASSERT_NE(props, nullptr);
  ASSERT_NE(MapButton("7"), nullptr);
  EXPECT_EQ(props->markedButton(), &MapButton("7")->object()) << "the marker is not over the stage played last";
  EXPECT_NE(MapButton("7")->object().FindChild("positionMarker"), nullptr);
  platform::Object* jar = game->engine().FindByName("cavesJar");
  ASSERT_NE(jar, nullptr);
  EXPECT_TRUE(jar->activeInHierarchy());
  Shot("stage-map-cave");
  game->Run(StageButton::kCueSeconds);
  auto paintedHash = [&] {
    platform::DrawList frame;
    game->game->ui().Paint(frame);
    return frame.Hash();
  };
  const uint64_t still = paintedHash();
  game->Run(1);
  EXPECT_EQ(paintedHash(), still) << "the marker or the jar still moves after the cue";

  ASSERT_TRUE(game->Press("cavesJar"));
  ASSERT_TRUE(game->RunUntil([&] { return game->Loaded("Caves") && !game->Loaded("StageSelect"); }));
  game->Run(0.5);
  EXPECT_EQ(Lumora::UI::UIController::current, "Caves");
  auto* caves = Lumora::phonemes::BackgroundController::instance;
  ASSERT_NE(caves, nullptr);
  EXPECT_FALSE(caves->Moving());
  // The jar glows to be touched while the cave waits, and goes out while
  // Reginald moves.
  auto jarGlows = [&] { return caves->currJar->GetComponent<platform::Animator>()->GetBool("Glow"); };
  EXPECT_TRUE(jarGlows());
  const int spot = caves->currHideIndex;
  // A finger on the jar in the cave.
  platform::Camera* cam = platform::Camera::main();
  ASSERT_NE(cam, nullptr);
  const platform::Vec3 at = cam->WorldToScreen(caves->currJar->position());
  auto& input = game->game->ui().input();
  input.Push({platform::InputEvent::Kind::PointerDown, {at.x, at.y}, {}});
  input.Push({platform::InputEvent::Kind::PointerUp, {at.x, at.y}, {}});
  game->Run(0.2);
  EXPECT_TRUE(caves->Moving()) << "a tap on the jar did not start the search";
  EXPECT_FALSE(jarGlows());
  game->Run(2);
  Shot("caves-screen");
  ASSERT_TRUE(game->RunUntil([&] { return !caves->Moving(); }));
  EXPECT_NE(caves->currHideIndex, spot);
  game->Run(0.1);
  EXPECT_TRUE(jarGlows()) << "the jar does not invite the next tap";
  // Back to the map of the same world.
  Lumora::UI::UIController::getInstance()->Back();
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("Caves"); }));
  EXPECT_EQ(Lumora::UI::UIController::current, "StageSelect");
  EXPECT_EQ(Marblemoor::WorldBuilder::curWorld, 2);
  EXPECT_EQ(Map()->dictionaryStageButtons.size(), 12u);

  // A forest world has no jar.
  routes->InvokeRoute("GoTo_WorldSelect");
  ASSERT_TRUE(game->RunUntil([&] { return game->Loaded("WorldSelect") && !game->Loaded("StageSelect"); }));
  Marblemoor::WorldBuilder::theme = "forest";
  routes->InvokeRoute("GoTo_StageSelect");
  ASSERT_TRUE(game->RunUntil([&] { return Map() && Map()->worldIsParsed && !game->Loaded("WorldSelect"); }));
  game->Run(0.5);
  EXPECT_NE(game->engine().FindByName("positionMarker"), nullptr);
  EXPECT_EQ(game->engine().FindByName("cavesJar"), nullptr) << "a jar on a forest map";  // finds shown objects only
}

}  // namespace
