// Collection, headless on the virtual clock over an in-process backend (no
// network): a 10-question level played by a scripted child to its end
// (target: under 200 ms of wall time), and one frame of a question with six
// options while one is dragged (target: under 150 microseconds, median).
#include <benchmark/benchmark.h>

#include "game/option.h"
#include "games/collection/game_collection.h"
#include "stage_bench.h"

namespace {

using Marblemoor::GameCollection;
using Marblemoor::Option;

// Ten questions of six pictures, two of them right.
nlohmann::json Level() {
  nlohmann::json items = nlohmann::json::array();
  for (int q = 0; q < 10; ++q) {
    const std::string id = "q" + std::to_string(q);
    nlohmann::json options = nlohmann::json::array();
    for (int k = 0; k < 6; ++k) {
      const std::string o = id + "o" + std::to_string(k);
      options.push_back({{"id", o}, {"itemType", "StartPhoneme"}, {"text", o}, {"audioFile", o}, {"image", o},
                         {"isAnswer", k == 1 || k == 4}});
    }
    items.push_back({{"id", id}, {"itemType", "Phoneme"}, {"text", "s"}, {"audioFile", id}, {"options", options}});
  }
  return items;
}

Marblemoor::Stage Stage() {
  return stagebench::MakeStage(Marblemoor::GameType::Collect, {true, false, true, false}, {true, true, false, true},
                               "collect_sound");
}

Option* Pick(GameCollection* g, bool right) {
  for (auto& ref : g->activeOptions)
    if (Option* o = ref.get(); o && o->item && o->item->isAnswer == right && !o->locked) return o;
  return nullptr;
}

void BM_CollectionStageOfTenQuestions(benchmark::State& state) {
  const nlohmann::json items = Level();
  for (auto _ : state) {
    state.PauseTiming();
    stagebench::StageBench b(items);
    state.ResumeTiming();
    GameCollection* g = b.Open<GameCollection>(Stage(), "Collection");
    b.Press("demoClose");
    const platform::Ref<GameCollection> live = platform::MakeRef(g);
    const platform::Vec3 monster = b.engine().FindByName("monster")->position();
    int drops = 0, asked = -1;
    // One wrong picture in every other question, then the right ones: the
    // meter fills after the sixth question.
    while (!b.Completed()) {
      b.StepUntil([&] { return b.Completed() || (live && live->questionNumber != asked && !live->activeOptions.empty()); });
      if (!live || b.Completed()) break;
      asked = live->questionNumber;
      if (asked % 2 == 0)
        if (Option* wrong = Pick(g, false)) {
          b.DragWorld(wrong->object().position(), monster);
          ++drops;
        }
      while (live && live->questionNumber == asked)
        if (Option* right = Pick(g, true)) {
          b.DragWorld(right->object().position(), monster);
          ++drops;
        } else {
          break;
        }
    }
    state.PauseTiming();
    if (!b.Completed()) state.SkipWithError("the stage did not end");
    state.counters["questions"] = Marblemoor::GameUtils::questionsAsked;
    state.counters["drops"] = drops;
    state.counters["virtualSeconds"] = b.engine().time();
    b.game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CollectionStageOfTenQuestions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CollectionFrameWhileDragging(benchmark::State& state) {
  stagebench::StageBench b(Level());
  GameCollection* g = b.Open<GameCollection>(Stage(), "Collection");
  b.Press("demoClose");
  b.StepUntil([&] { return g->activeOptions.size() == 6; });
  Option* o = g->activeOptions[0].get();
  const platform::Vec3 from = o->object().position();
  testsupport::Finger finger = b.Finger();
  finger.Push(platform::InputEvent::Kind::PointerDown, from);
  b.Frame();
  finger.Push(platform::InputEvent::Kind::PointerMove, {0, 1.5f, 1});
  b.Frame();
  for (auto _ : state) b.Frame();
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_CollectionFrameWhileDragging)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
