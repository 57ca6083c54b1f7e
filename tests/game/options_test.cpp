// Answer options: what they show, locking, dragging, motions and taps.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "game/answer.h"
#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/effects_on_event.h"
#include "game/option.h"
#include "game/option_template.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "shell/event_manager.h"
#include "stage_fixture.h"

namespace {

using namespace Marblemoor;
using platform::Object;
using platform::Vec3;

// Makes a silent clip at 1000 samples a second, so the length is easy to read: 0.4 s is 400
// samples. Each call returns a new object, and the tests tell clips apart by pointer, not by name,
// which is the same for all.
std::shared_ptr<platform::AudioClip> Sound(float seconds) {
  auto c = std::make_shared<platform::AudioClip>();
  c->name = "cat.wav";
  c->sampleRate = 1000;
  c->channels = 1;
  c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return c;
}

class OptionsTest : public stagetest::StageFixture {
 protected:
  // Builds a board with a camera, an option template and one drop target, and an item that has
  // text, sound and picture. Tests take one of these away when they need a poorer item.
  void SetUp() override {
    StageFixture::SetUp();
    LeaveLanding();
    engine().RegisterScene("Board", [this](platform::Scene& s) {
      Object* cam = engine().CreateObjectIn(s, "Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<platform::Camera>();
      templates = engine().CreateObjectIn(s, "templates");
      // The parent is switched off before the template is built below it, so the template and
      // other prototypes put there take no part in the scene. Only their copies do.
      templates->SetActive(false);
      OptionLook look;
      look.draggable = true;
      look.fontSize = 0.8f;
      tmpl = BuildOptionTemplate(templates, "Opt", look);
      Object* t = engine().CreateObjectIn(s, "slot");
      // The drag test's drop points and landings are worked out from this place.
      t->SetPosition({4, -2, 0});
      auto* area = t->AddComponent<platform::TouchArea2D>();
      area->isTrigger = true;
      target = t;
    });
    engine().SetActiveScene(engine().LoadSceneNow("Board"));
    item = std::make_shared<Item>();
    item->ID = "cat";
    item->text = "cat";
    item->audioFile = Sound(0.4f);
    item->image = std::make_shared<platform::Sprite>();
  }
  // Options made in one test share the same Item, so a change to item->text reaches all of them.
  // SetItemProperties reads the item and must come after this call; the tests switch the copy on
  // themselves.
  Option* Make(Vec3 at = {0, 0, 0}, float scale = 1) {
    Object* o = engine().Spawn(*tmpl, at);
    o->SetLocalScale({scale, scale, 1});
    Option* opt = o->GetComponent<Option>();
    opt->item = item;
    return opt;
  }
  // Pointer events are in screen coordinates while the tests think in world ones. The conversion
  // needs the board's camera, which is found by its MainCamera tag.
  platform::Vec2 Screen(Vec3 w) {
    Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  // Press, MoveTo and Lift only queue an event. Nothing reacts until the next Frame.
  void Press(Vec3 w) { game->ui().input().Push({platform::InputEvent::Kind::PointerDown, Screen(w), {}}); }
  void MoveTo(Vec3 w) { game->ui().input().Push({platform::InputEvent::Kind::PointerMove, Screen(w), {}}); }
  void Lift(Vec3 w) { game->ui().input().Push({platform::InputEvent::Kind::PointerUp, Screen(w), {}}); }
  // Gives null when there is no controller or no voice, so a test can compare the result without
  // checking first.
  std::shared_ptr<platform::AudioClip> Voice() {
    auto* a = AudioController::getInstance();
    return a && a->soundVoices ? a->soundVoices->clip() : nullptr;
  }

  Object* templates = nullptr;
  Object* tmpl = nullptr;
  Object* target = nullptr;
  std::shared_ptr<Item> item;
};

TEST_F(OptionsTest, ItemPropertiesFollowTheStagesContents) {
  struct Case {
    bool audio, image, text;
    bool picture, word, speaker, sound;
  } cases[] = {
      {true, false, false, false, false, true, true},  // sound only: the loudspeaker
      {true, true, true, true, true, false, true},
      {false, true, false, true, false, false, false},
      {false, false, true, false, true, false, false},
  };
  for (const auto& c : cases) {
    Option* o = Make();
    o->SetItemProperties(c.audio, c.image, c.text, ItemCase::Upper);
    o->object().SetActive(true);
    SCOPED_TRACE(std::to_string(c.audio) + std::to_string(c.image) + std::to_string(c.text));
    EXPECT_EQ(o->image->object().activeSelf(), c.picture);
    EXPECT_EQ(o->textMesh->object().activeSelf(), c.word);
    EXPECT_EQ(o->audioIcon->activeSelf(), c.speaker);
    // Compares two truths, so a row without sound also fails if the click still holds the item's
    // clip.
    EXPECT_EQ(o->onClick->audioClip == item->audioFile, c.sound);
    if (c.word) EXPECT_EQ(o->textMesh->text, "CAT");
  }
  // Tapping the sound-only option speaks its item.
  Option* o = Make({0, 0, 0});
  o->SetItemProperties(true, false, false, ItemCase::AsIs);
  o->object().SetActive(true);
  Frame();
  // No Lift follows: the sound starts on the press itself.
  Press({0, 0, 0});
  Frame();
  EXPECT_EQ(Voice(), item->audioFile);
  // Arranged for the screen, an option with only a sound shows the
  // loudspeaker even when the stage asks for pictures; a lone word moves
  // to the middle.
  {
    auto phoneme = std::make_shared<Item>();
    phoneme->audioFile = Sound(0.3f);
    Option* p = Make();
    p->item = phoneme;
    p->SetItemProperties(true, true, false, ItemCase::Upper);
    // SetItemProperties goes by what the stage asks for, and a picture was asked for. ArrangeFace
    // then looks at what the item really has and brings up the loudspeaker.
    EXPECT_FALSE(p->audioIcon->activeSelf());
    OptionLook look;
    ArrangeFace(*p, look);
    EXPECT_TRUE(p->audioIcon->activeSelf());
    Option* w = Make();
    // A copy, because removing the picture from the shared item would change the other options
    // too.
    w->item = std::make_shared<Item>(*item);
    w->item->image = nullptr;
    w->SetItemProperties(false, true, true, ItemCase::Upper);
    ArrangeFace(*w, look);
    EXPECT_EQ(w->textMesh->object().localPosition().y, 0);
    EXPECT_GT(w->textMesh->object().localScale().x, 1);
  }
  // An item without text or picture shows less and nothing breaks.
  auto bare = std::make_shared<Item>();
  Option* b = Make();
  b->item = bare;
  b->SetItemProperties(true, true, true, ItemCase::Upper);
  EXPECT_FALSE(b->textMesh->object().activeSelf());
  EXPECT_FALSE(b->image->object().activeSelf());
}

TEST_F(OptionsTest, TheTextPlateWidensForLongWordsMeasuredBeforeTheFontSwitch) {
  struct Case {
    std::string word;
    float optionScale;
    float plateScale;
  } cases[] = {{"cat", 1, 1.2f},   // 1.2 units wide: half-extent 0.6
               {"up", 1, 1.0f},    // 0.8 wide: half-extent 0.4 keeps the plate
               {"wolf", 1, 1.6f},  // 1.6 wide
               {"cat", 2, 1.2f}};  // the option's own scale is taken out
  // Set before SetItemProperties, which measures the word in the template's font and then changes
  // to this one. Measuring after the change could give other widths.
  GameUtils::defaultFont = "Fonts/Test/Other";
  for (const auto& c : cases) {
    item->text = c.word;
    Option* o = Make({0, 0, 0}, c.optionScale);
    o->SetItemProperties(false, false, true, ItemCase::AsIs);
    EXPECT_NEAR(o->background->localScale().x, c.plateScale, 1e-4) << c.word << " x" << c.optionScale;
    EXPECT_EQ(o->textMesh->font, "Fonts/Test/Other");
  }
}

TEST_F(OptionsTest, ALockedOptionIsGreyAndIgnoresTouchesUntilUnlocked) {
  Option* o = Make({0, 0, 0});
  o->SetItemProperties(true, true, true, ItemCase::Upper);
  o->object().SetActive(true);
  int taps = 0;
  o->onClick->gameCallback.Add([&](Option&) { ++taps; });
  GameUtils::ToggleOption(*o, true);
  EXPECT_TRUE(o->locked);
  // Every renderer is tinted, not only the background, and unlocking has to turn each one back to
  // white.
  for (auto& r : o->renderers) EXPECT_EQ(r->color, Option::kLockedTint);
  Press({0, 0, 0});
  Lift({0, 0, 0});
  Frame();
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(o->dragFunc->dragging);
  GameUtils::ToggleOption(*o, false);
  for (auto& r : o->renderers) EXPECT_EQ(r->color, (platform::Color{1, 1, 1, 1}));
  Press({0, 0, 0});
  Frame();
  EXPECT_EQ(taps, 1);
}

TEST_F(OptionsTest, DropsGlideOntoTheTargetReportAtOnceOrGoHome) {
  // The flags go to SetDFProperties in another order: home, lerp, modeB. overTarget only picks the
  // drop point. In the first row the option is dropped at y -2.3 and glides to the slot's y -2; in
  // the second, without the glide, it stays at -2.3.
  struct Case {
    bool lerp, modeB, home, overTarget;
    Vec3 landing;      // where it ends
    double reportAt;   // seconds after the release; < 0: no report
  } cases[] = {
      {true, false, true, true, {4, -2, -2}, 0.2},    // glides onto the target, then reports
      {false, false, true, true, {4, -2.3f, -5}, 0},  // reports at once where it fell
      {true, true, true, false, {-4, 2, 0}, 0},       // mode B: reported off target, no glide, home depth
      {true, false, true, false, {0, 0, 0}, -1},      // off every target: home in 0.5 s
      {true, false, false, false, {-4, 2, -5}, -1},   // stays where it fell, at the front
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lerp) + std::to_string(c.modeB) + std::to_string(c.home) + std::to_string(c.overTarget));
    Option* o = Make({0, 0, 0});
    o->object().SetActive(true);
    DragFunctionality* d = o->dragFunc.get();
    d->SetDFProperties(o, target, c.home, c.lerp, c.modeB);
    // Stays -1 unless the callback runs; otherwise it holds the engine time of the report.
    double reported = -1;
    d->gameCallback.Add([&](Option&) { reported = engine().time(); });
    Frame();
    Press({0, 0, 0});
    Frame();
    EXPECT_TRUE(d->dragging);
    EXPECT_TRUE(o->anim->GetBool("Drag"));
    // The drop over the target is 0.3 below its centre on purpose. Dropped dead centre, an option
    // that glided and one that stayed put would end at the same x and y.
    const Vec3 drop = c.overTarget ? Vec3{4, -2.3f, 0} : Vec3{-4, 2, 0};
    MoveTo(drop);
    Frame();
    Frame();
    EXPECT_NEAR(o->object().position().x, drop.x, 1e-3);
    EXPECT_EQ(o->object().position().z, DragFunctionality::kFrontDepth);
    EXPECT_EQ(d->onTarget, c.overTarget);
    Lift(drop);
    Frame();
    // Taken after the frame that handles the release, so a report made in that frame comes out
    // near 0. The tolerance of 0.05 s allows for the frame step.
    const double released = engine().time();
    // Longer than both motions, the 0.2 s glide and the 0.5 s way home, so the option is at rest
    // when its place is read.
    Run(0.7);
    Vec3 p = o->object().position();
    EXPECT_NEAR(p.x, c.landing.x, 1e-3);
    EXPECT_NEAR(p.y, c.landing.y, 1e-3);
    EXPECT_NEAR(p.z, c.landing.z, 1e-3);
    if (c.reportAt < 0) {
      EXPECT_LT(reported, 0);
    } else {
      ASSERT_GE(reported, 0);
      EXPECT_NEAR(reported - released, c.reportAt, 0.05);
    }
    // This holds for the row that returns home without a report: the drag animation is over and
    // the option belongs to no place.
    if (c.home && !c.overTarget && !c.modeB) {
      EXPECT_FALSE(o->anim->GetBool("Drag"));
      EXPECT_EQ(d->placement, -1);
    }
    // The next row puts its option on the same spot, where this one would otherwise be under the
    // pointer too.
    engine().Destroy(&o->object());
    Frame();
  }
}

TEST_F(OptionsTest, PressesAndTapsAreIgnoredWhileThePauseIsOn) {
  Option* o = Make({0, 0, 0});
  o->SetItemProperties(true, true, true, ItemCase::Upper);
  o->object().SetActive(true);
  int taps = 0;
  o->onClick->gameCallback.Add([&](Option&) { ++taps; });
  Frame();
  // The flag is static and outlives the test, so it is put back at the end.
  GameUtils::gamePaused = true;
  Press({0, 0, 0});
  Frame();
  EXPECT_FALSE(o->dragFunc->dragging);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(Voice(), nullptr);
  GameUtils::gamePaused = false;
}

TEST_F(OptionsTest, MotionsByTheClockLandOnTimeAndByFrameTimeWaitOutThePause) {
  Option* a = Make({0, 0, 0});
  Option* b = Make({0, 0, 0});
  a->object().SetActive(true);
  b->object().SetActive(true);
  // Both motions cover 6 units in 1 s. This one measures by the clock, so time spent in the pause
  // counts; b adds up frame time and stops counting while paused.
  a->LerpPosition(&a->object(), {6, 0, 0}, 1);
  b->LocalLerpPosition(&b->object(), {6, 0, 0}, 1);
  Run(0.5);
  GameUtils::gamePaused = true;
  const float heldA = a->object().position().x, heldB = b->object().position().x;
  Run(0.3);
  EXPECT_EQ(a->object().position().x, heldA);
  EXPECT_EQ(b->object().position().x, heldB);
  // 1.1 s have passed since the start. a was due at 1.0 and jumps to its end, while b has used
  // only 0.5 s and has not moved.
  Run(0.3);  // past a's end time while still paused: it lands
  EXPECT_EQ(a->object().position().x, 6);
  EXPECT_EQ(b->object().position().x, heldB);
  GameUtils::gamePaused = false;
  Run(0.3);
  // b has now used 0.8 s of its second; the next 0.3 s take it to the end.
  EXPECT_LT(b->object().position().x, 6);
  Run(0.3);
  EXPECT_EQ(b->object().position().x, 6);
  // Following a moving object, pauses ignored.
  Option* c = Make({0, 0, 0});
  c->object().SetActive(true);
  GameUtils::gamePaused = true;
  c->lerpObject(0.2f, &c->object(), target, 0.5f);
  Run(0.4);
  // The target jumps while the motion is under way. Ending exactly on the new place shows that the
  // goal is read again along the way and not fixed at the start.
  target->SetPosition({-5, 3, 0});
  Run(0.5);
  EXPECT_EQ(c->object().position(), (Vec3{-5, 3, 0}));
  GameUtils::gamePaused = false;
}

TEST_F(OptionsTest, TapEffectsRunInOrderAndAnUnconnectedTapOnlyLogs) {
  Option* o = Make({0, 0, 0});
  o->SetItemProperties(true, true, true, ItemCase::Upper);
  Object* shown = engine().CreateObject("star");
  shown->SetActive(false);
  EffectsOnClick* click = o->onClick.get();
  click->objectToEnable = shown->SelfRef();
  // The prototype sits under the switched-off templates; the tap makes a copy, which is found by
  // its "(Clone)" name.
  click->particlesOnClick = engine().CreateObject("burst", templates)->SelfRef();
  click->animator = o->anim;
  click->parameterName = "Accept";
  click->parameterType = platform::AnimParamType::Trigger;
  std::vector<std::string> seen;
  // Add returns the number that Remove needs later to take out this callback and leave the other
  // in place.
  int first = click->gameCallback.Add([&](Option& opt) { seen.push_back("a:" + opt.item->ID); });
  click->gameCallback.Add([&](Option&) { seen.push_back("b"); });
  o->object().SetActive(true);
  // Called directly, without the input queue or a frame, so every effect must have happened when
  // it returns.
  click->MouseDown();
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_NE(engine().FindByName("burst(Clone)"), nullptr);
  EXPECT_TRUE(o->anim->GetBool("Accept"));
  EXPECT_EQ(Voice(), item->audioFile);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:cat", "b"}));
  click->gameCallback.Remove(first);
  click->MouseDown();
  EXPECT_EQ(seen.back(), "b");
  // Two entries from the first tap and one from the second, which reached only the remaining
  // callback.
  EXPECT_EQ(seen.size(), 3u);
  // Without its option the tap stops before the callbacks: "b" is still registered, yet the list
  // stays at three.
  click->option.reset();
  // Cleared so that the message found below can only come from the next tap.
  platform::Log::ClearRecent();
  click->MouseDown();
  EXPECT_TRUE(platform::Log::Contains("Connect \"Option\" into \"EffectsOnClick.\""));
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(OptionsTest, EventEffectsAndMarkersReactOnlyWhileActive) {
  Object* fxObj = engine().CreateObject("fx");
  auto* fx = fxObj->AddComponent<EffectsOnEvent>();
  Object* flag = engine().CreateObject("flag");
  fx->eventName = "questionCorrect";
  fx->objectsToEnable = {flag->SelfRef()};
  // The state the listed objects are given. With false the event switches flag off, in spite of
  // the list's name.
  fx->targetObjectState = false;
  fx->objectsToInstantiate = {engine().CreateObject("confetti", templates)->SelfRef()};
  fx->instancePosition = {1, 2, 0};
  // eventName was set after the component had been added to an active object. Switching off and on
  // gives it an enable step that sees the name.
  fxObj->SetActive(false);
  fxObj->SetActive(true);  // listens from its enable step
  Object* markerObj = engine().CreateObject("marker");
  auto* animator = markerObj->AddComponent<platform::Animator>();
  animator->SetController(OptionAnimatorController());
  auto* marker = markerObj->AddComponent<Answer>();
  marker->anim = platform::MakeRef(animator);
  // Listeners run inside this call, so the results are checked without stepping a frame.
  EventManager::TriggerEvent("questionCorrect");
  EXPECT_FALSE(flag->activeSelf());
  Object* made = engine().FindByName("confetti(Clone)");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->position(), (Vec3{1, 2, 0}));
  EXPECT_TRUE(animator->GetBool("Accept"));
  EventManager::TriggerEvent("questionIncorrect");
  EXPECT_TRUE(animator->GetBool("Reject"));
  // The trigger is still set from the first event and would hide whether the last one sets it
  // again.
  animator->ResetTrigger("Accept");
  markerObj->SetActive(false);
  // Switched back on so that an unwanted reaction, which would turn it off, can be seen.
  flag->SetActive(true);
  fxObj->SetActive(false);
  EventManager::TriggerEvent("questionCorrect");
  EXPECT_TRUE(flag->activeSelf());
  EXPECT_FALSE(animator->GetBool("Accept"));
}

TEST_F(OptionsTest, TheMarkerShowsTheQuestionItemAndSpeaksIt) {
  Option* source = Make();  // borrow the template's parts for a marker
  Object* markerObj = &source->object();
  auto* marker = markerObj->AddComponent<Answer>();
  marker->onClick = source->onClick;
  marker->textMesh = source->textMesh;
  marker->image = source->image;
  marker->audioIcon = source->audioIcon;
  Stage stage;
  stage.answerCase = ItemCase::Lower;
  item->text = "Cat";
  // The flags begin with sound, picture and text, in that order. With all three on, the
  // loudspeaker stays hidden; with sound alone, as in the second call, it appears.
  marker->SetItem(stage, *item, OptionContent{true, true, true, false});
  EXPECT_EQ(marker->textMesh->text, "cat");
  EXPECT_TRUE(marker->image->object().activeSelf());
  EXPECT_FALSE(marker->audioIcon->activeSelf());
  // SetItem plays the sound itself; no tap has taken place.
  EXPECT_EQ(Voice(), item->audioFile);
  marker->SetItem(stage, *item, OptionContent{true, false, false, false});
  EXPECT_TRUE(marker->audioIcon->activeSelf());
}

}  // namespace
