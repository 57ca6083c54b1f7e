// The registry, the state checker, eyes, symbols, effects and mouth shapes.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/characters/actor_parts.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/character_view.h"
#include "audio/characters/check_state.h"
#include "audio/characters/eye_controls.h"
#include "audio/characters/rigs.h"
#include "characters_fixture.h"

using namespace platform;
using namespace Marblemoor;

namespace {

// Tests call one of two helpers here: one makes a bare object whose sole component is an
// ActorReference, the other steps the engine and counts blinks. Tests that need a full rig build
// it themselves with BuildTibo or BuildThoughtBubble.
class CharacterPartsTest : public chartest::CharactersTest {
 protected:
  Object* Character(Actor kind, const std::string& name) {
    Object* o = engine.CreateObject(name);
    // The object stays inactive until its kind is written, so activation finds `actor` already
    // set. On an active object the component could wake before the assignment.
    o->SetActive(false);
    o->AddComponent<ActorReference>()->actor = kind;
    o->SetActive(true);
    return o;
  }
  // Frames until the eye layer's Blink state is entered, or -1 after `limit` s.
  int BlinksOver(Animator* a, double seconds) {
    int blinks = 0;
    // Counts entries into Blink, not frames spent there: for frames off, on, on, off, on the
    // result is 2. Since this starts false, a blink already under way at the first frame counts as
    // one.
    bool inBlink = false;
    const double end = engine.time() + seconds;
    while (engine.time() < end) {
      Frame();
      const bool now = a->CurrentState(a->LayerIndex("Eye Layer")).name == "Blink";
      if (now && !inBlink) ++blinks;
      inBlink = now;
    }
    return blinks;
  }
};

TEST_F(CharacterPartsTest, TheRegistryFindsTheFirstLiveCharacterOfAKind) {
  Object* first = Character(Actor::tibo, "first");
  Object* second = Character(Actor::tibo, "second");
  Object* beaver = Character(Actor::beaver, "beaver");
  EXPECT_EQ(&ActorReference::GetActor(Actor::tibo)->object(), first);
  EXPECT_EQ(ActorReference::GetAllActors(Actor::tibo).size(), 2u);
  // No frame is stepped between destroying an object and the lookups that follow, so the registry
  // must drop it at once rather than at the next update.
  engine.Destroy(first);
  EXPECT_EQ(&ActorReference::GetActor(Actor::tibo)->object(), second);
  engine.Destroy(beaver);
  EXPECT_EQ(ActorReference::GetActor(Actor::beaver), nullptr);
  EXPECT_TRUE(ActorReference::GetAllActors(Actor::beaver).empty());
  EXPECT_EQ(ActorReference::GetActor(Actor::firefly), nullptr);
  engine.Destroy(second);
  EXPECT_EQ(ActorReference::GetActor(Actor::tibo), nullptr);
}

TEST_F(CharacterPartsTest, TheReferenceTakesItsOwnAnimatorWhenNoneIsSet) {
  Object* o = engine.CreateObject("o");
  o->SetActive(false);
  auto* a = o->AddComponent<Animator>();
  auto* r = o->AddComponent<ActorReference>();
  // The Animator is in place and `anim` unset before this line. No frame follows, so the reference
  // has to be filled by the time activation returns.
  o->SetActive(true);
  EXPECT_EQ(r->anim.get(), a);
  engine.Destroy(o);
}

// What the mascot does in each base-layer state.
TEST_F(CharacterPartsTest, StatesDecideWhetherTheMascotBlinksLooksOrTalks) {
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3});
  Frame();
  auto* checker = tibo->GetComponent<CheckState>();
  auto* anim = tibo->GetComponent<Animator>();
  struct Case {
    const char* state;
    bool blinks, looksAhead, talks;
  };
  // The rows are chosen so that each of the three lists is seen giving both answers.
  const Case cases[] = {{"Idle", true, true, true},
                        {"Eating", true, false, false},
                        {"Dancing", false, false, true},
                        {"No", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    anim->Play(c.state);
    // A true result means the behaviour is allowed: "Eating" gives true for the blink list but
    // false for the look and talk lists. No frame runs after Play, so the checker has to read the
    // state just set.
    EXPECT_EQ(checker->checkState(checker->noBlinkStates), c.blinks);
    EXPECT_EQ(checker->checkState(checker->noLookStates), c.looksAhead);
    EXPECT_EQ(checker->checkState(checker->noTalkStates), c.talks);
  }
}

TEST_F(CharacterPartsTest, EyesBlinkOutsideNoBlinkStatesAndNeverWithoutAChecker) {
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3});
  auto* anim = tibo->GetComponent<Animator>();
  auto* eyes = tibo->GetComponent<EyeControls>();
  // 2.5 s apart plus up to 2 s: at least three blinks in 12 s.
  const int idle = BlinksOver(anim, 12);
  EXPECT_GE(idle, 3);
  // With gaps of at least 2.5 s, blinks at 0, 2.5, 5, 7.5 and 10 s are the most that fit into 12
  // s, so six leaves one to spare.
  EXPECT_LE(idle, 6);
  // The eye layer is raised only for the blink.
  EXPECT_FLOAT_EQ(anim->LayerWeight(anim->LayerIndex("Eye Layer")), 0);

  anim->SetBool("Dance", true);
  Frame();
  // Stops here if the transition was not taken, because a count of zero in another state would
  // prove nothing about dancing.
  ASSERT_EQ(anim->CurrentState().name, "Dancing");
  EXPECT_EQ(BlinksOver(anim, 12), 0);
  anim->SetBool("Dance", false);
  Frame();

  engine.Destroy(tibo->GetComponent<CheckState>());
  // Both the component and the eyes' reference to it are removed, and the dance was switched off
  // before, so the zero below is down to the missing checker.
  eyes->stateChecker = {};
  EXPECT_EQ(BlinksOver(anim, 12), 0);
}

TEST_F(CharacterPartsTest, EyesTakeTheOverrideOrFollowTheirPupilsWithinRange) {
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3});
  Frame();
  auto* eyes = tibo->GetComponent<EyeControls>();
  auto* anim = tibo->GetComponent<Animator>();
  // A scale of 1 keeps look values equal to pupil distances. The range clamps each axis by itself:
  // the override's x of 0.3 passes, while its y of -2 becomes -0.5.
  eyes->lookScale = 1;
  eyes->lookRange = 0.5f;
  eyes->overrideVector = {0.3f, -2};
  eyes->leftPupil->SetLocalPosition({0.2f, 0.1f, 0});
  eyes->rightPupil->SetLocalPosition({-3, 0, 0});

  Frame();  // Idle: the override, clamped
  EXPECT_EQ(eyes->leftLook(), (Vec2{0.3f, -0.5f}));
  EXPECT_EQ(eyes->rightLook(), (Vec2{0.3f, -0.5f}));
  // The texture offset is the look negated, (0.3, -0.5) giving (-0.3, 0.5), because moving the
  // sampled area one way shifts the picture the other way.
  EXPECT_EQ(eyes->leftEyeRenderers[0]->mainTextureOffset, (Vec2{-0.3f, 0.5f}));

  for (const char* flag : {"Eating", "Dance"}) {
    SCOPED_TRACE(flag);
    anim->SetBool(flag, true);
    Frame();
    ASSERT_NE(anim->CurrentState().name, "Idle");
    // A no-look state: each eye follows its own pupil (turned with a dancing body).
    const Vec3 l = eyes->leftPupil->position() - eyes->leftEye->position();
    const Vec3 r = eyes->rightPupil->position() - eyes->rightEye->position();
    EXPECT_NEAR(eyes->leftLook().x, l.x, 1e-5);
    EXPECT_NEAR(eyes->leftLook().y, l.y, 1e-5);
    // The looser tolerance leaves room for a tilted body, which turns the local offset before it
    // is measured in world space.
    EXPECT_NEAR(l.x, 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(eyes->rightLook().x, -0.5f);  // clamped
    // The right pupil sits 3 units out, so a small tilt shows strongly in y: 2 degrees already
    // make about 0.1. The expected value therefore goes through the same clamp.
    EXPECT_NEAR(eyes->rightLook().y, std::clamp(r.y, -0.5f, 0.5f), 1e-5);
    EXPECT_FLOAT_EQ(eyes->rightEyeRenderers[0]->mainTextureOffset.x, 0.5f);
    anim->SetBool(flag, false);
    Frame();
  }
  // Without a checker the pupils lead in every state.
  anim->Play("Idle");
  // Back in Idle the override of 0.3 would win if the checker were still there; reading the
  // pupil's 0.2 tells the two sources apart.
  eyes->stateChecker = {};
  Frame();
  EXPECT_NEAR(eyes->leftLook().x, 0.2f, 1e-5);
}

TEST_F(CharacterPartsTest, SymbolsShowOneShapeAndFallBackToTheFirst) {
  Object* bubble = BuildThoughtBubble(engine, {{0, 0, 0}, 3});
  Frame();
  auto* symbols = bubble->GetComponent<ActorSymbols>();
  const auto& shapes = symbols->symbols.at("thought");
  ASSERT_EQ(shapes.size(), 5u);
  // Lists the indices of all active shapes, so comparing with a one-element vector checks both
  // that the right shape is on and that the others are off.
  auto shown = [&] {
    std::vector<int> on;
    for (size_t i = 0; i < shapes.size(); ++i)
      if (shapes[i]->activeSelf()) on.push_back(static_cast<int>(i));
    return on;
  };
  // Index 5 is one past the last of five shapes and -1 is below the first; both fall back to 0.
  // The table ends on 1 so that the unknown symbol below can be told from a fallback to 0.
  const std::pair<int, int> cases[] = {{2, 2}, {4, 4}, {5, 0}, {-1, 0}, {1, 1}};
  for (auto [asked, expected] : cases) {
    symbols->Show("thought", asked);
    EXPECT_EQ(shown(), std::vector<int>{expected}) << "asked " << asked;
  }
  symbols->Show("nothing such", 3);  // unknown symbols change nothing
  EXPECT_EQ(shown(), std::vector<int>{1});
}

TEST_F(CharacterPartsTest, TheMouthShapeFollowsTheControllersScale) {
  Object* o = engine.CreateObject("mouth");
  o->SetActive(false);
  auto* changer = o->AddComponent<MeshSpriteChanger>();
  Object* control = engine.CreateObject("control", o);
  changer->controller = control->SelfRef();
  std::vector<Object*> shapes;
  for (int i = 0; i < 3; ++i) {
    shapes.push_back(engine.CreateObject("shape" + std::to_string(i), o));
    changer->sprites.push_back(shapes.back()->SelfRef());
  }
  o->SetActive(true);
  struct Case {
    float scale;
    int shown;  // -1: none
  };
  // The y scale is rounded to a whole number and shapes count from 1: 2.4 gives 2, hence index 1,
  // and 2.6 gives 3, hence index 2. Scale 4 would be index 3 and 0.2 index -1, so neither shows a
  // shape.
  const Case cases[] = {{1, 0}, {2.4f, 1}, {2.6f, 2}, {3, 2}, {4, -1}, {0.2f, -1}, {1.49f, 0}};
  for (const Case& c : cases) {
    control->SetLocalScale({1, c.scale, 1});
    Frame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shapes[i]->activeSelf(), i == c.shown) << "scale " << c.scale << " shape " << i;
  }
}

TEST_F(CharacterPartsTest, EffectsRestartWhenEnabledAndStopWhenDisabled) {
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3});
  Frame();
  auto* effects = tibo->GetComponent<ActorEffects>();
  ParticleEffect* sparkle = effects->particles.at("sparkle").get();
  EXPECT_FALSE(sparkle->object().activeSelf());
  effects->Enable("sparkle");
  Frames(2);
  EXPECT_GT(sparkle->particleCount(), 0u);
  Run(2);
  // The sparkle has run out by itself, yet its object is still active. That is the situation in
  // which the next Enable has to restart it.
  EXPECT_FALSE(sparkle->IsPlaying());
  effects->Enable("sparkle");  // already on: off and on again plays it anew
  Frames(2);
  EXPECT_TRUE(sparkle->IsPlaying());
  effects->Disable("sparkle");
  EXPECT_FALSE(sparkle->object().activeSelf());
  // There is no expectation to check: the test passes if an unknown name simply returns.
  effects->Enable("no such effect");
}

TEST_F(CharacterPartsTest, CopiesOfARigTemplateAreWholeCharactersOfTheirOwn) {
  Object* holder = engine.CreateTemplate("Holder");
  Object* tmpl = BuildTibo(engine, {{0, 0, 0}, 3, holder});
  Object* a = engine.Spawn(*tmpl);
  Object* b = engine.Spawn(*tmpl);
  Frame();
  auto refs = ActorReference::GetAllActors(Actor::tibo);
  // Two and not three: the rig built under the template holder is not registered, while its
  // spawned copies are, in the order they were spawned.
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(&refs[0]->object(), a);
  auto* eyesB = b->GetComponent<EyeControls>();
  // References inside the rig must point into the copy itself. If they still led to the template,
  // this root would be the template's holder and the copies would share eyes.
  EXPECT_EQ(eyesB->leftEye->root(), b);
  EXPECT_EQ(refs[1]->anim.get(), b->GetComponent<Animator>());
  auto* mouth = b->GetComponent<MeshSpriteChanger>();
  EXPECT_EQ(mouth->controller->parent(), b);
}

}  // namespace

namespace {

TEST_F(CharacterPartsTest, AViewPaintsTheCharacterIntoItsRectangleOnly) {
  Object* holder = engine.CreateObject("stage");
  holder->SetLocalPosition({1000, 0, 0});  // far from the main camera
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3, holder});
  Object* canvasObj = engine.CreateObject("canvas");
  auto* view = canvasObj->AddComponent<CharacterView>();
  view->subject = tibo->SelfRef();
  // Equal to the rig's size of 3, so the 300-pixel box shows 100 pixels per world unit.
  view->worldHeight = 3;
  Frame();
  DrawList world2d;
  world->PaintWorld(world2d);
  for (const DrawCmd& c : world2d.cmds) EXPECT_GT(c.dst.x, kCanvasWidth);  // the main camera does not see it
  const Rect box{100, 50, 300, 300};
  DrawList d;
  view->Paint(d, box, Color{});
  ASSERT_GE(d.cmds.size(), 5u);  // body, eyes, two pupils, lids, mouth
  for (const DrawCmd& c : d.cmds) {
    EXPECT_GE(c.dst.x, box.x - 1);
    EXPECT_LE(c.dst.x + c.dst.w, box.x + box.w + 1);
    EXPECT_GE(c.dst.y, box.y - 1);
    EXPECT_LE(c.dst.y + c.dst.h, box.y + box.h + 1);
  }
  // The first command drawn is the body, as the parts are painted back to front.
  EXPECT_FLOAT_EQ(d.cmds.front().dst.w, 300);  // the body fills the box: 3 units in 3
  // The box's centre is the character's spot.
  const Vec3 w = view->ToWorld(box.Center());
  EXPECT_NEAR(w.x, 1000, 1e-3);
  EXPECT_NEAR(w.y, 0, 1e-3);
  engine.Destroy(tibo);
  // The view outlives its subject. Painting straight after the destroy, with no frame between,
  // must add no commands.
  DrawList none;
  view->Paint(none, box, Color{});
  EXPECT_TRUE(none.cmds.empty());
}

}  // namespace
