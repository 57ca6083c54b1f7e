// Animation state machines described by data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/renderer2d.h"
#include "world2d_fixture.h"

using namespace platform;
using world2d_test::World2DTest;
using Mode = AnimCondition::Mode;

namespace {
// Shared by the hooks of all states, so the order of calls across states can be compared as one
// list. SetUp empties it for each test.
std::vector<std::string> g_log;

struct Hook : StateHook {
  // Only entering logs the full path and the layer index; the other hooks log the short name. The
  // expected lists below depend on these exact strings.
  void OnStateEnter(Animator&, const StateInfo& s, int l) override { g_log.push_back("enter " + s.fullPath + " " + std::to_string(l)); }
  void OnStateUpdate(Animator&, const StateInfo& s, int) override { g_log.push_back("update " + s.name); }
  void OnStateMove(Animator&, const StateInfo& s, int) override { g_log.push_back("move " + s.name); }
  void OnStateExit(Animator&, const StateInfo& s, int) override { g_log.push_back("exit " + s.name); }
};

struct EventTarget : ComponentOf<EventTarget> {
  int calls = 0;
  // Clip events find their method by this registered name, so it must match the "Pop" given to the
  // talk clip.
  void Awake() override { RegisterMethod("Pop", [this] { ++calls; }); }
};

std::shared_ptr<AnimClip> Clip(std::string name, float length, bool loop, std::vector<AnimTrack> tracks = {}) {
  auto c = std::make_shared<AnimClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->tracks = std::move(tracks);
  return c;
}

// Idle <-> Drag by a bool; Accept by a trigger from any state, back to
// Idle at its end; Big while a float is above 1; Five while an int is 5.
std::shared_ptr<AnimatorController> OptionController(std::shared_ptr<StateHook> hook) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "OptionAnim";
  c->parameters = {{"Drag", AnimParamType::Bool},
                   {"Accept", AnimParamType::Trigger},
                   {"size", AnimParamType::Float},
                   {"count", AnimParamType::Int}};
  AnimLayer base;
  // The layer's name is left at its default, which the tests expect to read "Base Layer" in full
  // paths. Big and Five have no clip and no transition of their own leading out.
  base.states = {{"Idle", Clip("idle", 1, true), 1, {hook}},
                 {"Drag", Clip("drag", 0.5f, false, {{"", AnimProperty::Scale, {{0, 1}, {0.5f, 1.2f}}}}), 1, {hook}},
                 {"Accept", Clip("accept", 0.4f, false, {{"", AnimProperty::PositionY, {{0, 0}, {0.2f, 1}, {0.4f, 0}}}}), 1, {hook}},
                 {"Big", nullptr, 1, {}},
                 {"Five", nullptr, 1, {}}};
  // An empty source name stands for any state. The row from Accept has no condition and leaves at
  // exit time 1, the end of its 0.4 s clip.
  base.transitions = {{"Idle", "Drag", {{"Drag", Mode::If}}},
                      {"Drag", "Idle", {{"Drag", Mode::IfNot}}},
                      {"", "Accept", {{"Accept", Mode::If}}},
                      {"Accept", "Idle", {}, true, 1},
                      {"Idle", "Big", {{"size", Mode::Greater, 1}}},
                      {"Idle", "Five", {{"count", Mode::Equals, 5}}}};
  c->layers.push_back(base);
  return c;
}
}  // namespace

class AnimatorTest : public World2DTest {
 protected:
  void SetUp() override {
    World2DTest::SetUp();
    g_log.clear();
    obj = Make("option", {0, 0, 0});
    anim = obj->AddComponent<Animator>();
    anim->SetController(OptionController(std::make_shared<Hook>()));
  }
  Object* obj = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ParametersOfEveryKindDriveTransitionsAndTriggersAreUsedUp) {
  Frame();
  EXPECT_TRUE(anim->CurrentState().IsName("Base Layer.Idle"));
  // The rows run in order on one animator, each starting in the state the row before left behind.
  // The last one calls Play to get out of Big, and puts size back to 0 so that only the count
  // condition can fire from Idle.
  struct Case {
    std::function<void()> set;
    std::string state;
  } cases[] = {
      {[&] { anim->SetBool("Drag", true); }, "Drag"},
      {[&] { anim->SetBool("Drag", false); }, "Idle"},
      {[&] { anim->SetTrigger("Accept"); }, "Accept"},
      {[&] {}, "Accept"},  // still playing: the exit time is not reached
      {[&] { engine.Advance(0.4); }, "Idle"},
      {[&] { anim->SetFloat("size", 0.5f); }, "Idle"},
      {[&] { anim->SetFloat("size", 1.5f); }, "Big"},
      {[&] { anim->Play("Idle"); anim->SetFloat("size", 0); anim->SetInt("count", 5); }, "Five"},
  };
  for (auto& c : cases) {
    c.set();
    Frame();
    EXPECT_EQ(anim->CurrentState().name, c.state);
  }
  EXPECT_FALSE(anim->GetBool("Accept"));  // used by its transition
  EXPECT_EQ(anim->GetInt("count"), 5);
  EXPECT_FLOAT_EQ(anim->GetFloat("size"), 0);
  // Unknown or mistyped names change nothing and say so.
  Log::ClearRecent();
  anim->SetBool("Nope", true);
  // Drag is a bool and is false at this point; were the 1 converted and stored, GetBool below
  // would return true.
  anim->SetFloat("Drag", 1);
  EXPECT_TRUE(Log::Contains("has no parameter Nope"));
  EXPECT_FALSE(anim->GetBool("Drag"));
}

TEST_F(AnimatorTest, HooksRunOnEnterUpdateMoveAndExitAndUpdateRunsAtSpeedZero) {
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter Base Layer.Idle 0", "update Idle", "move Idle"}));
  g_log.clear();
  anim->speed = 0;
  // Speed 0 stops the clip's time but not the hooks, and the state isn't entered a second time.
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"update Idle", "move Idle"}));
  g_log.clear();
  anim->speed = 1;
  anim->SetBool("Drag", true);
  Frame();
  // The switch completes within one frame: the old state exits without a last update, and the new
  // one is entered, updated and moved at once.
  EXPECT_EQ(g_log, (std::vector<std::string>{"exit Idle", "enter Base Layer.Drag 0", "update Drag", "move Drag"}));
  EXPECT_EQ(anim->CurrentState().fullPathHash, StateInfo::Hash("Base Layer.Drag"));
  EXPECT_FLOAT_EQ(anim->CurrentState().length, 0.5f);
}

TEST_F(AnimatorTest, ClipsChangeTheRestPoseAndComposeWithCodeThatMovesTheObject) {
  Frame();
  anim->SetTrigger("Accept");
  engine.Step(0.1);  // enters Accept and plays 0.1 s of it
  // The height runs from 0 to 1 over the first 0.2 s, so 0.1 s gives 0.5.
  EXPECT_NEAR(obj->position().y, 0.5f, 1e-4);
  // The y written back already contains the animated 0.5. The next step must still reach 1; taking
  // 0.5 as a new rest height would give 1.5.
  obj->SetPosition({3, obj->position().y, 0});  // code moves the object meanwhile
  engine.Step(0.1);
  EXPECT_NEAR(obj->position().y, 1, 1e-4);
  EXPECT_EQ(obj->position().x, 3);
  engine.Advance(0.5);
  EXPECT_NEAR(obj->position().y, 0, 1e-4);  // back at rest, at the new x
  EXPECT_EQ(obj->position().x, 3);
  // A scale clip held at its end, then taken back when disabled.
  anim->SetBool("Drag", true);
  engine.Advance(1);
  // The clip doesn't loop and ends after 0.5 s, so after 1 s its last key, 1.2, is held.
  EXPECT_NEAR(obj->localScale().x, 1.2f, 1e-4);
  EXPECT_FALSE(anim->Moving());  // a finished clip no longer changes anything
  anim->SetEnabled(false);
  EXPECT_NEAR(obj->localScale().x, 1, 1e-4);
}

TEST_F(AnimatorTest, LayersBlendByWeightAndClipEventsCallMethodsByName) {
  auto target = obj->AddComponent<EventTarget>();
  // Works on a copy of the controller with one more layer, so the base layer keeps index 0 and the
  // new one gets 1.
  auto c = std::make_shared<AnimatorController>(*anim->controller);
  // Both keys are 2, so x doesn't depend on the clip's time, only on the layer weight: 0.5 gives
  // 1, 1 gives 2 and 0 gives 0.
  auto talk = Clip("talk", 1, true, {{"", AnimProperty::PositionX, {{0, 2}, {1, 2}}}});
  talk->events = {{0.5f, "Pop"}};
  AnimLayer layer;
  layer.name = "Talk Layer";
  layer.defaultWeight = 0.5f;
  layer.states = {{"Talking", talk}};
  c->layers.push_back(layer);
  anim->SetController(c);
  EXPECT_EQ(anim->LayerIndex("Talk Layer"), 1);
  EXPECT_EQ(anim->LayerIndex("Eye Layer"), -1);
  Frame();
  EXPECT_NEAR(obj->position().x, 1, 1e-4);  // half of the layer's 2
  anim->SetLayerWeight(1, 1);
  Frame();
  EXPECT_NEAR(obj->position().x, 2, 1e-4);
  // The event sits at 0.5 s in a 1 s loop: it is passed at 0.5 and 1.5 s, and the next would come
  // at 2.5 s.
  engine.Advance(2.1);
  EXPECT_EQ(target->calls, 2);  // once a loop
  anim->SetLayerWeight(1, 0);
  Frame();
  EXPECT_NEAR(obj->position().x, 0, 1e-4);
}
