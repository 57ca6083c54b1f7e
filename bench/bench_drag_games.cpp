// Building and Matching, headless on the virtual clock over an in-process
// backend (no network): a stage of 10 questions played by a scripted child
// who drags with a finger (target: under 200 ms of wall time), and one frame
// of each game mid-question (target: under 150 microseconds, median).
//
// The meter fills at five right answers and a wrong one costs a life, so
// the child misses the first four questions once each and then answers
// right: seven questions are asked before the meter is full.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "content/s3.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "games/building/game_building.h"
#include "games/matching/game_matching.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "tests/content/fake_content_host.h"
#include "tests/content/media_fixtures.h"

namespace {

using Marblemoor::GameBuilding;
using Marblemoor::GameMatching;
using Marblemoor::GameUtils;
using Marblemoor::Option;

nlohmann::json Item(const std::string& id, const std::string& type) {
  return {{"id", id}, {"itemType", type}, {"text", id}, {"audioFile", id}, {"image", id}};
}

// Ten three-letter words, each with its letters and two others.
nlohmann::json Words() {
  const char* words[] = {"sat", "pat", "tap", "pin", "tin", "nap", "map", "dip", "sip", "pit"};
  nlohmann::json items = nlohmann::json::array();
  for (const char* w : words) {
    nlohmann::json q = Item(w, "Word");
    q["letterOrdering"] = nlohmann::json::array();
    q["options"] = nlohmann::json::array();
    for (const char* c = w; *c; ++c) {
      q["letterOrdering"].push_back(std::string(1, *c));
      q["options"].push_back(Item(std::string(1, *c), "Letter"));
    }
    for (const char* d : {"o", "g"}) q["options"].push_back(Item(d, "Letter"));
    items.push_back(q);
  }
  return items;
}

// Ten sounds, each with four letters of which one is right.
nlohmann::json Sounds() {
  const char* letters[] = {"s", "a", "t", "p", "i", "n", "m", "d", "g", "o"};
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) {
    nlohmann::json q = Item(std::string("sound_") + letters[i], "Phoneme");
    q["options"] = nlohmann::json::array();
    for (int k = 0; k < 4; ++k) {
      nlohmann::json o = Item(letters[(i + k) % 10], "Grapheme");
      o["isAnswer"] = k == 0;
      q["options"].push_back(o);
    }
    items.push_back(q);
  }
  return items;
}

struct Bench {
  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;

  explicit Bench(const nlohmann::json& items) {
    platform::Log::SetEcho(false);
    GameUtils::Reset();
    Lumora::API::Player::Reset();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / "mm-bench-drag").string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 4;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    game->engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = "http://backend.test/";
    host->Serve("/item/levelId/7", items.dump());
    host->Serve("/stageAttempt", R"({"_id": "att"})");
    const std::string wav = mediatest::ToneWav(4410);
    const std::string png = mediatest::Png(64, 64, mediatest::Pattern(64, 64, 2));
    auto serve = [&](const nlohmann::json& item) {
      host->Serve("/audio/" + item["audioFile"].get<std::string>() + ".wav", wav);
      host->Serve("/sprites/" + item["image"].get<std::string>() + ".png", png);
    };
    for (const auto& e : items) {
      serve(e);
      for (const auto& o : e["options"]) serve(o);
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
  void Step() { engine().Step(1.0 / 60); }
  template <class F>
  bool StepUntil(F done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) Step();
    return done();
  }
  template <class G>
  G* Open(const std::string& scene, Marblemoor::GameType type, Marblemoor::OptionContent options,
          Marblemoor::OptionContent answer) {
    Marblemoor::Stage s;
    s.ID = "1";
    s.worldID = 1;
    s.levelID = 7;
    s.gameType = type;
    s.optionType = type == Marblemoor::GameType::Build ? Marblemoor::ItemType::Letter : Marblemoor::ItemType::Grapheme;
    s.optionsOnScreen = 4;
    s.totalQuestions = 10;
    s.optionContents = options;
    s.answerContents = answer;
    s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/match_sound");
    GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    G* g = nullptr;
    StepUntil([&] { return (g = engine().FindFirstOfType<G>()) != nullptr; });
    StepUntil([&] {
      platform::Object* d = engine().FindByName("demo");
      return d && d->activeInHierarchy();
    });
    Press("demoClose");
    return g;
  }
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    if (!o) return;
    platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    Step();
  }
  platform::Vec2 Screen(platform::Vec3 w) {
    platform::Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  void Drag(Option* o, platform::Vec3 to) {
    if (!o) return;
    auto& input = game->ui().input();
    input.Push({platform::InputEvent::Kind::PointerDown, Screen(o->object().position()), {}});
    Step();
    input.Push({platform::InputEvent::Kind::PointerMove, Screen(to), {}});
    Step();
    Step();
    input.Push({platform::InputEvent::Kind::PointerUp, Screen(to), {}});
    Step();
  }
  bool Completed() { return engine().sceneByName("GameComplete") != nullptr; }
};

// A free (not placed, not greyed) tile: a piece of the word by id, or any
// tile the word does not have.
Option* FreeTile(GameBuilding* g, const std::string& id, bool piece) {
  for (auto& ref : g->activeOptions) {
    Option* o = ref.get();
    if (!o || o->locked || o->dragFunc->placement >= 0) continue;
    const bool inWord = std::find(g->rightOrder.begin(), g->rightOrder.end(), o->item->ID) != g->rightOrder.end();
    if (piece ? o->item->ID == id : !inWord) return o;
  }
  return nullptr;
}

int PlayBuilding(Bench& b, GameBuilding* g) {
  platform::Ref<GameBuilding> live = platform::MakeRef(g);
  int words = 0;
  for (int q = 0; !b.Completed(); ++q) {
    b.StepUntil([&] { return b.Completed() || (live && live->questionNumber == q && !live->busy() && !live->targetGOs.empty()); });
    if (!live || b.Completed()) break;
    ++words;
    const auto pieces = live->rightOrder;
    const bool miss = q < 4;
    for (size_t i = 0; i < pieces.size(); ++i)
      b.Drag(miss && i == 0 ? FreeTile(g, "", false) : FreeTile(g, pieces[i], true), live->targetGOs[i]->position());
    if (miss) b.Drag(FreeTile(g, pieces[0], true), live->targetGOs[0]->position());
    b.StepUntil([&] { return b.Completed() || !live || live->questionNumber == q + 1; });
  }
  return words;
}

int PlayMatching(Bench& b, GameMatching* g) {
  platform::Ref<GameMatching> live = platform::MakeRef(g);
  int questions = 0;
  for (int q = 0; !b.Completed(); ++q) {
    b.StepUntil([&] { return b.Completed() || (live && live->questionNumber == q && !live->activeOptions.empty()); });
    if (!live || b.Completed()) break;
    ++questions;
    Option* right = nullptr;
    Option* wrong = nullptr;
    for (auto& ref : live->activeOptions) (ref->item->isAnswer ? right : wrong) = ref.get();
    if (q < 4) b.Drag(wrong, live->target->position());
    b.Drag(right, live->target->position());
    b.StepUntil([&] { return b.Completed() || !live || live->questionNumber == q + 1; });
  }
  return questions;
}

const Marblemoor::OptionContent kTiles{true, true, false, false};
const Marblemoor::OptionContent kSpoken{true, false, false, true};
const Marblemoor::OptionContent kLetters{false, true, false, false};

void BM_BuildingStageOfTenWords(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Bench>(Words());
    state.ResumeTiming();
    auto* g = b->Open<GameBuilding>("Building", Marblemoor::GameType::Build, kTiles, kSpoken);
    const int words = PlayBuilding(*b, g);
    state.PauseTiming();
    if (!b->Completed() || words != 7) state.SkipWithError("the stage did not end after seven words");
    state.counters["words"] = words;
    state.counters["virtualSeconds"] = b->engine().time();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildingStageOfTenWords)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_MatchingStageOfTenQuestions(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Bench>(Sounds());
    state.ResumeTiming();
    auto* g = b->Open<GameMatching>("Matching", Marblemoor::GameType::Match, kLetters, kSpoken);
    const int questions = PlayMatching(*b, g);
    state.PauseTiming();
    if (!b->Completed() || questions != 7) state.SkipWithError("the stage did not end after seven questions");
    state.counters["questions"] = questions;
    state.counters["virtualSeconds"] = b->engine().time();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MatchingStageOfTenQuestions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The busiest moment of Building: a five-letter word's row half built, a
// tile held under the finger, the others bobbing.
void BM_BuildingFrameMidWord(benchmark::State& state) {
  Bench b(Words());
  auto* g = b.Open<GameBuilding>("Building", Marblemoor::GameType::Build, kTiles, kSpoken);
  b.StepUntil([&] { return !g->targetGOs.empty(); });
  b.Drag(FreeTile(g, g->rightOrder[0], true), g->targetGOs[0]->position());
  Option* held = FreeTile(g, g->rightOrder[1], true);
  b.game->ui().input().Push({platform::InputEvent::Kind::PointerDown, b.Screen(held->object().position()), {}});
  b.Step();
  b.game->ui().input().Push({platform::InputEvent::Kind::PointerMove, b.Screen({1, -1, 0}), {}});
  for (auto _ : state) b.Step();
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_BuildingFrameMidWord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The busiest moment of Matching: four options, one dragged across the
// screen towards the receptacle.
void BM_MatchingFrameMidQuestion(benchmark::State& state) {
  Bench b(Sounds());
  auto* g = b.Open<GameMatching>("Matching", Marblemoor::GameType::Match, kLetters, kSpoken);
  b.StepUntil([&] { return !g->activeOptions.empty(); });
  Option* held = g->activeOptions[0].get();
  b.game->ui().input().Push({platform::InputEvent::Kind::PointerDown, b.Screen(held->object().position()), {}});
  b.Step();
  b.game->ui().input().Push({platform::InputEvent::Kind::PointerMove, b.Screen({1, 0, 0}), {}});
  for (auto _ : state) b.Step();
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_MatchingFrameMidQuestion)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
