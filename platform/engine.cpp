/*
 * Owns scenes, templates and components, and drives them one frame at a time through Step. New
 * components pass through QueueAwake and Wake, wait in pendingStart_ for RunStarts, and only then
 * receive updates. Destruction runs the components' steps at once but parks the memory in
 * graveyards until the frame ends, so raw pointers on the call stack stay readable. Steps may
 * create or destroy anything, which is why the loops here work on copies, indexes or life tokens.
 */
#include "platform/engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/usage.h"

namespace platform {

namespace {
Engine* g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// The newest engine becomes the current one. A seed of 0 asks for one taken from the clock, so
// runs repeat only with a nonzero seed.
Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  g_current = this;
  Log::MarkMainThread();
  Random::Seed(options_.seed ? options_.seed
                             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string usageFile;
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    // A failure is only logged; construction goes on with the same paths.
    if (ec) Log::Error("Cannot create the data folder " + options_.dataDir + ": " + ec.message());
    usageFile = options_.dataDir + "/usage.jsonl";
  }
  // Memory preferences do not turn off the usage file: that depends on the data folder alone.
  if (options_.memoryPrefs || options_.dataDir.empty()) {
    prefs_ = MakeMemoryPreferences();
  } else {
    prefs_ = OpenPreferences(options_.dataDir + "/prefs.sqlite");
  }
  usage_ = std::make_unique<Usage>(usageFile);
}

Engine::~Engine() {
  // Scenes go away last-loaded first, the way they would be unloaded.
  while (!scenes_.empty()) {
    Scene* s = scenes_.back().get();
    s->unloading_ = true;
    while (!s->roots_.empty()) Destroy(s->roots_.back().get());
    s->loaded_ = false;
    scenes_.pop_back();
  }
  // Templates too go through Destroy: a component moved under one may have
  // been awake, and every component leaves the slots before it is freed.
  while (!templates_.empty()) Destroy(templates_.back().get());
  // Everything destroyed above is freed while HTTP, preferences and usage still exist, and while
  // Current() can still answer with this engine.
  FreeGraveyard();
  http_.reset();
  // A newer engine may have taken the place already; it must stay current.
  if (g_current == this) g_current = nullptr;
}

void Engine::SetPreferences(std::unique_ptr<Preferences> p) { prefs_ = std::move(p); }
void Engine::SetHttp(std::unique_ptr<Http> h) { http_ = std::move(h); }

void Engine::NotifyResumed() {
  // A copy, since a listener may change the list while it is being walked.
  auto listeners = resumeListeners_;
  for (auto& fn : listeners) RunGuarded("a resume listener", {}, fn);
}

// --- Objects -----------------------------------------------------------------

Object* Engine::CreateObject(std::string name, Object* parent) {
  if (parent) {
    auto obj = std::unique_ptr<Object>(new Object(this, std::move(name)));
    Object* raw = obj.get();
    raw->parent_ = parent;
    if (parent->destroyed_) {
      // Made under an object already destroyed: it goes with it.
      raw->destroyed_ = true;
      // Without its life token, handles to the object read empty from the beginning.
      raw->life_.reset();
    }
    parent->children_.push_back(std::move(obj));
    return raw;
  }
  // With no scene to hold it the object is kept among the templates, so the caller still gets a
  // usable pointer rather than null.
  if (!active_) {
    Log::Error("No active scene to create \"" + name + "\" in");
    auto obj = std::unique_ptr<Object>(new Object(this, std::move(name)));
    obj->template_ = true;
    templates_.push_back(std::move(obj));
    return templates_.back().get();
  }
  return CreateObjectIn(*active_, std::move(name));
}

Object* Engine::CreateObjectIn(Scene& scene, std::string name) {
  auto obj = std::unique_ptr<Object>(new Object(this, std::move(name)));
  Object* raw = obj.get();
  raw->scene_ = &scene;
  scene.roots_.push_back(std::move(obj));
  return raw;
}

Object* Engine::CreateTemplate(std::string name) {
  auto obj = std::unique_ptr<Object>(new Object(this, std::move(name)));
  obj->template_ = true;
  templates_.push_back(std::move(obj));
  return templates_.back().get();
}

// Copies a subtree depth first and records each original with its copy in the map. The scene is
// used only when there is no parent, so it may be null otherwise. Destroyed children and
// components are left out, and a component that cannot be cloned is logged and skipped without
// stopping the rest.
Object* Engine::CloneTree(const Object& src, Object* parent, Scene* scene, CloneMap& map) {
  Object* copy = parent ? CreateObject(src.name_, parent) : CreateObjectIn(*scene, src.name_);
  map.objects[&src] = copy;
  copy->tag_ = src.tag_;
  copy->activeSelf_ = src.activeSelf_;
  copy->localPosition_ = src.localPosition_;
  copy->localScale_ = src.localScale_;
  copy->localRotation_ = src.localRotation_;
  for (auto& c : src.components_) {
    if (c->destroyed_) continue;
    auto cc = c->Clone();
    if (!cc) {
      Log::Error("A component of \"" + src.name_ + "\" cannot be copied");
      continue;
    }
    cc->enabled_ = c->enabled_;
    map.components[c.get()] = cc.get();
    copy->Attach(std::move(cc));
  }
  for (auto& ch : src.children_)
    if (!ch->destroyed_) CloneTree(*ch, copy, scene, map);
  return copy;
}

// Null comes back only when there is neither a parent nor an active scene. The batch holds back
// every Awake until the whole tree is copied, so no component wakes in a half-built copy.
Object* Engine::Spawn(const Object& tmpl, Object* parent) {
  Scene* scene = parent ? parent->scene() : active_;
  if (!parent && !scene) {
    Log::Error("No active scene to copy \"" + tmpl.name() + "\" into");
    return nullptr;
  }
  BeginBatch();
  CloneMap map;
  Object* copy = CloneTree(tmpl, parent, scene, map);
  copy->name_ = tmpl.name_ + "(Clone)";
  // Runs after the whole tree is copied because the map must be complete: a component may refer to
  // an object that comes later in the tree.
  for (auto& [from, to] : map.components) to->OnCloned(map);
  EndBatch();
  return copy;
}

// The outer batch keeps the copy asleep until it is placed, so Awake already sees the final
// position. The inner Spawn only brings the depth from 2 back to 1, which wakes nothing.
Object* Engine::Spawn(const Object& tmpl, Vec3 position, Object* parent) {
  BeginBatch();
  Object* copy = Spawn(tmpl, parent);
  if (copy) copy->SetPosition(position);
  EndBatch();
  return copy;
}

// The slot index lets DestroyComponents empty the entry without a search. The new generation makes
// RunComponentStep rebuild its lists.
void Engine::Register(Component* c) {
  c->slot_ = components_.size();
  components_.push_back(c);
  ++componentsGeneration_;
}

bool Engine::Findable(const Component* c) const {
  return !c->destroyed_ && c->object_ && c->object_->scene() && c->object_->activeInHierarchy();
}

// Inside a batch the component only waits its turn; EndBatch checks again whether it is still
// alive and active.
void Engine::QueueAwake(Component* c) {
  if (batch_ > 0) {
    pendingAwake_.push_back(c);
  } else {
    Wake(c);
  }
}

void Engine::EndBatch() {
  // Only the outermost batch wakes anything.
  if (--batch_ > 0) return;
  // Wake in creation order; waking may create more objects (woken at once).
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (Component* c : pending)
    if (!c->destroyed_ && c->object_->activeInHierarchy()) Wake(c);
}

// Brings a component as far as its state allows: Awake once, OnEnable if enabled, then a place in
// the start queue. It can be called again later and resumes where it stopped. For example, a
// disabled component gets Awake now, and OnEnable and Start only once it is enabled and woken
// again. Each step may destroy the component or deactivate its object, hence the repeated checks.
void Engine::Wake(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->RunStep("Awake", &Component::Awake);
    if (c->destroyed_) return;
  }
  if (!c->object_->activeInHierarchy()) return;
  if (c->enabled_ && !c->enabledCalled_) {
    // Pairs OnEnable with OnDisable: the disable paths run OnDisable only if this is set, and
    // clear it.
    c->enabledCalled_ = true;
    c->RunStep("OnEnable", &Component::OnEnable);
    if (c->destroyed_) return;
  }
  if (c->enabled_ && !c->started_ && !c->startQueued_ && c->object_->activeInHierarchy()) {
    // Keeps a component that is switched off and on before its start from being queued twice.
    c->startQueued_ = true;
    pendingStart_.push_back(c);
  }
}

void Engine::ActivationChanged(Object* root, bool nowActive) {
  // Collect first: the steps may change the tree.
  std::vector<Component*> affected;
  std::vector<Object*> stack{root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    // A child switched off by its own flag was inactive before and stays so, hence its whole
    // branch is skipped. The root is taken whatever its flag says, since it is the one that
    // changed.
    if (o != root && !o->activeSelf_) continue;
    for (auto& c : o->components_)
      if (!c->destroyed_) affected.push_back(c.get());
    // Pushed in reverse so that the first child is popped first, which gives hierarchy order.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  auto lives = std::vector<std::weak_ptr<Lifetime>>();
  for (Component* c : affected) lives.push_back(c->life_);
  for (size_t i = 0; i < affected.size(); ++i) {
    // An earlier step in this loop may have destroyed it.
    if (lives[i].expired()) continue;
    Component* c = affected[i];
    if (nowActive) {
      QueueAwake(c);
    } else {
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->RunStep("OnDisable", &Component::OnDisable);
      }
      // Routines stop even for a component that was not enabled. Pending invokes are not cancelled
      // here.
      if (!lives[i].expired()) scheduler_.StopOwnedBy(c);
    }
  }
}

void Engine::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  Object* o = c->object_;
  DestroyComponents({c});
  // The list is searched only after the steps have run, since they may have added or removed
  // components.
  auto& list = o->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      // Parked rather than freed: a component may destroy itself from its own Update, which then
      // still has to return.
      componentGraveyard_.push_back(std::move(*it));
      list.erase(it);
      ++o->componentsVersion_;
      break;
    }
}

void Engine::Destroy(Object* obj, float delaySeconds) {
  if (!obj) return;
  if (delaySeconds <= 0) return Destroy(obj);
  // Held by a handle, so an object destroyed sooner by other means simply drops out when Step
  // looks at the list.
  delayedDestroys_.push_back({obj->SelfRef(), time_ + delaySeconds});
}

void Engine::Destroy(Object* obj) {
  if (!obj || obj->destroyed_) return;
  // The steps run while the object is still attached to its parent or scene; only afterwards is it
  // taken out of the tree.
  DestroyTree(obj);
  auto owned = Detach(obj);
  obj->scene_ = nullptr;  // its scene may be freed before the object is
  if (owned) graveyard_.push_back(std::move(owned));
}

void Engine::DestroyTree(Object* obj) {
  std::vector<Object*> all;
  std::vector<Object*> stack{obj};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyed_) continue;
    // The whole tree is marked before any component step runs, so a step that destroys another
    // object of the same tree returns at once.
    o->destroyed_ = true;
    all.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  std::vector<Component*> comps;
  for (Object* o : all)
    for (auto& c : o->components_)
      if (!c->destroyed_) comps.push_back(c.get());
  DestroyComponents(comps);
  // Object handles are emptied last, after the components' destroy steps.
  for (Object* o : all) o->life_.reset();
}

// The one destroy path of components: the disable steps of all of them,
// then their destroy steps, both in the given (hierarchy) order. Once a
// component's destroy step has run its handles read empty and its
// routines and invokes are gone; a step may destroy other components,
// which are then skipped here.
void Engine::DestroyComponents(const std::vector<Component*>& comps) {
  std::vector<std::weak_ptr<Lifetime>> lives;
  lives.reserve(comps.size());
  for (Component* c : comps) lives.push_back(c->life_);
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (lives[i].expired() || !c->enabledCalled_) continue;
    c->enabledCalled_ = false;
    c->RunStep("OnDisable", &Component::OnDisable);
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    // Both tests are needed: a component whose OnDestroy is still on the stack is marked destroyed
    // but has its life token yet.
    if (lives[i].expired() || c->destroyed_) continue;
    // Set before OnDestroy, so that destroying the component again from there does nothing.
    c->destroyed_ = true;
    if (c->object_) ++c->object_->componentsVersion_;
    // A component that never woke gets no destroy step.
    if (c->awoken_) c->RunStep("OnDestroy", &Component::OnDestroy);
    c->life_.reset();
    scheduler_.StopOwnedBy(c);
    CancelInvokes(c);
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
      // Emptied, not erased, so the slot numbers of the others stay right.
      components_[c->slot_] = nullptr;
      ++componentsGeneration_;
    }
  }
}

// Hands over ownership from whichever list holds the object: the parent's children, the scene's
// roots or the templates. Null if none does.
std::unique_ptr<Object> Engine::Detach(Object* obj) {
  auto take = [obj](std::vector<std::unique_ptr<Object>>& list) -> std::unique_ptr<Object> {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == obj) {
        auto owned = std::move(*it);
        list.erase(it);
        return owned;
      }
    return nullptr;
  };
  if (obj->parent_) return take(obj->parent_->children_);
  if (obj->scene_)
    if (auto owned = take(obj->scene_->roots_)) return owned;
  return take(templates_);
}

// Searches scenes in load order. An inactive or destroyed object hides its whole branch, and
// templates are not searched.
Object* Engine::FindByName(std::string_view name) const {
  for (auto& s : scenes_) {
    for (auto& r : s->roots_) {
      if (r->destroyed_ || !r->activeSelf_) continue;
      if (r->name_ == name) return r.get();
      std::vector<Object*> stack{r.get()};
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
          Object* ch = it->get();
          if (ch->destroyed_ || !ch->activeSelf_) continue;
          if (ch->name_ == name) return ch;
          stack.push_back(ch);
        }
      }
    }
  }
  return nullptr;
}

// Results come in hierarchy order, scene by scene, with inactive branches left out.
std::vector<Object*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& s : scenes_) {
    std::vector<Object*> stack;
    for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (o->destroyed_ || !o->activeSelf_) continue;
      if (o->tag_ == tag) out.push_back(o);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
  return out;
}

// --- Scenes ------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  // Registering a name again replaces its builder; scenes already loaded are untouched.
  for (auto& [n, b] : builders_)
    if (n == name) {
      b = std::move(builder);
      return;
    }
  builders_.emplace_back(std::move(name), std::move(builder));
}

bool Engine::HasScene(std::string_view name) const {
  for (auto& [n, b] : builders_)
    if (n == name) return true;
  return false;
}

// Only queues the load; ProgressSceneOps carries it out over later frames. An unknown name gives
// null, so callers must check.
std::shared_ptr<AsyncOp> Engine::LoadSceneAsync(const std::string& name, bool allowActivation) {
  if (!HasScene(name)) {
    Log::Error("Scene \"" + name + "\" cannot be loaded: no scene of that name is built into the game");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOp>();
  op->kind_ = AsyncOp::Kind::Load;
  op->scene_ = name;
  op->allowActivation_ = allowActivation;
  ops_.push_back(op);
  return op;
}

Scene* Engine::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene \"" + name + "\" cannot be loaded: no scene of that name is built into the game");
    return nullptr;
  }
  // The operation never enters the queue: the scene is built and woken before the call returns,
  // while its Start steps wait for the next RunStarts.
  AsyncOp op;
  op.scene_ = name;
  ActivateScene(op);
  return sceneByName(name);
}

void Engine::ActivateScene(AsyncOp& op) {
  SceneBuilder builder;
  // Copied, so a builder that registers scenes while it runs cannot replace or move the function
  // being executed.
  for (auto& [n, b] : builders_)
    if (n == op.scene_) builder = b;
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, op.scene_)));
  Scene* scene = scenes_.back().get();
  scene->loaded_ = true;
  // Set before building, so objects made without a parent land in this scene if none was active.
  // Otherwise they go to the scene active already.
  if (!active_) active_ = scene;
  BeginBatch();
  try {
    // An exception leaves whatever was built so far; the batch is still closed and the load still
    // counts as done.
    builder(*scene);
  } catch (const std::exception& e) {
    Log::Exception("Exception while building scene \"" + op.scene_ + "\": " + e.what(), "");
  } catch (...) {
    Log::Exception("Exception while building scene \"" + op.scene_ + "\"", "");
  }
  EndBatch();
  op.progress_ = 1;
  op.done_ = true;
}

std::shared_ptr<AsyncOp> Engine::UnloadSceneAsync(const std::string& name) {
  // The first loaded scene of that name that is not already going.
  Scene* going = nullptr;
  for (auto& s : scenes_) {
    if (s->name_ != name) continue;
    if (!s->unloading_) return UnloadSceneAsync(s.get());
    if (!going) going = s.get();
  }
  return going ? UnloadSceneAsync(going) : nullptr;
}

std::shared_ptr<AsyncOp> Engine::UnloadSceneAsync(Scene* s) {
  // A pointer kept from earlier may name a scene that is gone already.
  if (std::none_of(scenes_.begin(), scenes_.end(), [s](const std::unique_ptr<Scene>& owned) { return owned.get() == s; }))
    return nullptr;
  if (!s->loaded_) return nullptr;
  // Asking twice returns the operation already waiting, so both callers see the same completion.
  for (auto& op : ops_)
    if (op->kind_ == AsyncOp::Kind::Unload && op->target_ == s && !op->done_) return op;
  s->unloading_ = true;
  auto op = std::make_shared<AsyncOp>();
  op->kind_ = AsyncOp::Kind::Unload;
  op->scene_ = s->name_;
  op->target_ = s;
  ops_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOp> Engine::ReleaseUnusedAssetsAsync() {
  auto op = std::make_shared<AsyncOp>();
  op->kind_ = AsyncOp::Kind::Release;
  ops_.push_back(op);
  return op;
}

Scene* Engine::sceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

void Engine::SetActiveScene(Scene* s) {
  // Null and scenes no longer loaded are ignored, leaving the active scene as it was.
  if (s && s->loaded_) active_ = s;
}

std::vector<std::string> Engine::LoadedSceneNames() const {
  std::vector<std::string> out;
  for (auto& s : scenes_) out.push_back(s->name_);
  return out;
}

void Engine::ProgressSceneOps() {
  // Each load reports 0.3, 0.6, 0.9 on successive frames and holds at 0.9
  // until activation is allowed; then it builds its scene.
  auto ops = ops_;
  // A copy, since builders and completions may queue further operations; those wait for the next
  // frame.
  for (auto& op : ops) {
    if (op->done_) continue;
    switch (op->kind_) {
      case AsyncOp::Kind::Load:
        if (op->progress_ < 0.9f) {
          op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
        } else if (op->allowActivation_) {
          ActivateScene(*op);
        }
        break;
      case AsyncOp::Kind::Unload: {
        Scene* s = nullptr;
        for (auto& owned : scenes_)
          if (owned.get() == op->target_) s = owned.get();
        if (s) {
          while (!s->roots_.empty()) Destroy(s->roots_.back().get());
          s->loaded_ = false;
          for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
            if (it->get() == s) {
              auto owned = std::move(*it);
              scenes_.erase(it);
              // The earliest loaded of the remaining scenes takes over.
              if (active_ == s) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
              break;
            }
        }
        op->progress_ = 1;
        op->done_ = true;
        break;
      }
      case AsyncOp::Kind::Release:
        op->progress_ = 1;
        op->done_ = true;
        break;
    }
    if (op->done_) {
      // Moved out first, so each completion runs once and after the operation reads as done.
      auto fns = std::move(op->completed_);
      for (auto& fn : fns) RunGuarded("the completion of a scene operation", op->scene_, fn);
    }
  }
  std::erase_if(ops_, [](const std::shared_ptr<AsyncOp>& op) { return op->done_; });
}

// --- Calls by name ----------------------------------------------------------------

void Engine::InvokeLater(Component* owner, std::string method, float delay, float period) {
  invokes_.push_back({MakeRef(owner), owner, std::move(method), time_ + std::max(0.f, delay), frame_ + 1, period,
                      ++invokeSeq_});
}

bool Engine::IsInvokePending(const Component* owner, std::string_view method) const {
  // The live handle is tested along with the address, which a later component could reuse.
  for (auto& inv : invokes_)
    if (!inv.cancelled && inv.ownerRaw == owner && inv.owner && (method.empty() || inv.method == method)) return true;
  return false;
}

void Engine::CancelInvokes(const Component* owner, std::string_view method) {
  // Only marks the entries; erasing them would shift the indexes of a running RunInvokes, which
  // sweeps them out at its end.
  for (auto& inv : invokes_)
    if (inv.ownerRaw == owner && (method.empty() || inv.method == method)) inv.cancelled = true;
}

void Engine::RunInvokes() {
  // Fixed beforehand, so invokes added by the calls are not visited in this pass.
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    if (invokes_[i].minFrame > frame_ || invokes_[i].due > time_ + 1e-7) continue;
    Component* c = invokes_[i].owner.get();
    std::string method = invokes_[i].method;
    if (!c) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (invokes_[i].period > 0) {
      invokes_[i].due += invokes_[i].period;
      // Missed periods are dropped, not caught up. With due 1.0, period 0.5 and time 2.2, the sum
      // 1.5 is already past, so the next call is due at 2.7.
      if (invokes_[i].due <= time_) invokes_[i].due = time_ + invokes_[i].period;
    } else {
      // Marked before the call, so inside the method it no longer reads as pending and may be
      // requested anew.
      invokes_[i].cancelled = true;
    }
    // The call may add invokes: index access stays valid.
    const std::string step = "the invoked method \"" + method + "\"";
    // Taken before the call, which may destroy the component.
    const std::string owner = c->object().name();
    RunGuarded(step.c_str(), owner, [&] { c->CallMethod(method); });
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

// --- Frame ---------------------------------------------------------------------

void Engine::RunStarts() {
  // A Start step may create components with starts of their own; the loop runs until none are
  // queued.
  while (!pendingStart_.empty()) {
    auto queued = std::move(pendingStart_);
    pendingStart_.clear();
    // Destroyed entries leave the batch before it is sorted: the order
    // compares live components only.
    std::vector<std::pair<Component*, std::weak_ptr<Lifetime>>> batch;
    batch.reserve(queued.size());
    for (Component* c : queued)
      if (!c->destroyed_) batch.emplace_back(c, c->life_);
    // Stable, so components of equal start order keep the order in which they were queued.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const auto& a, const auto& b) { return a.first->StartOrder() < b.first->StartOrder(); });
    for (auto& [c, life] : batch) {
      if (life.expired()) continue;  // destroyed by an earlier start step
      // Cleared even if the start is skipped below, so that Wake can queue the component again
      // once it is enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      c->RunStep("Start", &Component::Start);
    }
  }
}

void Engine::RunComponentStep(StepKind kind) {
  if (stepListsGeneration_ != componentsGeneration_ || stepListsStale_) {
    // The order must match the values of StepKind, which index the same lists.
    const uint8_t idle[] = {Component::kIdleUpdate, Component::kIdleFixedUpdate, Component::kIdleLateUpdate};
    for (int k = 0; k < 3; ++k) {
      stepLists_[k].clear();
      for (Component* c : components_)
        if (c && !(c->idleSteps_ & idle[k])) stepLists_[k].push_back(c);
    }
    stepListsGeneration_ = componentsGeneration_;
    stepListsStale_ = false;
  }
  // Components added during the pass wait for the next one; one destroyed
  // during it stays readable to the end of the frame and is skipped.
  const std::vector<Component*>& list = stepLists_[kind];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->started_) continue;
    switch (kind) {
      case kUpdateStep:
        if (!c->enabledCalled_) continue;
        c->RunStep("Update", &Component::Update);
        // An idle bit found set after the call means the component can leave this list at the next
        // rebuild. The list itself is not touched during the pass.
        if (c->idleSteps_ & Component::kIdleUpdate) stepListsStale_ = true;
        break;
      case kFixedUpdateStep:
        if (!c->IsActiveAndEnabled()) continue;
        c->RunStep("FixedUpdate", &Component::FixedUpdate);
        if (c->idleSteps_ & Component::kIdleFixedUpdate) stepListsStale_ = true;
        break;
      case kLateUpdateStep:
        if (!c->enabledCalled_) continue;
        c->RunStep("LateUpdate", &Component::LateUpdate);
        if (c->idleSteps_ & Component::kIdleLateUpdate) stepListsStale_ = true;
        break;
    }
  }
}

void Engine::Step(double dt) {
  ++frame_;
  time_ += dt;
  deltaTime_ = static_cast<float>(dt);
  scheduler_.BeginFrame(frame_, time_);
  Log::Flush();
  if (http_) RunGuarded("the delivery of HTTP answers", {}, [&] { http_->Poll(); });
  for (auto& s : systems_) RunGuarded("a system's input step", {}, [&] { s->Input(); });

  int ticks = 0;
  // Fixed time catches up in whole ticks and the rest carries over. With a tick of 0.02 and both
  // clocks at 0, a frame of 0.05 runs two ticks and leaves 0.01.
  while (fixedTime_ + fixedDeltaTime() <= time_ + 1e-9 && ticks < 10) {
    fixedTime_ += fixedDeltaTime();
    ++ticks;
    // FixedUpdate skips components not yet started, so starts come before every tick.
    RunStarts();
    RunComponentStep(kFixedUpdateStep);
    scheduler_.RunFixedTick();
  }
  // At the cap the backlog is dropped. A frame of 1 second at 0.02 would need 50 ticks: it runs 10
  // and forgets the rest, so slow frames cannot pile up ever more work.
  if (ticks == 10) fixedTime_ = time_;

  RunStarts();
  RunComponentStep(kUpdateStep);
  // By index, because a destroy step may add delayed destroys and move the array.
  for (size_t i = 0; i < delayedDestroys_.size(); ++i)
    if (delayedDestroys_[i].due <= time_ + 1e-7) {
      if (Object* o = delayedDestroys_[i].target.get()) Destroy(o);
      delayedDestroys_[i].target.reset();
    }
  // Also removes entries whose object was destroyed before its time.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  RunInvokes();
  scheduler_.RunFrameWaits();
  for (auto& s : systems_) RunGuarded("a system's animation step", {}, [&] { s->Animate(); });
  RunComponentStep(kLateUpdateStep);
  scheduler_.RunEndOfFrame();
  ProgressSceneOps();
  RunStarts();  // a scene activated this frame is started before it is drawn
  for (auto& s : systems_) RunGuarded("a system's drawing step", {}, [&] { s->Draw(); });
  // Last, because steps, routines and systems above may still hold pointers to what was destroyed
  // in this frame.
  FreeGraveyard();
}

void Engine::Advance(double seconds, double dt) {
  // The margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1 and would
  // otherwise take an eleventh. Whole steps only, so 1 second at 0.3 ends at 1.2. With seconds
  // above zero, dt must be too, or the loop never ends.
  double end = time_ + seconds - 1e-9;
  while (time_ < end) Step(dt);
}

double Engine::NextWake() const {
  double next = scheduler_.NextWake();
  if (next < 0) return next;
  // Scene operations advance by frames, not by time, so no wake time can be given while any are
  // queued.
  if (!ops_.empty()) return -1;
  for (auto& inv : invokes_)
    if (!inv.cancelled) next = std::min(next, inv.due);
  for (auto& d : delayedDestroys_) next = std::min(next, d.due);
  return next;
}

void Engine::FreeGraveyard() {
  componentGraveyard_.clear();
  graveyard_.clear();
  // Compact the component slots once enough of them are empty.
  size_t empty = std::count(components_.begin(), components_.end(), nullptr);
  // Both conditions keep compaction rare. With 100 empty slots of 180 it runs, with 100 of 250 it
  // does not.
  if (empty > 64 && empty * 2 > components_.size()) {
    std::erase(components_, nullptr);
    ++componentsGeneration_;
    // DestroyComponents finds entries by slot number, so each must follow its component to the new
    // place.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
  }
}

}  // namespace platform
