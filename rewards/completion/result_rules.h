#pragma once
// What a stage result means on the completion screen: its text, the
// monster's reaction, the spoken lines and the tune; and the Marbles it
// earns, drawn from tables chosen by the result and the world's state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Marblemoor {

struct ResultRow {
  const char* info;
  const char* trigger;  // the monster's reaction
  std::vector<std::string> lines;
  bool masteredTune;  // the mastered tune, else the try-again one
};

// The row for 3, 2, 1 stars; any other value gets the failure row.
const ResultRow& ResultFor(int stars);

// 0 .. 5 for "water", "cave", "forest", "moor", "sky", "winter"; any other
// key logs "Invalid theme" and gives 3.
int TuneIndex(const std::string& theme);

// One draw picks one of a, a, b, c, d uniformly.
using DrawTable = std::array<int64_t, 4>;
int64_t Draw(const DrawTable& table, int pick /* 0 .. 4 */);

struct RewardState {
  int stars = 0;
  int64_t oldStarsEarned = 0;
  bool isLastStage = false;
  bool worldMastered = false;
  bool worldComplete = false;
  bool nextWorldExists = false;
  bool nextWorldUnlocked = false;
};

enum class RewardRow { Base, Mastery, Completion, LastStage };
struct RewardDraw {
  RewardRow row;
  DrawTable table;
};
// The draws whose conditions hold, in the order they are taken.
std::vector<RewardDraw> RewardDraws(const RewardState& s);

}  // namespace Marblemoor
