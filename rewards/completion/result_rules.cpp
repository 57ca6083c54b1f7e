/*
 * Turns a star count into its row of text, reaction and spoken lines, a theme into a tune number,
 * and a stage result into a list of Marble draws. The functions share no state; the rows are
 * constants built once and returned by reference. Draw reads one amount out of a table such as
 * those RewardDraws returns.
 */
#include "rewards/completion/result_rules.h"

#include "platform/log.h"

namespace Marblemoor {

const ResultRow& ResultFor(int stars) {
  static const ResultRow three{"Wow - Perfect Play!", "happy", {"awesome", "excellent", "superb"}, true};
  static const ResultRow two{"You did it!", "happy", {"greatjob", "welldone", "verygood", "nice"}, true};
  static const ResultRow one{"So close. Try Again!",
                             "happy",
                             {"yourmakingprogress", "goodtry", "almostthere", "goforall", "youwantitall",
                              "youonlyneedafew", "againagainagain"},
                             false};
  static const ResultRow failure{
      "Uh Oh! Try Again!", "sad", {"letskeep", "thisishard", "youllgetit", "thisoneistroublesome"}, false};
  switch (stars) {
    case 3: return three;
    case 2: return two;
    case 1: return one;
    default: return failure;
  }
}

int TuneIndex(const std::string& theme) {
  static const char* themes[] = {"water", "cave", "forest", "moor", "sky", "winter"};
  for (int i = 0; i < 6; ++i)
    if (theme == themes[i]) return i;
  platform::Log::Info("Invalid theme");
  return 3;
}

// Picks 0 and 1 both give the first entry, and 2, 3 and 4 give entries 1, 2 and 3. With {25, 50,
// 100, 200} a pick of 3 gives 100, and 25 has two chances in five.
int64_t Draw(const DrawTable& t, int pick) { return pick <= 1 ? t[0] : t[static_cast<size_t>(pick - 1)]; }

// The conditions are tested one by one, so draws add up. Three stars in a complete world with one
// star earned before give Base and Completion; LastStage needs oldStarsEarned to be 0.
std::vector<RewardDraw> RewardDraws(const RewardState& s) {
  std::vector<RewardDraw> out;
  if (s.stars == 1) out.push_back({RewardRow::Base, {25, 50, 100, 200}});
  if (s.stars == 2) out.push_back({RewardRow::Base, {25, 50, 75, 275}});
  if (s.stars == 3) out.push_back({RewardRow::Base, {25, 50, 100, 300}});
  if (s.worldMastered && s.nextWorldExists && !s.nextWorldUnlocked)
    out.push_back({RewardRow::Mastery, {75, 150, 300, 900}});
  if (s.worldComplete && s.stars > s.oldStarsEarned) out.push_back({RewardRow::Completion, {125, 250, 500, 1000}});
  if (s.isLastStage && s.oldStarsEarned == 0) out.push_back({RewardRow::LastStage, {25, 50, 100, 300}});
  return out;
}

}  // namespace Marblemoor
