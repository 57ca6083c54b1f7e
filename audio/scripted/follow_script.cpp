/*
 * Plays a list of scripted events in order as a routine: waits, sounds, method calls, animator
 * changes, moves and toggles. Run carries out one event and returns how many seconds the sequence
 * should pause before the next. Blends and moves run as routines of their own, so they can overlap
 * later events unless the event asks to yield. Objects are held through Ref handles, which the
 * long-running routines test again after each wait because a target can go away meanwhile.
 */
#include "audio/scripted/follow_script.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/log.h"

namespace Marblemoor {

using namespace platform;

namespace {
std::string Describe(const Component& c) { return "\"" + c.object().name() + "\""; }

// Adds the angles up the parent chain; scale plays no part in it.
float WorldRotation(const Object& o) {
  float r = 0;
  for (const Object* p = &o; p; p = p->parent()) r += p->localRotation();
  return r;
}

void SetWorldRotation(Object& o, float degrees) {
  // The inverse of WorldRotation: under parents that add up to 30 degrees, a world angle of 90
  // needs a local one of 60.
  const float parent = o.parent() ? WorldRotation(*o.parent()) : 0.f;
  o.SetLocalRotation(degrees - parent);
}

// The turn from a to b by fraction t, the short way round.
float MixAngle(float a, float b, float t) {
  // From 350 to 10 the raw difference is -340, which becomes +20, so the turn goes forward through
  // 360. The result is not wrapped and may pass 360.
  float d = std::fmod(b - a, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return a + d * t;
}

float Fraction(double now, double start, float seconds) {
  // Subtracts as doubles before narrowing, which keeps short steps exact late in a long session.
  // Callers make sure that seconds is above zero.
  return std::clamp(static_cast<float>((now - start) / seconds), 0.f, 1.f);
}
}  // namespace

FollowScript::FollowScript() {
  RegisterMethod("RunScript", [this] { Play(); });
}

// Points the copied events at the clone's own objects; without this they would go on driving the
// original's.
void FollowScript::OnCloned(const CloneMap& map) {
  for (auto& e : scriptedEvents) {
    e.targetObject = map.Remap(e.targetObject);
    e.targetComponent = map.Remap(e.targetComponent);
    e.anim = map.Remap(e.anim);
    e.audioSource = map.Remap(e.audioSource);
    e.movingTransform = map.Remap(e.movingTransform);
    e.targetTransform = map.Remap(e.targetTransform);
  }
}

void FollowScript::Awake() {
  if (playCondition == PlayCondition::PlayOnCreate) Play();
}

void FollowScript::OnEnable() {
  if (playCondition == PlayCondition::PlayOnActivate) Play();
}

void FollowScript::Start() {
  if (playCondition == PlayCondition::PlayOnStart) Play();
}

// activeRoutine holds the latest run. Nothing here stops an earlier one, so playing again can
// overlap it.
void FollowScript::Play() { activeRoutine = StartRoutine(RunScript()); }

// Lets another script's StartRoutine event start this sequence by name; RunMethod reaches it
// through NamedRoutines.
bool FollowScript::StartNamedRoutine(const std::string& name) {
  if (name != "RunScript") return false;
  Play();
  return true;
}

Routine FollowScript::RunScript() {
  // A copy: a called method may edit the list while the sequence runs.
  const std::vector<ScriptedEvent> events = scriptedEvents;
  for (const ScriptedEvent& e : events) {
    const float wait = Run(e);
    // Zero or less goes straight on, so several events can happen in the same frame.
    if (wait > 0) co_await WaitSeconds{wait};
  }
  // Makes the routine last into another frame even when the list is empty or no event waits.
  co_await NextFrame{};
}

// Returns the seconds to wait before the next event. An event that lacks its target returns 0, so
// the sequence carries on.
float FollowScript::Run(const ScriptedEvent& e) {
  switch (e.eventType) {
    case ScriptedEventType::Wait: return e.duration;
    case ScriptedEventType::Audio: {
      AudioPlayer* player = e.audioSource.get();
      if (!player || !e.audioClip) return 0;
      player->SetClip(e.audioClip);
      player->Play();
      // Without yield the sound plays on while the next events run.
      return e.yield ? e.audioClip->length() : 0;
    }
    case ScriptedEventType::Method: RunMethod(e); return 0;
    case ScriptedEventType::Animation: return RunAnimation(e);
    case ScriptedEventType::LerpToTarget:
      if (!e.movingTransform || !e.targetTransform) return 0;
      LerpToTarget(e.movingTransform, e.targetTransform, e.duration, e.matchPosition, e.matchRotation);
      return e.yield ? e.duration : 0;
    case ScriptedEventType::ToggleObject:
      if (Object* o = e.targetObject.get()) o->SetActive(e.boolParam);
      return 0;
  }
  return 0;
}

void FollowScript::RunMethod(const ScriptedEvent& e) {
  Component* target = e.targetComponent.get();
  if (!target) {
    Log::Warning("FollowScript on " + Describe(*this) + ": the method \"" + e.name + "\" has no target; skipped");
    return;
  }
  // Routines are looked up through NamedRoutines, not among the registered methods, so the
  // HasMethod test would wrongly reject them.
  const bool byName = e.methodType != MethodType::StartRoutine;
  if (byName && !target->HasMethod(e.name)) {
    Log::Warning("FollowScript on " + Describe(*this) + ": " + Describe(*target) + " has no method \"" + e.name + "\"");
    return;
  }
  switch (e.methodType) {
    case MethodType::Invoke: target->CallMethod(e.name); return;
    case MethodType::InvokeRepeating:
      target->CallMethod(e.name);
      if (e.duration <= 0) {
        Log::Warning("FollowScript on " + Describe(*this) + ": \"" + e.name +
                     "\" repeats every 0 seconds; called once");
        return;
      }
      // The first call was made above, so the repeats begin one interval later: with duration 2,
      // calls fall at 0, 2 and 4 seconds.
      target->InvokeRepeating(e.name, e.duration, e.duration);
      return;
    case MethodType::StartRoutine: {
      auto* routines = dynamic_cast<NamedRoutines*>(target);
      if (!routines || !routines->StartNamedRoutine(e.name))
        Log::Warning("FollowScript on " + Describe(*this) + ": " + Describe(*target) + " has no routine \"" + e.name +
                     "\"");
      return;
    }
  }
}

float FollowScript::RunAnimation(const ScriptedEvent& e) {
  Animator* anim = e.anim.get();
  if (!anim) return 0;
  const bool lerp = e.animSetStyle == AnimationSetStyle::Lerp;
  switch (e.animParam) {
    case AnimationParameterType::Float:
      if (!lerp) {
        anim->SetFloat(e.name, e.floatParam);
        return 0;
      }
      // The blend runs by itself; the value returned below decides whether the sequence waits for
      // it.
      BlendFloat(e.anim, e.name, e.floatParam, e.duration);
      return e.yield ? e.duration : 0;
    case AnimationParameterType::Int: anim->SetInt(e.name, e.intParam); return 0;
    case AnimationParameterType::Bool: anim->SetBool(e.name, e.boolParam); return 0;
    case AnimationParameterType::Trigger: anim->SetTrigger(e.name); return 0;
    case AnimationParameterType::LayerWeight:
      if (!lerp) {
        const int layer = anim->LayerIndex(e.name);
        if (layer < 0) Log::Warning("Animator " + anim->object().name() + " has no layer " + e.name);
        anim->SetLayerWeight(layer, e.floatParam);
        return 0;
      }
      BlendLayerWeight(e.anim, e.name, e.floatParam, e.duration);
      return e.yield ? e.duration : 0;
  }
  return 0;
}

RoutineRef FollowScript::BlendFloat(Ref<Animator> anim, std::string name, float target, float seconds) {
  return StartRoutine(Blend(std::move(anim), std::move(name), false, target, seconds));
}

RoutineRef FollowScript::BlendLayerWeight(Ref<Animator> anim, std::string layer, float target, float seconds) {
  return StartRoutine(Blend(std::move(anim), std::move(layer), true, target, seconds));
}

// Moves a float parameter or a layer's weight in a straight line to the target. The arguments are
// taken by value because the routine outlives the call that started it.
Routine FollowScript::Blend(Ref<Animator> anim, std::string name, bool layer, float target, float seconds) {
  if (!anim) co_return;
  const int layerIndex = layer ? anim->LayerIndex(name) : -1;
  if (layer && layerIndex < 0) {
    Log::Warning("Animator " + anim->object().name() + " has no layer " + name);
    co_return;
  }
  auto read = [&] { return layer ? anim->LayerWeight(layerIndex) : anim->GetFloat(name); };
  auto write = [&](float v) {
    if (layer) anim->SetLayerWeight(layerIndex, v);
    else anim->SetFloat(name, v);
  };
  // No time to blend over: the target is set at once, which also keeps Fraction from dividing by
  // zero.
  if (seconds <= 0) {
    write(target);
    co_return;
  }
  const double start = engine().time();
  const float from = read();
  while (true) {
    co_await EndOfFrame{};
    // The animator may have been destroyed during the wait, and read and write both use it.
    if (!anim) co_return;
    const double now = engine().time();
    // Ends by writing the target itself, so no rounding is left. Before that, going from 0 to 1
    // over 2 seconds gives 0.25 after half a second.
    if (now > start + seconds) {
      write(target);
      co_return;
    }
    write(from + (target - from) * Fraction(now, start, seconds));
  }
}

RoutineRef FollowScript::LerpToTarget(Ref<Object> moving, Ref<Object> target, float seconds, bool matchPosition,
                                      bool matchRotation) {
  return StartRoutine(Move(std::move(moving), std::move(target), seconds, matchPosition, matchRotation));
}

// The start pose is taken once, but the target's is read again in every frame, so a target that
// moves is followed.
Routine FollowScript::Move(Ref<Object> moving, Ref<Object> target, float seconds, bool matchPosition,
                           bool matchRotation) {
  if (!moving || !target) co_return;
  const double start = engine().time();
  const Vec3 fromPos = moving->position();
  const float fromRot = WorldRotation(*moving);
  while (true) {
    // With no duration the wait is skipped and the move finishes in its first pass.
    if (seconds > 0) co_await EndOfFrame{};
    if (!moving || !target) co_return;  // either side went away: the move ends where it is
    const double now = engine().time();
    if (seconds <= 0 || now > start + seconds) {
      if (matchPosition) moving->SetPosition(target->position());
      if (matchRotation) SetWorldRotation(*moving, WorldRotation(*target));
      co_return;
    }
    const float t = Fraction(now, start, seconds);
    moving->SetPosition(Vec3::Lerp(fromPos, target->position(), t));
    SetWorldRotation(*moving, MixAngle(fromRot, WorldRotation(*target), t));
  }
}

std::vector<Component*> ComponentsOn(const Object& o) {
  std::vector<Component*> out;
  // Destroyed components can still be in the object's list, so they are left out. The pointers
  // returned do not own anything.
  for (auto& c : o.components())
    if (!c->destroyed()) out.push_back(c.get());
  return out;
}

std::vector<std::string> ComponentTypeNames(const Object& o) {
  std::vector<std::string> out;
  // Gives the component's actual class, not Component. The spelling of type names depends on the
  // compiler, so don't store or compare them across builds.
  for (Component* c : ComponentsOn(o)) out.push_back(typeid(*c).name());
  return out;
}

// Makes a picture of one colour, four bytes a pixel in the order red, green, blue, alpha. A
// negative size counts as 0 and gives an empty picture.
ImageData MakeTex(int width, int height, Color color) {
  ImageData img;
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  // Clamps before scaling so that out-of-range colours cannot wrap around in a byte; 0.5 becomes
  // 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  const uint8_t px[4] = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
  // The cast comes first so that the whole product is worked out in size_t and large sizes don't
  // overflow int.
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) std::copy(px, px + 4, img.rgba.begin() + static_cast<long>(i));
  return img;
}

}  // namespace Marblemoor
