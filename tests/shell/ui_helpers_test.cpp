// The small scene helpers: screen rectangles, self-disabling objects, the
// animation-state hooks, form rows and the input-field recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "shell/auto_disable.h"
#include "shell/delay_start.h"
#include "shell/destroy_on_exit.h"
#include "shell/form_field.h"
#include "shell/input_field_listener.h"
#include "shell/inputfield_focused.h"
#include "shell/rect_transform_extension.h"
#include "shell/slide_screen_on_keyboard.h"
#include "shell/widgets.h"

using namespace Lumora::UI;
using namespace platform;

namespace {

// Each test owns an engine with one empty scene and a canvas. The raw pointers refer to things the
// engine holds, so they are valid only as long as it is.
class UiHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearRecent();
    ui = engine.AddSystem(std::make_unique<UISystem>(engine));
    engine.RegisterScene("S", [](Scene&) {});
    scene = engine.LoadSceneNow("S");
    canvas = MakeCanvas(*scene, "Canvas", 0);
  }
  void Frame(double dt = 0.02) { engine.Step(dt); }
  // Press and release go into separate frames, so the UI sees the pointer held down before it is
  // let go.
  void PressAt(Vec2 at) {
    ui->input().Push({InputEvent::Kind::PointerDown, at, {}});
    Frame();
    ui->input().Push({InputEvent::Kind::PointerUp, at, {}});
    Frame();
  }

  Engine engine{EngineOptions{"", true, 11}};
  UISystem* ui = nullptr;
  Scene* scene = nullptr;
  Object* canvas = nullptr;
};

// --- GetScreenRect -----------------------------------------------------------

TEST_F(UiHelpersTest, ScreenRectsHaveTheirOriginTopLeftAndYDown) {
  // Positions place a box's centre relative to its anchor with y up, while the expected rectangles
  // run down from the top of a 1920 by 1080 canvas. For "above the centre" the box centre is at
  // 540 + 300 = 840 from the bottom, its top edge at 890 + 50 = 940, and 1080 - 940 gives the
  // expected 140.
  struct Case {
    const char* what;
    Vec2 anchor, position, size;
    Rect expected;
  };
  const Case cases[] = {
      {"bottom-left corner", {0, 0}, {100, 50}, {200, 100}, {0, 980, 200, 100}},
      {"top-left corner", {0, 1}, {100, -50}, {200, 100}, {0, 0, 200, 100}},
      {"centre", {0.5f, 0.5f}, {0, 0}, {400, 200}, {760, 440, 400, 200}},
      {"above the centre", {0.5f, 0.5f}, {0, 300}, {400, 200}, {760, 140, 400, 200}},
      {"bottom-right corner", {1, 0}, {-50, 25}, {100, 50}, {1820, 1030, 100, 50}},
  };
  for (const Case& c : cases) {
    Object* box = MakeBox(canvas, c.what, c.anchor, c.position, c.size);
    const Canvas* on = canvas->GetComponent<Canvas>();
    EXPECT_EQ(RectTransformExtension::GetScreenRect(*RectTransform::Of(*box), on), c.expected) << c.what;
  }
}

TEST_F(UiHelpersTest, ScreenRectsFollowParentsAndScale) {
  Object* panel = MakeBox(canvas, "panel", {0, 1}, {500, -300}, {1000, 600});  // top-left at (0, 0) on screen
  Object* child = MakeBox(panel, "child", {0, 1}, {50, -25}, {100, 50});        // its top-left corner
  EXPECT_EQ(RectTransformExtension::GetScreenRect(*RectTransform::Of(*child)), (Rect{0, 0, 100, 50}));
  panel->SetLocalScale({0.5f, 0.5f, 1});  // shrinks about the panel's centre (500, 300 on screen)
  // Half of 1000 by 600 is 500 by 300. Around the unchanged centre (500, 300) that puts the left
  // edge at 500 - 250 = 250 and the top at 300 - 150 = 150.
  EXPECT_EQ(RectTransformExtension::GetScreenRect(*RectTransform::Of(*panel)), (Rect{250, 150, 500, 300}));
  Object* full = MakeFill(canvas, "full");
  EXPECT_EQ(RectTransformExtension::GetScreenRect(*RectTransform::Of(*full)), (Rect{0, 0, 1920, 1080}));
}

// --- AutoDisable -------------------------------------------------------------

TEST_F(UiHelpersTest, AutoDisableHidesTheObjectAfterItsTimeEachTimeItIsShown) {
  Object* toast = engine.CreateObjectIn(*scene, "toast");
  auto* auto_ = toast->AddComponent<AutoDisable>();
  EXPECT_FLOAT_EQ(auto_->time, 1);  // defaults
  EXPECT_FALSE(auto_->destroy);
  // Stops short of the default one second; the next 0.2 s carries the total to 1.1 s and past it.
  engine.Advance(0.9, 0.02);
  EXPECT_TRUE(toast->activeSelf());
  engine.Advance(0.2, 0.02);
  EXPECT_FALSE(toast->activeSelf());
  EXPECT_FALSE(toast->destroyed());
  // Shown again: the wait starts again from that moment.
  toast->SetActive(true);
  engine.Advance(0.6, 0.02);
  // Hiding must cancel the wait already running. Left alone, it would end 0.4 s into the next
  // stretch and hide the object too early.
  toast->SetActive(false);
  toast->SetActive(true);
  engine.Advance(0.6, 0.02);
  EXPECT_TRUE(toast->activeSelf());  // 1.2 s since it was shown at 1.1, 0.6 s since shown again
  engine.Advance(0.5, 0.02);
  EXPECT_FALSE(toast->activeSelf());
}

TEST_F(UiHelpersTest, AutoDisableCanDestroyAndAZeroTimeWaitsOneFrame) {
  Object* spark = engine.CreateObject("spark");
  // Inactive while it is being set up, so that time and destroy have their values before
  // activation starts the wait.
  spark->SetActive(false);
  auto* a = spark->AddComponent<AutoDisable>();
  a->time = 0.25f;
  a->destroy = true;
  // Watches the object without keeping it alive: it tests false once the object has been
  // destroyed, which activeSelf on a raw pointer could not tell safely.
  Ref<Object> handle = spark->SelfRef();
  spark->SetActive(true);
  engine.Advance(0.2, 0.02);
  EXPECT_TRUE(handle);
  // Brings the total to 0.3 s, past the 0.25 s set above.
  engine.Advance(0.1, 0.02);
  EXPECT_FALSE(handle);

  Object* blink = engine.CreateObject("blink");
  blink->SetActive(false);
  blink->AddComponent<AutoDisable>()->time = 0;
  blink->SetActive(true);
  EXPECT_TRUE(blink->activeSelf());  // not hidden inside its own activation
  Frame();
  EXPECT_FALSE(blink->activeSelf());
}

// --- Animation-state hooks ---------------------------------------------------

// Stands in for the animator that runs a state: records the speed it is set to.
class FakeAnimator : public AnimatorControl {
 public:
  explicit FakeAnimator(Object& o) : object_(o) {}
  Object& animatedObject() override { return object_; }
  void SetSpeed(float s) override { speed = s; }
  float speed = 1;

 private:
  Object& object_;
};

TEST_F(UiHelpersTest, DelayStartResumesWithinItsPauseRangeAfterTheStateIsEntered) {
  // Fixes the drawn pauses, so the spread checked at the end is the same on each run.
  Random::Seed(2024);
  Object* monster = engine.CreateObjectIn(*scene, "monster");
  FakeAnimator animator(*monster);
  DelayStart delay;
  EXPECT_EQ(delay.pauseRange, (std::pair<float, float>{0, 1}));
  std::vector<double> pauses;
  for (int i = 0; i < 200; ++i) {
    delay.OnStateEnter(animator);
    const double entered = engine.time();
    // Entering the state stops the animator at once; the pause is held through its speed and ended
    // from OnStateUpdate.
    EXPECT_EQ(animator.speed, 0);
    EXPECT_GE(delay.resumeTime - entered, 0.0);
    EXPECT_LE(delay.resumeTime - entered, 1.0);
    // The state's update runs every frame, also while held at speed 0.
    while (animator.speed == 0 && engine.time() - entered < 2) {
      // The loop's limit of 2 s is twice the longest pause, so a pause that does not end fails the
      // assertion below and does not hang the test.
      Frame(0.01);
      delay.OnStateUpdate(animator);
    }
    ASSERT_EQ(animator.speed, 1);
    EXPECT_GT(engine.time(), delay.resumeTime);
    // Time moves in steps of 0.01 s, so the resume can come up to one step late; the extra 0.0001
    // allows for rounding.
    EXPECT_LE(engine.time() - delay.resumeTime, 0.0101);  // the first update after it
    pauses.push_back(engine.time() - entered);
  }
  // Out of step: the pauses spread over the whole range.
  EXPECT_LT(*std::min_element(pauses.begin(), pauses.end()), 0.1);
  // With 200 draws between 0 and 1, both the first and the last tenth of the range should be hit.
  // A constant pause would pass the bounds in the loop but not this pair of checks.
  EXPECT_GT(*std::max_element(pauses.begin(), pauses.end()), 0.9);
}

TEST_F(UiHelpersTest, DelayStartWithAFixedOrReversedRange) {
  Object* monster = engine.CreateObjectIn(*scene, "monster");
  FakeAnimator animator(*monster);
  DelayStart fixed;
  // Equal ends leave nothing to chance, so the resume time can be compared with an exact value.
  fixed.pauseRange = {0.5f, 0.5f};
  fixed.OnStateEnter(animator);
  EXPECT_DOUBLE_EQ(fixed.resumeTime, engine.time() + 0.5);
  DelayStart reversed;
  // The ends may come in either order: {2, 1} has to give pauses from 1 to 2 seconds, just as {1,
  // 2} would.
  reversed.pauseRange = {2.f, 1.f};
  for (int i = 0; i < 50; ++i) {
    reversed.OnStateEnter(animator);
    EXPECT_GE(reversed.resumeTime - engine.time(), 1.0);
    EXPECT_LE(reversed.resumeTime - engine.time(), 2.0);
  }
}

TEST_F(UiHelpersTest, DestroyOnExitDestroysTheAnimatedObjectWhenTheStateIsLeft) {
  Object* puff = engine.CreateObjectIn(*scene, "puff");
  engine.CreateObject("smoke", puff);
  Ref<Object> handle = puff->SelfRef();
  FakeAnimator animator(*puff);
  DestroyOnExit hook;
  // Entering and updating the state must leave the object alone; leaving it is what destroys.
  hook.OnStateEnter(animator);
  hook.OnStateUpdate(animator);
  EXPECT_TRUE(handle);
  hook.OnStateExit(animator);
  EXPECT_FALSE(handle);
  // The child created under the object has to go with it.
  EXPECT_EQ(engine.FindByName("smoke"), nullptr);
  hook.OnStateExit(animator);  // a second exit in the same frame is harmless
}

// --- FormField ---------------------------------------------------------------

TEST_F(UiHelpersTest, FormRowsSendTheirQuestionAndTheChosenAnswer) {
  Object* row = MakeBox(canvas, "row", {0.5f, 0.5f}, {0, 0}, {800, 100});
  auto* field = row->AddComponent<FormField>();
  field->question = MakeRef(AddText(MakeBox(row, "question", {0, 0.5f}, {0, 0}, {400, 80}), "Favourite game?", 40));
  // A row without a chosen answer still gives an entry, with "--" in the answer's place.
  EXPECT_EQ(field->Entry(), (std::pair<std::string, std::string>{"Favourite game?", "--"}));
  Object* label = MakeBox(row, "choice", {1, 0.5f}, {0, 0}, {400, 80});
  Text* choice = AddText(label, "Bubble pop", 40);
  // Takes the object that was chosen and finds the text widget on it, so the caller does not pass
  // the text itself.
  field->UpdateField(label);
  EXPECT_EQ(field->Entry().second, "Bubble pop");
  choice->text = "Sorting";  // the row reads the widget, not a copy
  EXPECT_EQ(field->Entry().second, "Sorting");
  field->UpdateField(MakeBox(row, "bare", {0, 0}, {0, 0}, {10, 10}));  // no text widget on it
  EXPECT_EQ(field->Entry().second, "--");
  // The label is chosen again first, so the "--" that follows comes from the null and not from the
  // bare box before it.
  field->UpdateField(label);
  field->UpdateField(nullptr);
  EXPECT_EQ(field->Entry().second, "--");
  field->UpdateField(label);
  // The row must notice that its widget has gone and not read through a stale pointer.
  engine.Destroy(label);
  EXPECT_EQ(field->Entry().second, "--");  // a destroyed answer widget counts as none
}

// --- InputFieldListener and its holder ---------------------------------------

TEST_F(UiHelpersTest, AFocusedFieldIsRecordedOnTheScreensHolderAndNothingClearsIt) {
  Object* screen = MakeFill(canvas, "form");
  auto* holder = screen->AddComponent<SlideScreenOnKeyboard>();
  // The two fields sit 400 apart and are 100 high, so a press in the centre of one cannot touch
  // the other.
  auto makeField = [&](const std::string& name, float y) {
    Object* o = MakeBox(screen, name, {0.5f, 0.5f}, {0, y}, {600, 100});
    AddPanel(o, Palette::White);  // something to press
    o->AddComponent<InputField>();
    o->AddComponent<InputfieldFocused>();
    // Comes last because the listener picks up its defaults when it is added: the field on its own
    // object and the holder above it must already exist.
    return o->AddComponent<InputFieldListener>();
  };
  InputFieldListener* email = makeField("email", 200);
  InputFieldListener* password = makeField("password", -200);
  // Defaults come from the listener's own object and the holder above it.
  EXPECT_EQ(email->slideScreen.get(), holder);
  EXPECT_EQ(email->rectTransform.get(), RectTransform::Of(email->object()));
  EXPECT_EQ(email->inputField.get(), email->object().GetComponent<InputField>());
  Frame();
  EXPECT_FALSE(holder->InputFieldActive);

  PressAt(RectTransform::Of(email->object())->CanvasRect().Center());
  ASSERT_TRUE(email->inputField->focused());
  // The press gives the field its focus; one more frame lets the listener see it and report to the
  // holder.
  Frame();
  EXPECT_TRUE(holder->InputFieldActive);
  EXPECT_EQ(holder->childRectTransform.get(), email->rectTransform.get());

  PressAt(RectTransform::Of(password->object())->CanvasRect().Center());
  Frame();
  EXPECT_EQ(holder->childRectTransform.get(), password->rectTransform.get());

  // The fields are 600 wide around the middle of a 1920 canvas, from 660 to 1260, so x = 100
  // misses both.
  PressAt({100, 1000});  // away from both fields: the focus goes
  ASSERT_FALSE(password->inputField->focused());
  Frame();
  // InputFieldActive says that some field has had the focus, not that one has it now. The
  // rectangle likewise stays on the last focused field.
  EXPECT_TRUE(holder->InputFieldActive);
  EXPECT_EQ(holder->childRectTransform.get(), password->rectTransform.get());
}

TEST_F(UiHelpersTest, AListenerWithoutAHolderOrFieldDoesNothing) {
  Object* lone = MakeBox(canvas, "lone", {0.5f, 0.5f}, {0, 0}, {300, 80});
  auto* listener = lone->AddComponent<InputFieldListener>();
  EXPECT_FALSE(listener->slideScreen);
  EXPECT_FALSE(listener->inputField);
  Frame();  // no holder, no field: nothing to record and nothing breaks
  auto* field = lone->AddComponent<InputField>();
  // Set by hand because the field was added after the listener, too late for the default lookup.
  listener->inputField = MakeRef(field);
  field->Focus(true);
  Frame();
  // Sits above the listener in the tree, yet is not picked up: parents are searched when the
  // listener is added and not again on later frames.
  auto* holder = canvas->AddComponent<SlideScreenOnKeyboard>();
  Frame();
  EXPECT_FALSE(holder->InputFieldActive);  // it was never told about this holder
  listener->slideScreen = MakeRef(holder);
  Frame();
  EXPECT_TRUE(holder->InputFieldActive);
}

TEST_F(UiHelpersTest, CopiesOfAFormTemplatePointAtTheirOwnParts) {
  Object* tmpl = engine.CreateTemplate("FieldRow");
  tmpl->AddComponent<RectTransform>();
  auto* holder = tmpl->AddComponent<SlideScreenOnKeyboard>();
  Object* fieldObj = engine.CreateObject("field", tmpl);
  fieldObj->AddComponent<RectTransform>();
  auto* field = fieldObj->AddComponent<InputField>();
  auto* listener = fieldObj->AddComponent<InputFieldListener>();
  // These references point inside the template, and the spawned copy must have them redirected to
  // its own children.
  listener->slideScreen = MakeRef(holder);
  listener->inputField = MakeRef(field);
  auto* row = tmpl->AddComponent<FormField>();
  row->answer = MakeRef(AddText(engine.CreateObject("answer", tmpl), "yes", 30));

  Object* copy = engine.Spawn(*tmpl, canvas);
  auto* copiedListener = copy->FindChild("field")->GetComponent<InputFieldListener>();
  // A copy still pointing at the template would record its focus on an object that is not part of
  // the screen.
  EXPECT_EQ(copiedListener->slideScreen.get(), copy->GetComponent<SlideScreenOnKeyboard>());
  EXPECT_EQ(copiedListener->inputField.get(), copy->FindChild("field")->GetComponent<InputField>());
  EXPECT_EQ(copy->GetComponent<FormField>()->answer.get(), copy->FindChild("answer")->GetComponent<Text>());
}

}  // namespace
