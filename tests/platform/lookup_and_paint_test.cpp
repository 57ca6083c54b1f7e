// Type lookups follow components as they come and go, and the canvas
// painter leaves out what lies far off the canvas but keeps what shows.
#include <gtest/gtest.h>

#include "platform/renderer2d.h"
#include "platform/ui.h"
#include "world2d_fixture.h"

namespace {

using platform::Object;
using world2d_test::World2DTest;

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
  engine.RegisterScene("Screen", [](platform::Scene& s) {
    Object* canvas = platform::Engine::Current()->CreateObjectIn(s, "canvas");
    canvas->AddComponent<platform::RectTransform>()->Stretch();
    canvas->AddComponent<platform::Canvas>();
  });
  engine.LoadSceneNow("Screen");
  Object* canvas = engine.FindByName("canvas");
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

}  // namespace
