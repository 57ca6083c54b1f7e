// Moving subtrees between scenes, and what a newly activated scene looks
// like on its first drawn frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

struct Probe : ComponentOf<Probe> {
  bool started = false;
  int ticks = 0;
  void Start() override { started = true; }
  void Update() override { ++ticks; }
};

class SceneTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    engine.RegisterScene("Base", [](Scene& s) { Engine::Current()->CreateObjectIn(s, "keep"); });
    engine.RegisterScene("Screen", [](Scene& s) {
      Engine& e = *Engine::Current();
      Object* top = e.CreateObjectIn(s, "top");
      Object* mid = e.CreateObject("mid", top);
      e.CreateObject("leaf", mid)->AddComponent<Probe>();
    });
    base = engine.LoadSceneNow("Base");
  }
  Engine engine{EngineOptions{}};
  Scene* base = nullptr;
};

TEST_F(SceneTreeTest, AMovedSubtreeBelongsToItsNewSceneAndOutlivesTheOldOne) {
  Scene* screen = engine.LoadSceneNow("Screen");
  engine.Step(0.02);
  Object* mid = screen->Find("mid");
  Object* leaf = screen->Find("leaf");
  ASSERT_TRUE(mid && leaf);
  Ref<Object> leafRef = leaf->SelfRef();

  // To the top: it stays in its own scene, not the active one.
  engine.SetActiveScene(base);
  mid->SetParent(nullptr);
  mid->SetParent(nullptr);  // already at the top: nothing changes
  EXPECT_EQ(mid->parent(), nullptr);
  EXPECT_EQ(mid->scene(), screen);
  EXPECT_EQ(leaf->scene(), screen);
  // Under an object of the base scene: the whole subtree reads the scene
  // of its new root.
  mid->SetParent(base->FindRoot("keep"));
  EXPECT_EQ(mid->scene(), base);
  EXPECT_EQ(leaf->scene(), base);

  engine.UnloadSceneAsync(screen);
  int before = leaf->GetComponent<Probe>()->ticks;
  engine.Step(0.02);
  engine.Step(0.02);
  ASSERT_TRUE(leafRef) << "the moved subtree survives the unload of the scene it came from";
  EXPECT_EQ(leaf->scene(), base);
  EXPECT_EQ(engine.FindFirstOfType<Probe>(), leaf->GetComponent<Probe>());
  EXPECT_GT(leaf->GetComponent<Probe>()->ticks, before);
  EXPECT_EQ(engine.LoadedSceneNames(), (std::vector<std::string>{"Base"}));
}

TEST_F(SceneTreeTest, TemplatesAreTemplatesThroughoutTheirTree) {
  Object* tmpl = engine.CreateTemplate("card");
  Object* part = engine.CreateObject("face", tmpl);
  auto* probe = part->AddComponent<Probe>();
  EXPECT_TRUE(part->isTemplate());
  EXPECT_FALSE(part->activeInHierarchy());
  engine.Advance(0.1);
  EXPECT_FALSE(probe->started) << "template components never wake";

  Object* copy = engine.Spawn(*tmpl);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->child(0)->isTemplate());
  EXPECT_EQ(copy->child(0)->scene(), base);

  // A part of a template moved into a scene comes alive there; a live part
  // moved under a template stops.
  part->SetParent(base->FindRoot("keep"));
  EXPECT_FALSE(part->isTemplate());
  engine.Step(0.02);
  EXPECT_TRUE(probe->started);
  int ticks = probe->ticks;
  part->SetParent(tmpl);
  engine.Advance(0.1);
  EXPECT_EQ(probe->ticks, ticks);
  EXPECT_TRUE(part->isTemplate());
}

TEST_F(SceneTreeTest, ANewlyActivatedSceneIsStartedBeforeItIsFirstDrawn) {
  struct Watch : System {
    Engine* engine;
    std::vector<bool> startedWhenDrawn;
    void Draw() override {
      if (auto* p = engine->FindFirstOfType<Probe>()) startedWhenDrawn.push_back(p->started);
    }
  };
  auto* watch = engine.AddSystem(std::make_unique<Watch>());
  watch->engine = &engine;
  auto op = engine.LoadSceneAsync("Screen");
  engine.Advance(0.2);
  ASSERT_TRUE(op->isDone());
  ASSERT_FALSE(watch->startedWhenDrawn.empty());
  EXPECT_TRUE(watch->startedWhenDrawn.front()) << "no frame shows a scene before its start steps";
}

}  // namespace
