#pragma once
// What a tap on an object does: plays its sound as a voice, shows an
// object, throws particles, sets an animation parameter, then reports the
// tap to the mini-game with the option. Nothing while the game is paused.
#include <memory>

#include "game/anim_parameter.h"
#include "game/handlers.h"
#include "platform/audio_clip.h"
#include "platform/engine.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class Option;

class EffectsOnClick : public platform::ComponentOf<EffectsOnClick>, public platform::TouchHandler, public AnimParameterSetting {
 public:
  platform::Ref<Option> option;
  std::shared_ptr<platform::AudioClip> audioClip;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::Object> objectToEnable;
  platform::Ref<platform::Object> particlesOnClick;  // a template
  Handlers<Option&> gameCallback;

  void MouseDown();
  void OnTouchPress() override { MouseDown(); }
  void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace Marblemoor
