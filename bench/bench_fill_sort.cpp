// Filling and Sorting, headless on the virtual clock over an in-process
// backend (no network): a whole stage played by a scripted child with a
// wrong answer now and then (target: under 200 ms of wall time each), and
// one frame of each screen during a question.
#include <benchmark/benchmark.h>

#include "games/filling/game_filling.h"
#include "games/sorting/game_sorting.h"
#include "stage_bench.h"

namespace {

using Marblemoor::GameFilling;
using Marblemoor::GameSorting;
using stagebench::StageBench;

// Eight two-line sentences with two gaps each; six words to choose from.
nlohmann::json Sentences() {
  const char* words[] = {"cat", "dog", "hat", "mat", "sun", "bed"};
  nlohmann::json items = nlohmann::json::array();
  // Both answers come from the same six words, wrapping round: sentence 5 takes "bed" and "cat",
  // sentence 7 takes "dog" and "hat". The answer ids carry the same "w." prefix as the options,
  // since PlayFilling compares option ids with gap names.
  for (int i = 0; i < 8; ++i) {
    const std::string a = words[i % 6], b = words[(i + 1) % 6];
    items.push_back({{"id", "s." + std::to_string(i)}, {"itemType", "Sentence"}, {"text", "sentence"},
                     {"audioFile", "s" + std::to_string(i)}, {"wordOrder", "The 3 sat on the$big red 3."},
                     {"answerOrder", {"w." + a, "w." + b}}});
  }
  nlohmann::json options = nlohmann::json::array();
  for (const char* w : words)
    options.push_back({{"id", std::string("w.") + w}, {"itemType", "Word"}, {"text", w}, {"audioFile", w}});
  // Only the first sentence carries the choices. They are attached after the loop, when items[0]
  // exists.
  items[0]["options"] = options;
  return items;
}

// The stage has to agree with Sentences(): eight questions for its eight entries, words as options
// and sentences as answers.
Marblemoor::Stage FillStage() {
  Marblemoor::Stage s;
  s.ID = "9";
  s.worldID = 8;
  s.levelID = 7;
  s.gameType = Marblemoor::GameType::Fill;
  s.optionType = Marblemoor::ItemType::Word;
  s.answerType = Marblemoor::ItemType::Sentence;
  s.totalQuestions = 8;
  s.optionContents = {false, true, false, false};
  s.answerContents = {true, false, false, false};
  s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/fill_sentence");
  return s;
}

// Every item offers the same three bins in the same order, and the right one rotates with i % 3:
// items 0, 3 and 6 belong to "s", items 1, 4 and 7 to "a", the rest to "t".
nlohmann::json SortItems() {
  const char* bins[] = {"s", "a", "t"};
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 9; ++i) {
    nlohmann::json options = nlohmann::json::array();
    for (int k = 0; k < 3; ++k)
      options.push_back({{"id", std::string("p.") + bins[k]}, {"itemType", "Phoneme"}, {"text", bins[k]},
                         {"audioFile", std::string("sound_") + bins[k]}, {"isAnswer", k == i % 3}});
    items.push_back({{"id", "sp." + std::to_string(i)}, {"itemType", "StartPhoneme"}, {"text", "w"},
                     {"audioFile", "w" + std::to_string(i)}, {"image", "w" + std::to_string(i)}, {"options", options}});
  }
  return items;
}

// The count of nine and the two item types must match what SortItems() builds.
Marblemoor::Stage SortStage() {
  Marblemoor::Stage s;
  s.ID = "6";
  s.worldID = 1;
  s.levelID = 7;
  s.gameType = Marblemoor::GameType::Sorting;
  s.optionType = Marblemoor::ItemType::Phoneme;
  s.answerType = Marblemoor::ItemType::StartPhoneme;
  s.totalQuestions = 9;
  s.optionContents = {true, true, false, true};
  s.answerContents = {true, false, true, false};
  s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/sort_bins");
  return s;
}

// Drops into the first open gap: a wrong word on every third drop.
int PlayFilling(StageBench& b, GameFilling* g) {
  // The raw pointer g is only used after this reference has been tested, because the game can go
  // away while frames are stepped.
  platform::Ref<GameFilling> live = platform::MakeRef(g);
  int drops = 0;
  while (!b.Completed()) {
    b.StepUntil([&] { return b.Completed() || (live && live->awaitingDrop()); });
    // Leaving early is not reported here: WholeStage sees that the stage is not completed and
    // fails the run.
    if (!live || !live->awaitingDrop()) break;
    platform::Object* gap = g->answerTargets.front().get();
    // Drops 0 and 1 are right, 2 is wrong, 3 and 4 are right, 5 is wrong. A wrong drop is counted
    // too, so the one after it is right again.
    const bool right = drops % 3 != 2;
    Marblemoor::Option* option = nullptr;
    // A gap bears the id of the word it wants. On a right drop the matching option is picked, on a
    // wrong one any other; with no break in the loop, the last that fits wins. Empty references
    // are skipped.
    for (auto& o : g->activeOptions)
      if (o && ((o->item->ID == gap->name()) == right)) option = o.get();
    if (!option) break;
    b.DragWorld(option->object().position(), gap->position());
    ++drops;
    // Only a wrong drop is followed by this extra 0.6 s, which is virtual time and not a real
    // wait.
    if (!right) b.engine().Advance(0.6);
  }
  return drops;
}

// Sorts each item: the wrong bin for every fourth.
int PlaySorting(StageBench& b, GameSorting* g) {
  platform::Ref<GameSorting> live = platform::MakeRef(g);
  int drops = 0;
  while (!b.Completed()) {
    b.StepUntil([&] { return b.Completed() || (live && live->awaitingDrop()); });
    if (!live || !live->awaitingDrop()) break;
    const auto& q = g->stageQuestions[static_cast<size_t>(g->questionNumber)];
    // Drops 3, 7, 11 and so on are wrong, and each is followed by three right ones.
    const bool right = drops % 4 != 3;
    // Stops at the first bin whose isAnswer equals the wanted outcome. For item 4, whose answer is
    // bin 1, a right drop goes to bin 1 and a wrong one to bin 0; for item 3, whose answer is bin
    // 0, a wrong drop goes to bin 1. The index is used on both options and targets, so the two
    // must keep the same order.
    size_t bin = 0;
    while (bin + 1 < q.options.size() && q.options[bin]->isAnswer != right) ++bin;
    b.DragWorld(g->activeOptions.front()->object().position(), g->targets[bin]->object().position());
    ++drops;
  }
  return drops;
}

// One stage screen: its level, its stage, its scene and the scripted child.
template <class G>
struct Screen {
  nlohmann::json (*items)();
  Marblemoor::Stage (*stage)();
  const char* scene;
  // Plays until the stage completes or no drop can be made, and returns the number of drops, wrong
  // ones included.
  int (*play)(StageBench&, G*);
};
const Screen<GameFilling> kFilling{Sentences, FillStage, "Filling", PlayFilling};
const Screen<GameSorting> kSorting{SortItems, SortStage, "Sorting", PlaySorting};

// The whole stage, from opening the scene to the completion screen.
template <class G>
void WholeStage(benchmark::State& state, const Screen<G>& screen) {
  for (auto _ : state) {
    state.PauseTiming();
    // Building the level and the bench is kept off the clock; opening the scene is timed.
    StageBench b(screen.items());
    state.ResumeTiming();
    G* g = b.Open<G>(screen.stage(), screen.scene);
    b.Press("demoClose");
    // Without a game nothing is played, and the check for completion below then reports the error.
    const int drops = g ? screen.play(b, g) : 0;
    state.PauseTiming();
    if (!b.Completed()) state.SkipWithError("the stage did not end");
    // The counters are overwritten on each pass, so the report shows those of the last one.
    state.counters["drops"] = drops;
    state.counters["virtualSeconds"] = b.engine().time();
    // The game is torn down while the clock is stopped; left to the end of the scope, it would be
    // timed, since timing resumes first.
    b.game.reset();
    state.ResumeTiming();
  }
}

// One frame while the first question waits for a drop.
template <class G>
void FrameDuringAQuestion(benchmark::State& state, const Screen<G>& screen) {
  StageBench b(screen.items());
  G* g = b.Open<G>(screen.stage(), screen.scene);
  b.Press("demoClose");
  // Brings the screen to its steady state before the timed loop. No input is sent after this, so
  // each timed frame is one of waiting.
  b.StepUntil([&] { return g->awaitingDrop(); });
  for (auto _ : state) b.engine().Step(1.0 / 60);
  state.counters["drawCommands"] = static_cast<double>(b.game->ui().lastFrame().cmds.size());
}

void BM_FillingStageOfEightSentences(benchmark::State& state) { WholeStage(state, kFilling); }
BENCHMARK(BM_FillingStageOfEightSentences)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SortingStageOfNineItems(benchmark::State& state) { WholeStage(state, kSorting); }
BENCHMARK(BM_SortingStageOfNineItems)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FillingFrameDuringAQuestion(benchmark::State& state) { FrameDuringAQuestion(state, kFilling); }
// Each of the five repetitions runs the function afresh with its own bench, and only aggregates
// such as the median are printed.
BENCHMARK(BM_FillingFrameDuringAQuestion)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SortingFrameDuringAQuestion(benchmark::State& state) { FrameDuringAQuestion(state, kSorting); }
BENCHMARK(BM_SortingFrameDuringAQuestion)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
