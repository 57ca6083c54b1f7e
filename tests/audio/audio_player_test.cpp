// The engine's sound players on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/audio_headless.h"
#include "tests/audio/audio_fixture.h"

using audiotest::MakeClip;
using platform::AudioPlayer;

namespace {

// Sets up one player named "voice" in an otherwise empty scene, without the controller or the
// resource folder. The output is installed before the player exists. Both audio and player are
// borrowed pointers, valid only while the engine lives.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 1});
    auto out = std::make_unique<platform::HeadlessAudio>();
    audio = out.get();
    platform::AudioSystem::Install(*engine, std::move(out));
    engine->RegisterScene("Test", [](platform::Scene&) {});
    engine->SetActiveScene(engine->LoadSceneNow("Test"));
    player = engine->CreateObject("voice")->AddComponent<AudioPlayer>();
  }
  // Whole frames of 1/8 s, exactly representable, so times compare exactly.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(0.125);
  }
  std::unique_ptr<platform::Engine> engine;
  platform::HeadlessAudio* audio = nullptr;
  AudioPlayer* player = nullptr;
};

TEST_F(PlayerTest, TimeFollowsTheClockTimesPitch) {
  player->SetClip(MakeClip("line", 10));
  // Moves the clock off zero first, so a player that reported clock time instead of time since
  // Play would be caught.
  Frames(2);
  player->SetPitch(1.5f);
  player->Play();
  EXPECT_FLOAT_EQ(player->time(), 0.f);  // started inside this frame: no time has passed
  Frames(4);                              // 0.5 s of clock
  EXPECT_FLOAT_EQ(player->time(), 0.75f);
  // 0.5 s at pitch 1.5 gave 0.75, and the next 0.25 s at 0.5 adds 0.125, making 0.875. Applying
  // the new pitch to the whole stretch would give 0.375.
  player->SetPitch(0.5f);  // a pitch change keeps the time reached
  Frames(2);
  EXPECT_FLOAT_EQ(player->time(), 0.875f);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerTest, ANonLoopingClipEndsAtItsLengthAndALoopWraps) {
  struct Case {
    bool loop;
    int frames;
    bool playing;
    float time;
  };
  // Eight frames are exactly the clip's one second. At that point a plain clip has already stopped
  // and reads 0, while a loop reads 0 but plays on. Eleven frames are 1.375 s, which wraps to
  // 0.375.
  for (Case c : {Case{false, 7, true, 0.875f}, Case{false, 8, false, 0.f}, Case{false, 20, false, 0.f},
                 Case{true, 8, true, 0.f}, Case{true, 11, true, 0.375f}}) {
    SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " frames " << c.frames);
    // A new clip also stops the player and rewinds it, so a loop still running from the case
    // before does not leak into this one.
    player->SetClip(MakeClip("one second", 1));
    player->SetLoop(c.loop);
    player->Play();
    Frames(c.frames);
    EXPECT_EQ(player->isPlaying(), c.playing);
    EXPECT_FLOAT_EQ(player->time(), c.time);
  }
}

TEST_F(PlayerTest, PausedPlayerIsNotPlayingAndKeepsItsTime) {
  player->SetClip(MakeClip("tune", 4));
  player->Play();
  Frames(4);
  player->Pause();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(player->isPaused());
  Frames(8);
  EXPECT_FLOAT_EQ(player->time(), 0.5f);
  player->Play();  // resumes where it stood
  Frames(2);
  EXPECT_FLOAT_EQ(player->time(), 0.75f);
  // Resuming is recorded as a second play, and its from holds the 0.5 s where the pause began.
  ASSERT_EQ(audio->plays().size(), 2u);
  EXPECT_FLOAT_EQ(audio->plays()[1].from, 0.5f);
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->time(), 0.f);
}

TEST_F(PlayerTest, PlayWhilePlayingGoesOnAndANewClipCutsOff) {
  player->SetClip(MakeClip("first", 4));
  player->Play();
  Frames(4);
  // Play on a running player neither rewinds nor adds a record, so callers may repeat it freely.
  player->Play();
  EXPECT_FLOAT_EQ(player->time(), 0.5f);
  EXPECT_EQ(audio->plays().size(), 1u);
  player->SetClip(MakeClip("second", 4));  // one voice per player
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->time(), 0.f);
  player->Play();
  Frames(1);
  ASSERT_EQ(audio->voices().size(), 1u);
  EXPECT_EQ(audio->voices()[0].clip->name, "second");
}

TEST_F(PlayerTest, RecordsWhoPlayedWhatWhenAndHowLoud) {
  Frames(14);  // 1.75 s
  player->SetVolume(0.5f);
  player->SetPitch(1.25f);
  // Volume and pitch belong to the player, not the clip, so setting them before the clip still
  // counts.
  player->SetClip(MakeClip("welcome", 2));
  player->Play();
  const auto plays = audio->PlaysOn("voice");  // a copy: the call returns a new list
  ASSERT_EQ(plays.size(), 1u);
  const auto& r = plays[0];
  EXPECT_EQ(r.clip, "welcome");
  EXPECT_DOUBLE_EQ(r.time, 1.75);
  EXPECT_FLOAT_EQ(r.volume, 0.5f);
  EXPECT_FLOAT_EQ(r.pitch, 1.25f);
  EXPECT_FLOAT_EQ(r.from, 0.f);
  EXPECT_TRUE(r.audible);
}

TEST_F(PlayerTest, DisabledPlayerKeepsPlayingSilentlyUntilEnabled) {
  player->SetEnabled(false);
  player->SetClip(MakeClip("music", 8));
  player->SetLoop(true);
  player->Play();
  Frames(4);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(player->audible());
  ASSERT_EQ(audio->plays().size(), 1u);
  EXPECT_FALSE(audio->plays()[0].audible);
  ASSERT_EQ(audio->voices().size(), 1u);
  EXPECT_FALSE(audio->voices()[0].audible);
  player->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(audio->voices()[0].audible);
  // Five frames of 0.125 s since Play: the four silent ones count too, so enabling joins the music
  // where it would have been.
  EXPECT_FLOAT_EQ(audio->voices()[0].position, 0.625f);
}

TEST_F(PlayerTest, SettingsAreClampedAndBadValuesAreHarmless) {
  player->SetVolume(2.f);
  EXPECT_FLOAT_EQ(player->volume(), 1.f);
  player->SetVolume(-1.f);
  EXPECT_FLOAT_EQ(player->volume(), 0.f);
  // NaN compares false with any limit, so plain clamping may let it through. The setter falls back
  // to 1 instead.
  player->SetPitch(NAN);
  EXPECT_FLOAT_EQ(player->pitch(), 1.f);
  player->SetClip(MakeClip("short", 1));
  // Clamped to the clip's length of 1 s, not wrapped or refused.
  player->SetTime(5.f);
  EXPECT_FLOAT_EQ(player->time(), 1.f);
  player->Play();  // from the end: starts again from 0
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->time(), 0.f);
  player->SetClip(nullptr);
  player->Play();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayerTest, DestroyedPlayersLeaveTheSystem) {
  auto* other = engine->CreateObject("other")->AddComponent<AudioPlayer>();
  other->SetClip(MakeClip("x", 1));
  other->Play();
  Frames(1);
  // The fixture's own player counts although it has no clip and never played, so the voice list
  // follows living players, not sounding ones.
  EXPECT_EQ(audio->voices().size(), 2u);
  // From here other must not be used. The list is checked two frames later, once the removal has
  // gone through.
  engine->Destroy(&other->object());
  Frames(2);
  EXPECT_EQ(audio->voices().size(), 1u);
  // Players still alive when the engine goes away are let go cleanly.
  player->SetClip(MakeClip("y", 1));
  player->Play();
  // Ends the engine in the middle of a sound. This also leaves player and audio dangling, so it
  // has to stay the last step.
  engine.reset();
}

}  // namespace
