// Decoding a whole game's map: 25 worlds and 300 stages (12 a world), as
// world select and the stage maps receive them. Target: under 2 ms for all
// of it. Measured from parsed JSON values (what the response callback
// hands over) and from the answer texts (parsing included), and for the
// game's own generated content (25 worlds, every stage) when it is built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace {

using nlohmann::json;

// Times how long it takes to turn world and stage JSON into the game's own records. Worlds and
// Stages build their input from loop numbers alone, so each run decodes the same data. A benchmark
// calls Setup, prepares its input outside the timed loop, and then decodes the same input on each
// pass. The first two benchmarks share DecodeAll, which also checks the counts; the third reads a
// built file whose counts are not fixed here, so it has its own loop. Worlds are kept by WorldBank
// between passes, while stage records are dropped at once.
constexpr int kWorlds = 25;
constexpr int kStagesPerWorld = 12;
// The builders below index these four lists with literal moduli (8, 6, 6 and 5), so a change in a
// list's length needs the matching modulus changed too.
const char* const kGameTypes[] = {"Build", "Match", "Collect", "Identify", "TrueOrFalse", "Sorting", "Pair", "Fill"};
const char* const kKinds[] = {"Letter", "Phoneme", "Grapheme", "Word", "HighFrequency", "StartPhoneme"};
const char* const kThemes[] = {"water", "cave", "forest", "moor", "sky", "winter"};
const char* const kInstructions[] = {"build_letters", "build_sounds", "build_graphemes", "collect_letter",
                                     "bubblepop_real"};

// Gives the worlds a player's mixed progress: 1 to 3 have 20 of 36 stars, 4 is open without stars,
// and 5 to 25 are locked.
json Worlds() {
  json worlds = json::array();
  for (int w = 1; w <= kWorlds; ++w) {
    // Grade uses integer division: world 4 gives 4 / 5 + 1 = "1", world 5 gives "2" and world 25
    // gives "6".
    worlds.push_back({{"worldId", w},
                      {"unlocks", w + 1},
                      {"description", "World " + std::to_string(w)},
                      {"grade", w <= 3 ? "PreK/JK" : std::to_string(w / 5 + 1)},
                      {"monster", "monster" + std::to_string(w)},
                      {"theme", kThemes[w % 6]},
                      {"totalStars", kStagesPerWorld * 3},
                      {"starsEarned", w < 4 ? 20 : 0},
                      {"placementStages", {w * 100 + 1, w * 100 + 5, w * 100 + 9}},
                      {"isLocked", w > 4}});
  }
  return worlds;
}

// Varies the flags with different periods so that the stages of a world differ: twelve stages pass
// through all eight game types, and the answer kind is one place ahead of the option kind, so the
// two never match.
json Stages(int world) {
  json stages = json::array();
  for (int s = 1; s <= kStagesPerWorld; ++s) {
    // World 3, stage 12 becomes 312. Ids stay unique as long as a world has fewer than 100 stages.
    const int id = world * 100 + s;
    stages.push_back({{"stageId", id},
                      {"worldId", world},
                      {"levelId", id},
                      {"version", 2},
                      {"summary", "Stage " + std::to_string(s)},
                      {"description", "Listen and choose"},
                      {"itemLevel", world},
                      {"gameType", kGameTypes[s % 8]},
                      {"optionType", kKinds[s % 6]},
                      {"optionHasAudio", true},
                      {"optionHasText", s % 2 == 0},
                      {"optionHasImage", s % 3 == 0},
                      {"optionHasPhonemeAudio", false},
                      {"answerType", kKinds[(s + 1) % 6]},
                      {"answerHasAudio", true},
                      {"answerHasText", true},
                      {"answerHasImage", false},
                      {"answerHasPhonemeAudio", s % 4 == 0},
                      {"instructionAudio", kInstructions[s % 5]},
                      {"optionLifespan", 4.5},
                      {"optionsOnScreen", 4},
                      {"totalQuestions", 10},
                      {"nonsense", "Real"},
                      {"percentAnswersAtItemLevel", 0.6},
                      {"percentCorrectOptions", 0.25},
                      {"optionCase", "Lower"},
                      {"answerCase", "AsIs"},
                      {"unlocks", {std::to_string(id + 1), std::to_string(id + 2)}},
                      {"starsEarned", s < 4 ? 3 : 0},
                      {"isMastered", s < 4},
                      {"isLocked", s > 4}});
  }
  return stages;
}

// Turns log echo off, so that printing does not end up in the timings, and points resource lookups
// at the built assets. Each benchmark calls it for itself, because a filter may run just one of
// them.
void Setup() {
  platform::Log::SetEcho(false);
  const std::filesystem::path assets = std::filesystem::path(MM_BINARY_DIR) / "assets";
  platform::Resources::SetRoots({assets.string()});
}

// One timed pass. The worlds are read back from WorldBank for the check, whereas each stage record
// is only handed to DoNotOptimize, which keeps the compiler from removing the decoding.
void DecodeAll(const json& worlds, const std::vector<json>& stageLists, benchmark::State& state) {
  Marblemoor::WorldBank::MakeWorlds(worlds);
  size_t decoded = 0;
  for (const json& list : stageLists) {
    for (const json& stage : list) {
      Marblemoor::Stage record = Marblemoor::WorldBuilder::ExtractStage(stage);
      benchmark::DoNotOptimize(record);
      ++decoded;
    }
  }
  // Expects 300 stages and 25 worlds. As WorldBank outlives a pass, the second check would also
  // notice worlds piling up from one pass to the next.
  if (decoded != kWorlds * kStagesPerWorld || Marblemoor::WorldBank::GetWorlds().size() != kWorlds) {
    state.SkipWithError("not everything was decoded");
  }
}

void BM_DecodeWorldsAndStages(benchmark::State& state) {
  Setup();
  const json worlds = Worlds();
  std::vector<json> stageLists;
  for (int w = 1; w <= kWorlds; ++w) stageLists.push_back(Stages(w));
  for (auto _ : state) DecodeAll(worlds, stageLists, state);
  state.counters["stages"] = kWorlds * kStagesPerWorld;
}
BENCHMARK(BM_DecodeWorldsAndStages)->Unit(benchmark::kMicrosecond);

// Keeps only the texts between passes. The parsed values live inside the loop body, so parsing
// them and freeing them again are both part of the time.
void BM_ParseAndDecodeWorldsAndStages(benchmark::State& state) {
  Setup();
  const std::string worldsText = Worlds().dump();
  std::vector<std::string> stageTexts;
  size_t bytes = worldsText.size();
  for (int w = 1; w <= kWorlds; ++w) {
    stageTexts.push_back(Stages(w).dump());
    bytes += stageTexts.back().size();
  }
  for (auto _ : state) {
    const json worlds = json::parse(worldsText);
    std::vector<json> stageLists;
    // Reserved up front so that the vector does not grow step by step within the timing.
    stageLists.reserve(stageTexts.size());
    for (const std::string& text : stageTexts) stageLists.push_back(json::parse(text));
    DecodeAll(worlds, stageLists, state);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ParseAndDecodeWorldsAndStages)->Unit(benchmark::kMicrosecond);

void BM_DecodeTheGameContent(benchmark::State& state) {
  Setup();
  std::ifstream in(std::filesystem::path(MM_BINARY_DIR) / "game-content" / "game.json");
  if (!in) {
    state.SkipWithError("the game content is not built");
    return;
  }
  // Parsed once, before the loop: only the decoding is timed here. The object is const, so at() is
  // used for its keys; it throws on a missing key, where operator[] would be undefined.
  const json game = json::parse(in);
  for (auto _ : state) {
    Marblemoor::WorldBank::MakeWorlds(game.at("worlds"));
    for (const json& stage : game.at("stages")) {
      Marblemoor::Stage record = Marblemoor::WorldBuilder::ExtractStage(stage);
      benchmark::DoNotOptimize(record);
    }
  }
  state.counters["worlds"] = static_cast<double>(game.at("worlds").size());
  state.counters["stages"] = static_cast<double>(game.at("stages").size());
}
BENCHMARK(BM_DecodeTheGameContent)->Unit(benchmark::kMicrosecond);

}  // namespace
