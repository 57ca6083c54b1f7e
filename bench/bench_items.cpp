// Decoding one level: 1,000 question entries with 4 options each, the shape
// the service returns, through ExtractThisItem (as the mini-games do) and
// from the response text (parse + decode).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/item_decoder.h"

namespace {

using nlohmann::json;

// The ids and levels are derived from the indices, so the data is the same on every run. Question
// 45, option 2 gives id "g-45-2", levels 6 and 7, and phoneme "p-1". Option 0 is the answer and
// option 3 is the one that is not real.
json MakeOption(int question, int option) {
  const std::string id = "g-" + std::to_string(question) + "-" + std::to_string(option);
  return json{{"id", id},
              {"itemType", "Grapheme"},
              {"isAnswer", option == 0},
              {"itemLevel", json::array({question % 40 + 1, question % 40 + 2})},
              {"isReal", option != 3},
              {"text", "sh"},
              {"audioFile", "snd_" + id},
              {"image", "pic_" + id},
              {"phoneme", "p-" + std::to_string(question % 44)}};
}

json MakeLevel(int questions, int optionsPerQuestion) {
  json level = json::array();
  for (int q = 0; q < questions; ++q) {
    // Here itemLevel is a single number, while in the options it is an array, so decoding meets
    // both forms.
    json entry{{"id", "w-" + std::to_string(q)},
               {"itemType", "Word"},
               {"itemLevel", q % 40 + 1},
               {"text", "ship"},
               {"audioFile", "ship_" + std::to_string(q)},
               {"image", "ship_" + std::to_string(q)},
               {"exceptions", json::array()},
               {"letterOrdering", json::array({"s", "h", "i", "p"})},
               {"graphemeOrdering", json::array({"sh", "i", "p"})},
               {"phonemeOrdering", json::array({"/sh/", "/i/", "/p/"})}};
    json options = json::array();
    for (int o = 0; o < optionsPerQuestion; ++o) options.push_back(MakeOption(q, o));
    // Moved, not copied, to spare a deep copy of the options for each question.
    entry["options"] = std::move(options);
    level.push_back(std::move(entry));
  }
  return level;
}

const json& Level() {
  // Built once on first use and shared by both benchmarks, which call it before their timed loops.
  static const json level = MakeLevel(1000, 4);
  return level;
}

void BM_ExtractThisItem_Level1000x4(benchmark::State& state) {
  const json& level = Level();
  for (auto _ : state) {
    std::size_t decoded = 0;
    for (const json& entry : level) {
      auto question = Marblemoor::ItemDecoder::ExtractThisItem(entry);
      benchmark::DoNotOptimize(question);
      ++decoded;
      // The entry is const, so the key must exist: nlohmann's const operator[] does not insert a
      // missing one.
      for (const json& option : entry["options"]) {
        auto item = Marblemoor::ItemDecoder::ExtractThisItem(option);
        benchmark::DoNotOptimize(item);
        ++decoded;
      }
    }
    // 1,000 questions plus 4,000 options. The count is of calls made, so it checks the shape of
    // the level and not the decoded contents.
    if (decoded != 5000) state.SkipWithError("wrong item count");
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ExtractThisItem_Level1000x4)->Unit(benchmark::kMillisecond);

void BM_ExtractLevelFromText_1000x4(benchmark::State& state) {
  // Serialised once outside the loop; each pass then parses the whole text again.
  const std::string body = Level().dump();
  for (auto _ : state) {
    auto questions = Marblemoor::ItemDecoder::ExtractLevel(std::string_view(body));
    benchmark::DoNotOptimize(questions);
  }
  // Reports throughput in bytes of JSON text per second.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ExtractLevelFromText_1000x4)->Unit(benchmark::kMillisecond);

}  // namespace
