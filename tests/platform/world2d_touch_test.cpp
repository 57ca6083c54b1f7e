// Touch areas: presses through the camera, releases, and overlaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui.h"
#include "world2d_fixture.h"

using namespace platform;
using world2d_test::World2DTest;

namespace {
// One list for all listeners, so that the order of events across objects can be checked as well.
std::vector<std::string> g_seen;

// Writes down each callback as the object's name and the event, which lets a test compare a whole
// sequence at once.
struct Listener : ComponentOf<Listener>, TouchHandler {
  void OnTouchPress() override { g_seen.push_back(object().name() + ".press"); }
  void OnTouchRelease() override { g_seen.push_back(object().name() + ".release"); }
  // The contact has no area once the other side has been destroyed; then only its tag is left to
  // tell what it was.
  void OnOverlapEnter(const Contact& c) override {
    g_seen.push_back(object().name() + ".enter " + (c.area ? c.area->object().name() : "gone:" + c.tag));
  }
  void OnOverlapExit(const Contact& c) override {
    g_seen.push_back(object().name() + ".exit " + (c.area ? c.area->object().name() : "gone:" + c.tag));
  }
};
}  // namespace

class TouchTest : public World2DTest {
 protected:
  // The list is global and outlives each test, so it is emptied here, after the base has made the
  // scene.
  void SetUp() override {
    World2DTest::SetUp();
    g_seen.clear();
  }
  // The listener and the area go on the same object. The default size reaches one unit to each
  // side of the position.
  TouchArea2D* Area(const std::string& name, Vec3 pos, Vec2 size = {2, 2}) {
    Object* o = Make(name, pos);
    o->AddComponent<Listener>();
    auto* a = o->AddComponent<TouchArea2D>();
    a->size = size;
    return a;
  }
};

TEST_F(TouchTest, PressGoesToTheNearestAreaAndReleaseToThePressedOne) {
  Area("back", {0, 0, 0});
  Area("front", {0.5f, 0, -5});
  Area("aside", {5, 0, 0});
  // x = 0.2 lies in both "back" (-1 to 1) and "front" (-0.5 to 1.5). The one with z -5 is nearer
  // to the camera and takes the press.
  Press(Screen({0.2f, 0, 0}));
  Frame();
  EXPECT_EQ(world->pressed()->object().name(), "front");
  Move(Screen({5, 0, 0}));
  Lift(Screen({5, 0, 0}));  // lifted over another area: still the pressed one's release
  Frame();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"front.press", "front.release"}));
  EXPECT_EQ(world->pressed(), nullptr);
  // The pointer in the world at a depth.
  Vec3 p = world->PointerWorld(-5);
  // The pointer stays where it was last lifted, so x is still 5.
  EXPECT_NEAR(p.x, 5, 1e-4);
  EXPECT_EQ(p.z, -5);
}

TEST_F(TouchTest, DisabledAreasEmptyGroundAndUiInFrontTakeNoPress) {
  TouchArea2D* a = Area("a", {0, 0, 0});
  a->SetEnabled(false);
  Press(Screen({0, 0, 0}));
  Lift(Screen({0, 0, 0}));
  Press(Screen({7, 4, 0}));  // nothing there
  Lift(Screen({7, 4, 0}));
  Frame();
  EXPECT_TRUE(g_seen.empty());
  a->SetEnabled(true);
  Object* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  Object* panel = CreateUIObject(engine, "panel", canvas);
  // Stretched over the whole canvas, so the panel covers every point that could be pressed.
  RectTransform::Of(*panel)->Stretch();
  panel->AddComponent<Panel>();
  Press(Screen({0, 0, 0}));
  Lift(Screen({0, 0, 0}));
  Frame();
  EXPECT_TRUE(g_seen.empty());
  // With the panel hidden, the same press reaches the area, which shows that the panel was what
  // had held it back.
  panel->SetActive(false);
  Press(Screen({0, 0, 0}));
  Frame();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a.press"}));
}

TEST_F(TouchTest, OverlapsNeedATriggerAndReportEnterAndExitToBothSides) {
  TouchArea2D* mover = Area("mover", {-5, 0, 0});
  TouchArea2D* plain = Area("plain", {5, 0, 0});
  TouchArea2D* target = Area("target", {0, 0, 0});
  // The only trigger of the three, so "mover" and "plain" can overlap without any report.
  target->isTrigger = true;
  target->object().SetTag("Slot");
  Frame();
  EXPECT_TRUE(g_seen.empty());
  // "mover" now spans -2 to 0 and "target" -1 to 1.
  mover->object().SetPosition({-1, 0, 0});  // over the trigger
  Frame();
  Frame();  // a lasting overlap is reported once
  EXPECT_EQ(g_seen, (std::vector<std::string>{"mover.enter target", "target.enter mover"}));
  g_seen.clear();
  // "mover" spans 3 to 5 and "plain" 4 to 6. Leaving the trigger is reported in the same frame.
  mover->object().SetPosition({4, 0, 0});  // over the plain area only: no triggers, nothing
  Frame();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"mover.exit target", "target.exit mover"}));
  // IsTouching answers from the areas themselves and needs no trigger, although no callback was
  // made for this pair.
  EXPECT_TRUE(mover->IsTouching(*plain));
  g_seen.clear();
  // Disabling, hiding or destroying a side while overlapping ends the overlap.
  mover->object().SetPosition({0, 0, 0});
  Frame();
  // Drops the enter events, so that the next comparison sees only the exits.
  g_seen.clear();
  target->SetEnabled(false);
  Frame();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"mover.exit target", "target.exit mover"}));
  target->SetEnabled(true);
  Frame();
  g_seen.clear();
  engine.Destroy(&target->object());
  Frame();
  // Only one side reports this time, as the listener of "target" went with its object.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"mover.exit gone:Slot"}));
}
