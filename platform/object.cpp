/*
 * Implements the object tree and the part of components that handles enabling, routines and named
 * methods. Ownership runs down through lists of unique_ptr, from scene roots or templates to
 * children, while parent_ points back up. Active state, scene, template status and world
 * coordinates are not cached but worked out by walking parent_. Operations that change the tree or
 * a flag do so first and then report to the engine, so the engine sees the new state.
 */
#include "platform/object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

namespace platform {

// --- Component ---------------------------------------------------------------

Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

// The bare throw rethrows the exception being handled, which lets one function sort out its type.
// Outside a catch block it would end the program.
void Component::StepFailed(const char* step) noexcept {
  const std::string_view subject = object_ ? std::string_view(object_->name()) : std::string_view();
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Escaped(step, subject, e.what());
  } catch (...) {
    Log::Escaped(step, subject, nullptr);
  }
}

bool Component::IsActiveAndEnabled() const {
  return !destroyed_ && enabled_ && object_ && object_->activeInHierarchy();
}

// On a template only the flag changes and no step runs. Enabling wakes the component only if it is
// awoken and its object is active; disabling runs OnDisable only if an OnEnable is still
// unmatched.
void Component::SetEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  if (!object_ || object_->isTemplate()) return;
  if (on) {
    if (object_->activeInHierarchy() && awoken_) object_->engine().Wake(this);
  } else if (enabledCalled_) {
    // Cleared before the step, so code called from OnDisable already sees the pair as closed.
    enabledCalled_ = false;
    RunStep("OnDisable", &Component::OnDisable);
  }
}

RoutineRef Component::StartRoutine(Routine r) {
  if (!object_ || !Scheduler::OwnerMayRun(this, life_)) {
    Log::Warning("Routine not started: the object \"" + (object_ ? object_->name() : std::string()) +
                 "\" is inactive or destroyed");
    return {};  // r is destroyed unstarted
  }
  return object_->engine().scheduler().Start(this, std::move(r));
}

void Component::StopRoutine(const RoutineRef& r) {
  if (object_) object_->engine().scheduler().Stop(r);
}

void Component::StopAllRoutines() {
  if (object_) object_->engine().scheduler().StopOwnedBy(this);
}

// Registering a name again replaces the earlier function.
void Component::RegisterMethod(std::string name, std::function<void()> fn) {
  methods_[std::move(name)] = std::move(fn);
}

bool Component::HasMethod(std::string_view name) const { return methods_.count(std::string(name)) > 0; }

bool Component::CallMethod(std::string_view name) {
  auto it = methods_.find(std::string(name));
  if (it == methods_.end()) {
    Log::Warning("No method \"" + std::string(name) + "\" on \"" + (object_ ? object_->name() : std::string()) + "\"");
    return false;
  }
  auto fn = it->second;  // the call may register or remove methods
  fn();
  return true;
}

// Unlike the routine calls, the invoke calls use the object without a null check, so the component
// must already be attached.
void Component::Invoke(std::string name, float delaySeconds) {
  engine().InvokeLater(this, std::move(name), delaySeconds);
}

void Component::InvokeRepeating(std::string name, float firstDelay, float period) {
  engine().InvokeLater(this, std::move(name), firstDelay, period);
}

bool Component::IsInvoking(std::string_view name) const { return object_->engine().IsInvokePending(this, name); }
bool Component::IsInvoking() const { return object_->engine().IsInvokePending(this, {}); }
void Component::CancelInvoke() { engine().CancelInvokes(this); }
void Component::CancelInvoke(std::string_view name) {
  if (!name.empty()) engine().CancelInvokes(this, name);
}

// --- Object ------------------------------------------------------------------

Object::Object(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}
Object::~Object() = default;

// Every object up to the root must be active and not destroyed. The template flag is read where
// the loop stops, at the root, so nothing inside a template counts as active.
bool Object::activeInHierarchy() const {
  const Object* o = this;
  for (;; o = o->parent_) {
    if (!o->activeSelf_ || o->destroyed_) return false;
    if (!o->parent_) break;
  }
  return !o->template_;
}

void Object::SetActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  bool now = activeInHierarchy();
  // The engine hears only of a change in effective state. Switching a child under an inactive
  // parent changes just its own flag.
  if (was != now) engine_->ActivationChanged(this, now);
}

void Object::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  if (destroyed_) {
    // Added to an object already destroyed: it goes with it, unwoken, and
    // the pointer stays valid to the end of the frame.
    raw->destroyed_ = true;
    raw->life_.reset();
    engine_->componentGraveyard_.push_back(std::move(c));
    return;
  }
  components_.push_back(std::move(c));
  // Makes cached lookups such as UiParts notice the new component.
  ++componentsVersion_;
  if (isTemplate()) return;
  engine_->Register(raw);
  // On an inactive object the component is registered, but no Awake is queued here.
  if (activeInHierarchy()) engine_->QueueAwake(raw);
}

// For "Panel/Title" the first round finds "Panel" and leaves "Title", the second finds "Title" and
// leaves nothing. Each round follows the first live child of that name and does not come back to
// try a namesake. An empty path gives null.
Object* Object::FindChild(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& ch : cur->children_)
      if (!ch->destroyed_ && ch->name_ == part) {
        next = ch.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur == this ? nullptr : cur);
}

// A child is tested before its own subtree, and that subtree before the next sibling. A destroyed
// child hides everything below it.
Object* Object::FindDescendant(std::string_view name) const {
  for (auto& ch : children_) {
    if (ch->destroyed_) continue;
    if (ch->name_ == name) return ch.get();
    if (auto* d = ch->FindDescendant(name)) return d;
  }
  return nullptr;
}

// All refusals come before Detach, so a failed move leaves the tree as it was. The object lands
// last among its new siblings.
void Object::SetParent(Object* newParent, bool keepWorldPosition) {
  if (newParent == parent_ || destroyed_) return;
  if (newParent && newParent->destroyed_) {
    Log::Error("\"" + name_ + "\" cannot be moved under \"" + newParent->name_ + "\": it is destroyed");
    return;
  }
  for (Object* p = newParent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  // Template status, scene, world position and active state all depend on the current root, so
  // they are read before the object is detached.
  const bool wasTemplate = isTemplate();
  Scene* rootScene = scene() ? scene() : engine_->activeScene();
  if (!newParent && !wasTemplate && !rootScene) {
    Log::Error("No scene to move \"" + name_ + "\" into");
    return;
  }
  Vec3 world = position();
  bool was = activeInHierarchy();
  // From here self is the sole owner; each branch below must move it into a list, or the object
  // would be deleted.
  std::unique_ptr<Object> self = engine_->Detach(this);
  // Only roots carry these two, so they are cleared first and set again where the object becomes a
  // root.
  scene_ = nullptr;
  template_ = false;
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
  } else if (wasTemplate) {
    // A part of a template taken to the top stays a template.
    parent_ = nullptr;
    template_ = true;
    engine_->templates_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    scene_ = rootScene;
    rootScene->roots_.push_back(std::move(self));
  }
  // Needs the new parent_ in place to convert the position. Rotation and scale are not adjusted.
  if (keepWorldPosition) SetPosition(world);
  bool now = activeInHierarchy();
  if (was != now) engine_->ActivationChanged(this, now);
}

int Object::siblingIndex() const {
  if (!parent_ && !scene_) return -1;  // a template root
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Object::SetSiblingIndex(int index) {
  int cur = siblingIndex();
  if (cur < 0) return;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  if (cur < 0) return;
  auto self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  // The index counts after removal: moving A to 2 in A B C D gives B C A D. Clamping lets
  // SetAsLastSibling pass a huge number.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
}

// Applies scale, then rotation, then offset at each level upward. With scale 2, rotation 90 and
// position (10, 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (10, 2).
Vec3 Object::TransformPoint(Vec3 p) const {
  for (const Object* o = this; o; o = o->parent_) {
    p = {p.x * o->localScale_.x, p.y * o->localScale_.y, p.z * o->localScale_.z};
    if (o->localRotation_ != 0) {
      float r = o->localRotation_ * 3.14159265f / 180.f;
      float c = std::cos(r), s = std::sin(r);
      p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    }
    p = p + o->localPosition_;
  }
  return p;
}

// Undoes TransformPoint in reverse, from the root down: offset, rotation, scale. The same example
// takes (10, 2) back to (1, 0).
Vec3 Object::InverseTransformPoint(Vec3 p) const {
  std::vector<const Object*> chain;
  for (const Object* o = this; o; o = o->parent_) chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object* o = *it;
    p = p - o->localPosition_;
    if (o->localRotation_ != 0) {
      float r = -o->localRotation_ * 3.14159265f / 180.f;
      float c = std::cos(r), s = std::sin(r);
      p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    }
    // A zero scale has no inverse; dividing by 1 avoids infinities, but that coordinate does not
    // survive a round trip.
    auto safe = [](float v) { return v == 0 ? 1.f : v; };
    p = {p.x / safe(o->localScale_.x), p.y / safe(o->localScale_.y), p.z / safe(o->localScale_.z)};
  }
  return p;
}

// The local position is already in the parent's space, so the object's own scale and rotation play
// no part.
Vec3 Object::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Object::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

// Multiplies the scales axis by axis and ignores rotation between levels.
Vec3 Object::lossyScale() const {
  Vec3 s{1, 1, 1};
  for (const Object* o = this; o; o = o->parent_)
    s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
  return s;
}

// --- Scene -------------------------------------------------------------------

Object* Scene::FindRoot(const std::string& name) const {
  for (auto& r : roots_)
    if (!r->destroyed() && r->name() == name) return r.get();
  return nullptr;
}

// Searches one root's whole subtree before the next root; inactive objects are found too.
Object* Scene::Find(const std::string& name) const {
  for (auto& r : roots_) {
    if (r->destroyed()) continue;
    if (r->name() == name) return r.get();
    if (auto* d = r->FindDescendant(name)) return d;
  }
  return nullptr;
}

}  // namespace platform
