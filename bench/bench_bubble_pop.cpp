// Bubble pop, headless on the virtual clock over an in-process backend (no
// network): a stage whose child pops ten bubbles, played by a script
// (target: under 200 ms of wall time), and one frame with every bubble of
// a 16-item level in flight at once (target: under 150 microseconds,
// median).
#include <benchmark/benchmark.h>

#include <set>

#include "game/option.h"
#include "games/bubble_pop/game_bubble_pop.h"
#include "stage_bench.h"

namespace {

using Marblemoor::GameBubblePop;
using Marblemoor::Option;

nlohmann::json Level(const std::string& pattern) {
  nlohmann::json items = nlohmann::json::array();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const std::string w = "w" + std::to_string(i);
    items.push_back({{"id", w}, {"itemType", "Word"}, {"text", w}, {"audioFile", w}, {"isReal", pattern[i] == 'R'}});
  }
  return items;
}

Marblemoor::Stage Stage() {
  return stagebench::MakeStage(Marblemoor::GameType::Identify, {false, true, false, false}, {}, "bubblepop_real");
}

void BM_BubblePopStageOfTenTaps(benchmark::State& state) {
  // Eight real words: the child pops real, made-up, real, ... and the tenth
  // tap fills the meter with a life to spare.
  const nlohmann::json items = Level("RNRNRNRNRRRR");
  for (auto _ : state) {
    state.PauseTiming();
    stagebench::StageBench b(items);
    state.ResumeTiming();
    GameBubblePop* g = b.Open<GameBubblePop>(Stage(), "BubblePop");
    b.Press("demoClose");
    const platform::Ref<GameBubblePop> live = platform::MakeRef(g);
    std::set<std::string> tapped;
    int taps = 0;
    auto next = [&]() -> Option* {
      if (!live) return nullptr;
      for (auto& ref : live->activeOptions)
        if (Option* o = ref.get(); o && o->item && !tapped.contains(o->item->ID) && o->object().position().x > -6)
          return o;
      return nullptr;
    };
    while (!b.Completed()) {
      b.StepUntil([&] { return b.Completed() || next(); });
      Option* o = next();
      if (!o) break;
      tapped.insert(o->item->ID);
      b.TapWorld(o->object().position());
      ++taps;
    }
    state.PauseTiming();
    if (taps != 10 || !b.Completed()) state.SkipWithError("the child did not pop ten bubbles to the end");
    state.counters["taps"] = taps;
    state.counters["virtualSeconds"] = b.engine().time();
    b.game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BubblePopStageOfTenTaps)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BubblePopFrameWithEveryBubbleInFlight(benchmark::State& state) {
  stagebench::StageBench b(Level("RNRRNRRNRRNRRNRN"));
  Marblemoor::Stage s = Stage();
  s.optionLifespan = 600;  // slow enough that none leaves while measured
  GameBubblePop* g = b.Open<GameBubblePop>(s, "BubblePop");
  g->bubbleMinWait = g->bubbleMaxWait = 0.25f;
  b.Press("demoClose");
  b.StepUntil([&] { return g->itemBubblesLaunched == 16; });
  for (auto _ : state) b.Frame();
  if (g->activeOptions.size() != 16) state.SkipWithError("not every bubble was in flight");
  state.counters["bubbles"] = static_cast<double>(g->activeOptions.size());
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
// A fixed number of frames: left to choose, a fast machine runs so many
// that the bubbles' 600 virtual seconds run out while it measures.
BENCHMARK(BM_BubblePopFrameWithEveryBubbleInFlight)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
