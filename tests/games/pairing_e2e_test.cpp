// A Pairing stage of the shipped content played end to end against the
// real reference service: the developer flag signs a demo child in and
// opens world 1's pairing stage, a scripted child drags the cards, and the
// attempt's closing and the level's stars are read back from the service's
// own store; the completion screen shows the stars the child earned.
#include "game/drag_functionality.h"
#include "games/pairing/game_pairing.h"
#include "game/stage_scene.h"
#include "rewards/completion_flags.h"
#include "rewards/reward_count.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GamePairing;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using testsupport::QueryStore;

class PairingEndToEnd : public e2etest::StageEndToEnd {
 protected:
  void SetUp() override {
    Marblemoor::CompletionFlags::Reset();
    StageEndToEnd::SetUp();
  }
  void TearDown() override {
    StageEndToEnd::TearDown();
    Marblemoor::CompletionFlags::Reset();
  }
  void Run(double seconds) { RunFor(seconds); }
  // A finger picks a card up, carries it onto another and lets go.
  void DragOnto(const Option& card, const Option& other) { DragWorld(card.object().position(), other.object().position()); }
  bool Shown(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    return o && o->activeInHierarchy();
  }
  // The demonstration closed, the board dealt.
  GamePairing* WaitForBoard(GamePairing* g) {
    if (!g) return nullptr;
    Press("demoClose");
    if (!RunUntil([&] { return g->boardDealt(); })) return nullptr;
    return g;
  }
  // Plays the board: `wrongFirst` wrong pairs, then every pair right.
  void PlayBoard(GamePairing& g, int wrongFirst) {
    const platform::Ref<GamePairing> live = platform::MakeRef(&g);
    for (int w = 0; w < wrongFirst; ++w) {
      Option* card = g.activeOptions.front().get();
      Option* stranger = nullptr;
      for (auto& r : g.activeOptions)
        if (r->item->matchNumber != card->item->matchNumber) stranger = r.get();
      ASSERT_NE(stranger, nullptr);
      DragOnto(*card, *stranger);
      Run(card->dragFunc->ejectTime + 0.1);  // both glide home
    }
    while (live && !live->activeOptions.empty()) {
      Option* card = live->activeOptions.front().get();
      Option* partner = nullptr;
      for (auto& r : live->activeOptions)
        if (r.get() != card && r->item->matchNumber == card->item->matchNumber) partner = r.get();
      ASSERT_NE(partner, nullptr);
      DragOnto(*card, *partner);
      Run(GamePairing::kVanishSeconds);
    }
  }
  std::vector<std::vector<std::string>> ClosedAttempts() {
    return QueryStore(Store(), "SELECT game_type, accuracy, level, closed_at FROM stage_attempts "
                               "WHERE closed_at IS NOT NULL ORDER BY rowid");
  }
};

TEST_F(PairingEndToEnd, AChildPairsEveryCardThenPlaysAgainWithMistakesAndTheStoreHoldsBoth) {
  GamePairing* board = WaitForBoard(LaunchToDemo<GamePairing>("1:2"));
  ASSERT_NE(board, nullptr) << "the pairing board was not dealt";
  ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Pair);
  const size_t pairs = board->stageQuestions.size();
  ASSERT_GE(pairs, 3u);
  EXPECT_EQ(board->activeOptions.size(), 2 * pairs);
  const std::string level = std::to_string(GameUtils::stage->levelID);

  // All right: three stars, the attempt closed with full accuracy.
  PlayBoard(*board, 0);
  EXPECT_EQ(StarsShown(), 3);
  // The Marbles granted fly from the chest to the top bar's counter, which
  // then counts up to the new balance.
  auto* counter = Marblemoor::RewardCount::instance.get();
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Shown("flyingMarbles"); })) << "no Marbles flew";
  EXPECT_GT(counter->rewardAmount, counter->rewardAmountToShow);
  Run(0.45);
  Shots("completion-marbles-flying");
  ASSERT_TRUE(RunUntil([&] { return !Shown("flyingMarbles"); }));
  ASSERT_TRUE(RunUntil([&] { return counter->rewardAmountToShow == counter->rewardAmount; }));
  EXPECT_GT(counter->rewardAmount, 0);
  ASSERT_TRUE(RunUntil([&] { return ClosedAttempts().size() == 1 && !QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level).empty(); }))
      << "the attempt was not closed or the progress not stored";
  auto closed = ClosedAttempts();
  EXPECT_EQ(closed[0][0], "Pair");
  EXPECT_NEAR(std::stod(closed[0][1]), 1.0, 1e-6);
  EXPECT_EQ(closed[0][2], level);
  EXPECT_EQ(QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level)[0][0], "3");

  // Again, as a child would from the completion screen, with three wrong
  // pairs first: every pair still found (accuracy 1), but one star.
  Press("replay");
  board = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    platform::Scene* s = engine().sceneByName("Pairing");
    return s && !s->isUnloading();
  }));
  ASSERT_TRUE(RunUntil([&] { return (board = engine().FindFirstOfType<GamePairing>()) && DemoShown(); }));
  board = WaitForBoard(board);
  ASSERT_NE(board, nullptr) << "the replayed board was not dealt";
  PlayBoard(*board, 3);
  EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives - 3);
  EXPECT_EQ(StarsShown(), 1);
  ASSERT_TRUE(RunUntil([&] { return ClosedAttempts().size() == 2; })) << "the second attempt was not closed";
  closed = ClosedAttempts();
  EXPECT_EQ(closed[1][0], "Pair");
  EXPECT_NEAR(std::stod(closed[1][1]), 1.0, 1e-6);
  // The level keeps its best.
  EXPECT_EQ(QueryStore(Store(), "SELECT stars FROM level_progress WHERE level_id = " + level)[0][0], "3");
}

// The board mid-stage in three worlds (letters by the sea, rhyming words in
// the cave, pictures and words on the moor): the demonstration, a board with
// one pair found and a card held over another, and a wrong pair.
TEST_F(PairingEndToEnd, ScreensOfTheDemoABoardMidStageAndAWrongPair) {
  for (const char* flag : {"1:2", "8:5", "16:5"}) {
    SCOPED_TRACE(flag);
    GamePairing* g = LaunchToDemo<GamePairing>(flag);
    ASSERT_NE(g, nullptr);
    const std::string name = std::string("pairing-") + Marblemoor::StageTheme();
    Run(1.0);
    if (std::string(flag) == "1:2") Shots(name + "-demo");
    Press("demoClose");
    ASSERT_TRUE(RunUntil([&] { return g->boardDealt(); }));
    Run(0.5);
    // One pair found, then a card lifted and held over a stranger.
    Option* card = g->activeOptions.front().get();
    Option* partner = nullptr;
    for (auto& r : g->activeOptions)
      if (r.get() != card && r->item->matchNumber == card->item->matchNumber) partner = r.get();
    ASSERT_NE(partner, nullptr);
    DragOnto(*card, *partner);
    Run(1.0);
    card = g->activeOptions.front().get();
    Option* stranger = nullptr;
    for (auto& r : g->activeOptions)
      if (r->item->matchNumber != card->item->matchNumber) stranger = r.get();
    ASSERT_NE(stranger, nullptr);
    const platform::Vec2 from = testsupport::Finger::Screen(card->object().position());
    const platform::Vec3 s = stranger->object().position();
    const platform::Vec2 over = testsupport::Finger::Screen({s.x + 0.5f, s.y + 0.4f, s.z});
    auto& in = game->ui().input();
    in.Push({platform::InputEvent::Kind::PointerDown, from, {}});
    engine().Step(1.0 / 60);
    for (int i = 1; i <= 12; ++i) {
      in.Push({platform::InputEvent::Kind::PointerMove, from + (over - from) * (i / 12.f), {}});
      engine().Step(1.0 / 60);
    }
    Run(0.2);
    Shots(name + "-board");
    in.Push({platform::InputEvent::Kind::PointerUp, over, {}});
    engine().Step(1.0 / 60);
    Run(0.25);  // the cards shake on their way home, a heart empties
    EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives - 1);
    if (std::string(flag) == "1:2") Shots(name + "-wrong");
    // Leave for the next world's stage.
    g->Cheat(3);
    ASSERT_TRUE(RunUntil([&] { return engine().sceneByName("Pairing") == nullptr; }));
  }
}

}  // namespace
