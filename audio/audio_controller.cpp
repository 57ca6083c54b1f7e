/*
 * Plays music, speech and effects through separate players and makes characters talk along. The
 * static methods look up the current controller and do nothing when it or the needed player is
 * missing, so callers needn't check. Stage and answer events reach it through listeners kept while
 * it is enabled. Fades and talking run as routines over many frames, which test their objects
 * again after waiting. Pausing and fading in again are tied together by duringFadeOut, which tells
 * running fade-outs to give way, and by pauseHeld_, which protects the saved volumes.
 */
#include "audio/audio_controller.h"

#include <algorithm>

#include "audio/audio_hooks.h"
#include "audio/feedback_bank.h"
#include "audio/music_switch.h"
#include "platform/log.h"
#include "platform/random.h"
#include "shell/debug_logging.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using platform::AudioPlayer;
using platform::Ref;
using platform::Routine;

namespace {
constexpr const char* kMainTheme = "MARBLEMOOR_theme";
constexpr float kFadeStep = 0.05f;
constexpr float kFadeInStep = 0.1f;
// Twenty steps of 0.1 s make a fade-in of about 2 seconds.
constexpr int kFadeInSteps = 20;
constexpr float kPauseDelay = 1.f;

bool Contains(const std::vector<Actor>& list, Actor a) { return std::find(list.begin(), list.end(), a) != list.end(); }

// One table serves both OnEnable and OnDisable, so an event added here is also removed again.
struct Listening {
  std::string_view event;
  const char* operation;
  void (AudioController::*call)();
};
constexpr Listening kListening[] = {
    {EventConstants::questionCorrect, "Correct", &AudioController::Correct},
    {EventConstants::questionIncorrect, "Incorrect", &AudioController::Incorrect},
    {EventConstants::startStage, "Instruction", &AudioController::Instruction},
};
}  // namespace

// --- Settings -------------------------------------------------------------------

void AudioController::musicVolume(float v) {
  // The value is stored even when no controller exists yet; Start hands it to the player later.
  musicVolume_ = v;
  if (auto* self = getInstance(); self && self->soundBackground) self->soundBackground->SetVolume(v);
}

void AudioController::talkingVolume(float v) {
  talkingVolume_ = v;
  if (auto* self = getInstance(); self && self->soundVoices) self->soundVoices->SetVolume(v);
}

// Changes the stored values alone. Players already running keep their volume until a setter or
// Start applies it.
void AudioController::ResetSettings() {
  musicVolume_ = 0.4f;
  talkingVolume_ = 1.0f;
  speakingActor = Actor::tibo;
}

// --- Lifecycle ------------------------------------------------------------------

void AudioController::OnEnable() {
  for (const auto& l : kListening) {
    auto call = l.call;
    EventManager::StartListening(std::string(l.event), EventListener{this, l.operation, [this, call] { (this->*call)(); }});
  }
}

void AudioController::OnDisable() {
  // Passes the same event, owner and operation name as OnEnable; the callback itself isn't needed
  // for removal and stays empty.
  for (const auto& l : kListening) EventManager::StopListening(std::string(l.event), EventListener{this, l.operation, {}});
}

void AudioController::Start() {
  // The base scene stays loaded for the whole run, so nothing more is needed
  // to survive scene changes. Music stored as switched off starts muted (the
  // switch is idempotent, so the top bar applying it again changes nothing).
  if (soundBackground) soundBackground->SetVolume(musicVolume_);
  if (soundVoices) soundVoices->SetVolume(talkingVolume_);
  // Comes after the volumes are set, so that the stored switch has the last word.
  MusicSwitch::ApplyStoredState();
}

// --- Music ----------------------------------------------------------------------

void AudioController::PlayBackground(const Clip& clip) {
  auto* self = getInstance();
  if (!self || !self->soundBackground || !clip) return;
  AudioPlayer& music = *self->soundBackground;
  // Read before Stop and SetClip below, because keepTime needs the position the old clip had
  // reached.
  const float previousTime = music.time();
  music.SetLoop(true);
  const std::string loaded = music.clip() ? music.clip()->name : std::string();
  // Two clips that both carry the main theme's name count as versions of one piece, so changing
  // between them goes on from the same place. Any other change starts from the beginning.
  const bool keepTime = music.clip() && loaded.find(kMainTheme) != std::string::npos &&
                        clip->name.find(kMainTheme) != std::string::npos;
  // Clips are compared by name, so a second handle to the same music doesn't restart it.
  if (!music.clip() || loaded != clip->name) {
    music.Stop();
    music.SetClip(clip);
  }
  // The requested clip is already running and is left alone. If the same clip is loaded but not
  // playing, the main theme goes on from its last position and other music starts from 0.
  if (music.isPlaying()) return;
  platform::Log::Info(std::string("Continue Time ") + (keepTime ? "True" : "False"));
  music.SetTime(keepTime ? previousTime : 0.f);
  music.Play();
}

void AudioController::PlayQuickBackground(const Clip& clip) {
  auto* self = getInstance();
  if (!self || !self->soundBackground || !clip) return;
  AudioPlayer& music = *self->soundBackground;
  // Unlike PlayBackground this restarts even when the same clip is playing, and it plays once. The
  // next PlayBackground turns looping on again.
  music.Stop();
  music.SetClip(clip);
  music.SetLoop(false);
  music.SetTime(0);
  music.Play();
}

void AudioController::PlayWorldTheme() {
  // Without the hook the theme is empty and matches no key, so GetAudioByTheme returns null and
  // the current music goes on.
  const std::string theme = AudioHooks::currentWorldTheme ? AudioHooks::currentWorldTheme() : std::string();
  if (Clip clip = GetAudioByTheme(theme)) PlayBackground(clip);
}

Clip AudioController::GetAudioByTheme(const std::string& theme) {
  static const std::pair<const char*, const char*> kThemes[] = {
      {"water", "WorldThemes/MM_BEACH"},       {"cave", "WorldThemes/MM_MUD"},  {"forest", "WorldThemes/MM_WOOD"},
      {"moor", "WorldThemes/MM_GENERICMOOR"}, {"sky", "WorldThemes/MM_CLOUD"}, {"winter", "WorldThemes/MM_SNOW"},
  };
  for (const auto& [key, path] : kThemes)
    if (theme == key) return platform::LoadAudioResource(path);
  platform::Log::Info("Invalid theme");
  return nullptr;
}

void AudioController::StopBackground() {
  if (auto* self = getInstance(); self && self->soundBackground) self->soundBackground->Stop();
}

// --- Speech ---------------------------------------------------------------------

void AudioController::PlayVoice(const Clip& clip) {
  auto* self = getInstance();
  if (!self || !self->soundVoices || !clip) return;
  // All speech shares one player, so a new line takes the place of the one being spoken.
  self->soundVoices->SetClip(clip);
  self->soundVoices->Play();
}

// The actor has no influence on the sound; moving a character's mouth is the job of
// animate_Speaking.
void AudioController::PlayVoice(const Clip& clip, Actor) { PlayVoice(clip); }

void AudioController::PlayNarrator(const Clip& clip) { PlayVoice(clip); }

void AudioController::StopVoice() {
  if (auto* self = getInstance(); self && self->soundVoices) self->soundVoices->Stop();
}

// --- Effects --------------------------------------------------------------------

void AudioController::PlayEffect(AudioPlayer* player, const Clip& clip) {
  auto* self = getInstance();
  if (!self || !player || !clip) return;
  player->SetClip(clip);
  // A random pitch keeps repeated effects from sounding identical. Sorting the two limits gives a
  // proper range even if they were set the wrong way round.
  player->SetPitch(platform::Random::Range(std::min(self->minPitch, self->maxPitch),
                                           std::max(self->minPitch, self->maxPitch)));
  player->Play();
}

void AudioController::PlayEFX(const Clip& clip) {
  if (auto* self = getInstance()) PlayEffect(self->soundEFX.get(), clip);
}

void AudioController::PlayEFX2(const Clip& clip) {
  if (auto* self = getInstance()) PlayEffect(self->soundEFX2.get(), clip);
}

void AudioController::StopEFX() {
  if (auto* self = getInstance(); self && self->soundEFX) self->soundEFX->Stop();
}

void AudioController::Correct() { PlayEFX(FeedbackBank::GetTone("positive")); }

void AudioController::Incorrect() { PlayEFX(FeedbackBank::GetTone("negative")); }

void AudioController::Instruction() {
  // The hook supplies the clip for the current stage. Without a clip PlayEFX does nothing, and the
  // check below skips the talking as well.
  if (!AudioHooks::stageInstruction) return;
  const Clip clip = AudioHooks::stageInstruction();
  PlayEFX(clip);
  // The stage's guide, the beaver of the demonstration, says it (nothing
  // happens when no beaver is about).
  if (clip) animate_Speaking(clip->length(), Actor::beaver);
}

// --- Fades ----------------------------------------------------------------------

void AudioController::PauseAll() {
  auto* self = getInstance();
  if (!self) return;
  // Volumes are saved on the first pause only. If music at 0.4 had already faded to 0.2 when a
  // second PauseAll came, saving again would make 0.2 the level to return to.
  if (!self->pauseHeld_) {
    self->backgroundVolume = self->soundBackground ? self->soundBackground->volume() : 1.f;
    self->voiceVolume = self->soundVoices ? self->soundVoices->volume() : 1.f;
  }
  self->pauseHeld_ = true;
  // Has to be set before the routines start, because FadeOut ends as soon as it finds the flag
  // false.
  self->duringFadeOut = true;
  self->StartRoutine(self->FadeOut(self->soundBackground, kPauseDelay));
  self->StartRoutine(self->FadeOut(self->soundVoices, kPauseDelay));
  self->StartRoutine(self->FinishPause(kPauseDelay));
}

void AudioController::AudioFadeIn() {
  auto* self = getInstance();
  if (!self) return;
  // From here on the next PauseAll saves the volumes afresh. FadeIn clears duringFadeOut, which
  // ends any fade-out still running and keeps FinishPause from stopping the players.
  self->pauseHeld_ = false;
  self->StartRoutine(self->FadeIn(self->soundBackground, self->backgroundVolume));
  self->StartRoutine(self->FadeIn(self->soundVoices, self->voiceVolume));
}

Routine AudioController::FadeOut(Ref<AudioPlayer> player, float seconds) {
  if (!player) co_return;
  // One second in steps of 0.05 s makes 20 steps, so a volume of 0.4 falls by 0.02 each time.
  const float decrement = player->volume() / (seconds / kFadeStep);
  while (player && player->volume() > 0 && duringFadeOut) {
    co_await platform::WaitSeconds{kFadeStep};
    if (!player || !duringFadeOut) co_return;  // a fade-in took over
    player->SetVolume(player->volume() - decrement);
  }
}

Routine AudioController::FinishPause(float delay) {
  // Waits a fifth longer than the fade, because timed steps can run late and the players should be
  // silent before they are halted.
  co_await platform::WaitSeconds{delay * 1.2f};
  if (!duringFadeOut) co_return;
  // Music is paused so that it keeps its place, while speech and effects are stopped for good.
  if (soundBackground) soundBackground->Pause();
  if (soundVoices) soundVoices->Stop();
  if (soundEFX) soundEFX->Stop();
  duringFadeOut = false;
}

Routine AudioController::FadeIn(Ref<AudioPlayer> player, float target) {
  // Cleared before the player is checked, so a missing player still calls off the pause.
  duringFadeOut = false;
  if (!player) co_return;
  // Starts from the present volume, so a fade-in that interrupts a fade-out doesn't jump. From 0
  // to 0.4 each step adds 0.02.
  const float increment = (target - player->volume()) / kFadeInSteps;
  // Played even if the volume has already reached the target, in which case the loop below does
  // nothing.
  player->Play();
  while (player && player->volume() < target) {
    co_await platform::WaitSeconds{kFadeInStep};
    if (!player) co_return;
    const float before = player->volume();
    // Never past the target (rounding would otherwise add a last step), and
    // finish rather than stall when a step no longer changes the volume.
    player->SetVolume(std::min(before + increment, target));
    if (player->volume() <= before) player->SetVolume(target);
  }
}

// May be started before the controller exists, as it waits frame by frame for one. It sets the
// player's volume and leaves the stored setting as it was.
Routine AudioController::SetMusicVolume(float volume) {
  while (!getInstance()) co_await platform::NextFrame{};
  if (auto* self = getInstance(); self->soundBackground) self->soundBackground->SetVolume(volume);
}

// --- Speaking -------------------------------------------------------------------

void AudioController::animate_Speaking(float talkLength) { animate_Speaking(talkLength, speakingActor); }

void AudioController::animate_Speaking(float talkLength, Actor actor) {
  auto character = AudioHooks::findCharacter ? AudioHooks::findCharacter(actor) : nullptr;
  if (!character) return;
  // Remembers the latest speaker, so an older TalkByLayer can tell at its end whether someone else
  // has taken over.
  anim_ = character;
  // The list an actor is in decides how it talks: by blending an animation layer or by switching a
  // flag. An actor in both is blended.
  if (Contains(layerActors, actor)) {
    StartRoutine(TalkByLayer(character, talkLength));
  } else if (Contains(triggerActors, actor)) {
    StartRoutine(TalkByFlag(character, talkLength));
  } else {
    Lumora::UI::DebugLogging::Error("No character to make speak", Lumora::UI::ParamsOutOfSynch);
  }
}

// The character is passed by value so that the routine shares ownership during its wait. alive()
// must still be asked after each wait, because holding the pointer doesn't keep the figure in the
// scene.
Routine AudioController::TalkByFlag(std::shared_ptr<SpeakingCharacter> character, float talkLength) {
  if (!character->alive()) co_return;
  character->SetTalking(true);
  co_await platform::WaitSeconds{talkLength};
  if (character->alive()) character->SetTalking(false);
}

Routine AudioController::TalkByLayer(std::shared_ptr<SpeakingCharacter> character, float talkLength) {
  float elapsed = 0;
  // Talking is held back while the character is in a state that doesn't allow it. That time counts
  // as speech already over, so the mouth doesn't go on after the sound has ended.
  while (character->alive() && character->inNoTalkState() && elapsed < talkLength) {
    co_await platform::EndOfFrame{};
    elapsed += engine().deltaTime();
  }
  if (!character->alive() || elapsed >= talkLength || !character->hasAnimator()) co_return;
  // With weights from 0 to 1 and 10 blend frames each step is 0.1. The lower bound of 1 prevents a
  // division by zero.
  const float step = (highWeight - lowWeight) / static_cast<float>(std::max(1, blendFrames));
  for (float w = lowWeight; w < highWeight; w += step) {
    if (!character->alive()) co_return;
    character->SetTalkLayerWeight(w);
    co_await platform::EndOfFrame{};
    // Each frame counts twice, once for itself and once for its counterpart on the way down. For 2
    // s of speech and 10 frames of 0.02 s, elapsed reaches 0.4, the wait lasts 1.6, and the two
    // ramps fill the remaining 0.4.
    elapsed += 2 * engine().deltaTime();
  }
  if (!character->alive()) co_return;
  // The loop ends before it sets the top weight, so the full value is set here; the same goes for
  // the zero after the way down.
  character->SetTalkLayerWeight(1.0f);
  co_await platform::WaitSeconds{talkLength - elapsed};
  for (float w = highWeight; w > lowWeight; w -= step) {
    if (!character->alive()) co_return;
    character->SetTalkLayerWeight(w);
    co_await platform::EndOfFrame{};
  }
  if (!character->alive()) co_return;
  character->SetTalkLayerWeight(0.f);
  // Cleared only if no later call has put another character there in the meantime.
  if (anim_ == character) anim_.reset();
}

}  // namespace Marblemoor
