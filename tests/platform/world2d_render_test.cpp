// Camera, world renderers and the order they paint in.
#include <gtest/gtest.h>

#include "platform/renderer2d.h"
#include "platform/text_layout.h"
#include "platform/ui.h"
#include "world2d_fixture.h"

using namespace platform;
using world2d_test::World2DTest;

namespace {
// Makes an opaque white picture without reading a file. The sprite shares ownership of the image,
// and its rect covers all of it.
std::shared_ptr<Sprite> Picture(int w, int h) {
  auto img = std::make_shared<ImageData>();
  img->width = w;
  img->height = h;
  // Four bytes a pixel: 100 x 100 takes 40,000. The cast comes first so that the whole product is
  // worked out as size_t and not as int.
  img->rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  auto s = std::make_shared<Sprite>();
  s->image = img;
  s->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
  return s;
}
}  // namespace

TEST_F(World2DTest, CameraMapsWorldAndScreenBothWays) {
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // At 108 canvas units per world unit, {-3, 1.5} lies 324 left of the centre and 162 above it.
  // The other cases are the centre, the middle of the top edge and the bottom left corner. Canvas
  // y grows upwards.
  struct Case {
    Vec3 world;
    Vec2 screen;
  } cases[] = {{{0, 0, 0}, {960, 540}}, {{0, 5, 0}, {960, 1080}}, {{-3, 1.5f, 0}, {960 - 324, 540 + 162}},
               {{-960.f / 108, -5, 0}, {0, 0}}};
  for (auto& c : cases) {
    Vec3 s = cam->WorldToScreen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.y;
    // The z passed in is the world depth that is wanted, and it comes back unchanged.
    Vec3 back = cam->ScreenToWorld({c.screen.x, c.screen.y, -2});
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
    EXPECT_EQ(back.z, -2);
  }
  // A moved camera shifts the view, and a smaller size zooms in.
  cam->object().SetPosition({2, 1, -10});
  // Size is half the height of the view: 2.5 shows 5 units over 1080, which is 216 canvas units
  // for each.
  cam->orthographicSize = 2.5f;
  Vec3 c = cam->WorldToScreen({2, 1, 0});
  EXPECT_NEAR(c.x, 960, 1e-3);
  EXPECT_NEAR(cam->WorldToScreen({3, 1, 0}).x - c.x, 216, 1e-3);
  EXPECT_NEAR(cam->ViewRect().h, 5, 1e-5);
}

TEST_F(World2DTest, RenderersPaintFarthestFirstThenBySortingOrderAndBeneathTheUi) {
  // The larger z is farther away, so this one is painted first whatever its sorting order. The two
  // near ones share a z, and there the order decides: 1 before 2, against the order in which they
  // were made.
  auto* far = Make("far", {0, 0, 5})->AddComponent<SpriteRenderer>();
  far->sprite = Picture(100, 100);
  auto* nearA = Make("nearA", {1, 0, -1})->AddComponent<ShapeRenderer>();
  nearA->sortingOrder = 2;
  auto* nearB = Make("nearB", {1, 0, -1})->AddComponent<ShapeRenderer>();
  nearB->sortingOrder = 1;
  auto* hidden = Make("hidden", {0, 0, 0})->AddComponent<ShapeRenderer>();
  // An inactive object and, below, a disabled component are separate ways to be left out; neither
  // may appear in the list.
  hidden->object().SetActive(false);
  auto* off = Make("off", {0, 0, 0})->AddComponent<ShapeRenderer>();
  off->SetEnabled(false);
  Object* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  Object* label = CreateUIObject(engine, "label", canvas);
  label->AddComponent<Text>()->text = "hi";
  Frame();
  std::vector<std::string> order;
  // A command without an object name is kept as "?", so that an unexpected one makes the
  // comparison fail instead of going unnoticed.
  for (auto& c : ui->lastFrame().cmds) order.push_back(c.object.empty() ? "?" : c.object);
  EXPECT_EQ(order, (std::vector<std::string>{"far", "nearB", "nearA", "label"}));
}

TEST_F(World2DTest, SpriteIsFittedIntoItsSizeScaledTintedAndTurned) {
  Object* o = Make("pic", {2, 1, 0});
  o->SetLocalScale({2, 2, 1});
  o->SetLocalRotation(30);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = Picture(200, 100);  // 2 x 1 units natural
  r->color = {0.75f, 0.75f, 0.75f, 1};
  // 2 x 1 units doubled by the scale. The bounds are those of the unturned picture; the 30 degrees
  // do not widen them.
  EXPECT_NEAR(r->Bounds().w, 4, 1e-5);
  EXPECT_NEAR(r->Bounds().h, 2, 1e-5);
  // Fitting keeps the proportions, so the smaller ratio wins: 1/2 for the width against 1/1 for
  // the height.
  r->size = {1, 1};  // fitted: 1 x 0.5, then scaled by 2
  Rect b = r->Bounds();
  EXPECT_NEAR(b.w, 2, 1e-5);
  EXPECT_NEAR(b.h, 1, 1e-5);
  // The picture is centred on {2, 1}, so a 2 x 1 box begins at 2 - 1 = 1 and 1 - 0.5 = 0.5.
  EXPECT_NEAR(b.x, 1, 1e-5);
  EXPECT_NEAR(b.y, 0.5f, 1e-5);
  Frame();
  ASSERT_EQ(ui->lastFrame().cmds.size(), 1u);
  const DrawCmd& c = ui->lastFrame().cmds[0];
  EXPECT_EQ(c.kind, DrawCmd::Kind::Sprite);
  // The left edge at x = 1 is 108 right of the centre. The rectangle is given unturned, with the
  // angle beside it in the command.
  EXPECT_NEAR(c.dst.x, 960 + 108, 1e-2);
  EXPECT_NEAR(c.dst.w, 216, 1e-2);
  EXPECT_EQ(c.color, (Color{0.75f, 0.75f, 0.75f, 1}));
  EXPECT_FLOAT_EQ(c.angle, 30);
}

TEST_F(World2DTest, TextMeshReportsItsLaidOutBounds) {
  auto* t = Make("word", {0, 0, 0})->AddComponent<TextMesh>();
  t->fontSize = 0.8f;
  // The estimate is half the font size for each character: "cat" is 3 x 0.4 = 1.2 wide, half of
  // which is 0.6. "snöw" has to count as four characters although ö takes two bytes in UTF-8;
  // counting bytes would give 1.0 instead of 0.8.
  struct Case {
    std::string text;
    float scale;
    float halfExtent;
  } cases[] = {{"cat", 1, 0.6f}, {"cat", 2, 1.2f}, {"", 1, 0}, {"snöw", 1, 0.8f}};
  for (auto& c : cases) {
    t->text = c.text;
    t->object().SetLocalScale({c.scale, c.scale, 1});
    EXPECT_NEAR(t->HalfExtentX(), c.halfExtent, 1e-5) << c.text << " x" << c.scale;
    EXPECT_NEAR(t->Bounds().w / 2, c.halfExtent, 1e-5);
  }
  // A measurer (the SDL backend's fonts) replaces the estimate.
  TextLayout::SetMeasurer([](const std::string&, const std::string& s, float size) {
    // For "cats" this gives 0.8 x 0.25 x 4 = 0.8, half the estimate, so the check below can tell
    // which of the two was used.
    return Vec2{size * 0.25f * s.size(), size};
  });
  t->object().SetLocalScale({1, 1, 1});
  t->text = "cats";
  EXPECT_NEAR(t->HalfExtentX(), 0.4f, 1e-5);
  // The measurer is shared by the whole process. Taking it out brings the estimate back for the
  // frame below, where the line is 4 x 0.4 = 1.6 units wide, and for later tests.
  TextLayout::SetMeasurer(nullptr);
  Frame();
  ASSERT_EQ(ui->lastFrame().cmds.size(), 1u);
  const DrawCmd& c = ui->lastFrame().cmds[0];
  EXPECT_EQ(c.text, "cats");
  EXPECT_NEAR(c.fontSize, 0.8f * 108, 1e-3);
  EXPECT_GT(c.dst.w, 1.6f * 108);  // room for the whole line: no wrapping
}
