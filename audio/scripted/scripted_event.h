#pragma once
// One step of a scripted scene sequence, authored as data in a scene.
#include <memory>
#include <string>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace Marblemoor {

enum class ScriptedEventType { Wait = 0, Audio = 1, Method = 2, Animation = 3, LerpToTarget = 4, ToggleObject = 5 };
enum class AnimationParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3, LayerWeight = 4 };
enum class AnimationSetStyle { Set = 0, Lerp = 1 };
enum class MethodType { Invoke = 0, InvokeRepeating = 1, StartRoutine = 2 };

struct ScriptedEvent {
  bool showEvent = true;  // editing aid
  ScriptedEventType eventType = ScriptedEventType::Wait;
  // Wait time; repeat period; blend and move time; wait after a yielding
  // blend or move.
  float duration = 0;
  std::string name;  // method, routine, animation parameter or layer name
  platform::Ref<platform::Object> targetObject;  // ToggleObject
  // Editing aids: the authoring tool's choice of targetComponent.
  int componentChoice = 0;
  platform::Ref<platform::Component> targetComponent;  // Method
  MethodType methodType = MethodType::Invoke;
  platform::Ref<platform::Animator> anim;
  AnimationParameterType animParam = AnimationParameterType::Float;
  AnimationSetStyle animSetStyle = AnimationSetStyle::Set;
  float floatParam = 0;
  int intParam = 0;
  bool boolParam = true;  // bool value; ToggleObject's active state
  platform::Ref<platform::AudioPlayer> audioSource;
  std::shared_ptr<platform::AudioClip> audioClip;
  bool yield = false;  // Audio, blends, LerpToTarget: wait before the next event
  platform::Ref<platform::Object> movingTransform, targetTransform;
  bool matchPosition = false;
  bool matchRotation = false;
};

// A component whose routines a scripted Method event may start by name.
class NamedRoutines {
 public:
  virtual ~NamedRoutines() = default;
  // Starts the routine called name on this component; false when there is none.
  virtual bool StartNamedRoutine(const std::string& name) = 0;
};

}  // namespace Marblemoor
