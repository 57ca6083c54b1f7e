// The Marbles counter: bookkeeping, the label and the counting routines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rewards/completion_flags.h"
#include "rewards/reward_count.h"
#include "service/player.h"

namespace {

using Marblemoor::CompletionFlags;
using Marblemoor::RewardCount;

// A RewardCount and its label run in a small scene, and the tests read the label as engine time is
// stepped. Start sets the balance and lifetime earnings, AddMarbles or ReduceMarbles changes the
// balance, and PlayAnimation or PlayReduceAnimation then walks the shown amount towards it. The
// particle hook, the completion flags and the player data outlive a single test, so the fixture
// resets them.
class RewardCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    Lumora::API::Player::Reset();
    CompletionFlags::Reset();
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 3});
    engine->RegisterScene("UI", [](platform::Scene&) {});
    scene = engine->LoadSceneNow("UI");
    platform::Object* o = engine->CreateObjectIn(*scene, "marbles");
    platform::Object* label = platform::CreateUIObject(*engine, "amountText", o);
    text = label->AddComponent<platform::Text>();
    counter = o->AddComponent<RewardCount>();
    counter->amountText = platform::MakeRef(text);
    // Reads the counter when called, so each entry in stops is the amount on show at that moment.
    RewardCount::stopMarbleParticles = [this] { stops.push_back(counter->rewardAmountToShow); };
  }
  void TearDown() override {
    // The hook is static and captures this fixture, so it is cleared before the engine destroys
    // the counter it reads.
    RewardCount::stopMarbleParticles = nullptr;
    engine.reset();
    CompletionFlags::Reset();
    platform::Log::SetEcho(true);
  }
  // Balance and shown amount start equal, so no count is pending. Writing the fields directly also
  // bypasses the store check in AddMarbles.
  void Start(int64_t balance, int64_t earned) {
    counter->rewardAmount = counter->rewardAmountToShow = balance;
    counter->amountEarned = earned;
    counter->RefreshLabel();
  }
  // The labels shown, frame by frame, until the routine has run out.
  std::vector<std::string> Labels(double seconds) {
    // The label before the first step is the first entry. After that only changes are kept, so
    // frames that repeat a label add nothing.
    std::vector<std::string> seen{text->text};
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      engine->Step(1.0 / 60);
      if (seen.back() != text->text) seen.push_back(text->text);
    }
    return seen;
  }

  std::unique_ptr<platform::Engine> engine;
  platform::Scene* scene = nullptr;
  platform::Text* text = nullptr;
  RewardCount* counter = nullptr;
  std::vector<int64_t> stops;
};

TEST_F(RewardCountTest, APurchaseKeepsTheOldBalanceThenCountsDownTwoAtATime) {
  Start(100, 400);
  counter->ReduceMarbles(30);
  EXPECT_EQ(text->text, "100");
  EXPECT_EQ(counter->rewardAmount, 70);
  counter->PlayReduceAnimation();
  std::vector<std::string> expected;
  // 100 down to 70 by twos is 16 labels, the starting one included.
  for (int v = 100; v >= 70; v -= 2) expected.push_back(std::to_string(v));
  EXPECT_EQ(Labels(1), expected);
  EXPECT_EQ(counter->rewardAmountToShow, 70);
}

TEST_F(RewardCountTest, EarningCountsUpAfterTheWaitAndStopsTheParticles) {
  Start(10, 10);
  counter->AddMarbles(7);
  EXPECT_EQ(text->text, "10") << "the new balance is not shown before the animation";
  counter->PlayAnimation(0.5f);
  // 0.4 s of the 0.5 s wait has passed, so the label must not have moved yet.
  engine->Advance(0.4);
  EXPECT_EQ(text->text, "10");
  // From 10 to 17 the steps of two reach 16, and the last step is cut to 1 so that it does not
  // overshoot.
  EXPECT_EQ(Labels(1), (std::vector<std::string>{"10", "12", "14", "16", "17"}));
  // 7 is below 20: the particles stop at the first step, and at the last.
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.front(), 12);
  EXPECT_EQ(stops.back(), 17);
}

TEST_F(RewardCountTest, ALargeGainStopsTheParticlesOnlyNearTheEnd) {
  Start(0, 0);
  counter->AddMarbles(50);
  counter->PlayAnimation(0);
  Labels(2);
  EXPECT_EQ(text->text, "50");
  ASSERT_FALSE(stops.empty());
  // 50 less 20 is 30. The count only rises here, so checking the earliest stop covers the later
  // ones.
  EXPECT_GE(stops.front(), 30) << "stopped while more than 20 were still to count";
}

TEST_F(RewardCountTest, TheStoreOpensOnceWhenLifetimeEarningsFirstReach250) {
  struct Case {
    int64_t earned, gain;
    bool opens;
  };
  // The total has to cross 250 in this very gain: 240 + 20 and 249 + 1 do, 250 + 50 was already
  // there, and 0 + 249 falls one short.
  for (const Case& c : {Case{240, 20, true}, Case{250, 50, false}, Case{249, 1, true}, Case{0, 249, false}}) {
    SCOPED_TRACE(std::to_string(c.earned) + " + " + std::to_string(c.gain));
    // Without this the flag raised by the first case would still be set in the second, which
    // expects false.
    CompletionFlags::Reset();
    Start(0, c.earned);
    counter->AddMarbles(c.gain);
    EXPECT_EQ(CompletionFlags::showStoreNextStageSelect, c.opens);
    EXPECT_EQ(counter->amountEarned, c.earned + c.gain);
  }
}

TEST_F(RewardCountTest, TheLabelGroupsThousandsAndNeverShowsLessThanZero) {
  struct Case {
    int64_t amount;
    const char* label;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                        Case{-5, "0"}}) {
    EXPECT_EQ(RewardCount::Format(c.amount), c.label) << c.amount;
  }
  // A purchase that takes the balance below zero counts down to 0 on screen.
  Start(4, 100);
  counter->ReduceMarbles(10);
  counter->PlayReduceAnimation();
  Labels(1);
  EXPECT_EQ(text->text, "0");
  // Only the label stops at zero; the balance keeps the full 4 - 10 = -6.
  EXPECT_EQ(counter->rewardAmount, -6);
}

TEST_F(RewardCountTest, ALowerBalanceDuringACountUpStillEndsOnTheBalance) {
  Start(0, 0);
  counter->AddMarbles(40);
  counter->PlayAnimation(0);
  engine->Advance(0.05);
  // The balance falls from 40 to 25 while the count towards 40 is running. No reduce animation is
  // started, so the running count itself must end on the new balance.
  counter->ReduceMarbles(15);
  // Called only to let two seconds pass; the labels it returns are not needed.
  Labels(2);
  EXPECT_EQ(text->text, "25");
}

}  // namespace
