/*
 * Checks the order in which the engine calls the lifecycle steps of components. Recorder
 * components append their id and step to g_calls, and the tests clear that list before the part
 * they care about, then compare it. Scenes are built by registered functions that run on load;
 * start steps, updates and late updates come with the following Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

std::vector<std::string> g_calls;

struct Recorder : ComponentOf<Recorder> {
  std::string id;
  explicit Recorder(std::string i = "") : id(std::move(i)) {}
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

struct FirstStarter : ComponentOf<FirstStarter> {
  // Lower values start earlier; Recorder doesn't override this and so keeps the default order.
  int StartOrder() const override { return -100; }
  void Start() override { g_calls.push_back("first.Start"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    Log::SetEcho(false);
    // FirstStarter is added last on purpose, so it can only start first through its StartOrder,
    // not by creation order.
    engine.RegisterScene("Main", [](Scene& s) {
      Engine& e = *Engine::Current();
      Object* a = e.CreateObjectIn(s, "a");
      a->AddComponent<Recorder>("a");
      Object* b = e.CreateObjectIn(s, "b");
      b->AddComponent<Recorder>("b");
      b->AddComponent<FirstStarter>();
    });
  }
  Engine engine{EngineOptions{}};
};

TEST_F(LifecycleTest, CreationStepsOfASceneRunBeforeAnyStartAndStartOrderIsHonoured) {
  engine.LoadSceneNow("Main");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  g_calls.clear();
  engine.Step(1.0 / 60);
  // The steps go in passes over all components: every Start, then every Update, then every
  // LateUpdate, with a before b inside a pass.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first.Start", "a.Start", "b.Start", "a.Update", "b.Update",
                                               "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationDisablesAndDestroyDisablesThenDestroys) {
  Scene* s = engine.LoadSceneNow("Main");
  engine.Step(0.016);
  Object* a = s->FindRoot("a");
  g_calls.clear();
  a->SetActive(false);
  engine.Step(0.016);
  EXPECT_EQ(g_calls.front(), "a.OnDisable");
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.Update"), 0);
  a->SetActive(true);
  // Cleared after the reactivation, so its OnEnable doesn't show up in the list for Destroy.
  g_calls.clear();
  Ref<Object> handle = a->SelfRef();
  engine.Destroy(a);
  // Compared without a Step in between: Destroy runs both callbacks before it returns, and the
  // handle is empty from then on.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, ObjectStartingInactiveWakesOnFirstActivation) {
  Scene* s = engine.LoadSceneNow("Main");
  Object* hidden = engine.CreateObjectIn(*s, "hidden");
  // Must come before AddComponent; on an active object the component would wake as soon as it is
  // added.
  hidden->SetActive(false);
  hidden->AddComponent<Recorder>("h");
  engine.Step(0.016);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "h.Awake"), 0);
  g_calls.clear();
  hidden->SetActive(true);
  engine.Step(0.016);
  // Guards the fixed indexes below. Start is searched for instead, as the components of a and b
  // log in the same frame.
  ASSERT_GE(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0], "h.Awake");
  EXPECT_EQ(g_calls[1], "h.OnEnable");
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "h.Start"), g_calls.end());
}

}  // namespace

namespace {

struct ConfigFirst : ComponentOf<ConfigFirst> {
  int StartOrder() const override { return -1000; }
  void Start() override { g_calls.push_back("config.Start"); }
};

TEST_F(LifecycleTest, StartOrderHoldsWithADestroyedComponentInTheBatch) {
  // Queued for its start step, destroyed before it: the rest of the batch
  // keeps its order.
  for (int dead = 0; dead < 3; ++dead) {
    SCOPED_TRACE(dead);
    g_calls.clear();
    // Registers the name again in each round, with dead captured by value, so the doomed object is
    // first, middle and last in turn. For dead = 1 the scene holds r0, dead, r2 and config.
    engine.RegisterScene("Batch", [dead](Scene& s) {
      Engine& e = *Engine::Current();
      for (int i = 0; i < 3; ++i) {
        Object* o = e.CreateObjectIn(s, i == dead ? "dead" : "r" + std::to_string(i));
        o->AddComponent<Recorder>(o->name());
      }
      e.CreateObjectIn(s, "config")->AddComponent<ConfigFirst>();
    });
    Scene* s = engine.LoadSceneNow("Batch");
    // Loading has already woken the components, but their Start waits for the next Step, so this
    // removes one that is still queued.
    engine.Destroy(s->FindRoot("dead"));
    g_calls.clear();
    engine.Step(1.0 / 60);
    ASSERT_FALSE(g_calls.empty());
    // config is created last, so it comes first only if the batch is still sorted by StartOrder
    // after the loss of an entry.
    EXPECT_EQ(g_calls.front(), "config.Start");
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "dead.Start"), 0);
    engine.UnloadSceneAsync(s);
    // Gives the requested unload a frame to run before the next round loads its scene.
    engine.Step(1.0 / 60);
  }
}

}  // namespace
