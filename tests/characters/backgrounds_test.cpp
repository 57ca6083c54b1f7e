// Layered backgrounds, parallax, movement hooks and the hiding-place
// transition, frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include "audio/backgrounds/background_controller.h"
#include "audio/backgrounds/layered_material.h"
#include "audio/backgrounds/movement_hooks.h"
#include "audio/backgrounds/parallax.h"
#include "audio/backgrounds/quiet_drift.h"
#include "audio/backgrounds/reginald.h"
#include "audio/backgrounds/theme_scenery.h"
#include "characters_fixture.h"
#include "platform/image.h"

using namespace platform;
using namespace Marblemoor;
using Lumora::phonemes::BackgroundController;

namespace {

std::shared_ptr<Sprite> Picture(int w, int h) {
  auto img = std::make_shared<ImageData>();
  img->width = w;
  img->height = h;
  img->rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  return MakeSprite(img);
}

class BackgroundsTest : public chartest::CharactersTest {
 protected:
  Parallax* Background(int layers, float damp) {
    Object* o = engine.CreateObject("bg");
    o->SetActive(false);
    auto* quad = o->AddComponent<LayeredQuad>();
    auto* p = o->AddComponent<Parallax>();
    p->parallaxDamp = damp;
    for (int i = 0; i < layers; ++i) {
      const std::string name = "_L" + std::to_string(i);
      quad->material.layers.push_back({name, Picture(192, 108)});
      p->layers.push_back({name});
    }
    o->SetActive(true);
    return p;
  }
  float OffsetX(Parallax* p, int i) { return p->Material()->Layer(p->layers[static_cast<size_t>(i)].name)->offset.x; }
};

TEST_F(BackgroundsTest, LayersScrollBetweenTheFullRateAndTheDampedRate) {
  Parallax* p = Background(3, 0.5f);
  p->SetParallax(0.4f, 0.2f);
  EXPECT_FLOAT_EQ(OffsetX(p, 0), 0.4f);
  EXPECT_FLOAT_EQ(OffsetX(p, 1), 0.3f);  // 0.75 of the first
  EXPECT_FLOAT_EQ(OffsetX(p, 2), 0.2f);
  EXPECT_FLOAT_EQ(p->Material()->Layer("_L1")->offset.y, 0.15f);
  // One layer moves with the scroll.
  Parallax* one = Background(1, 0.5f);
  one->SetParallax(0.4f, 0);
  EXPECT_FLOAT_EQ(OffsetX(one, 0), 0.4f);
}

TEST_F(BackgroundsTest, OnlyAnimatedLayersDriftAndTheirOwnDriftAddsToTheScroll) {
  Parallax* p = Background(2, 0.5f);
  p->layers[1].animated = true;
  p->layers[1].animation = {0.1f, 0};
  p->layers[0].animation = {5, 5};  // not animated: ignored
  Run(2);
  EXPECT_FLOAT_EQ(OffsetX(p, 0), 0);
  EXPECT_NEAR(OffsetX(p, 1), 0.2f, 0.1f / 60 + 1e-4);
  const float drift = p->layers[1].offset.x;
  p->SetParallax(0.4f, 0);
  EXPECT_FLOAT_EQ(OffsetX(p, 1), drift + 0.2f);
}

TEST_F(BackgroundsTest, DriftWrapsAroundAndPaintsTheSameAsOneTurnLess) {
  Parallax* p = Background(1, 1);
  p->layers[0].animated = true;
  p->layers[0].animation = {0.5f, 0};
  Run(3.3);  // 1.65 turns
  EXPECT_GE(OffsetX(p, 0), 0);
  EXPECT_LT(OffsetX(p, 0), 1);
  EXPECT_NEAR(OffsetX(p, 0), 0.65f, 0.02f);

  // An offset of 1.25 draws exactly what 0.25 draws: two pieces that meet.
  LayeredMaterial m;
  m.layers.push_back({"_T", Picture(100, 100), {1.25f, 0}});
  DrawList a, b;
  m.Paint(a, {0, 0, 1000, 500}, {}, "bg");
  m.layers[0].offset.x = 0.25f;
  m.Paint(b, {0, 0, 1000, 500}, {}, "bg");
  ASSERT_EQ(a.cmds.size(), 2u);
  ASSERT_EQ(b.cmds.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.cmds[i].dst, b.cmds[i].dst);
    EXPECT_NEAR(a.cmds[i].uv.x, b.cmds[i].uv.x, 1e-5);
  }
  EXPECT_FLOAT_EQ(a.cmds[0].dst.w + a.cmds[1].dst.w, 1000);
  EXPECT_NEAR(a.cmds[0].uv.x, 0.25f, 1e-5);  // the right three quarters first
  EXPECT_FLOAT_EQ(a.cmds[1].dst.x, 750);
  // Negative offsets wrap the other way.
  m.layers[0].offset.x = -0.25f;
  DrawList c;
  m.Paint(c, {0, 0, 1000, 500}, {}, "bg");
  ASSERT_EQ(c.cmds.size(), 2u);
  EXPECT_NEAR(c.cmds[0].uv.x, 0.75f, 1e-5);
  EXPECT_FLOAT_EQ(c.cmds[0].dst.w, 250);
}

TEST_F(BackgroundsTest, ASlowDriftChangesThePictureOnlyWhenItHasMovedAUnit) {
  Parallax* p = Background(1, 1);
  p->layers[0].animated = true;
  p->layers[0].animation = {1.f / 1920 * 3, 0};  // three canvas units a second on a full-width quad
  auto* quad = p->object().GetComponent<LayeredQuad>();
  quad->size = {17.78f, 10};  // 1920 canvas units wide
  int changes = 0;
  uint64_t last = 0;
  for (int i = 0; i < 600; ++i) {
    Frame();
    DrawList d;
    quad->material.Paint(d, {0, 0, 1920, 1080}, {}, "bg");
    const uint64_t h = d.Hash();
    changes += h != last;
    last = h;
  }
  // Ten seconds: about thirty changes, not six hundred.
  EXPECT_GE(changes, 28);
  EXPECT_LE(changes, 33);
}

TEST_F(BackgroundsTest, DriftStopsOnAScreenLeftAloneAndGoesOnAtTheNextTouch) {
  Parallax* p = Background(2, 0.5f);
  p->layers[1].animated = true;
  p->layers[1].animation = {0.01f, 0};
  auto* quiet = p->object().AddComponent<QuietDrift>();
  quiet->quietSeconds = 5;
  Run(4);
  EXPECT_TRUE(quiet->drifting());
  Run(1.5);
  EXPECT_FALSE(quiet->drifting());
  // Still: nothing moves, every frame paints the same.
  auto paint = [&] {
    DrawList d;
    world->PaintWorld(d);
    return d.Hash();
  };
  const float stopped = OffsetX(p, 1);
  const uint64_t before = paint();
  Run(10);
  EXPECT_FLOAT_EQ(OffsetX(p, 1), stopped);
  EXPECT_EQ(paint(), before);
  EXPECT_FALSE(p->layers[0].animated);  // a layer that never drifted stays so
  ui->input().Push({InputEvent::Kind::PointerMove, {300, 300}, {}});
  Frame();
  EXPECT_TRUE(quiet->drifting());
  EXPECT_FALSE(p->layers[0].animated);
  Run(1);
  EXPECT_GT(OffsetX(p, 1), stopped);
}

// A mini-game's backdrop: the theme's four layers on one quad; only the
// clouds drift, and only while something else on the screen moves, so a
// screen the idle rule calls still paints the same frame again and again.
TEST_F(BackgroundsTest, AMiniGameBackdropDriftsOnlyWhileTheRestOfTheScreenMoves) {
  ThemeBackdrop b = BuildThemeBackdrop(*engine.sceneByName("World"), "sky");
  ASSERT_NE(b.quad, nullptr);
  // The still scene (sky, hills and corner props in one picture), the
  // clouds over it.
  const char* expected[][2] = {{kFarLayer, "ThemeArt/Backgrounds/sky"}, {kDriftLayer, "ThemeArt/Scenery/sky/drift"}};
  ASSERT_EQ(b.quad->material.layers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {  // painted far to near
    EXPECT_EQ(b.quad->material.layers[i].name, expected[i][0]);
    ASSERT_TRUE(b.quad->material.layers[i].sprite) << expected[i][1];
    EXPECT_EQ(b.quad->material.layers[i].sprite->name, expected[i][1]);
  }
  auto drift = [&] { return b.quad->material.Layer(kDriftLayer)->offset.x; };
  auto still = [&] { return b.quad->material.Layer(kFarLayer)->offset.x == 0; };
  auto paint = [&] {
    DrawList d;
    world->PaintWorld(d);
    return d.Hash();
  };

  // Nothing else moves yet: no drift, the same frame.
  const uint64_t idle = paint();
  Run(2);
  EXPECT_FLOAT_EQ(drift(), 0);
  EXPECT_EQ(paint(), idle);

  // An option bobbing: the clouds drift at their rate (canvas units of the
  // 1920-wide screen a second), the scene behind them stays.
  Object* option = engine.CreateObject("option");
  option->AddComponent<ShapeRenderer>()->size = {1, 1};
  auto clip = std::make_shared<AnimClip>();
  clip->loop = true;
  clip->length = 1;
  clip->tracks.push_back({"", AnimProperty::PositionY, {{0, 0}, {0.5f, 0.2f}, {1, 0}}});
  auto ctl = std::make_shared<AnimatorController>();
  ctl->layers.push_back({"Base Layer", 1, "", {{"Idle", clip}}, {}});
  option->AddComponent<Animator>()->SetController(ctl);
  Frame();
  const float start = drift();
  Run(4);
  EXPECT_NEAR(drift() - start, 4 * kBackdropDrift / 1920, 2.f / 60 * kBackdropDrift / 1920);
  EXPECT_TRUE(still());

  // The option goes: the clouds stop where they are, and every frame from
  // then on is the same.
  option->SetActive(false);
  Frame();
  const float stopped = drift();
  const uint64_t before = paint();
  for (int i = 0; i < 180; ++i) {
    Frame();
    ASSERT_EQ(paint(), before) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(drift(), stopped);
  // It comes back: so does the drift, from where it stopped.
  option->SetActive(true);
  Run(1);
  EXPECT_NEAR(drift() - stopped, kBackdropDrift / 1920, 2.f / 60 * kBackdropDrift / 1920);
  // A game changes the far picture (its theme art); the others stay.
  SetFarPicture(b.quad, Picture(64, 36));
  EXPECT_EQ(b.quad->material.Layer(kFarLayer)->sprite->rect.w, 64);
  EXPECT_EQ(b.quad->material.Layer(kDriftLayer)->sprite->name, "ThemeArt/Scenery/sky/drift");
  SetFarPicture(b.quad, nullptr);  // no picture: keeps the one it has
  EXPECT_EQ(b.quad->material.Layer(kFarLayer)->sprite->rect.w, 64);
}

TEST_F(BackgroundsTest, TranslateOnMoveAndMatchYPlaneMoveTheAnimatedObject) {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"go", AnimParamType::Bool}, {"speed", AnimParamType::Float}};
  auto move = std::make_shared<TranslateOnMove>();
  move->direction = {1, 0, 0};
  move->speedParameter = "speed";
  move->curve.keys = {{0, 1}, {1, 1}, {1.01f, 0}};  // full speed for one second, then still
  auto settle = std::make_shared<MatchYPlane>();
  settle->groundHeight = -2;
  settle->movement.keys = {{0, 0}, {1, 1}};
  AnimLayer base;
  base.states = {{"Still", nullptr, 1, {}}, {"Go", rig::Clip("go", 2, false), 1, {move, settle}}};
  base.transitions = {{"Still", "Go", {{"go", AnimCondition::Mode::If}}}};
  c->layers = {base};
  Object* o = engine.CreateObject("runner");
  o->SetLocalPosition({0, 2, 0});
  auto* a = o->AddComponent<Animator>();
  a->SetController(c);
  a->SetFloat("speed", 3);
  a->SetBool("go", true);
  Frame();
  Run(1);
  EXPECT_NEAR(o->localPosition().x, 3, 0.06);
  EXPECT_NEAR(o->localPosition().y, 0, 0.06);  // halfway down from 2 to -2
  Run(1.1);
  EXPECT_NEAR(o->localPosition().x, 3, 0.06);
  EXPECT_NEAR(o->localPosition().y, -2, 0.01);
}

class CavesTest : public chartest::CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    // The stage alone: no screen to unload the test's own scenes.
    engine.RegisterScene("Caves", [](Scene& s) { BuildCavesStage(s); });
    engine.LoadSceneNow("Caves");
    Frame();
    controller = BackgroundController::instance;
    ASSERT_NE(controller, nullptr);
  }
  float Light() const { return controller->parallax->Material()->GetColor("_Tint").r; }
  float NearOffset() const { return controller->parallax->Material()->Layer("_near")->offset.x; }
  float FarOffset() const { return controller->parallax->Material()->Layer("_far")->offset.x; }
  Animator* Reginald() const { return controller->reginaldAnim.get(); }
  BackgroundController* controller = nullptr;
};

TEST_F(CavesTest, TheTransitionGlowsFlashesRevealsRunsAndSlidesWhileTheLightFades) {
  const float width = controller->lerpDist;
  EXPECT_NEAR(width, 17.78f, 0.01f);
  EXPECT_FLOAT_EQ(controller->totalTransitionTime, 1 + 0.5f + 2.5f + 1.5f);
  EXPECT_NEAR(Reginald()->GetFloat("runSpeed"), width / 1.5f, 1e-3);
  EXPECT_NEAR(controller->nextHideSpot->object().position().x - controller->currHideSpot->object().position().x, width,
              1e-4);
  const float dark = controller->darkTint.r;
  EXPECT_FLOAT_EQ(Light(), dark);
  const int before = controller->currHideIndex;

  BackgroundController::MoveToNextCave();
  const double t0 = engine.time();
  EXPECT_TRUE(controller->jarEffect->activeSelf());
  auto at = [&](double s) { Run(t0 + s - engine.time()); };
  at(0.9);
  EXPECT_FLOAT_EQ(Light(), dark);  // the jar glows in the dark
  EXPECT_FALSE(controller->revealEffect->activeSelf());
  at(1.05);
  EXPECT_TRUE(controller->revealEffect->activeSelf());
  EXPECT_FLOAT_EQ(Light(), 1);  // the flash lights the scene
  EXPECT_EQ(Reginald()->CurrentState().name, "Hidden");
  at(1.55);
  EXPECT_EQ(Reginald()->CurrentState().name, "Reveal");
  at(2.6);
  EXPECT_EQ(Reginald()->CurrentState().name, "Run");
  const float runFrom = controller->reginald->localPosition().x;
  at(3.95);
  EXPECT_GT(controller->reginald->localPosition().x - runFrom, width * 0.8f);  // he runs off
  EXPECT_NEAR(controller->object().localPosition().x, 0, 1e-6);
  // The slide: half way at 4.75 s, the light half faded, the far layer slower.
  at(4.75);
  EXPECT_NEAR(controller->masterLerp, 0.5f, 0.02f);
  EXPECT_NEAR(controller->object().localPosition().x, -width / 2, width * 0.02f);
  EXPECT_NEAR(Light(), (1 + dark) / 2, 0.02f);
  EXPECT_GT(NearOffset(), 0.4f);
  EXPECT_NEAR(FarOffset(), NearOffset() * 0.25f, 0.01f);
  EXPECT_EQ(Reginald()->CurrentState().name == "Hidden" || Reginald()->CurrentState().name == "Peek", true);
  at(5.6);
  EXPECT_FALSE(controller->Moving());
  EXPECT_NEAR(controller->object().localPosition().x, 0, 1e-6);
  EXPECT_FLOAT_EQ(Light(), dark);
  EXPECT_NEAR(NearOffset(), 1, 0.03f);  // one whole screen of the near layer
  EXPECT_NE(controller->currHideIndex, before);
  EXPECT_FALSE(controller->jarEffect->activeSelf());
  const auto& option = controller->hideOptions[static_cast<size_t>(controller->currHideIndex)];
  EXPECT_EQ(controller->currHideSpot->sprite, option.sprite);
  EXPECT_EQ(controller->reginald->position(), controller->currHideSpot->object().position() + option.reggiePosition);
}

TEST_F(CavesTest, AtTheEndOfASeriesTheTransitionStopsAfterTheReveal) {
  controller->seriesComplete = true;
  BackgroundController::MoveToNextCave();
  Run(8);
  EXPECT_FALSE(controller->Moving());
  EXPECT_EQ(Reginald()->CurrentState().name, "Celebrate");
  EXPECT_FLOAT_EQ(NearOffset(), 0);
  EXPECT_FLOAT_EQ(Light(), 1);
  EXPECT_NEAR(controller->object().localPosition().x, 0, 1e-6);
}

TEST_F(CavesTest, AtTheEndOfAGameReginaldDancesBeforeTheSlide) {
  controller->gameComplete = true;
  BackgroundController::MoveToNextCave();
  Run(1.5 + 1.1);
  EXPECT_EQ(Reginald()->CurrentState().name, "Dance");
  Run(4.0);  // 1.5 + 2.5 + 3 = 7 s: still dancing, no slide yet
  EXPECT_FLOAT_EQ(NearOffset(), 0);
  Run(0.8);  // 7.4 s: sliding
  EXPECT_TRUE(controller->Moving());
  EXPECT_GT(NearOffset(), 0);
  EXPECT_FALSE(controller->gameComplete);
  EXPECT_FALSE(Reginald()->GetBool("gameComplete"));
  Run(1.6);
  EXPECT_FALSE(controller->Moving());
}

TEST_F(CavesTest, TheSlideNeverPicksTheCurrentHidingPlace) {
  for (int i = 0; i < 12; ++i) {
    const int before = controller->currHideIndex;
    BackgroundController::MoveToNextCave();
    Run(controller->totalTransitionTime + 0.1);
    EXPECT_NE(controller->currHideIndex, before);
  }
  // With a single option the same one comes again.
  controller->hideOptions.resize(1);
  controller->currHideIndex = 0;
  BackgroundController::MoveToNextCave();
  Run(controller->totalTransitionTime + 0.1);
  EXPECT_EQ(controller->currHideIndex, 0);
}

}  // namespace
