// True or false, headless on the virtual clock over an in-process backend
// (no network): a whole stage of 10 questions played by a scripted child
// (target: under 200 ms of wall time), and one frame of the stage screen
// during a question (target: under 100 microseconds, median).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "content/s3.h"
#include "game/game_utils.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/stage_attempt_api.h"
#include "tests/content/fake_content_host.h"
#include "tests/content/media_fixtures.h"
#include "world/world_bank.h"

namespace {

using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;

nlohmann::json Level(int n) {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const std::string a = "w" + std::to_string(i), b = "p" + std::to_string(i);
    items.push_back({{"_id", a}, {"itemType", "Word"}, {"text", a}, {"audioFile", a}, {"image", a},
                     {"options", nlohmann::json::array({{{"_id", b}, {"itemType", "Word"}, {"text", b},
                                                          {"audioFile", b}, {"image", b}, {"isAnswer", i % 3 != 0}}})}});
  }
  return items;
}

// A booked game with the level served from memory, standing on the
// landing screen.
struct Bench {
  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;

  Bench() {
    platform::Log::SetEcho(false);
    GameUtils::Reset();
    Lumora::API::Player::Reset();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / "mm-bench-tf").string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 4;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    game->engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = "http://backend.test/";
    const nlohmann::json items = Level(10);
    host->Serve("/item/levelId/7", items.dump());
    host->Serve("/stageAttempt", R"({"_id": "att"})");
    const std::string wav = mediatest::ToneWav(4410);
    const std::string png = mediatest::Png(64, 64, mediatest::Pattern(64, 64, 2));
    for (const auto& e : items) {
      for (const auto& item : {e, e["options"][0]}) {
        host->Serve("/audio/" + item["audioFile"].get<std::string>() + ".wav", wav);
        host->Serve("/sprites/" + item["image"].get<std::string>() + ".png", png);
      }
    }
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;
      platform::Reachability::Install(game->engine(), settings);
    }
    Lumora::API::APIUtils::setCurrentAuthToken("token");
    game->engine().RegisterScene("GameComplete", [](platform::Scene& scene) {
      platform::Engine::Current()->CreateObjectIn(scene, "completion");
    });
    game->engine().Advance(0.5);
  }
  platform::Engine& engine() { return game->engine(); }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    if (!o) return;
    platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    engine().Step(1.0 / 60);
  }
  template <class F>
  bool StepUntil(F done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) engine().Step(1.0 / 60);
    return done();
  }
  GameTrueOrFalse* OpenStage() {
    Marblemoor::Stage s;
    s.ID = "3";
    s.worldID = 1;
    s.levelID = 7;
    s.gameType = Marblemoor::GameType::TrueOrFalse;
    s.optionsOnScreen = 2;
    s.totalQuestions = 10;
    s.optionContents = {true, true, true, false};
    s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/trueorfalse");
    GameUtils::stage = s;
    engine().LoadSceneAsync("TrueOrFalse");
    GameTrueOrFalse* tf = nullptr;
    StepUntil([&] { return (tf = engine().FindFirstOfType<GameTrueOrFalse>()) != nullptr; });
    return tf;
  }
  bool DemoShown() {
    platform::Object* d = engine().FindByName("demo");
    return d && d->activeInHierarchy();
  }
};

void BM_TrueOrFalseStageOfTenQuestions(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Bench b;
    state.ResumeTiming();
    GameTrueOrFalse* tf = b.OpenStage();
    b.StepUntil([&] { return b.DemoShown(); });
    b.Press("demoClose");
    int answered = 0;
    // Right, wrong, right, wrong ... then right: the meter never fills and
    // a life is left, so all ten questions are asked.
    // The stage's scene goes away at completion: hold the game by a handle.
    platform::Ref<GameTrueOrFalse> stage = platform::MakeRef(tf);
    auto awaiting = [&] { return stage && stage->awaitingAnswer(); };
    while (!b.engine().sceneByName("GameComplete")) {
      b.StepUntil([&] { return b.engine().sceneByName("GameComplete") || awaiting(); });
      if (!awaiting()) break;
      const bool truth = tf->stageQuestions[tf->questionNumber].isRight;
      const bool right = answered % 2 == 0 || answered >= 8;
      b.Press(truth == right ? "trueButton" : "falseButton");
      ++answered;
    }
    state.PauseTiming();
    if (answered != 10) state.SkipWithError("the stage did not ask ten questions");
    state.counters["questions"] = answered;
    state.counters["virtualSeconds"] = b.engine().time();
    b.game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TrueOrFalseStageOfTenQuestions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TrueOrFalseFrameDuringAQuestion(benchmark::State& state) {
  Bench b;
  GameTrueOrFalse* tf = b.OpenStage();
  b.StepUntil([&] { return b.DemoShown(); });
  b.Press("demoClose");
  b.StepUntil([&] { return tf->awaitingAnswer(); });
  for (auto _ : state) b.engine().Step(1.0 / 60);
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_TrueOrFalseFrameDuringAQuestion)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
