// True or false, headless on the virtual clock over an in-process backend
// (no network): a whole stage of 10 questions played by a scripted child
// (target: under 200 ms of wall time), and one frame of the stage screen
// during a question (target: under 100 microseconds, median).
#include <benchmark/benchmark.h>

#include "games/true_or_false/game_true_or_false.h"
#include "stage_bench.h"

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

Marblemoor::Stage Stage() {
  Marblemoor::Stage s = stagebench::MakeStage(Marblemoor::GameType::TrueOrFalse, {true, true, true, false}, {},
                                              "trueorfalse");
  s.ID = "3";
  s.optionsOnScreen = 2;
  return s;
}

void BM_TrueOrFalseStageOfTenQuestions(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    stagebench::StageBench b(Level(10));
    state.ResumeTiming();
    GameTrueOrFalse* tf = b.Open<GameTrueOrFalse>(Stage(), "TrueOrFalse");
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
  stagebench::StageBench b(Level(10));
  GameTrueOrFalse* tf = b.Open<GameTrueOrFalse>(Stage(), "TrueOrFalse");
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
