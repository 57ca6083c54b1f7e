#pragma once
// Plays a short scripted sequence authored in a scene: waits, sounds, calls
// by name, animation parameters and layer weights (set or blended), moves
// of one object onto another, and objects switched on or off. Each event
// finishes at once or holds the sequence (a wait, a yielding sound, blend
// or move). Blends and moves run on this component and stop with it.
#include <string>
#include <vector>

#include "audio/scripted/scripted_event.h"
#include "platform/engine.h"
#include "platform/image.h"

namespace Marblemoor {

enum class PlayCondition { PlayOnStart = 0, PlayOnCreate = 1, PlayOnActivate = 2, None = 3 };

class FollowScript : public platform::ComponentOf<FollowScript>, public NamedRoutines {
 public:
  PlayCondition playCondition = PlayCondition::PlayOnStart;
  std::vector<ScriptedEvent> scriptedEvents;
  platform::RoutineRef activeRoutine;
  // Editing aids of the authoring tool.
  bool showEvents = true;
  int eventCount = 1;

  FollowScript();
  // Starts the sequence (also by name: "RunScript").
  void Play();
  platform::Routine RunScript();
  bool StartNamedRoutine(const std::string& name) override;

  // Blends a float parameter or a layer weight to target over seconds
  // (at the end of each frame; at once when seconds <= 0).
  platform::RoutineRef BlendFloat(platform::Ref<platform::Animator> anim, std::string name, float target, float seconds);
  platform::RoutineRef BlendLayerWeight(platform::Ref<platform::Animator> anim, std::string layer, float target,
                                        float seconds);
  // Moves `moving` onto `target` over seconds, following a target that moves.
  platform::RoutineRef LerpToTarget(platform::Ref<platform::Object> moving, platform::Ref<platform::Object> target,
                                    float seconds, bool matchPosition, bool matchRotation);

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  // Runs one event; returns the seconds to wait before the next (<= 0: none).
  float Run(const ScriptedEvent& e);
  void RunMethod(const ScriptedEvent& e);
  float RunAnimation(const ScriptedEvent& e);
  platform::Routine Blend(platform::Ref<platform::Animator> anim, std::string name, bool layer, float target,
                          float seconds);
  platform::Routine Move(platform::Ref<platform::Object> moving, platform::Ref<platform::Object> target, float seconds,
                         bool matchPosition, bool matchRotation);
};

// Editing aids of the authoring tool: the components on an object, their
// type names, and a texture of one colour.
std::vector<platform::Component*> ComponentsOn(const platform::Object& o);
std::vector<std::string> ComponentTypeNames(const platform::Object& o);
platform::ImageData MakeTex(int width, int height, platform::Color color);

}  // namespace Marblemoor
