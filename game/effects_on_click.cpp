/*
 * Runs a tap's effects in a fixed order, skipping those not set, and hands the option to the
 * mini-game's handlers last.
 */
#include "game/effects_on_click.h"

#include "audio/audio_controller.h"
#include "game/game_utils.h"
#include "game/option.h"
#include "platform/log.h"

namespace Marblemoor {

using namespace platform;

void EffectsOnClick::OnCloned(const CloneMap& map) {
  option = map.Remap(option);
  animator = map.Remap(animator);
  objectToEnable = map.Remap(objectToEnable);
  // The copy starts without handlers, so its owner must add its own.
  gameCallback.Clear();
}

void EffectsOnClick::MouseDown() {
  if (GameUtils::gamePaused) return;
  if (audioClip) AudioController::PlayVoice(audioClip);
  if (Object* o = objectToEnable.get()) o->SetActive(true);
  if (Object* tmpl = particlesOnClick.get()) engine().Spawn(*tmpl, object().position());
  if (Animator* a = animator.get()) ApplyTo(*a);
  Option* o = option.get();
  // Without an option the effects above have still played; only the report is skipped.
  if (!o) {
    Log::Info("Connect \"Option\" into \"EffectsOnClick.\"");
    return;
  }
  if (!gameCallback.Empty()) gameCallback(*o);
}

}  // namespace Marblemoor
