#pragma once
// Animation state machines, described by data so that each scene declares
// its own: parameters (float, int, bool, trigger), layers of states, each
// playing a clip, transitions with conditions and exit times, and hooks
// that run when a state is entered, updated (every step, also at speed 0),
// moved (after the update) and left. Clips animate offsets of a target's
// position, rotation, scale and tint, and its active flag, and call methods
// by name at given times.
//
// Clip values are applied as changes from the rest pose (position and
// rotation add, scale and alpha multiply), and the previous step's change
// is taken back first, so a clip composes with code that moves the same
// object. Animators step in the engine's animation phase.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"

namespace platform {

class Animator;

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY, Scale, Alpha, Active };

struct AnimKey {
  float time;
  float value;
};

struct AnimTrack {
  std::string path;  // child path from the animated object; empty: itself
  AnimProperty property = AnimProperty::PositionY;
  std::vector<AnimKey> keys;  // linear between keys, held outside them
  float Evaluate(float t) const;
};

struct AnimEvent {
  float time;
  std::string method;  // called by name on the animated object's components
};

struct AnimClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  // Samples a second (0: every step). A slow idle clip sampled a few times
  // a second changes the screen only then, so the window redraws less.
  float sampleRate = 0;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
};

struct AnimCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct StateInfo {
  std::string name;       // short name ("Idle")
  std::string fullPath;   // layer name + "." + state name ("Base Layer.Idle")
  size_t shortNameHash = 0;
  size_t fullPathHash = 0;
  float length = 0;          // seconds of the clip at speed 1
  float normalizedTime = 0;  // 1 = one pass of the clip
  bool IsName(std::string_view n) const { return n == name || n == fullPath; }
  static size_t Hash(std::string_view s);
};

// Behaviour attached to a state.
class StateHook {
 public:
  virtual ~StateHook() = default;
  virtual void OnStateEnter(Animator&, const StateInfo&, int /*layer*/) {}
  virtual void OnStateUpdate(Animator&, const StateInfo&, int /*layer*/) {}
  virtual void OnStateMove(Animator&, const StateInfo&, int /*layer*/) {}
  virtual void OnStateExit(Animator&, const StateInfo&, int /*layer*/) {}
};

struct AnimState {
  std::string name;
  std::shared_ptr<const AnimClip> clip;  // may be absent: a still state
  float speed = 1;
  std::vector<std::shared_ptr<StateHook>> hooks;
};

struct AnimTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
};

struct AnimLayer {
  std::string name = "Base Layer";
  float defaultWeight = 1;
  std::string defaultState;  // empty: the first state
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimParameter> parameters;
  std::vector<AnimLayer> layers;
};

class Animator : public ComponentOf<Animator> {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  void SetController(std::shared_ptr<const AnimatorController> c);
  std::string controllerName() const { return controller ? controller->name : std::string(); }

  // Unknown names write one log line and change nothing.
  void SetFloat(const std::string& name, float v);
  void SetInt(const std::string& name, int v);
  void SetBool(const std::string& name, bool v);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const;
  bool GetBool(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  int LayerIndex(const std::string& name) const;  // -1 when absent
  float LayerWeight(int layer) const;
  void SetLayerWeight(int layer, float w);
  StateInfo CurrentState(int layer = 0) const;
  // Jumps to a state of a layer now (exit and enter hooks run).
  void Play(const std::string& state, int layer = 0);

  // One animation step of dt seconds (the engine's animation phase).
  void Step(float dt);
  // True while a step can change what is shown: a clip with tracks that is
  // still running (looping, or not yet at its end).
  bool Moving() const;
  void OnCloned(const CloneMap&) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct ParamValue {
    AnimParamType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct LayerRun {
    int state = -1;
    float time = 0;  // seconds into the state
    float weight = 1;
    bool entered = false;
  };
  struct Applied {
    Object* target;
    Ref<Object> ref;
    AnimProperty property;
    float value;  // the change applied last step
  };
  void EnsureParams();
  ParamValue* Find(const std::string& name, AnimParamType type);
  const ParamValue* Find(const std::string& name) const;
  void TakeBack();
  void Reset();
  void Enter(int layer, int state);
  void Exit(int layer);
  bool Holds(const AnimTransition& t, const LayerRun& run) const;
  void ConsumeTriggers(const AnimTransition& t);
  StateInfo Info(int layer, int state, float time) const;
  void FireEvents(const AnimClip& clip, float from, float to);
  void ApplyTracks();
  float ClipTime(const AnimState& s, float time) const;

  std::unordered_map<std::string, ParamValue> params_;
  std::vector<LayerRun> layers_;
  std::vector<Applied> applied_;
  bool ready_ = false;
};

}  // namespace platform
