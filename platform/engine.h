#pragma once
// The engine: owns scenes, objects, the routine scheduler, time, calls by
// name and the platform services, and runs one frame at a time.
//
// One frame, in order (docs/runtime.md has the details):
//   HTTP answers and input -> fixed ticks due (50 Hz; start steps before
//   each) -> start steps -> per-frame steps -> delayed destroys, invokes and
//   routines due -> animation systems -> late steps -> end-of-frame routines
//   -> scene load progress -> start steps of what was activated -> draw ->
//   freeing of destroyed objects.
// An exception escaping a step is logged as an exception and the frame
// goes on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace platform {

class Preferences;
class Usage;
class Http;

// A per-frame service with hooks into the frame phases (UI events, drawing,
// animation). Systems are owned by the engine and called in add order.
class System {
 public:
  virtual ~System() = default;
  virtual void Input() {}
  virtual void Animate() {}
  virtual void Draw() {}
};

struct EngineOptions {
  std::string dataDir;         // empty: nothing written to disk
  bool memoryPrefs = false;    // true: preferences kept in memory only
  uint64_t seed = 0;           // 0: seeded from the clock
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run (one at a time).
  static Engine* Current();

  // --- Objects -------------------------------------------------------------
  // A new object under parent, or a root of the active scene.
  Object* CreateObject(std::string name, Object* parent = nullptr);
  Object* CreateObjectIn(Scene& scene, std::string name);
  // A template: kept outside every scene, never awake; copied by Spawn.
  Object* CreateTemplate(std::string name);
  // Copies a tree. The copy is named template name + "(Clone)"; it goes
  // under parent, or to the active scene. Creation steps run inside Spawn.
  Object* Spawn(const Object& tmpl, Object* parent = nullptr);
  Object* Spawn(const Object& tmpl, Vec3 position, Object* parent = nullptr);
  void Destroy(Object* obj);
  void Destroy(Object* obj, float delaySeconds);
  void Destroy(Component* c);

  // Lookups over the objects of loaded scenes that are active, in creation
  // order. The components of each looked-up type are listed once and listed
  // again only after a component was added or removed, so the systems that
  // look every frame do not walk every component of a large screen.
  template <class T>
  T* FindFirstOfType() const {
    for (const auto& [c, t] : OfType<T>())
      if (Findable(c)) return static_cast<T*>(t);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAllOfType() const {
    std::vector<T*> out;
    for (const auto& [c, t] : OfType<T>())
      if (Findable(c)) out.push_back(static_cast<T*>(t));
    return out;
  }
  Object* FindByName(std::string_view name) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;

  // --- Scenes --------------------------------------------------------------
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // Unknown names log an error and return null.
  std::shared_ptr<AsyncOp> LoadSceneAsync(const std::string& name, bool allowActivation = true);
  Scene* LoadSceneNow(const std::string& name);
  // Tolerates a scene that is already unloading (returns its operation) and
  // a scene that is not loaded (returns null).
  std::shared_ptr<AsyncOp> UnloadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOp> UnloadSceneAsync(Scene* scene);
  std::shared_ptr<AsyncOp> ReleaseUnusedAssetsAsync();
  size_t loadedSceneCount() const { return scenes_.size(); }
  Scene* sceneAt(size_t i) const { return scenes_[i].get(); }
  Scene* sceneByName(std::string_view name) const;
  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* s);
  std::vector<std::string> LoadedSceneNames() const;

  // --- Time ----------------------------------------------------------------
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  uint64_t frameCount() const { return frame_; }
  static constexpr float fixedDeltaTime() { return 0.02f; }
  // Runs one frame after advancing the clock by dt seconds.
  void Step(double dt);
  // Runs frames of dt until the clock has advanced by seconds.
  void Advance(double seconds, double dt = 1.0 / 60);
  // Earliest clock time at which a timed wait or invoke is due, or a
  // negative value when something waits for the very next frame.
  double NextWake() const;

  // --- Routines and calls by name -------------------------------------------
  Scheduler& scheduler() { return scheduler_; }
  void InvokeLater(Component* owner, std::string method, float delay, float period = -1);
  bool IsInvokePending(const Component* owner, std::string_view method) const;
  void CancelInvokes(const Component* owner, std::string_view method = {});

  // --- Services ------------------------------------------------------------
  Preferences& prefs() { return *prefs_; }
  void SetPreferences(std::unique_ptr<Preferences> p);
  Usage& usage() { return *usage_; }
  Http* http() { return http_.get(); }
  void SetHttp(std::unique_ptr<Http> h);
  const std::string& dataDir() const { return options_.dataDir; }
  template <class T>
  T* AddSystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  // Called when the application returns from the background.
  void AddResumeListener(std::function<void()> fn) { resumeListeners_.push_back(std::move(fn)); }
  void NotifyResumed();
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

 private:
  friend class Object;
  friend class Component;
  struct Invoke {
    Ref<Component> owner;
    const Component* ownerRaw;
    std::string method;
    double due;
    uint64_t minFrame;
    float period;
    uint64_t seq;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<Object> target;
    double due;
  };

  bool Findable(const Component* c) const;
  void Register(Component* c);
  void Wake(Component* c);            // Awake + OnEnable + queue start
  void QueueAwake(Component* c);
  void BeginBatch() { ++batch_; }
  void EndBatch();
  void ActivationChanged(Object* root, bool nowActive);
  void DestroyTree(Object* obj);
  void DestroyComponents(const std::vector<Component*>& comps);
  std::unique_ptr<Object> Detach(Object* obj);
  Object* CloneTree(const Object& src, Object* parent, Scene* scene, CloneMap& map);
  void RunStarts();
  // One per-frame step (Update, FixedUpdate or LateUpdate) of the listed
  // components, in creation order.
  enum StepKind { kUpdateStep, kFixedUpdateStep, kLateUpdateStep };
  void RunComponentStep(StepKind kind);
  void RunInvokes();
  void ProgressSceneOps();
  void ActivateScene(AsyncOp& op);
  void FreeGraveyard();

  EngineOptions options_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::unique_ptr<Object>> templates_;
  Scene* active_ = nullptr;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::vector<std::shared_ptr<AsyncOp>> ops_;
  std::vector<Component*> components_;   // slots; null once destroyed
  // Bumped whenever components_ changes; the by-type lists follow it.
  uint64_t componentsGeneration_ = 0;
  // Per step, the components that may have work in it: all but those whose
  // type was found not to override the step (the default ran). Made again
  // from components_ after a change there or once a default has run.
  std::vector<Component*> stepLists_[3];
  uint64_t stepListsGeneration_ = ~uint64_t{0};
  bool stepListsStale_ = false;
  struct TypeList {
    uint64_t generation = ~uint64_t{0};
    std::vector<std::pair<Component*, void*>> items;  // the component and the same object as the type
  };
  mutable std::unordered_map<std::type_index, TypeList> byType_;
  template <class T>
  const std::vector<std::pair<Component*, void*>>& OfType() const {
    TypeList& list = byType_[std::type_index(typeid(T))];
    if (list.generation != componentsGeneration_) {
      list.items.clear();
      for (Component* c : components_)
        if (c)
          if (T* t = dynamic_cast<T*>(c)) list.items.emplace_back(c, static_cast<void*>(t));
      list.generation = componentsGeneration_;
    }
    return list.items;
  }
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<Invoke> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::function<void()>> resumeListeners_;
  Scheduler scheduler_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Usage> usage_;
  std::unique_ptr<Http> http_;
  int batch_ = 0;
  uint64_t invokeSeq_ = 0;
  double time_ = 0;
  double fixedTime_ = 0;
  float deltaTime_ = 0;
  uint64_t frame_ = 0;
  bool quit_ = false;
};

}  // namespace platform
