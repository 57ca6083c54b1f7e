// The Marbles' flight to the counter: the eased move, the shrink, the
// sparkles it starts and the counter stops, and the chest going after.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rewards/money_move_animation.h"
#include "rewards/reward_count.h"
#include "rewards/ui_sparks.h"

namespace {

using Marblemoor::MoneyMoveAnimation;
using Marblemoor::RewardCount;
using Marblemoor::UiSparks;

class MoneyMoveAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 3});
    engine->RegisterScene("GameComplete", [](platform::Scene&) {});
    scene = engine->LoadSceneNow("GameComplete");
    platform::Object* canvas = engine->CreateObjectIn(*scene, "MarbleFlightCanvas");
    chest = Box(canvas, "chest", {300, 300}, {300, 240});
    counter = Box(canvas, "counter", {1700, 1000}, {90, 90});
    marbles = Box(canvas, "flyingMarbles", {960, 540}, {240, 170});
    marbles->SetActive(false);
    sparks = Box(canvas, "marbleSparks", {960, 540}, {1920, 1080})->AddComponent<UiSparks>();
    sparks->follow = marbles->SelfRef();
    flight = canvas->AddComponent<MoneyMoveAnimation>();
    flight->marbleAnimation = marbles->SelfRef();
    flight->finalPosition = counter->SelfRef();
    flight->startingTransform = chest->SelfRef();
    flight->marbleParticles = platform::MakeRef(sparks);
    flight->chest = chest->SelfRef();
  }
  void TearDown() override {
    engine.reset();
    platform::Log::SetEcho(true);
  }
  platform::Object* Box(platform::Object* parent, const std::string& name, platform::Vec2 centre, platform::Vec2 size) {
    platform::Object* o = platform::CreateUIObject(*engine, name, parent);
    auto* rt = platform::RectTransform::Of(*o);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    return o;
  }
  platform::Vec2 Centre(platform::Object* o) { return platform::RectTransform::Of(*o)->CanvasRect().Center(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }

  std::unique_ptr<platform::Engine> engine;
  platform::Scene* scene = nullptr;
  platform::Object *chest = nullptr, *counter = nullptr, *marbles = nullptr;
  UiSparks* sparks = nullptr;
  MoneyMoveAnimation* flight = nullptr;
};

TEST_F(MoneyMoveAnimationTest, TheMarblesFlyFromTheChestToTheCounterEasedAndAreHiddenOnArrival) {
  ASSERT_EQ(MoneyMoveAnimation::instance.get(), flight);
  flight->FinalMove();
  EXPECT_TRUE(marbles->activeSelf());
  EXPECT_EQ(Centre(marbles), (platform::Vec2{300, 300}));  // starts on the chest
  const platform::Vec2 from{300, 300}, to{1700, 1000};
  // Frames of 1/60 s: the flight's time after n frames is n / 60.
  struct Sample {
    int frames;
    float fraction;
  };
  int done = 0;
  for (const Sample s : {Sample{15, MoneyMoveAnimation::SmoothStep(0.25f)}, Sample{30, 0.5f},
                         Sample{45, MoneyMoveAnimation::SmoothStep(0.75f)}, Sample{60, 1.f}}) {
    Frames(s.frames - done);
    done = s.frames;
    SCOPED_TRACE(s.frames);
    const platform::Vec2 at = Centre(marbles);
    EXPECT_NEAR(at.x, from.x + (to.x - from.x) * s.fraction, 0.5f);
    EXPECT_NEAR(at.y, from.y + (to.y - from.y) * s.fraction, 0.5f);
    EXPECT_TRUE(marbles->activeSelf());
  }
  Frames(2);  // hidden on the first frame after arriving (the clock's sum of frames may fall a hair short of 1)
  EXPECT_FALSE(marbles->activeSelf());
  EXPECT_FALSE(flight->flying());
  EXPECT_NEAR(MoneyMoveAnimation::SmoothStep(0.25f), 0.15625f, 1e-6);
  EXPECT_EQ(MoneyMoveAnimation::SmoothStep(-1), 0);
  EXPECT_EQ(MoneyMoveAnimation::SmoothStep(2), 1);
}

TEST_F(MoneyMoveAnimationTest, TheMarblesShrinkToHalfAndStartTheSparklesOnceAFifthShrunk) {
  flight->FinalMove();
  // The shrink's time grows three times as fast: 0.15 after three frames,
  // 0.25 after five.
  Frames(3);
  EXPECT_FALSE(sparks->emitting());
  EXPECT_EQ(sparks->particleCount(), 0u);
  Frames(2);
  EXPECT_TRUE(sparks->emitting());
  EXPECT_GE(sparks->particleCount(), static_cast<size_t>(sparks->burst));
  Frames(16);  // a third of a second in all, and a frame more
  EXPECT_NEAR(marbles->localScale().x, 0.5f, 1e-4);
  EXPECT_NEAR(marbles->localScale().y, 0.5f, 1e-4);
  EXPECT_LT(platform::RectTransform::Of(*marbles)->CanvasRect().w, 240.f * 0.51f);
}

TEST_F(MoneyMoveAnimationTest, TheCounterStopsTheSparklesAndTheChestGoesASecondLater) {
  // Nothing to stop before the sparkles play: the chest stays.
  ASSERT_TRUE(RewardCount::stopMarbleParticles);
  RewardCount::stopMarbleParticles();
  Frames(90);
  EXPECT_TRUE(chest->activeSelf());
  flight->FinalMove();
  Frames(10);
  ASSERT_TRUE(sparks->emitting());
  RewardCount::stopMarbleParticles();  // as the counter does near the end of its count
  EXPECT_FALSE(sparks->emitting());
  Frames(15);  // the shrink ends without starting them again
  EXPECT_FALSE(sparks->emitting());
  EXPECT_GT(sparks->particleCount(), 0u);  // the live ones finish
  Frames(42);
  EXPECT_TRUE(chest->activeSelf());
  Frames(5);
  EXPECT_FALSE(chest->activeSelf());
  EXPECT_EQ(sparks->particleCount(), 0u);
  // The screen going takes the hook with it.
  engine->Destroy(&flight->object());
  Frames(1);
  EXPECT_FALSE(RewardCount::stopMarbleParticles);
  EXPECT_EQ(MoneyMoveAnimation::instance.get(), nullptr);
}

}  // namespace
