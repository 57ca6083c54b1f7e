// Tweens on the fixed tick, particle effects, and the idle rule.
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/renderer2d.h"
#include "platform/tween.h"
#include "world2d_fixture.h"

using namespace platform;
using world2d_test::World2DTest;

namespace {
// Has no behaviour of its own; it is there to start the tweens as routines and to be their owner.
struct MotionHost : ComponentOf<MotionHost> {};
}  // namespace

TEST_F(World2DTest, TweenByTheClockJumpsAheadAfterAPauseAndLandsAtItsEndTime) {
  Object* o = Make("o", {0, 0, 0});
  MotionHost* h = o->AddComponent<MotionHost>();
  bool paused = false;
  // The pause is a function that the tween asks, not a value it copies, so flipping the local
  // variable below takes effect on a running tween.
  RoutineRef r = h->StartRoutine(TweenPosition(o, {10, 0, 0}, {.duration = 1, .paused = [&] { return paused; }}));
  engine.Advance(0.5, 0.02);
  EXPECT_NEAR(o->position().x, 5, 0.3);
  paused = true;
  engine.Advance(0.3, 0.02);
  float held = o->position().x;
  EXPECT_NEAR(held, 5, 0.3);  // held still while paused
  paused = false;
  engine.Step(0.02);
  // 0.5 s before the pause, 0.3 s during it and this 0.02 s make 0.82 of the one-second move,
  // hence 8.2 of 10 units.
  EXPECT_NEAR(o->position().x, 8.2, 0.3);  // the clock ran on
  engine.Advance(0.2, 0.02);
  EXPECT_FALSE(r.Running());
  // Compared without tolerance: the total is now 1.02 s, and the overshoot must not show in the
  // final position.
  EXPECT_EQ(o->position().x, 10);  // exactly on the end
}

TEST_F(World2DTest, AccumulatedTweenFreezesDuringAPauseAndResumes) {
  Object* o = Make("o", {0, 0, 0});
  MotionHost* h = o->AddComponent<MotionHost>();
  bool paused = false;
  // With accumulate set, only unpaused ticks count towards the duration, unlike the tween by the
  // clock in the test above.
  RoutineRef r = h->StartRoutine(
      TweenPosition(o, {0, 4, 0}, {.duration = 1, .accumulate = true, .paused = [&] { return paused; }}));
  engine.Advance(0.5, 0.02);
  float mid = o->position().y;
  EXPECT_NEAR(mid, 2, 0.2);
  paused = true;
  // Twice the whole duration goes by while paused, enough to finish the move if paused time
  // counted.
  engine.Advance(2, 0.02);
  EXPECT_EQ(o->position().y, mid);
  EXPECT_TRUE(r.Running());
  paused = false;
  // 0.5 s and 0.4 s make 0.9 s, so the move is still running. The next 0.2 s take it past 1 s, and
  // it ends.
  engine.Advance(0.4, 0.02);
  EXPECT_TRUE(r.Running());
  engine.Advance(0.2, 0.02);
  EXPECT_FALSE(r.Running());
  EXPECT_EQ(o->position().y, 4);
  // A destroyed owner ends the move.
  RoutineRef r2 = h->StartRoutine(TweenPosition(o, {0, 0, 0}, {.duration = 1}));
  // The second move has nearly its full second left, so only the loss of its owner can end it
  // within one step of 0.02 s.
  engine.Destroy(o);
  engine.Step(0.02);
  EXPECT_FALSE(r2.Running());
}

TEST_F(World2DTest, EasesStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::InOutSine, Ease::OutQuad, Ease::OutBack}) {
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
  }
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);  // overshoots before settling
}

TEST_F(World2DTest, ParticleEffectBurstsFadesOutStopsAndRestartsWhenShownAgain) {
  Object* o = Make("sparkles", {1, 1, -1});
  auto* p = o->AddComponent<ParticleEffect>();
  p->burst = 10;
  // Equal bounds give each particle a life of exactly 0.5 s, so 0.6 s later none can be left.
  p->lifetimeMin = p->lifetimeMax = 0.5f;
  p->Play();  // it also played once when added, with the defaults
  Frame();
  // Ten and no more: particles from the automatic first play are not added to those of this one.
  EXPECT_EQ(p->particleCount(), 10u);
  EXPECT_EQ(ui->lastFrame().cmds.size(), 10u);
  EXPECT_TRUE(world->Animating());
  engine.Advance(0.6);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(ui->lastFrame().cmds.empty());
  EXPECT_FALSE(world->Animating());
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(p->particleCount(), 10u);
  // A continuous effect keeps emitting until told to stop; live ones finish.
  p->burst = 0;
  // 50 a second with lives of 0.5 s keeps about 25 alive, clearly more than the 10 a single burst
  // would leave.
  p->rate = 50;
  p->loop = true;
  p->Play();
  engine.Advance(1);
  EXPECT_GT(p->particleCount(), 10u);
  p->StopEmitting();
  engine.Advance(0.6);
  EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(World2DTest, AStillScreenPaintsTheSameFrameAndAMovingOneDoesNot) {
  auto* s = Make("plate", {0, 0, 0})->AddComponent<ShapeRenderer>();
  Frame();
  // The hash stands in for the picture: equal hashes mean that the same commands were painted.
  uint64_t first = ui->lastFrame().Hash();
  engine.Advance(1);
  EXPECT_EQ(ui->lastFrame().Hash(), first);
  EXPECT_FALSE(world->Animating());
  // The test keeps its own pointer to the clip, because it changes the sample rate below while the
  // controller is playing the same object.
  auto clip = std::make_shared<AnimClip>();
  clip->loop = true;
  // The height goes from 0 to 0.2 units at half a second and back to 0 at one second, so the loop
  // closes without a jump.
  clip->tracks.push_back({"", AnimProperty::PositionY, {{0, 0}, {0.5f, 0.2f}, {1, 0}}});
  auto ctl = std::make_shared<AnimatorController>();
  ctl->layers.push_back({"Base Layer", 1, "", {{"Idle", clip}}, {}});
  s->object().AddComponent<Animator>()->SetController(ctl);
  Frame();
  uint64_t a = ui->lastFrame().Hash();
  Frame();
  EXPECT_NE(ui->lastFrame().Hash(), a);
  EXPECT_TRUE(world->Animating());
  // Sampled four times a second, the same clip changes the frame only then.
  clip->sampleRate = 4;
  int changes = 0;
  uint64_t last = ui->lastFrame().Hash();
  // 60 frames are one second, one round of the clip. Samples at 0, 0.25, 0.5 and 0.75 s each
  // differ in height from the one before, which makes 4 changes; the bounds of 3 and 5 allow for
  // where in the round the count begins.
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (ui->lastFrame().Hash() != last) ++changes;
    last = ui->lastFrame().Hash();
  }
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 5);
}
