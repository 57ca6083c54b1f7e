#pragma once
// Hooks that run when a character's animation state is entered or left:
// play a sound, pass a flag to another character, hide the thought bubble,
// draw a random number, swap a symbol's shape, switch an effect, log.
// They hold only their settings, so one hook serves every animator that
// shares the state machine.
#include <memory>
#include <string>
#include <vector>

#include "audio/actor.h"
#include "platform/animator.h"
#include "platform/audio_clip.h"

namespace Marblemoor {

class PlayAudio : public platform::StateHook {
 public:
  enum class PickSource { soundBackground = 0, soundVoices = 1, soundEFX = 2 };
  std::shared_ptr<platform::AudioClip> clip;
  PickSource pickSource = PickSource::soundVoices;
  bool loop = true;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;
};

class PassParameter : public platform::StateHook {
 public:
  Actor targetActor = Actor::tibo;
  std::string targetParameter;  // a bool parameter
  bool stateOnEnter = true;
  bool stateOnExit = false;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;
};

// The thought bubble is hidden while the state lasts.
class ShowHideThoughtBubble : public platform::StateHook {
 public:
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;
};

class RandomNumber : public platform::StateHook {
 public:
  std::string parameterName;  // a float parameter
  std::vector<platform::Vec2> randomRange{{0, 1}};
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
};

class SymbolSwap : public platform::StateHook {
 public:
  std::string symbolName;
  int newShape = 0;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
};

class EffectTrigger : public platform::StateHook {
 public:
  enum class Effect { None = 0, Enable = 1, Disable = 2 };
  std::string effectName;
  Effect effectOnEnter = Effect::None;
  Effect effectOnExit = Effect::None;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;

 private:
  void Apply(platform::Animator&, Effect) const;
};

class DebugAnimationState : public platform::StateHook {
 public:
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
};

}  // namespace Marblemoor
