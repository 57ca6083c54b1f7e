/*
 * Runs layered state machines and lays their clips over the objects' own poses. Step goes through
 * the layers, taking at most one transition in each, advancing time, firing clip events and
 * calling hooks; ApplyTracks then blends the layers and applies the result. Parameters in params_
 * steer the transitions, and applied_ remembers the changes in force so that they can be replaced
 * or taken back. While ready_ is false, the next Step, Play or SetLayerWeight first puts every
 * layer into its default state through Reset.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/renderer2d.h"
#include "platform/ui.h"

namespace platform {

namespace {
// Decides how a property combines: for these, ApplyChange expects a ratio, for positions and
// rotation a difference.
bool Multiplies(AnimProperty p) {
  return p == AnimProperty::ScaleX || p == AnimProperty::ScaleY || p == AnimProperty::Scale ||
         p == AnimProperty::Alpha;
}
// The value that leaves a pose unchanged, used as the base for blending and as the goal when a
// change is withdrawn.
float Neutral(AnimProperty p) { return Multiplies(p) ? 1.f : 0.f; }

// Scales the present alpha instead of setting it, so a tint given by other code survives. Only the
// object's own components are touched, not its children.
void SetAlpha(Object& o, float factor) {
  for (auto& c : o.components()) {
    if (auto* r = dynamic_cast<Renderer2D*>(c.get())) r->color.a *= factor;
    else if (auto* g = dynamic_cast<Graphic*>(c.get())) g->color.a *= factor;
  }
}

// Applies a change of `delta` (added, or multiplied) to one property.
void ApplyChange(Object& o, AnimProperty p, float delta) {
  Vec3 pos = o.localPosition();
  Vec3 sc = o.localScale();
  switch (p) {
    case AnimProperty::PositionX: o.SetLocalPosition({pos.x + delta, pos.y, pos.z}); break;
    case AnimProperty::PositionY: o.SetLocalPosition({pos.x, pos.y + delta, pos.z}); break;
    case AnimProperty::Rotation: o.SetLocalRotation(o.localRotation() + delta); break;
    case AnimProperty::ScaleX: o.SetLocalScale({sc.x * delta, sc.y, sc.z}); break;
    case AnimProperty::ScaleY: o.SetLocalScale({sc.x, sc.y * delta, sc.z}); break;
    case AnimProperty::Scale: o.SetLocalScale({sc.x * delta, sc.y * delta, sc.z}); break;
    case AnimProperty::Alpha: SetAlpha(o, delta); break;
    case AnimProperty::Active: break;
  }
}
}  // namespace

size_t StateInfo::Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

// Keys must be sorted by time. With keys (0 s, 0) and (2 s, 10), t = 0.5 gives 0 + 10 * 0.5 / 2 =
// 2.5. Where two keys share a time, the earlier one counts at that instant and the later one just
// after it, which makes a jump.
float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return Neutral(property);
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const AnimKey& a = keys[i - 1];
      const AnimKey& b = keys[i];
      float span = b.time - a.time;
      return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
    }
  }
  return keys.back().value;
}

// The old controller's changes are taken back before its state is dropped; otherwise they would
// stay in the pose for good. Parameters return to the new controller's defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  TakeBack();
  controller = std::move(c);
  params_.clear();
  layers_.clear();
  ready_ = false;
  EnsureParams();
}

void Animator::OnCloned(const CloneMap&) {
  params_.clear();
  layers_.clear();
  // Cleared without being taken back: copied entries would point at the source's targets, and
  // undoing them would move the source.
  applied_.clear();
  ready_ = false;
}

// Filled on first use, so parameters can be set before the first step. A filled map is left alone,
// which also lets the values outlive a Reset.
void Animator::EnsureParams() {
  if (!params_.empty() || !controller) return;
  for (auto& p : controller->parameters)
    params_[p.name] = ParamValue{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
}

Animator::ParamValue* Animator::Find(const std::string& name, AnimParamType type) {
  EnsureParams();
  auto it = params_.find(name);
  if (it == params_.end() || it->second.type != type) {
    Log::Warning("Animator " + object().name() + " has no parameter " + name + " of that kind");
    return nullptr;
  }
  return &it->second;
}

// Reading does not check the kind, so GetBool on a trigger tells whether it is still pending. The
// lazy fill changes params_, hence the cast in a const method.
const Animator::ParamValue* Animator::Find(const std::string& name) const {
  const_cast<Animator*>(this)->EnsureParams();
  auto it = params_.find(name);
  return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& n, float v) {
  if (auto* p = Find(n, AnimParamType::Float)) p->f = v;
}
void Animator::SetInt(const std::string& n, int v) {
  if (auto* p = Find(n, AnimParamType::Int)) p->i = v;
}
void Animator::SetBool(const std::string& n, bool v) {
  if (auto* p = Find(n, AnimParamType::Bool)) p->b = v;
}
void Animator::SetTrigger(const std::string& n) {
  // Stays set until a transition that names it is taken or ResetTrigger clears it.
  if (auto* p = Find(n, AnimParamType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (auto* p = Find(n, AnimParamType::Trigger)) p->b = false;
}
float Animator::GetFloat(const std::string& n) const {
  auto* p = Find(n);
  return p ? p->f : 0.f;
}
int Animator::GetInt(const std::string& n) const {
  auto* p = Find(n);
  return p ? p->i : 0;
}
bool Animator::GetBool(const std::string& n) const {
  auto* p = Find(n);
  return p && p->b;
}
bool Animator::HasParameter(const std::string& n) const { return Find(n) != nullptr; }

int Animator::LayerIndex(const std::string& name) const {
  if (!controller) return -1;
  for (size_t i = 0; i < controller->layers.size(); ++i)
    if (controller->layers[i].name == name) return static_cast<int>(i);
  return -1;
}

float Animator::LayerWeight(int layer) const {
  // Before the first Reset there are no running layers, and the controller's default weight is
  // reported instead.
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) return layers_[layer].weight;
  if (controller && layer >= 0 && layer < static_cast<int>(controller->layers.size()))
    return controller->layers[layer].defaultWeight;
  return 0;
}

void Animator::SetLayerWeight(int layer, float w) {
  // Reset rebuilds the layers with their default weights, so it has to come before the new weight
  // is stored.
  if (!ready_) Reset();
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) layers_[layer].weight = std::clamp(w, 0.f, 1.f);
}

// Wraps or clamps the time, then rounds it down to a sample. A looping 2 s clip at 4 samples a
// second and time 2.6 gives 0.6, then floor(2.4) / 4 = 0.5. The small addition keeps a time just
// short of a sample through rounding from falling back to the one before.
float Animator::ClipTime(const AnimState& s, float time) const {
  if (!s.clip || s.clip->length <= 0) return 0;
  float t = s.clip->loop ? std::fmod(time, s.clip->length) : std::min(time, s.clip->length);
  if (s.clip->sampleRate > 0) t = std::floor(t * s.clip->sampleRate + 1e-4f) / s.clip->sampleRate;
  return t;
}

StateInfo Animator::Info(int layer, int state, float time) const {
  StateInfo info;
  if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return info;
  const AnimLayer& L = controller->layers[layer];
  if (state < 0 || state >= static_cast<int>(L.states.size())) return info;
  const AnimState& s = L.states[state];
  info.name = s.name;
  info.fullPath = L.name + "." + s.name;
  info.shortNameHash = StateInfo::Hash(info.name);
  info.fullPathHash = StateInfo::Hash(info.fullPath);
  info.length = s.clip ? s.clip->length : 0;
  // Looping time is not wrapped: 5 s into a 2 s clip is 2.5. A state without a clip length counts
  // as finished, so an exit time of 1 is met at once.
  info.normalizedTime = info.length > 0 ? time / info.length : 1.f;
  return info;
}

StateInfo Animator::CurrentState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return Info(layer, layers_[layer].state, layers_[layer].time);
}

void Animator::Reset() {
  // Set before any state is entered, because a hook that calls Play or SetLayerWeight would
  // otherwise start Reset again.
  ready_ = true;
  layers_.clear();
  if (!controller) return;
  EnsureParams();
  layers_.resize(controller->layers.size());
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AnimLayer& L = controller->layers[i];
    layers_[i].weight = i == 0 ? 1.f : L.defaultWeight;
    // An empty or unknown default name falls back to state 0.
    int start = 0;
    for (size_t s = 0; s < L.states.size(); ++s)
      if (L.states[s].name == L.defaultState) start = static_cast<int>(s);
    if (!L.states.empty()) Enter(static_cast<int>(i), start);
  }
}

void Animator::Enter(int layer, int state) {
  LayerRun& run = layers_[layer];
  run.state = state;
  run.time = 0;
  run.entered = true;
  const AnimState& s = controller->layers[layer].states[state];
  StateInfo info = Info(layer, state, 0);
  auto hooks = s.hooks;  // a hook may change the controller
  for (auto& h : hooks)
    if (h) h->OnStateEnter(*this, info, layer);
  // FireEvents leaves out its lower bound, so the range starts just below 0 to include events at
  // time 0.
  if (s.clip) FireEvents(*s.clip, -1e-6f, 0);
}

void Animator::Exit(int layer) {
  LayerRun& run = layers_[layer];
  if (run.state < 0) return;
  const AnimState& s = controller->layers[layer].states[run.state];
  StateInfo info = Info(layer, run.state, run.time);
  auto hooks = s.hooks;
  for (auto& h : hooks)
    if (h) h->OnStateExit(*this, info, layer);
}

// Naming the current state restarts it, with its exit and enter hooks. If the animator is not
// ready, the default states are entered first.
void Animator::Play(const std::string& state, int layer) {
  if (!ready_) Reset();
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return;
  const auto& states = controller->layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) {
      Exit(layer);
      Enter(layer, static_cast<int>(i));
      return;
    }
  Log::Warning("Animator " + object().name() + " has no state " + state);
}

bool Animator::Holds(const AnimTransition& t, const LayerRun& run) const {
  if (t.hasExitTime) {
    // The layer index comes from the address, so `run` must be an element of layers_ and not a
    // copy. With exitTime 0.5, a 2 s clip lets the transition through from 1 s onwards.
    StateInfo info = Info(static_cast<int>(&run - layers_.data()), run.state, run.time);
    if (info.normalizedTime + 1e-6f < t.exitTime) return false;
  }
  for (auto& c : t.conditions) {
    const ParamValue* p = Find(c.parameter);
    // A condition on an unknown parameter blocks the transition.
    if (!p) return false;
    float v = p->type == AnimParamType::Float ? p->f : p->type == AnimParamType::Int ? float(p->i) : float(p->b);
    switch (c.mode) {
      case AnimCondition::Mode::If: if (!p->b) return false; break;
      case AnimCondition::Mode::IfNot: if (p->b) return false; break;
      case AnimCondition::Mode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimCondition::Mode::Less: if (!(v < c.threshold)) return false; break;
      case AnimCondition::Mode::Equals: if (v != c.threshold) return false; break;
      case AnimCondition::Mode::NotEqual: if (v == c.threshold) return false; break;
    }
  }
  return true;
}

// Called only once a transition is certain, so a trigger stays pending while another condition or
// the exit time still holds the transition back.
void Animator::ConsumeTriggers(const AnimTransition& t) {
  for (auto& c : t.conditions) {
    auto it = params_.find(c.parameter);
    if (it != params_.end() && it->second.type == AnimParamType::Trigger) it->second.b = false;
  }
}

// The range excludes `from` and includes `to`. Steps that cover 0 to 0.5 and 0.5 to 1 therefore
// fire an event at 0.5 once, in the first. Only the first component that has the method is called.
void Animator::FireEvents(const AnimClip& clip, float from, float to) {
  for (auto& ev : clip.events) {
    if (ev.time > from && ev.time <= to) {
      for (auto& c : object().components())
        if (c->HasMethod(ev.method)) {
          c->CallMethod(ev.method);
          break;
        }
    }
  }
}

void Animator::Step(float dt) {
  if (!controller) return;
  if (!ready_) Reset();
  for (size_t li = 0; li < layers_.size() && li < controller->layers.size(); ++li) {
    const AnimLayer& L = controller->layers[li];
    LayerRun& run = layers_[li];
    if (run.state < 0) continue;
    // At most one transition a step.
    for (auto& t : L.transitions) {
      const std::string& current = L.states[run.state].name;
      if (!t.from.empty() && t.from != current) continue;
      // A transition from any state does not re-enter its own target; a bool that stays true would
      // otherwise restart the state at each step.
      if (t.from.empty() && t.to == current) continue;
      if (!Holds(t, run)) continue;
      int target = -1;
      for (size_t s = 0; s < L.states.size(); ++s)
        if (L.states[s].name == t.to) target = static_cast<int>(s);
      // Checked before the triggers are consumed, so a target that is not in the layer costs
      // nothing and later transitions still get their turn.
      if (target < 0) continue;
      ConsumeTriggers(t);
      Exit(static_cast<int>(li));
      Enter(static_cast<int>(li), target);
      break;
    }
    const AnimState& s = L.states[run.state];
    float before = run.time;
    // After a transition, `s` is the new state, which already receives this step's time.
    run.time += dt * speed * s.speed;
    if (s.clip && s.clip->length > 0 && !s.clip->events.empty()) {
      float len = s.clip->length;
      if (s.clip->loop) {
        float a = std::fmod(before, len), b = std::fmod(run.time, len);
        // The step crossed the clip's end. For a 2 s clip going from 1.9 to 2.1, the events up to
        // 2 fire first, then those from 0 to 0.1, with time 0 included.
        if (std::floor(before / len) != std::floor(run.time / len)) {
          FireEvents(*s.clip, a, len);
          FireEvents(*s.clip, -1e-6f, b);
        } else {
          FireEvents(*s.clip, a, b);
        }
      } else {
        // Once the clip has ended both bounds equal its length, so the range is empty and an event
        // at the very end does not repeat.
        FireEvents(*s.clip, std::min(before, len), std::min(run.time, len));
      }
    }
    if (run.state < 0 || !controller) return;  // an event changed the controller
    StateInfo info = Info(static_cast<int>(li), run.state, run.time);
    auto hooks = s.hooks;
    for (auto& h : hooks)
      if (h) h->OnStateUpdate(*this, info, static_cast<int>(li));
    for (auto& h : hooks)
      if (h) h->OnStateMove(*this, info, static_cast<int>(li));
  }
  ApplyTracks();
}

// Works in two stages: the layers are first blended into one value per target and property, then
// the pose is moved from the last step's value to the new one.
void Animator::ApplyTracks() {
  struct Wanted {
    Object* target;
    AnimProperty property;
    float value;
  };
  std::vector<Wanted> wanted;
  for (size_t li = 0; li < layers_.size(); ++li) {
    const LayerRun& run = layers_[li];
    if (run.state < 0) continue;
    const AnimState& s = controller->layers[li].states[run.state];
    if (!s.clip) continue;
    float t = ClipTime(s, run.time);
    for (auto& track : s.clip->tracks) {
      Object* target = track.path.empty() ? &object() : object().FindChild(track.path);
      if (!target) continue;
      float v = track.Evaluate(t);
      if (track.property == AnimProperty::Active) {
        // A flag cannot be blended: it is set directly whatever the layer's weight, the last track
        // to reach it wins, and it is not recorded for TakeBack.
        target->SetActive(v > 0.5f);
        continue;
      }
      auto it = std::find_if(wanted.begin(), wanted.end(),
                             [&](const Wanted& w) { return w.target == target && w.property == track.property; });
      float w = run.weight;
      // The first track blends from neutral, so a scale of 3 at weight 0.5 gives 1 + 2 * 0.5 = 2.
      // Later ones blend from the value so far: 4 followed by 10 at weight 0.5 gives 7, and at
      // weight 1 the later value replaces the earlier.
      if (it == wanted.end()) {
        float base = Neutral(track.property);
        wanted.push_back({target, track.property, base + (v - base) * w});
      } else {
        it->value = it->value + (v - it->value) * w;
      }
    }
  }
  // Take back last step's changes that are no longer wanted, then apply.
  std::vector<Applied> next;
  for (auto& a : applied_) {
    // The Ref tells whether the target still exists; the raw pointer beside it must not be used
    // once it does not.
    if (!a.ref) continue;
    auto it = std::find_if(wanted.begin(), wanted.end(),
                           [&](const Wanted& w) { return w.target == a.target && w.property == a.property; });
    // Only the difference is applied: an offset going from 2 to 5 moves the object by 3, and a
    // scale going from 2 to 3 multiplies by 1.5. Movement made by other code between steps is
    // kept.
    float now = it == wanted.end() ? Neutral(a.property) : it->value;
    if (Multiplies(a.property)) {
      if (a.value != 0) ApplyChange(*a.target, a.property, now / a.value);
    } else {
      ApplyChange(*a.target, a.property, now - a.value);
    }
    if (it != wanted.end()) {
      next.push_back({a.target, a.ref, a.property, now});
      // What remains in `wanted` after this loop had no change in force, so it is applied in full
      // below.
      wanted.erase(it);
    }
  }
  for (auto& w : wanted) {
    ApplyChange(*w.target, w.property, w.value);
    next.push_back({w.target, w.target->SelfRef(), w.property, w.value});
  }
  applied_ = std::move(next);
}

// Undoes the recorded changes relative to the present pose: an offset of 3 is answered with -3, a
// scale of 2 with 0.5.
void Animator::TakeBack() {
  for (auto& a : applied_) {
    if (!a.ref) continue;
    if (Multiplies(a.property)) {
      if (a.value != 0) ApplyChange(*a.target, a.property, 1.f / a.value);
    } else {
      ApplyChange(*a.target, a.property, -a.value);
    }
  }
  applied_.clear();
}

bool Animator::Moving() const {
  if (!controller) return false;
  // The default states have yet to be entered, so a step is still needed.
  if (!ready_) return true;
  for (size_t li = 0; li < layers_.size(); ++li) {
    const LayerRun& run = layers_[li];
    if (run.state < 0) continue;
    const AnimState& s = controller->layers[li].states[run.state];
    if (!s.clip || s.clip->tracks.empty() || speed * s.speed == 0) continue;
    if (s.clip->loop || run.time < s.clip->length) return true;
  }
  return false;
}

// The next step starts again from the default states, while parameters keep their values.
void Animator::OnEnable() { ready_ = false; }

void Animator::OnDisable() {
  // A disabled animator no longer steps, so its changes must be withdrawn now or they would stay
  // in the pose.
  TakeBack();
  ready_ = false;
}

}  // namespace platform
