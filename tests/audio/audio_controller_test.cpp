// Music, voices, effects and fades of the audio controller.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "platform/resources.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"
#include "shell/shell_hooks.h"
#include "tests/audio/audio_fixture.h"

using Marblemoor::AudioController;
using Marblemoor::AudioHooks;
using audiotest::LogCount;
using audiotest::MakeClip;

namespace {

// The clips run longer than any stretch these tests play, so a playback time of 0 means a restart
// and not the loop coming round.
class ControllerTest : public audiotest::AudioFixture {
 protected:
  std::shared_ptr<platform::AudioClip> themeA = MakeClip("WorldThemes/MARBLEMOOR_theme_A", 16);
  std::shared_ptr<platform::AudioClip> themeB = MakeClip("WorldThemes/MARBLEMOOR_theme_B", 16);
  std::shared_ptr<platform::AudioClip> beach = MakeClip("WorldThemes/MM_BEACH", 18);
};

TEST_F(ControllerTest, StartGivesThePlayersTheVolumeSettings) {
  EXPECT_FLOAT_EQ(music->volume(), 0.4f);
  EXPECT_FLOAT_EQ(voices->volume(), 1.0f);
  // The static setters change the running players immediately, with no frame in between.
  AudioController::musicVolume(0.25f);  // applied at once to the live instance
  AudioController::talkingVolume(0.5f);
  EXPECT_FLOAT_EQ(music->volume(), 0.25f);
  EXPECT_FLOAT_EQ(voices->volume(), 0.5f);
}

TEST_F(ControllerTest, SwitchingThemeVariantsKeepsThePlaybackTime) {
  AudioController::PlayBackground(themeA);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop());
  Run(3);
  // No time passes between this reading and the switch, so the two times can be compared for
  // equality.
  const float at = music->time();
  AudioController::PlayBackground(themeB);
  EXPECT_EQ(music->clip()->name, themeB->name);
  EXPECT_FLOAT_EQ(music->time(), at);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(LogCount("Continue Time True"), 1);
  // The switch counts as a second play that starts at the old time, not as a clip swapped under a
  // running player.
  ASSERT_EQ(audio->PlaysOn("soundBackground").size(), 2u);
  EXPECT_FLOAT_EQ(audio->PlaysOn("soundBackground")[1].from, at);
}

TEST_F(ControllerTest, TheClipAlreadyPlayingIsNotRestarted) {
  AudioController::PlayBackground(themeA);
  Run(2);
  const float at = music->time();
  // Drops the lines of the first start, so that the count below covers only the repeated call.
  platform::Log::ClearRecent();
  AudioController::PlayBackground(themeA);
  EXPECT_FLOAT_EQ(music->time(), at);
  EXPECT_EQ(audio->PlaysOn("soundBackground").size(), 1u);
  EXPECT_EQ(LogCount("Continue Time"), 0);
}

// The time is carried over only between the two theme variants. Moving from the theme to world
// music, or back, starts at 0 even though something was already playing.
TEST_F(ControllerTest, WorldMusicStartsFromItsBeginning) {
  AudioController::PlayBackground(themeA);
  Run(3);
  AudioController::PlayBackground(beach);
  EXPECT_EQ(music->clip()->name, beach->name);
  EXPECT_FLOAT_EQ(music->time(), 0.f);
  EXPECT_EQ(LogCount("Continue Time False"), 2);  // the first start, then the world music
  Run(1);
  AudioController::PlayBackground(themeB);  // from world music back to the theme: from 0 too
  EXPECT_FLOAT_EQ(music->time(), 0.f);
}

TEST_F(ControllerTest, APausedPlayerGivenTheSameClipResumesOnlyForTheTheme) {
  struct Case {
    bool theme;
    float expected;
  };
  for (Case c : {Case{true, 2.f}, Case{false, 0.f}}) {
    SCOPED_TRACE(c.theme);
    auto clip = c.theme ? themeA : beach;
    // Makes the next call a change of clip in both rounds, so each round starts from 0 and reaches
    // about 2 s.
    AudioController::PlayQuickBackground(MakeClip("jingle", 1));  // something else loaded first
    AudioController::PlayBackground(clip);
    Run(2);
    music->Pause();
    const float at = music->time();
    EXPECT_NEAR(at, 2.f, 0.02f);
    // The same clip on a paused player: the theme goes on from about 2 s, world music starts again
    // from 0.
    AudioController::PlayBackground(clip);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), c.theme ? at : 0.f);
  }
}

TEST_F(ControllerTest, QuickBackgroundPlaysOnceFromTheStart) {
  AudioController::PlayBackground(themeA);
  Run(1);
  AudioController::PlayQuickBackground(MakeClip("tune_mastered", 2));
  EXPECT_FALSE(music->loop());
  EXPECT_FLOAT_EQ(music->time(), 0.f);
  Run(2.1);
  EXPECT_FALSE(music->isPlaying());
  // The player last held the jingle, not the other theme variant, so there is no position to carry
  // over. The call must also turn looping back on.
  AudioController::PlayBackground(themeB);  // replaces it, from 0
  EXPECT_TRUE(music->loop());
  EXPECT_FLOAT_EQ(music->time(), 0.f);
}

// Keys are compared exactly: a capital letter or a trailing space gives no clip and one log line,
// not a fallback.
TEST_F(ControllerTest, WorldThemesByExactKey) {
  struct Case {
    const char* key;
    const char* resource;  // null: no clip
  };
  for (Case c : {Case{"water", "WorldThemes/MM_BEACH"}, Case{"cave", "WorldThemes/MM_MUD"},
                 Case{"forest", "WorldThemes/MM_WOOD"}, Case{"moor", "WorldThemes/MM_GENERICMOOR"},
                 Case{"sky", "WorldThemes/MM_CLOUD"}, Case{"Water", nullptr}, Case{"WATER", nullptr},
                 Case{"", nullptr}, Case{"water ", nullptr}}) {
    SCOPED_TRACE(c.key);
    platform::Log::ClearRecent();
    auto clip = AudioController::GetAudioByTheme(c.key);
    if (c.resource) {
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->name, c.resource);
      EXPECT_EQ(LogCount("Invalid theme"), 0);
    } else {
      EXPECT_EQ(clip, nullptr);
      EXPECT_EQ(LogCount("Invalid theme"), 1);
    }
  }
}

TEST_F(ControllerTest, WorldThemeFollowsTheCurrentWorldAndLeavesMusicAloneOnABadKey) {
  std::string theme = "cave";
  // Captures theme by reference, so assigning to it later acts as moving to another world.
  AudioHooks::currentWorldTheme = [&] { return theme; };
  Lumora::UI::ShellHooks::Call(Lumora::UI::ShellHooks::playWorldTheme);  // wired by the base scene
  ASSERT_NE(music->clip(), nullptr);
  EXPECT_EQ(music->clip()->name, "WorldThemes/MM_MUD");
  Run(1);
  theme = "Water";
  // The unknown key yields no clip, so the music of the previous world plays on, with its time
  // untouched.
  AudioController::PlayWorldTheme();
  EXPECT_EQ(music->clip()->name, "WorldThemes/MM_MUD");
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 1.f, 0.02f);
}

// The key is known here but its sound is not available, unlike the bad keys above.
TEST_F(ControllerTest, AMissingThemeResourceGivesNoClipAndOneLogLine) {
  AudioController::PlayBackground(themeA);
  platform::Log::ClearRecent();
  AudioHooks::currentWorldTheme = [] { return std::string("winter"); };
  EXPECT_EQ(AudioController::GetAudioByTheme("winter"), nullptr);
  // Looks up the same sound a second time; the count below shows that the failure is logged once,
  // not per lookup.
  AudioController::PlayWorldTheme();
  EXPECT_EQ(LogCount("WorldThemes/MM_SNOW"), 1);
  EXPECT_EQ(music->clip()->name, themeA->name);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(ControllerTest, VoicesPlayFromTheStartAndEffectsGetAPitchInRange) {
  controller->minPitch = 0.8f;
  controller->maxPitch = 1.2f;
  auto line = MakeClip("line", 3);
  AudioController::PlayVoice(line);
  // Moves the first voice away from 0, so the time of 0 after the second call proves a restart.
  Run(1);
  AudioController::PlayVoice(line, Marblemoor::Actor::beaver);
  EXPECT_FLOAT_EQ(voices->time(), 0.f);
  EXPECT_FLOAT_EQ(voices->pitch(), 1.f);
  EXPECT_EQ(audio->PlaysOn("soundVoices").size(), 2u);
  // The pitch differs from play to play, so twenty rounds on both effect players give a value
  // outside the range a chance to show.
  for (int i = 0; i < 20; ++i) {
    AudioController::PlayEFX(MakeClip("tap", 1));
    AudioController::PlayEFX2(MakeClip("coin", 1));
    EXPECT_GE(efx->pitch(), 0.8f);
    EXPECT_LE(efx->pitch(), 1.2f);
    EXPECT_GE(efx2->pitch(), 0.8f);
    EXPECT_LE(efx2->pitch(), 1.2f);
  }
  EXPECT_NE(audio->PlaysOn("soundEFX")[0].pitch, audio->PlaysOn("soundEFX")[1].pitch);
  AudioController::StopEFX();
  AudioController::StopVoice();
  EXPECT_FALSE(efx->isPlaying());
  EXPECT_TRUE(efx2->isPlaying());  // the second player is not cut off by the first
  EXPECT_FALSE(voices->isPlaying());
}

// A missing clip must be ignored before a player is touched: no new play is recorded and whatever
// was sounding goes on. Callers can therefore pass on the result of a failed lookup.
TEST_F(ControllerTest, NullClipsChangeNothing) {
  AudioController::PlayBackground(themeA);
  AudioController::PlayVoice(MakeClip("line", 3));
  AudioController::PlayEFX(MakeClip("tap", 1));
  const auto before = audio->plays().size();
  AudioController::PlayBackground(nullptr);
  AudioController::PlayQuickBackground(nullptr);
  AudioController::PlayVoice(nullptr);
  AudioController::PlayEFX(nullptr);
  controller->Instruction();  // no stage: no instruction clip
  EXPECT_EQ(audio->plays().size(), before);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(voices->isPlaying());
  EXPECT_TRUE(efx->isPlaying());
}

// The controller turns game events into effects: right and wrong answers play their tones, and the
// start of a stage plays the clip supplied by the stageInstruction hook.
TEST_F(ControllerTest, EventBusPlaysTonesAndTheInstructionWhileEnabled) {
  auto instruction = MakeClip("Feedback/Instruction/build_letters", 2);
  AudioHooks::stageInstruction = [&] { return instruction; };
  Marblemoor::EventManager::TriggerEvent(std::string(Marblemoor::EventConstants::questionCorrect));
  ASSERT_NE(efx->clip(), nullptr);
  EXPECT_EQ(efx->clip()->name, "Feedback/Tone/wav/positive");
  Marblemoor::EventManager::TriggerEvent(std::string(Marblemoor::EventConstants::questionIncorrect));
  EXPECT_EQ(efx->clip()->name, "Feedback/Tone/wav/negative");
  Marblemoor::EventManager::TriggerEvent(std::string(Marblemoor::EventConstants::startStage));
  EXPECT_EQ(efx->clip()->name, instruction->name);
  EXPECT_EQ(audio->PlaysOn("soundEFX").size(), 3u);

  // Disabling must take the listeners off the event bus and enabling must add them once. If the
  // old ones stayed, the last event would play two tones and the count would be 5.
  controller->SetEnabled(false);
  Marblemoor::EventManager::TriggerEvent(std::string(Marblemoor::EventConstants::questionCorrect));
  EXPECT_EQ(audio->PlaysOn("soundEFX").size(), 3u);
  controller->SetEnabled(true);
  Marblemoor::EventManager::TriggerEvent(std::string(Marblemoor::EventConstants::questionCorrect));
  EXPECT_EQ(audio->PlaysOn("soundEFX").size(), 4u);  // listening once again, not twice
}

// Every static entry point must return quietly while no controller exists. The music volume is the
// exception that has a lasting effect: it is stored and can be read back.
TEST_F(ControllerTest, NoInstanceMeansNoSound) {
  engine->UnloadSceneAsync("UI");
  // The unload is asynchronous; it needs some frames before the instance is gone.
  Run(0.2);
  ASSERT_EQ(AudioController::getInstance(), nullptr);
  auto clip = MakeClip("x", 1);
  AudioController::PlayBackground(clip);
  AudioController::PlayQuickBackground(clip);
  AudioController::PlayVoice(clip);
  AudioController::PlayNarrator(clip);
  AudioController::PlayEFX(clip);
  AudioController::PlayEFX2(clip);
  AudioController::StopEFX();
  AudioController::StopVoice();
  AudioController::StopBackground();
  AudioController::PauseAll();
  AudioController::AudioFadeIn();
  AudioController::musicVolume(0.3f);  // kept for the next instance
  EXPECT_FLOAT_EQ(AudioController::musicVolume(), 0.3f);
  EXPECT_TRUE(audio->plays().empty());
}

// --- Fades -----------------------------------------------------------------------

class FadeTest : public ControllerTest {
 protected:
  // The base SetUp has to run first, since it provides the players. Voice and effect last 30 s, so
  // in the fade tests they stop because of the controller and not because they ran out.
  void SetUp() override {
    ControllerTest::SetUp();
    AudioController::PlayBackground(themeA);
    AudioController::PlayVoice(MakeClip("story", 30));
    AudioController::PlayEFX(MakeClip("sparkle", 30));
    Run(1);
  }
};

// The volumes fall in step over about a second, and the pause comes at 1.2 s. Music is paused and
// keeps its position, while voices and effects are stopped and cannot be resumed.
TEST_F(FadeTest, PauseAllFadesOutThenPauses) {
  const float musicAt = music->time();
  AudioController::PauseAll();
  EXPECT_TRUE(controller->duringFadeOut);
  EXPECT_FLOAT_EQ(controller->backgroundVolume, 0.4f);
  EXPECT_FLOAT_EQ(controller->voiceVolume, 1.f);
  Run(0.5);
  EXPECT_NEAR(music->volume(), 0.2f, 0.03f);
  EXPECT_NEAR(voices->volume(), 0.5f, 0.06f);
  Run(0.6);  // 1.1 s: faded out, not yet paused
  EXPECT_FLOAT_EQ(music->volume(), 0.f);
  EXPECT_TRUE(music->isPlaying());
  // 0.5 + 0.6 + 0.15 = 1.25 s since PauseAll, just past the delay.
  Run(0.15);  // past 1.2 s
  EXPECT_FALSE(controller->duringFadeOut);
  EXPECT_TRUE(music->isPaused());
  EXPECT_NEAR(music->time(), musicAt + 1.2f, 0.02f);
  EXPECT_FALSE(voices->isPlaying());
  EXPECT_FALSE(voices->isPaused());
  EXPECT_FALSE(efx->isPlaying());
}

// After 0.6 s the music is near 0.4 x 0.4 = 0.16 and the pause is still pending. The fade-in must
// cancel it, or everything would fall silent at 1.2 s with the volume rising.
TEST_F(FadeTest, AFadeInWithinThePauseDelayCancelsThePause) {
  AudioController::PauseAll();
  Run(0.6);
  const float low = music->volume();
  EXPECT_LT(low, 0.25f);
  AudioController::AudioFadeIn();
  EXPECT_FALSE(controller->duringFadeOut);
  Run(0.1);
  EXPECT_GE(music->volume(), low);  // climbing from where the fade-out left it
  // Runs well beyond the 1.2 s mark, so a pause that was still pending would show.
  Run(2.5);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(voices->isPlaying());
  EXPECT_TRUE(efx->isPlaying());
  EXPECT_NEAR(music->volume(), 0.4f, 1e-4f);
  EXPECT_NEAR(voices->volume(), 1.f, 1e-4f);
}

// Twenty steps of 0.4 / 20 = 0.02 take about two seconds. Halfway the music is near 0.2, and the
// tolerance of 0.021 allows for being one step early or late.
TEST_F(FadeTest, AFadeInFromSilenceTakesTwentySteps) {
  AudioController::PauseAll();
  Run(1.3);
  ASSERT_TRUE(music->isPaused());
  const float at = music->time();
  AudioController::AudioFadeIn();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->time(), at);  // resumed where it was paused
  Run(1.0);
  EXPECT_NEAR(music->volume(), 0.2f, 0.021f);
  Run(1.1);
  EXPECT_NEAR(music->volume(), 0.4f, 1e-4f);
}

// With nothing to fade the pause must still wait its 1.2 s: the music is playing at 0.1 s and
// paused at 1.25 s.
TEST_F(FadeTest, PauseAllOnSilentMusicPausesAfterTheDelay) {
  music->SetVolume(0.f);
  AudioController::PauseAll();
  Run(0.1);
  EXPECT_FLOAT_EQ(music->volume(), 0.f);
  EXPECT_TRUE(music->isPlaying());
  Run(1.15);
  EXPECT_TRUE(music->isPaused());
}

TEST_F(FadeTest, ASecondPauseKeepsTheVolumesOfTheFirst) {
  AudioController::PauseAll();
  Run(0.5);
  // The music is at about 0.2 by now. Saving that as the volume to return to would leave it at
  // half strength after the next fade-in.
  AudioController::PauseAll();
  Run(2);
  EXPECT_FLOAT_EQ(controller->backgroundVolume, 0.4f);
  AudioController::AudioFadeIn();
  Run(2.5);
  EXPECT_NEAR(music->volume(), 0.4f, 1e-4f);
}

TEST_F(FadeTest, SetMusicVolumeWaitsForTheInstance) {
  engine->UnloadSceneAsync("UI");
  Run(0.2);
  ASSERT_EQ(AudioController::getInstance(), nullptr);
  // Unloading the scene took the controller with it, so the waiting routine needs a component in
  // another scene to run on.
  engine->RegisterScene("Holder", [](platform::Scene&) {});
  auto* holderScene = engine->LoadSceneNow("Holder");
  engine->SetActiveScene(holderScene);
  auto* holder = engine->CreateObject("holder")->AddComponent<platform::AudioPlayer>();
  // Started while there is no controller, so the routine has to keep waiting instead of giving up
  // or dropping the value.
  auto waiting = holder->StartRoutine(AudioController::SetMusicVolume(0.15f));
  Run(0.5);
  EXPECT_TRUE(waiting.Running());
  // Loading the scene brings a new controller; within 0.1 s the routine must find it, set the
  // volume and end.
  engine->LoadSceneNow("UI");
  Run(0.1);
  EXPECT_FALSE(waiting.Running());
  ASSERT_NE(AudioController::getInstance(), nullptr);
  EXPECT_FLOAT_EQ(AudioController::getInstance()->soundBackground->volume(), 0.15f);
}

}  // namespace
