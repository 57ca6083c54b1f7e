// Pairing, headless on the virtual clock over an in-process backend (no
// network): a whole stage of six pairs played by a scripted child who drags
// each card onto its partner (target: under 200 ms of wall time), and one
// frame of the 12-card board (target: under 150 microseconds, median).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "content/s3.h"
#include "game/game_utils.h"
#include "games/pairing/game_pairing.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "tests/content/fake_content_host.h"
#include "tests/content/media_fixtures.h"

namespace {

using Marblemoor::GamePairing;
using Marblemoor::GameUtils;
using Marblemoor::Option;

constexpr int kPairs = 6;

nlohmann::json Level() {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < kPairs; ++i) {
    const std::string w = "w" + std::to_string(i);
    nlohmann::json card{{"id", w}, {"itemType", "Word"}, {"text", w}, {"audioFile", w}, {"image", w}};
    nlohmann::json q = card;
    q["options"] = nlohmann::json::array({card});
    items.push_back(q);
  }
  return items;
}

// A booted game with the level served from memory.
struct Bench {
  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;

  Bench() {
    platform::Log::SetEcho(false);
    GameUtils::Reset();
    Lumora::API::Player::Reset();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / "mm-bench-pairing").string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 4;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    game->engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = "http://backend.test/";
    host->Serve("/item/levelId/7", Level().dump());
    host->Serve("/stageAttempt", R"({"_id": "att"})");
    const std::string wav = mediatest::ToneWav(4410);
    const std::string png = mediatest::Png(64, 64, mediatest::Pattern(64, 64, 2));
    for (int i = 0; i < kPairs; ++i) {
      host->Serve("/audio/w" + std::to_string(i) + ".wav", wav);
      host->Serve("/sprites/w" + std::to_string(i) + ".png", png);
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
    game->engine().UnloadSceneAsync("Landing");
    game->engine().Advance(0.5);
  }
  platform::Engine& engine() { return game->engine(); }
  template <class F>
  bool StepUntil(F done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) engine().Step(1.0 / 60);
    return done();
  }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    if (!o) return;
    platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    engine().Step(1.0 / 60);
  }
  // The board dealt, the demonstration closed.
  GamePairing* OpenBoard() {
    Marblemoor::Stage s;
    s.ID = "2";
    s.worldID = 1;
    s.levelID = 7;
    s.gameType = Marblemoor::GameType::Pair;
    s.totalQuestions = kPairs;
    s.answerContents = {true, false, true, false};
    s.optionContents = {false, true, false, false};
    s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/pair_cards");
    GameUtils::stage = s;
    engine().LoadSceneAsync("Pairing");
    GamePairing* g = nullptr;
    StepUntil([&] {
      g = engine().FindFirstOfType<GamePairing>();
      platform::Object* d = engine().FindByName("demo");
      return g && d && d->activeInHierarchy();
    });
    Press("demoClose");
    StepUntil([&] { return g && g->boardDealt(); });
    return g;
  }
  platform::Vec2 OnScreen(platform::Vec3 w) {
    const platform::Vec3 p = platform::Camera::main()->WorldToScreen(w);
    return {p.x, p.y};
  }
  void DragOnto(const Option& card, const Option& other) {
    const platform::Vec2 from = OnScreen(card.object().position()), to = OnScreen(other.object().position());
    auto& in = game->ui().input();
    in.Push({platform::InputEvent::Kind::PointerDown, from, {}});
    engine().Step(1.0 / 60);
    for (int i = 1; i <= 10; ++i) {
      in.Push({platform::InputEvent::Kind::PointerMove, from + (to - from) * (i / 10.f), {}});
      engine().Step(1.0 / 60);
    }
    in.Push({platform::InputEvent::Kind::PointerUp, to, {}});
    engine().Step(1.0 / 60);
  }
};

void BM_PairingStageOfSixPairs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Bench b;
    state.ResumeTiming();
    GamePairing* g = b.OpenBoard();
    int pairs = 0;
    const platform::Ref<GamePairing> live = platform::MakeRef(g);
    while (live && !live->activeOptions.empty()) {
      Option* card = live->activeOptions.front().get();
      Option* partner = nullptr;
      for (auto& r : live->activeOptions)
        if (r.get() != card && r->item->matchNumber == card->item->matchNumber) partner = r.get();
      if (!partner) break;
      b.DragOnto(*card, *partner);
      ++pairs;
    }
    b.StepUntil([&] { return b.engine().sceneByName("GameComplete") != nullptr; });
    state.PauseTiming();
    if (pairs != kPairs || !b.engine().sceneByName("GameComplete")) state.SkipWithError("the board was not cleared");
    state.counters["pairs"] = pairs;
    state.counters["virtualSeconds"] = b.engine().time();
    b.game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PairingStageOfSixPairs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PairingFrameOfATwelveCardBoard(benchmark::State& state) {
  Bench b;
  GamePairing* g = b.OpenBoard();
  if (!g || g->activeOptions.size() != 2 * kPairs) {
    state.SkipWithError("the board was not dealt");
    return;
  }
  b.engine().Advance(1);
  for (auto _ : state) b.engine().Step(1.0 / 60);
  state.counters["cards"] = static_cast<double>(g->activeOptions.size());
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_PairingFrameOfATwelveCardBoard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
