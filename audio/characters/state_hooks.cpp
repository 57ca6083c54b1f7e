/*
 * Carries out the side effects of entering and leaving animation states. Sound goes through the
 * shared AudioController, and flags for other characters go to the animator found by actor kind.
 * Symbols, effects and random numbers instead act on the animator that raised the event or on
 * components of its object. Where a looked-up player, animator or component is missing, the hook
 * skips that step.
 */
#include "audio/characters/state_hooks.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "audio/characters/actor_parts.h"
#include "audio/characters/actor_reference.h"
#include "platform/log.h"
#include "platform/random.h"

namespace Marblemoor {

using namespace platform;

namespace {
// Null when there is no controller yet or the chosen player is unset; callers test for it.
AudioPlayer* Player(PlayAudio::PickSource source) {
  AudioController* c = AudioController::getInstance();
  if (!c) return nullptr;
  switch (source) {
    case PlayAudio::PickSource::soundBackground: return c->soundBackground.get();
    case PlayAudio::PickSource::soundVoices: return c->soundVoices.get();
    case PlayAudio::PickSource::soundEFX: return c->soundEFX.get();
  }
  return nullptr;
}

Animator* FirstAnimatorOf(Actor kind) {
  ActorReference* r = ActorReference::GetActor(kind);
  return r ? r->anim.get() : nullptr;
}
}  // namespace

void PlayAudio::OnStateEnter(Animator&, const StateInfo&, int) {
  switch (pickSource) {
    case PickSource::soundBackground: AudioController::PlayBackground(clip); break;
    case PickSource::soundVoices: AudioController::PlayVoice(clip); break;
    case PickSource::soundEFX: AudioController::PlayEFX(clip); break;
  }
  // Looping is a flag on the player, so it is set after the clip has been handed over.
  if (loop)
    if (AudioPlayer* p = Player(pickSource)) p->SetLoop(true);
}

void PlayAudio::OnStateExit(Animator&, const StateInfo&, int) {
  // Ends the repeat without stopping the player. Left set, the flag would outlast this state.
  if (AudioPlayer* p = Player(pickSource)) p->SetLoop(false);
}

void PassParameter::OnStateEnter(Animator&, const StateInfo&, int) {
  if (targetActor == Actor::thoughtBubble) return;
  if (Animator* a = FirstAnimatorOf(targetActor)) a->SetBool(targetParameter, stateOnEnter);
}

void PassParameter::OnStateExit(Animator&, const StateInfo&, int) {
  if (Animator* a = FirstAnimatorOf(targetActor)) a->SetBool(targetParameter, stateOnExit);
}

void ShowHideThoughtBubble::OnStateEnter(Animator&, const StateInfo&, int) {
  if (Animator* a = FirstAnimatorOf(Actor::thoughtBubble)) a->SetBool("ShowBubble", false);
}

void ShowHideThoughtBubble::OnStateExit(Animator&, const StateInfo&, int) {
  // Leaving the state sets the flag to true whatever it was before entry; the earlier value is not
  // remembered.
  if (Animator* a = FirstAnimatorOf(Actor::thoughtBubble)) a->SetBool("ShowBubble", true);
}

void RandomNumber::OnStateEnter(Animator& anim, const StateInfo&, int) {
  if (randomRange.empty()) return;
  // One pair is picked first, then a number inside it, so a narrow pair is as likely as a wide
  // one. The pair may be in either order: (5, 2) draws between 2 and 5.
  const Vec2 r = randomRange[static_cast<size_t>(Random::Range(0, static_cast<int>(randomRange.size())))];
  anim.SetFloat(parameterName, Random::Range(std::min(r.x, r.y), std::max(r.x, r.y)));
}

void SymbolSwap::OnStateEnter(Animator& anim, const StateInfo&, int) {
  if (auto* symbols = anim.object().GetComponent<ActorSymbols>()) symbols->Show(symbolName, newShape);
}

// Effect::None matches neither branch, which lets a hook act on entry alone or on exit alone.
void EffectTrigger::Apply(Animator& anim, Effect effect) const {
  auto* effects = anim.object().GetComponent<ActorEffects>();
  if (!effects) return;
  if (effect == Effect::Enable) effects->Enable(effectName);
  else if (effect == Effect::Disable) effects->Disable(effectName);
}

void EffectTrigger::OnStateEnter(Animator& anim, const StateInfo&, int) { Apply(anim, effectOnEnter); }
void EffectTrigger::OnStateExit(Animator& anim, const StateInfo&, int) { Apply(anim, effectOnExit); }

void DebugAnimationState::OnStateEnter(Animator&, const StateInfo& state, int) {
  Log::Info(std::to_string(state.shortNameHash));
}

}  // namespace Marblemoor
