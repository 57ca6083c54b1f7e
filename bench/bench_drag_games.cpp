// Building and Matching, headless on the virtual clock over an in-process
// backend (no network): a stage of 10 questions played by a scripted child
// who drags with a finger (target: under 200 ms of wall time), and one frame
// of each game mid-question (target: under 150 microseconds, median).
//
// The meter fills at five right answers and a wrong one costs a life, so
// the child misses the first four questions once each and then answers
// right: seven questions are asked before the meter is full.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/stage_bench.h"
#include "game/drag_functionality.h"
#include "games/building/game_building.h"
#include "games/matching/game_matching.h"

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

// The shared stage bench with the stage a dragging game plays, opened and
// its demonstration closed.
struct Bench : stagebench::StageBench {
  using StageBench::StageBench;
  template <class G>
  G* Open(const std::string& scene, Marblemoor::GameType type, Marblemoor::OptionContent options,
          Marblemoor::OptionContent answer) {
    Marblemoor::Stage s = stagebench::MakeStage(type, options, answer, "match_sound");
    s.optionType = type == Marblemoor::GameType::Build ? Marblemoor::ItemType::Letter : Marblemoor::ItemType::Grapheme;
    s.optionsOnScreen = 4;
    G* g = StageBench::Open<G>(s, scene);
    Press("demoClose");
    return g;
  }
  void Step() { Frame(); }
  void Drag(Option* o, platform::Vec3 to) {
    if (o) DragWorld(o->object().position(), to);
  }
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
    if (!b->Completed() || words != 7) {
      state.SkipWithError("the stage did not end after seven words");
      break;
    }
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
    if (!b->Completed() || questions != 7) {
      state.SkipWithError("the stage did not end after seven questions");
      break;
    }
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
  b.Finger().Push(platform::InputEvent::Kind::PointerDown, held->object().position());
  b.Step();
  b.Finger().Push(platform::InputEvent::Kind::PointerMove, {1, -1, 0});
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
  b.Finger().Push(platform::InputEvent::Kind::PointerDown, held->object().position());
  b.Step();
  b.Finger().Push(platform::InputEvent::Kind::PointerMove, {1, 0, 0});
  for (auto _ : state) b.Step();
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_MatchingFrameMidQuestion)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
