// What a result means on the completion screen, and which Marbles it earns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/log.h"
#include "rewards/completion/result_rules.h"

namespace {

using namespace Marblemoor;

// Star counts, theme names, draw indexes and reward states go straight into the rule functions
// here, with no engine or scene. ResultFor and TuneIndex each map one input to a fixed answer and
// fall back to a default for values they do not know. RewardDraws turns the state of a finished
// stage into an ordered list of rows with their tables, and Draw picks one amount from such a
// table.
TEST(ResultRules, EachStarCountHasItsTextReactionLinesAndTune) {
  struct Case {
    int stars;
    std::string info, trigger, someLine;
    size_t lines;
    bool mastered;
  };
  // Counts outside 0 to 3 share the zero-star result: 7 and -1 expect the same text, trigger and
  // number of lines as 0.
  std::vector<Case> cases{
      {3, "Wow - Perfect Play!", "happy", "superb", 3, true},
      {2, "You did it!", "happy", "welldone", 4, true},
      {1, "So close. Try Again!", "happy", "youonlyneedafew", 7, false},
      {0, "Uh Oh! Try Again!", "sad", "thisishard", 4, false},
      {7, "Uh Oh! Try Again!", "sad", "letskeep", 4, false},
      {-1, "Uh Oh! Try Again!", "sad", "youllgetit", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    const ResultRow& row = ResultFor(c.stars);
    EXPECT_EQ(row.info, c.info);
    EXPECT_EQ(row.trigger, c.trigger);
    EXPECT_EQ(row.lines.size(), c.lines);
    // One line is looked up per case and the size is pinned above, so a renamed line that no case
    // names would still pass.
    EXPECT_NE(std::find(row.lines.begin(), row.lines.end(), c.someLine), row.lines.end());
    EXPECT_EQ(row.masteredTune, c.mastered);
  }
}

TEST(ResultRules, TunesAreChosenByTheme) {
  platform::Log::SetEcho(false);
  // Names match exactly, case included: "water" gives 0 but "Water" gives 3. Index 3 is both the
  // moor's tune and the fallback.
  const std::vector<std::pair<std::string, int>> cases{{"water", 0}, {"cave", 1}, {"forest", 2}, {"moor", 3},
                                                       {"sky", 4},   {"winter", 5}, {"lava", 3}, {"", 3}, {"Water", 3}};
  for (auto& [theme, index] : cases) EXPECT_EQ(TuneIndex(theme), index) << theme;
  // EXPECT_EQ does not leave the test on a mismatch, so the echo is switched back on even then.
  platform::Log::SetEcho(true);
}

TEST(ResultRules, ADrawFavoursTheFirstValue) {
  const DrawTable t{25, 50, 100, 200};
  // Five indexes cover four values: 0 and 1 both give the first, and from there index i gives
  // value i - 1, so 4 gives 200.
  EXPECT_EQ(Draw(t, 0), 25);
  EXPECT_EQ(Draw(t, 1), 25);
  EXPECT_EQ(Draw(t, 2), 50);
  EXPECT_EQ(Draw(t, 3), 100);
  EXPECT_EQ(Draw(t, 4), 200);
}

TEST(ResultRules, TheDrawsTakenForEachKindOfCompletion) {
  using R = RewardRow;
  struct Case {
    const char* name;
    RewardState state;
    std::vector<R> rows;
  };
  // Five bools in a row are easy to swap without a compile error; keep the case rows in this
  // parameter order.
  auto state = [](int stars, int64_t old, bool last, bool mastered, bool complete, bool next, bool nextOpen) {
    RewardState s;
    s.stars = stars;
    s.oldStarsEarned = old;
    s.isLastStage = last;
    s.worldMastered = mastered;
    s.worldComplete = complete;
    s.nextWorldExists = next;
    s.nextWorldUnlocked = nextOpen;
    return s;
  };
  // One star earns Base even if it raises nothing. Completion also needs more stars than before: 3
  // over 0 earns it, 3 over 3 does not. Mastery needs a next world that is still locked. LastStage
  // needs a first play, not a star.
  std::vector<Case> cases{
      {"no stars on an ordinary stage", state(0, 0, false, false, false, true, false), {}},
      {"no stars on the last stage never played", state(0, 0, true, false, false, true, false), {R::LastStage}},
      {"one star again on a one-star stage", state(1, 1, false, false, false, true, false), {R::Base}},
      {"three stars completing the world on its last stage, first play",
       state(3, 0, true, true, true, true, true), {R::Base, R::Completion, R::LastStage}},
      {"mastering with the next world locked", state(2, 0, false, true, false, true, false), {R::Base, R::Mastery}},
      {"mastered, next world already open", state(2, 0, false, true, false, true, true), {R::Base}},
      {"mastered in the last world", state(2, 0, false, true, false, false, false), {R::Base}},
      {"complete world, stars not raised", state(3, 3, false, true, true, true, true), {R::Base}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<R> rows;
    for (const RewardDraw& d : RewardDraws(c.state)) rows.push_back(d.row);
    // Comparing vectors checks the order of the rows as well as which ones are there.
    EXPECT_EQ(rows, c.rows);
  }
  // Each row draws from its own table.
  const auto draws = RewardDraws(state(2, 0, false, true, true, true, false));
  // ASSERT, because the indexing below would read past the end of a shorter list.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].table, (DrawTable{25, 50, 75, 275}));
  EXPECT_EQ(draws[1].table, (DrawTable{75, 150, 300, 900}));
  EXPECT_EQ(draws[2].table, (DrawTable{125, 250, 500, 1000}));
}

}  // namespace
