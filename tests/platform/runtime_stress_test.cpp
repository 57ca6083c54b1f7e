// A seeded random script of object creation, destruction, activation,
// reparenting, routine starts and scene loads and unloads, checked after
// every frame: no destroyed object is reachable, and no routine of a
// destroyed or inactive owner ran. Run it with another seed:
//   MM_STRESS_SEED=123 test_platform --gtest_filter='RuntimeStress*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

class Stress;

// Its hooks call back into the script, so objects are destroyed, moved and deactivated while the
// engine is in the middle of an update, a disable or a destroy. Spawned copies take over the
// template actor's fields.
struct Actor : ComponentOf<Actor> {
  Stress* stress = nullptr;
  bool selfDestructs = false;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
};

// Owns the engine and the one random generator behind every choice, which is why a seed repeats a
// run. Adding, removing or reordering a single Pick changes everything that follows it.
class Stress {
 public:
  explicit Stress(uint32_t seed) : rng_(seed) {
    Log::SetEcho(false);
    for (const char* name : {"Base", "A", "B", "C"}) {
      // The build function runs at each load, long after this loop, so name is captured by value;
      // it points to a string literal, which stays valid.
      engine_.RegisterScene(name, [this, name](Scene& s) {
        const int count = 1 + Pick(4);
        for (int i = 0; i < count; ++i) {
          Object* o = engine_.CreateObjectIn(s, std::string(name) + "-" + std::to_string(i));
          AddActor(o);
          if (Pick(2)) AddActor(engine_.CreateObject("child", o));
        }
      });
    }
    engine_.LoadSceneNow("Base");
    tmpl_ = engine_.CreateTemplate("template");
    AddActor(engine_.CreateObject("part", tmpl_));
    AddActor(tmpl_);
  }

  // Gives 0 to n - 1. n must be at least 1, because the distribution needs a range that is not
  // empty, so callers check for empty lists first.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Called by a routine each time it goes on after a wait.
  void Resumed(const Ref<Actor>& owner) {
    ++resumes_;
    Actor* a = owner.get();
    if (!a) {
      // ADD_FAILURE does not stop the test, so this count is what makes the main loop end after
      // the current frame.
      ++violations_;
      ADD_FAILURE() << "a routine of a destroyed owner ran (frame " << engine_.frameCount() << ")";
    } else if (!a->object().activeInHierarchy()) {
      ++violations_;
      ADD_FAILURE() << "a routine of an inactive owner ran (frame " << engine_.frameCount() << ")";
    }
  }

  // The actor may be destroyed or inactive on return, so callers must not touch it afterwards.
  // Three of the eight draws do nothing.
  void Act(Actor* from) {
    // What game code does from inside its steps and routines.
    switch (Pick(8)) {
      case 0: engine_.Destroy(&from->object()); break;
      case 1: from->object().SetActive(false); break;
      case 2: DestroySomething(); break;
      case 3: StartOn(RandomActor()); break;
      case 4: Reparent(); break;
      case 5: from->SetEnabled(!from->enabled()); break;
      default: break;
    }
  }

  // One to six changes from outside, then one engine step in which hooks and routines make their
  // own, then the check. A quarter of the steps are long ones.
  void Frame() {
    const int ops = 1 + Pick(6);
    for (int i = 0; i < ops; ++i) Op();
    engine_.Step(Pick(4) == 0 ? 0.05 : 1.0 / 60);
    Check();
  }

  Engine& engine() { return engine_; }
  int violations() const { return violations_; }
  long resumes() const { return resumes_; }
  long checkedObjects() const { return checkedObjects_; }

 private:
  Actor* AddActor(Object* o) {
    auto* a = o->AddComponent<Actor>();
    a->stress = this;
    a->selfDestructs = Pick(10) == 0;
    return a;
  }

  // Walks the trees of the loaded scenes with a stack of its own. Templates are in no scene, so
  // the random picks never hit the shared template or its parts.
  std::vector<Object*> LiveObjects() const {
    std::vector<Object*> out;
    for (size_t i = 0; i < engine_.loadedSceneCount(); ++i) {
      Scene* s = engine_.sceneAt(i);
      std::vector<Object*> stack;
      for (size_t r = 0; r < s->rootCount(); ++r) stack.push_back(s->root(r));
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (size_t c = 0; c < o->childCount(); ++c) stack.push_back(o->child(c));
      }
    }
    return out;
  }

  Object* RandomObject() {
    auto all = LiveObjects();
    return all.empty() ? nullptr : all[Pick(static_cast<int>(all.size()))];
  }

  Actor* RandomActor() {
    Object* o = RandomObject();
    return o ? o->GetComponent<Actor>() : nullptr;
  }

  void DestroySomething() {
    Object* o = RandomObject();
    if (!o) return;
    // One third goes for the component alone, one sixth (2/3 of 1/4) for a delayed destroy, and
    // half for an immediate one. During the delay the object can still be moved, deactivated or
    // destroyed by other steps.
    if (Pick(3) == 0) {
      if (auto* a = o->GetComponent<Actor>()) engine_.Destroy(a);
    } else if (Pick(4) == 0) {
      engine_.Destroy(o, 0.05f);
    } else {
      engine_.Destroy(o);
    }
  }

  void Reparent() {
    Object* o = RandomObject();
    if (!o) return;
    switch (Pick(4)) {
      case 0: o->SetParent(nullptr); break;
      case 1:  // under the template (kept small, it is copied whole): inactive
        if (tmpl_->childCount() < 4) o->SetParent(tmpl_);
        break;
      // The new parent is drawn freely, so it can be null, the object itself or one of its own
      // descendants; SetParent has to cope with each.
      default: o->SetParent(RandomObject(), Pick(2) == 0); break;
    }
  }

  void StartOn(Actor* a) {
    if (!a) return;
    // The owner is not checked for being active, so refused starts are part of the script too.
    a->StartRoutine(Body(this, MakeRef(a), 0));
  }

  // Static, with all it needs passed by value, so the frame holds its own handle to the owner and
  // never depends on the actor still existing.
  static Routine Body(Stress* t, Ref<Actor> self, int depth) {
    const int steps = 1 + t->Pick(6);
    for (int i = 0; i < steps; ++i) {
      switch (t->Pick(8)) {
        case 0: co_await NextFrame{}; break;
        case 1: co_await WaitSeconds{0.01f * static_cast<float>(t->Pick(10))}; break;
        case 2: co_await WaitSeconds{0}; break;
        // Draws on every check, so the wait lasts a random number of checks, and each one moves
        // the shared random sequence on.
        case 3: co_await WaitUntil{[t] { return t->Pick(3) == 0; }}; break;
        case 4: co_await EndOfFrame{}; break;
        case 5: co_await FixedTick{}; break;
        case 6:
          // Limits the nesting: bodies run at depths 0 to 3, so at most four are waiting on each
          // other.
          if (depth < 3) {
            co_await Body(t, self, depth + 1);
          } else {
            co_await NextFrame{};
          }
          break;
        default: co_await WaitUntil{[] { return true; }}; break;
      }
      t->Resumed(self);  // every wait, suspending or not, is a point the rule guards
      // Looked up afresh after each wait. Act may take the owner away, and the loop then goes on
      // to its next wait, where the routine has to end.
      if (Actor* a = self.get()) t->Act(a);
    }
  }

  void Op() {
    switch (Pick(12)) {
      case 0:
      case 1: {
        Object* parent = Pick(3) ? RandomObject() : nullptr;
        Object* o = engine_.CreateObject("made", parent);
        // Deactivated before the actor is added, so some components begin their life on an
        // inactive object.
        if (Pick(5) == 0) o->SetActive(false);
        AddActor(o);
        break;
      }
      case 2: DestroySomething(); break;
      case 3:
        if (Object* o = RandomObject()) o->SetActive(!o->activeSelf());
        break;
      case 4: Reparent(); break;
      case 5:
      case 6: StartOn(RandomActor()); break;
      // Picks A, B or C. One load in four is asked for without permission to activate, so held
      // loads are mixed in.
      case 7: engine_.LoadSceneAsync(std::string(1, static_cast<char>('A' + Pick(3))), Pick(4) != 0); break;
      case 8:
        // Scene 0 is never chosen: with three loaded, 1 + Pick(2) gives 1 or 2. At least one scene
        // therefore stays, which the Pick over the scene count further down relies on.
        if (engine_.loadedSceneCount() > 1)
          engine_.UnloadSceneAsync(engine_.sceneAt(1 + Pick(static_cast<int>(engine_.loadedSceneCount()) - 1)));
        break;
      case 9: engine_.Spawn(*tmpl_, Pick(2) ? RandomObject() : nullptr); break;
      case 10:
        // Actors register no method of this name, so the queued call has nothing to run when it
        // comes due.
        if (Actor* a = RandomActor()) a->Invoke("Nothing", 0.01f * Pick(5));
        break;
      default:
        if (Actor* a = RandomActor()) a->SetEnabled(!a->enabled());
        break;
    }
    // Keep the world small enough to stay quick.
    while (LiveObjects().size() > 250) {
      Scene* s = engine_.sceneAt(Pick(static_cast<int>(engine_.loadedSceneCount())));
      // Takes the root's whole subtree, so the count can fall by many at once. A scene without
      // roots is passed over and another one drawn.
      if (s->rootCount() > 0) engine_.Destroy(s->root(Pick(static_cast<int>(s->rootCount()))));
    }
  }

  // A failed ASSERT only returns from this function, so the test loop has to look for the fatal
  // failure itself.
  void Check() {
    for (size_t i = 0; i < engine_.loadedSceneCount(); ++i) {
      Scene* s = engine_.sceneAt(i);
      std::vector<Object*> stack;
      for (size_t r = 0; r < s->rootCount(); ++r) stack.push_back(s->root(r));
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        ++checkedObjects_;
        ASSERT_FALSE(o->destroyed()) << "a destroyed object is reachable from scene " << s->name();
        ASSERT_TRUE(o->SelfRef()) << "a reachable object's handle reads empty";
        ASSERT_EQ(o->scene(), s) << "an object reads another scene than the one holding it";
        for (auto& c : o->components()) ASSERT_FALSE(c->destroyed()) << "a destroyed component is reachable";
        for (size_t c = 0; c < o->childCount(); ++c) stack.push_back(o->child(c));
      }
    }
    // Checks the lookup by type separately from the tree walk, since it must leave out inactive
    // objects, which the walk does visit.
    for (Actor* a : engine_.FindAllOfType<Actor>()) {
      ASSERT_FALSE(a->destroyed());
      ASSERT_TRUE(a->object().activeInHierarchy());
    }
  }

  Engine engine_{EngineOptions{}};
  std::mt19937 rng_;
  Object* tmpl_ = nullptr;
  int violations_ = 0;
  long resumes_ = 0;
  long checkedObjects_ = 0;
};

void Actor::Update() {
  if (selfDestructs && stress->Pick(50) == 0) stress->Act(this);
}
void Actor::OnDisable() {
  // Game code that starts work while going away must not outlive it.
  if (stress->Pick(4) == 0) StartRoutine([](Stress* t, Ref<Actor> self) -> Routine {
    co_await NextFrame{};
    t->Resumed(self);
  }(stress, MakeRef(this)));
}
// Lets changes start from within a destroy, including further destroys and routine starts on other
// actors.
void Actor::OnDestroy() {
  if (stress->Pick(6) == 0) stress->Act(this);
}

TEST(RuntimeStressTest, TenThousandRandomFramesLeaveNothingDestroyedReachableAndNoStrayRoutine) {
  uint32_t seed = 20261224;
  // Text that is not a number reads as 0, so it runs with seed 0.
  if (const char* s = std::getenv("MM_STRESS_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (MM_STRESS_SEED=" + std::to_string(seed) + " repeats this run)");
  Stress stress(seed);
  for (int frame = 0; frame < 10000; ++frame) {
    stress.Frame();
    // Stops at the first bad frame, before its damage can cause further failures that hide the
    // cause.
    if (::testing::Test::HasFatalFailure() || stress.violations() > 0) {
      FAIL() << "stopped at frame " << frame << " of seed " << seed;
    }
  }
  EXPECT_EQ(stress.violations(), 0);
  // The script really exercised routines and a populated world.
  EXPECT_GT(stress.resumes(), 1000);
  // Over 10000 frames this asks for more than ten objects checked per frame on average, so a
  // script that emptied its world could not pass.
  EXPECT_GT(stress.checkedObjects(), 100000);
}

}  // namespace
