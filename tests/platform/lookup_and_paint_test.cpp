// Type lookups follow components as they come and go, the frame steps reach
// the components that have work in them, and the canvas painter leaves out
// what lies far off the canvas but keeps what shows, following the
// components of each object as they come and go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/renderer2d.h"
#include "platform/ui.h"
#include "world2d_fixture.h"

namespace {

using platform::Object;
using world2d_test::World2DTest;

// Writes its name into the log in each step it overrides.
struct Stepper : platform::ComponentOf<Stepper> {
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> onUpdate;
  bool late = false;

 protected:
  void Update() override {
    log->push_back(name);
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (late) log->push_back(name + " late");
  }
};
struct FixedOnly : platform::ComponentOf<FixedOnly> {
  int ticks = 0;

 protected:
  void FixedUpdate() override { ++ticks; }
};
struct Idle : platform::ComponentOf<Idle> {};

// A scene holding one full-screen canvas, loaded; returns the canvas.
Object* LoadCanvas(platform::Engine& engine) {
  engine.RegisterScene("Screen", [](platform::Scene& s) {
    Object* canvas = platform::Engine::Current()->CreateObjectIn(s, "canvas");
    canvas->AddComponent<platform::RectTransform>()->Stretch();
    canvas->AddComponent<platform::Canvas>();
  });
  engine.LoadSceneNow("Screen");
  return engine.FindByName("canvas");
}

TEST_F(World2DTest, TypeLookupsSeeComponentsAddedDisabledAndDestroyedSinceTheLastLookup) {
  Object* a = Make("a", {0, 0, 0});
  auto* first = a->AddComponent<platform::SpriteRenderer>();
  ASSERT_EQ(engine.FindAllOfType<platform::Renderer2D>().size(), 1u);  // a base type finds it too
  Object* b = Make("b", {0, 0, 0});
  auto* second = b->AddComponent<platform::ShapeRenderer>();
  auto all = engine.FindAllOfType<platform::Renderer2D>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], first);  // creation order
  EXPECT_EQ(all[1], second);
  EXPECT_EQ(engine.FindFirstOfType<platform::ShapeRenderer>(), second);
  a->SetActive(false);  // inactive objects are not found, without any component changing
  EXPECT_EQ(engine.FindAllOfType<platform::Renderer2D>(), std::vector<platform::Renderer2D*>{second});
  a->SetActive(true);
  engine.Destroy(second);
  EXPECT_EQ(engine.FindAllOfType<platform::Renderer2D>(), std::vector<platform::Renderer2D*>{first});
  EXPECT_EQ(engine.FindFirstOfType<platform::ShapeRenderer>(), nullptr);
  engine.Destroy(a);
  Frame();
  EXPECT_TRUE(engine.FindAllOfType<platform::Renderer2D>().empty());
}

TEST_F(World2DTest, CanvasGraphicsFarOffTheCanvasPaintNothingAndThoseNearItPaint) {
  Object* canvas = LoadCanvas(engine);
  struct Case {
    const char* name;
    platform::Vec2 centre;  // a 100 x 100 panel, in canvas units
    bool painted;
  };
  const std::vector<Case> cases = {
      {"inside", {960, 540}, true},
      {"half off the left edge", {0, 540}, true},
      {"just past the right edge", {1920 + 60, 540}, true},  // its outline or a long word may still show
      {"its size past the top", {960, 1080 + 150}, true},
      {"far right", {1920 + 200, 540}, false},
      {"far below", {960, -300}, false},
  };
  for (const Case& c : cases) {
    Object* o = platform::CreateUIObject(engine, c.name, canvas);
    auto* rt = platform::RectTransform::Of(*o);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = c.centre;
    rt->sizeDelta = {100, 100};
    o->AddComponent<platform::Panel>()->color = {1, 0, 0, 1};
    // A child inside the canvas still paints under a parent far off it.
    Object* child = platform::CreateUIObject(engine, std::string(c.name) + " child", o);
    auto* crt = platform::RectTransform::Of(*child);
    crt->anchorMin = crt->anchorMax = {0, 0};
    crt->anchoredPosition = {960 - (c.centre.x - 50), 540 - (c.centre.y - 50)};
    crt->sizeDelta = {10, 10};
    child->AddComponent<platform::Panel>();
  }
  Frame();
  auto painted = [&](const std::string& name) {
    for (const auto& cmd : ui->lastFrame().cmds)
      if (cmd.object == name) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(painted(c.name), c.painted);
    // Painted where its own rectangle says, in the middle of the canvas.
    const std::string child = std::string(c.name) + " child";
    ASSERT_TRUE(painted(child));
    const platform::Rect at = platform::RectTransform::Of(*engine.FindByName(child))->CanvasRect();
    EXPECT_NEAR(at.Center().x, 960, 1e-3);
    for (const auto& cmd : ui->lastFrame().cmds)
      if (cmd.object == child) EXPECT_EQ(cmd.dst, at);
  }
}

TEST_F(World2DTest, FrameStepsReachTheComponentsThatHaveWorkInThemInCreationOrder) {
  std::vector<std::string> log;
  auto stepper = [&](Object* o, const std::string& name) {
    auto* s = o->AddComponent<Stepper>();
    s->log = &log;
    s->name = name;
    return s;
  };
  Object* o = Make("o", {0, 0, 0});
  Stepper* a = stepper(o, "a");
  for (int i = 0; i < 50; ++i) o->AddComponent<Idle>();  // nothing to do: they drop out
  Stepper* b = stepper(Make("b", {0, 0, 0}), "b");
  Stepper* c = stepper(o, "c");
  c->late = true;
  auto* fixed = o->AddComponent<FixedOnly>();
  Frame();
  Frame();
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "c late"}));

  // One added during the pass waits for the next frame; one destroyed by
  // an earlier component in the pass is not stepped; a disabled one rests.
  Stepper* d = nullptr;
  bool destroyed = false;
  a->onUpdate = [&] {
    if (!d) d = stepper(o, "d");
  };
  b->onUpdate = [&] {
    if (!destroyed) engine.Destroy(c);
    destroyed = true;
  };
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  Frame();  // d starts before its first step
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
  b->SetEnabled(false);
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d"}));
  b->SetEnabled(true);
  o->SetActive(false);
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));

  // Fixed steps still come at 50 a second to a component that has them.
  o->SetActive(true);
  const int before = fixed->ticks;
  engine.Advance(1.0);
  EXPECT_NEAR(fixed->ticks - before, 50, 1);
}

TEST_F(World2DTest, ThePainterFollowsTheComponentsOfAnObjectAsTheyComeAndGo) {
  Object* o = platform::CreateUIObject(engine, "box", LoadCanvas(engine));
  platform::RectTransform::Of(*o)->Place({0.5f, 0.5f}, {0, 0}, {200, 100});
  auto* first = o->AddComponent<platform::Panel>();
  first->color = {1, 0, 0, 1};
  auto paints = [&] {
    Frame();
    std::vector<platform::DrawCmd> out;
    for (const auto& cmd : ui->lastFrame().cmds)
      if (cmd.object == "box") out.push_back(cmd);
    return out;
  };
  ASSERT_EQ(paints().size(), 1u);
  auto* second = o->AddComponent<platform::Panel>();
  second->color = {0, 0, 1, 1};
  auto cmds = paints();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[1].color.b, 1.f) << "graphics paint in component order";
  engine.Destroy(first);
  cmds = paints();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].color.b, 1.f);
  // A button added later tints what it covers; a press hits the object.
  auto* button = o->AddComponent<platform::Button>();
  button->interactable = false;
  cmds = paints();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_NEAR(cmds[0].color.b, 0.7f, 1e-5);
  EXPECT_EQ(ui->HitTest({960, 540}), o);
  // Without its rectangle the object paints nothing and is not hit.
  engine.Destroy(platform::RectTransform::Of(*o));
  EXPECT_EQ(platform::RectTransform::Of(*o), nullptr);
  EXPECT_TRUE(paints().empty());
  EXPECT_EQ(ui->HitTest({960, 540}), nullptr);
  o->AddComponent<platform::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {200, 100});
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_EQ(ui->HitTest({960, 540}), o);
}

TEST_F(World2DTest, AGroupThatKeepsItsPartsInsideIsSkippedWholeOnlyWhereNoneOfThemWouldPaint) {
  Object* canvas = LoadCanvas(engine);
  // A 100 x 100 group with a glow 20 past its edges, a small badge at a
  // corner and a label; the group promises its parts stay within 20.
  Object* group = platform::CreateUIObject(engine, "group", canvas);
  auto* rt = platform::RectTransform::Of(*group);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->sizeDelta = {100, 100};
  group->AddComponent<platform::Panel>();
  Object* glow = platform::CreateUIObject(engine, "glow", group);
  platform::RectTransform::Of(*glow)->Stretch(-20);
  glow->AddComponent<platform::Panel>();
  Object* badge = platform::CreateUIObject(engine, "badge", group);
  platform::RectTransform::Of(*badge)->Place({1, 1}, {0, 0}, {30, 30});
  badge->AddComponent<platform::Panel>();
  auto frameAt = [&](platform::Vec2 centre, float promise) {
    rt->anchoredPosition = centre;
    rt->childrenInside = promise;
    Frame();
    std::vector<std::pair<std::string, platform::Rect>> drawn;
    for (const auto& cmd : ui->lastFrame().cmds) drawn.emplace_back(cmd.object, cmd.dst);
    return drawn;
  };
  // Along and across each edge, from well inside to far away.
  for (float d : {0.f, 100.f, 190.f, 230.f, 260.f, 300.f, 400.f, 2000.f})
    for (platform::Vec2 centre : {platform::Vec2{-d, 540}, {1920 + d, 540}, {960, -d}, {960, 1080 + d}, {-d, -d}}) {
      SCOPED_TRACE(testing::Message() << centre.x << ", " << centre.y);
      EXPECT_EQ(frameAt(centre, 20), frameAt(centre, -1)) << "the promise changed what is drawn";
    }
  EXPECT_TRUE(frameAt({-2000, 540}, 20).empty());
  EXPECT_EQ(frameAt({960, 540}, 20).size(), 3u);
}

}  // namespace
