#pragma once
// Scene objects and their components.
//
// Lifecycle of a component (see docs/runtime.md):
//   Awake      when its object first becomes active in the hierarchy
//              (during a scene build or a Spawn: after the whole tree exists)
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update, after every Awake of its batch
//   Update / FixedUpdate / LateUpdate   while active and enabled
//   OnDisable  each time it stops being active and enabled (also on destroy)
//   OnDestroy  when it or its object is destroyed, or its scene unloaded
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace platform {

class Engine;
class Object;
class Scene;
class Component;
class RectTransform;
class Button;
class Graphic;

// Maps template objects and components to their copies while cloning.
struct CloneMap {
  std::unordered_map<const Object*, Object*> objects;
  std::unordered_map<const Component*, Component*> components;
  template <class T>
  Ref<T> Remap(const Ref<T>& r) const;
};

class Component {
 public:
  Component() = default;
  Component(const Component&) : Component() {}  // copies carry fields, not identity
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  Object& object() const { return *object_; }
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  // Routines owned by this component.
  RoutineRef StartRoutine(Routine r);
  void StopRoutine(const RoutineRef& r);
  void StopAllRoutines();

  // Named methods, for calls by name (routes, scene bindings, invokes).
  void RegisterMethod(std::string name, std::function<void()> fn);
  bool HasMethod(std::string_view name) const;
  bool CallMethod(std::string_view name);
  void Invoke(std::string name, float delaySeconds);
  void InvokeRepeating(std::string name, float firstDelay, float period);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;
  void CancelInvoke();
  void CancelInvoke(std::string_view name);

  // Start steps run in ascending order; lower runs first.
  virtual int StartOrder() const { return 0; }
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void OnCloned(const CloneMap&) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults note that this component has nothing to do in the step,
  // so the frame loop stops calling it there. An override never calls them.
  virtual void Update() { idleSteps_ |= kIdleUpdate; }
  virtual void FixedUpdate() { idleSteps_ |= kIdleFixedUpdate; }
  virtual void LateUpdate() { idleSteps_ |= kIdleLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Object;
  friend class Engine;
  // Runs one of the steps above; an exception escaping it is logged (and
  // forwarded) and the frame goes on. Inline: the frame loop calls it for
  // every component.
  void RunStep(const char* step, void (Component::*fn)()) noexcept {
    try {
      (this->*fn)();
    } catch (...) {
      StepFailed(step);
    }
  }
  void StepFailed(const char* step) noexcept;  // inside a catch: logs the exception
  static constexpr uint8_t kIdleUpdate = 1, kIdleFixedUpdate = 2, kIdleLateUpdate = 4;
  Object* object_ = nullptr;
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
  std::unordered_map<std::string, std::function<void()>> methods_;
  size_t slot_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  uint8_t idleSteps_ = 0;  // kIdle* bits: steps the component does not override

 public:
  std::weak_ptr<Lifetime> LifeToken() const { return life_; }
};

// Helper base giving a component type copy support and typed handles.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  Ref<Derived> SelfRef() { return Ref<Derived>(static_cast<Derived*>(this), this->LifeToken()); }
};

template <class T>
Ref<T> MakeRef(T* c) {
  return c ? Ref<T>(c, c->LifeToken()) : Ref<T>();
}

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool destroyed() const { return destroyed_; }
  // Tree-wide facts are kept on the root only and read from there, so a
  // moved subtree never carries a stale copy.
  bool isTemplate() const { return root()->template_; }
  Scene* scene() const { return root()->scene_; }
  const Object* root() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
  }
  Engine& engine() const { return *engine_; }
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return children_[i].get(); }
  // Path relative to this object, names separated by "/".
  Object* FindChild(std::string_view path) const;
  // Depth-first search of the subtree (not this object) by name.
  Object* FindDescendant(std::string_view name) const;
  void SetParent(Object* newParent, bool keepWorldPosition = false);
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  // Transform: local values relative to the parent; z is depth.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  float localRotation() const { return localRotation_; }  // degrees about z
  void SetLocalRotation(float deg) { localRotation_ = deg; }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->activeSelf_) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Ref<Object> SelfRef() const { return Ref<Object>(const_cast<Object*>(this), life_); }
  // Changes whenever a component is added or destroyed.
  uint64_t componentsVersion() const { return componentsVersion_; }

  // The object's UI components by role, as the painter and RectTransform::Of
  // use them: found once (platform/ui.cpp, UiPartsOf) and again only after
  // the components changed, so a large screen is not searched by cast on
  // every frame.
  struct UiParts {
    uint64_t version = ~uint64_t{0};
    RectTransform* rect = nullptr;
    Button* button = nullptr;
    std::vector<Graphic*> graphics;
  };
  UiParts& uiParts() const { return uiParts_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  Object(Engine* engine, std::string name);
  void Attach(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool template_ = false;  // roots only: see isTemplate()
  Scene* scene_ = nullptr;  // roots only: see scene()
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Vec3 localScale_{1, 1, 1};
  float localRotation_ = 0;
  uint64_t componentsVersion_ = 0;
  mutable UiParts uiParts_;
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
};

template <class T>
Ref<T> CloneMap::Remap(const Ref<T>& r) const {
  T* p = r.get();
  if (!p) return r;
  if constexpr (std::is_base_of_v<Object, T>) {
    auto it = objects.find(p);
    return it == objects.end() ? r : it->second->SelfRef();
  } else {
    auto it = components.find(p);
    return it == components.end() ? r : MakeRef(static_cast<T*>(it->second));
  }
}

}  // namespace platform
