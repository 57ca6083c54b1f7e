#pragma once
// The one way the game makes sound: music, spoken lines and effects on four
// players, fades, the answer tones and stage instructions raised on the
// event bus, and the speaking animation of scene characters.
//
// The class-level operations act on the live instance and do nothing when
// there is none (StopEFX, PlayNarrator and AudioFadeIn included: they are
// only called while it lives, and doing nothing is the safe answer).
#include <memory>
#include <string>
#include <vector>

#include "audio/actor.h"
#include "audio/speaking_character.h"
#include "platform/audio.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

using Clip = std::shared_ptr<platform::AudioClip>;

class AudioController : public Lumora::UI::ClassSingleton<AudioController> {
 public:
  // Players set in the scene.
  platform::Ref<platform::AudioPlayer> soundBackground;  // music; enabled = music on
  platform::Ref<platform::AudioPlayer> soundVoices;
  platform::Ref<platform::AudioPlayer> soundEFX;   // effects, instructions, tones
  platform::Ref<platform::AudioPlayer> soundEFX2;  // hearts, purchases, store taps

  // Tuning set in the scene.
  float minPitch = 0.95f;
  float maxPitch = 1.05f;
  float lowWeight = 0.f;
  float highWeight = 1.f;
  int blendFrames = 6;

  // Instance state.
  float backgroundVolume = 1.f;
  float voiceVolume = 1.f;
  bool duringFadeOut = false;
  std::vector<Actor> layerActors{Actor::tibo};
  std::vector<Actor> triggerActors{Actor::beaver};

  // Class-wide settings; writing one applies it to the live instance at once.
  static float musicVolume() { return musicVolume_; }
  static void musicVolume(float v);
  static float talkingVolume() { return talkingVolume_; }
  static void talkingVolume(float v);
  static inline Actor speakingActor = Actor::tibo;

  // Music.
  static void PlayBackground(const Clip& clip);
  static void PlayQuickBackground(const Clip& clip);
  static void PlayWorldTheme();
  static Clip GetAudioByTheme(const std::string& theme);
  static void StopBackground();
  // Speech.
  static void PlayVoice(const Clip& clip);
  static void PlayVoice(const Clip& clip, Actor actor);
  static void PlayNarrator(const Clip& clip);
  static void StopVoice();
  // Effects at a random pitch in [minPitch, maxPitch].
  static void PlayEFX(const Clip& clip);
  static void PlayEFX2(const Clip& clip);
  static void StopEFX();
  // Fades.
  static void PauseAll();
  static void AudioFadeIn();
  // Waits frame by frame for the instance, then sets the music volume.
  static platform::Routine SetMusicVolume(float volume);

  // On the instance.
  void Correct();
  void Incorrect();
  void Instruction();
  void animate_Speaking(float talkLength);
  void animate_Speaking(float talkLength, Actor actor);

  // Restores the class-wide settings to their start values (tests).
  static void ResetSettings();

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  static void PlayEffect(platform::AudioPlayer* player, const Clip& clip);
  platform::Routine FadeOut(platform::Ref<platform::AudioPlayer> player, float seconds);
  platform::Routine FinishPause(float delay);
  platform::Routine FadeIn(platform::Ref<platform::AudioPlayer> player, float target);
  platform::Routine TalkByLayer(std::shared_ptr<SpeakingCharacter> character, float talkLength);
  platform::Routine TalkByFlag(std::shared_ptr<SpeakingCharacter> character, float talkLength);

  static inline float musicVolume_ = 0.4f;
  static inline float talkingVolume_ = 1.0f;
  // A PauseAll has faded or paused the players and no fade-in has followed:
  // a second PauseAll keeps the volumes remembered by the first.
  bool pauseHeld_ = false;
  std::shared_ptr<SpeakingCharacter> anim_;  // the character last made to speak
};

}  // namespace Marblemoor
