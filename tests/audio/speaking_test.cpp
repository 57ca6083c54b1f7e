// The speaking animation of scene characters.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "tests/audio/audio_fixture.h"

using Marblemoor::Actor;
using audiotest::LogCount;

namespace {

// A character that records what the controller does to its animator.
class FakeCharacter : public Marblemoor::SpeakingCharacter {
 public:
  // Tests flip these two to play a character that has gone or that has no animator to drive.
  bool isAlive = true;
  bool animator = true;
  int noTalkFrames = 0;  // frames still to spend in a no-talk state
  // Each call is appended, repeats included, so tests can compare the whole sequence of writes and
  // not just the last value.
  std::vector<float> weights;
  std::vector<bool> flags;
  bool alive() const override { return isAlive; }
  bool hasAnimator() const override { return animator; }
  bool inNoTalkState() const override { return noTalkFrames > 0; }
  void SetTalkLayerWeight(float w) override { weights.push_back(w); }
  void SetTalking(bool on) override { flags.push_back(on); }
};

// Hands the controller a fake character through the lookup hook. The hook reads both members at
// the time of the call, so a test may change the actor or swap the character after SetUp.
class SpeakingTest : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    character = std::make_shared<FakeCharacter>();
    Marblemoor::AudioHooks::findCharacter = [this](Actor a) -> std::shared_ptr<Marblemoor::SpeakingCharacter> {
      return a == found ? character : nullptr;
    };
    // From 0 to 1 in four frames gives steps of 0.25, which floats hold exactly, so whole weight
    // lists can be compared for equality.
    controller->lowWeight = 0.f;
    controller->highWeight = 1.f;
    controller->blendFrames = 4;
  }
  // The no-talk count drops before the engine steps, so a count of 1 is already over within that
  // frame. Eight steps of the default 0.125 s make exactly one second.
  void Frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) {
      if (character->noTalkFrames > 0) --character->noTalkFrames;
      engine->Step(dt);
    }
  }
  std::shared_ptr<FakeCharacter> character;
  Actor found = Actor::tibo;
};

TEST_F(SpeakingTest, LayerBlendsInHoldsAndBlendsOut) {
  controller->animate_Speaking(3.f);  // the speaking actor: tibo, a layer actor
  EXPECT_EQ(character->weights, (std::vector<float>{0.f}));
  Frames(4);  // blend-in: four frames, each counted twice (1 s of the 3)
  EXPECT_EQ(character->weights, (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f}));
  Frames(15);  // 1.875 s into the 2 s hold
  EXPECT_EQ(character->weights.size(), 5u);
  Frames(1);  // hold over: blend-out starts, its first end of frame is this frame's
  ASSERT_EQ(character->weights.size(), 7u);
  EXPECT_FLOAT_EQ(character->weights[5], 1.f);
  EXPECT_FLOAT_EQ(character->weights[6], 0.75f);
  Frames(4);
  EXPECT_EQ(character->weights, (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f, 0.75f, 0.5f, 0.25f, 0.f}));
  EXPECT_TRUE(character->flags.empty());
}

TEST_F(SpeakingTest, ATalkShorterThanTheBlendInStillBlendsOut) {
  // The blend-in counts as 1 s, more than the 0.2 s line, so no hold is left. The full blend-in
  // and blend-out still run, and the weight ends at 0.
  controller->animate_Speaking(0.2f);
  Frames(10);
  EXPECT_EQ(character->weights, (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f, 0.75f, 0.5f, 0.25f, 0.f}));
}

TEST_F(SpeakingTest, ANoTalkStateDelaysTheTalkOrOutlastsIt) {
  character->noTalkFrames = 3;
  controller->animate_Speaking(2.f);
  // Two frames bring the count from 3 to 1, still no-talk; the third brings it to 0 and the talk
  // may begin.
  Frames(2);
  EXPECT_TRUE(character->weights.empty());
  Frames(2);
  EXPECT_FALSE(character->weights.empty());

  auto other = std::make_shared<FakeCharacter>();
  other->noTalkFrames = 100;
  // The next lookup returns this character. Twenty frames are 2.5 s, well past the 1 s line, while
  // 80 of its no-talk frames remain.
  character = other;
  controller->animate_Speaking(1.f);
  Frames(20);
  EXPECT_TRUE(other->weights.empty());  // the state lasted longer than the line
}

TEST_F(SpeakingTest, FlagActorsTalkForTheLength) {
  found = Actor::beaver;
  controller->animate_Speaking(1.f, Actor::beaver);
  EXPECT_EQ(character->flags, (std::vector<bool>{true}));
  // Seven frames are 0.875 s, so the flag is still on; the eighth completes the second and clears
  // it.
  Frames(7);
  EXPECT_EQ(character->flags.size(), 1u);
  Frames(1);
  EXPECT_EQ(character->flags, (std::vector<bool>{true, false}));
  EXPECT_TRUE(character->weights.empty());
}

TEST_F(SpeakingTest, ActorsInNeitherListLogAnErrorAndNoCharacterIsQuiet) {
  // The hook does return a character for this actor, so the error comes from the actor's kind and
  // not from a failed lookup.
  found = Actor::jar;
  platform::Log::ClearRecent();
  controller->animate_Speaking(1.f, Actor::jar);
  EXPECT_EQ(LogCount("No character to make speak"), 1);
  EXPECT_TRUE(character->weights.empty() && character->flags.empty());

  platform::Log::ClearRecent();
  // The hook still answers only for jar, so this lookup gives null, which must pass without a log
  // line.
  controller->animate_Speaking(1.f, Actor::beaver);  // none registered
  Frames(10);
  EXPECT_EQ(platform::Log::Recent().size(), 0u);
  EXPECT_TRUE(character->flags.empty());
}

TEST_F(SpeakingTest, ACharacterThatGoesAwayIsNotTouchedAgain) {
  controller->animate_Speaking(3.f);
  Frames(2);
  const auto seen = character->weights.size();
  // The character goes in the middle of the blend-in. The test keeps the object itself, so any
  // later write would show; 40 frames are 5 s, longer than the whole 3 s talk.
  character->isAlive = false;
  Frames(40);
  EXPECT_EQ(character->weights.size(), seen);
}

TEST_F(SpeakingTest, NoAnimatorNoTalk) {
  // The character is found and alive, so the missing animator alone must keep the weights
  // untouched through the line and beyond.
  character->animator = false;
  controller->animate_Speaking(1.f);
  Frames(20);
  EXPECT_TRUE(character->weights.empty());
}

}  // namespace
