// A Bubble pop stage of the shipped content played end to end against the
// real reference service, as a child would: tapping the real words as they
// float past, once without a slip and once with a made-up word tapped.
#include <set>

#include "game/option.h"
#include "games/bubble_pop/game_bubble_pop.h"
#include "stage_e2e_fixture.h"

namespace {

using e2etest::Played;
using Marblemoor::GameBubblePop;
using Marblemoor::GameUtils;
using Marblemoor::Option;

class BubblePopEndToEnd : public e2etest::StageEndToEnd {
 protected:
  // Plays until the completion screen: every real word is popped once it is
  // well on screen; with a slip, the first made-up word is popped too.
  std::vector<Played> PlayStage(GameBubblePop* g, bool slip) {
    std::vector<Played> played;
    // By item: a popped bubble's memory may be reused by the next one.
    std::set<std::string> tapped;
    const platform::Ref<GameBubblePop> live = platform::MakeRef(g);
    bool slipped = !slip;
    auto next = [&]() -> Option* {
      if (!live) return nullptr;
      for (auto& ref : live->activeOptions) {
        Option* o = ref.get();
        if (!o || !o->item || tapped.contains(o->item->ID) || o->object().position().x < -6) continue;
        if (o->item->isReal || !slipped) return o;
      }
      return nullptr;
    };
    while (!engine().sceneByName("GameComplete")) {
      if (!RunUntil([&] { return next() != nullptr || engine().sceneByName("GameComplete"); })) break;
      Option* o = next();
      if (!o) break;
      tapped.insert(o->item->ID);
      if (!o->item->isReal) slipped = true;
      played.push_back({"real", o->item->ID, o->item->isReal});
      TapWorld(o->object().position());
    }
    return played;
  }
  void PlayAndCheck(bool slip, int stars) {
    GameBubblePop* g = LaunchToDemo<GameBubblePop>("1:7");
    ASSERT_NE(g, nullptr) << "the stage did not start";
    ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Identify);
    ASSERT_GE(g->optionItems.size(), 8u);
    Press("demoClose");
    const std::vector<Played> played = PlayStage(g, slip);
    ASSERT_TRUE(engine().sceneByName("GameComplete")) << "the stage did not end";
    // The meter filled: about half the real words popped, none missed.
    EXPECT_GE(GameUtils::bucketRatio, 0.99f);
    EXPECT_EQ(GameUtils::incorrect, slip ? 1 : 0);
    EXPECT_EQ(GameUtils::GetStars(), stars);
    EXPECT_EQ(StarsShown(), stars);
    ExpectStored(played, "Identify", stars);
  }
};

TEST_F(BubblePopEndToEnd, AChildPopsOnlyRealWords) { PlayAndCheck(false, 3); }

TEST_F(BubblePopEndToEnd, AChildPopsAMadeUpWordOnce) { PlayAndCheck(true, 2); }

// Bubbles in flight in a water world and in a cave world.
TEST_F(BubblePopEndToEnd, ScreensOfTheDemoAndOfBubblesInFlight) {
  for (const char* flag : {"1:7", "2:7"}) {
    SCOPED_TRACE(flag);
    if (std::string(flag) != "1:7") {
      TearDown();
      SetUp();
    }
    GameBubblePop* g = LaunchToDemo<GameBubblePop>(flag);
    ASSERT_NE(g, nullptr);
    const std::string theme = std::string(flag) == "1:7" ? "water" : "cave";
    RunFor(0.5);
    Shots("bubblepop-demo-" + theme);
    Press("demoClose");
    RunFor(6.5);
    EXPECT_GE(g->activeOptions.size(), 3u);
    Shots("bubblepop-flight-" + theme);
    if (theme != "cave") continue;
    // A made-up word popped: ten bubbles later the heart flies past.
    Option* madeUp = nullptr;
    ASSERT_TRUE(RunUntil([&] {
      for (auto& ref : g->activeOptions)
        if (Option* o = ref.get(); o && o->item && !o->item->isReal && o->object().position().x > -6) madeUp = o;
      return madeUp != nullptr;
    }));
    TapWorld(madeUp->object().position());
    ASSERT_EQ(GameUtils::curLives, 4);
    auto heartFlying = [&] {
      for (auto& ref : g->activeOptions)
        if (Option* o = ref.get(); o && !o->item && o->object().position().x > -3) return true;
      return false;
    };
    ASSERT_TRUE(RunUntil(heartFlying)) << "no heart came";
    Shots("bubblepop-heart-" + theme);
  }
}

}  // namespace
