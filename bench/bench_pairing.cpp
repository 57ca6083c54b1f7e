// Pairing, headless on the virtual clock over an in-process backend (no
// network): a whole stage of six pairs played by a scripted child who drags
// each card onto its partner (target: under 200 ms of wall time), and one
// frame of the 12-card board (target: under 150 microseconds, median).
#include <benchmark/benchmark.h>

#include "bench/stage_bench.h"
#include "games/pairing/game_pairing.h"

namespace {

using Marblemoor::GamePairing;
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

// The shared stage bench, without the landing screen, and the pairing
// stage opened up to its dealt board.
struct Bench : stagebench::StageBench {
  Bench() : StageBench(Level()) { engine().UnloadSceneAsync("Landing"); }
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
    GamePairing* g = Open<GamePairing>(s, "Pairing");
    Press("demoClose");
    StepUntil([&] { return g && g->boardDealt(); });
    return g;
  }
  void DragOnto(const Option& card, const Option& other) {
    Finger().Drag(card.object().position(), other.object().position(), 10);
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
    b.StepUntil([&] { return b.Completed(); });
    state.PauseTiming();
    if (pairs != kPairs || !b.Completed()) state.SkipWithError("the board was not cleared");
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
  for (auto _ : state) b.Frame();
  state.counters["cards"] = static_cast<double>(g->activeOptions.size());
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}
BENCHMARK(BM_PairingFrameOfATwelveCardBoard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
