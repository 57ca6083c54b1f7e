// Scripted scene sequences on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "audio/scripted/follow_script.h"
#include "characters_fixture.h"
#include "platform/animator.h"

using namespace platform;
using namespace Marblemoor;

namespace {

// Records when its methods are called, and offers one routine by name.
struct Target : ComponentOf<Target>, NamedRoutines {
  std::vector<double> pings;
  int routineSteps = 0;
  // Registering under a name is what lets a Method event reach the lambda, since events carry
  // strings. The recorded engine times let tests check both the number of calls and their spacing.
  Target() {
    RegisterMethod("Ping", [this] { pings.push_back(engine().time()); });
  }
  bool StartNamedRoutine(const std::string& name) override {
    // False tells the caller that the name is unknown; the script then logs a line and carries on,
    // as the "Nope" call shows.
    if (name != "Count") return false;
    StartRoutine(Count());
    return true;
  }
  Routine Count() {
    for (;;) {
      // Counting before the first co_await makes the step of the starting frame count too.
      ++routineSteps;
      co_await NextFrame{};
    }
  }
};

// Offers one parameter of each type and a second layer whose weight starts at 0, so that both
// setting and blending a weight show as a change.
std::shared_ptr<AnimatorController> Controller() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Scripted";
  c->parameters = {{"mood", AnimParamType::Float},
                   {"count", AnimParamType::Int},
                   {"happy", AnimParamType::Bool},
                   {"wave", AnimParamType::Trigger}};
  AnimLayer base;
  base.states = {{"Idle", nullptr, 1, {}}};
  AnimLayer talk;
  talk.name = "Talk Layer";
  talk.defaultWeight = 0;
  talk.states = {{"Talk", nullptr, 1, {}}};
  c->layers = {base, talk};
  return c;
}

ScriptedEvent Wait(float s) {
  ScriptedEvent e;
  e.eventType = ScriptedEventType::Wait;
  e.duration = s;
  return e;
}
ScriptedEvent Toggle(Object* o, bool on) {
  ScriptedEvent e;
  e.eventType = ScriptedEventType::ToggleObject;
  e.targetObject = o->SelfRef();
  e.boolParam = on;
  return e;
}
// For a repeating call the event's duration serves as the period between calls, not as a time the
// sequence waits.
ScriptedEvent Call(Component* c, std::string name, MethodType type = MethodType::Invoke, float period = 0) {
  ScriptedEvent e;
  e.eventType = ScriptedEventType::Method;
  e.targetComponent = MakeRef(c);
  e.name = std::move(name);
  e.methodType = type;
  e.duration = period;
  return e;
}
// Leaves the value to the caller, who fills in the field that matches the type, such as floatParam
// for Float and LayerWeight. Without a change to animSetStyle the value is set at once.
ScriptedEvent Anim(Animator* a, AnimationParameterType type, std::string name) {
  ScriptedEvent e;
  e.eventType = ScriptedEventType::Animation;
  e.anim = MakeRef(a);
  e.animParam = type;
  e.name = std::move(name);
  return e;
}

class FollowScriptTest : public chartest::CharactersTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it loads the scene in which the objects below are
    // created.
    CharactersTest::SetUp();
    actor = engine.CreateObject("actor");
    anim = actor->AddComponent<Animator>();
    anim->SetController(Controller());
    target = actor->AddComponent<Target>();
    // The flag starts hidden and tests usually put Toggle(flag, true) last, so seeing it shown
    // means the sequence got past the events before it.
    flag = engine.CreateObject("flag");
    flag->SetActive(false);
  }
  // A script object built inactive, so its events are in place before it wakes.
  FollowScript* Script(std::vector<ScriptedEvent> events, PlayCondition when = PlayCondition::PlayOnStart) {
    Object* o = engine.CreateObject("script");
    o->SetActive(false);
    auto* s = o->AddComponent<FollowScript>();
    s->playCondition = when;
    s->scriptedEvents = std::move(events);
    o->SetActive(true);
    // The engine owns the script; a test that wants it gone destroys its object, not this pointer.
    return s;
  }
  // Frames until the flag is shown; the engine time then (or -1).
  double TimeFlagShown(double limit) {
    const double end = engine.time() + limit;
    while (engine.time() < end) {
      // Steps before it looks, so a flag that is already shown would be reported one frame late.
      // Callers check for that first.
      Frame();
      if (flag->activeSelf()) return engine.time();
    }
    return -1;
  }

  Object* actor = nullptr;
  Animator* anim = nullptr;
  Target* target = nullptr;
  Object* flag = nullptr;
};

TEST_F(FollowScriptTest, EventsHoldTheSequenceOnlyWhereTheyShould) {
  auto* player = engine.CreateObject("voice")->AddComponent<AudioPlayer>();
  auto clip = chartest::SilentClip("hello", 0.75f);
  ScriptedEvent sound;
  sound.eventType = ScriptedEventType::Audio;
  sound.audioSource = MakeRef(player);
  sound.audioClip = clip;

  struct Case {
    const char* what;
    ScriptedEvent first;
    double holds;  // seconds the sequence waits before showing the flag
  };
  ScriptedEvent yieldingSound = sound;
  yieldingSound.yield = true;
  ScriptedEvent blend = Anim(anim, AnimationParameterType::Float, "mood");
  blend.animSetStyle = AnimationSetStyle::Lerp;
  blend.duration = 2;
  blend.floatParam = 1;
  ScriptedEvent yieldingBlend = blend;
  yieldingBlend.yield = true;
  ScriptedEvent nonYieldingWaitField = sound;
  nonYieldingWaitField.duration = 5;  // the duration is not a wait for sound
  const Case cases[] = {
      {"a wait", Wait(0.5f), 0.5},
      {"a sound, not yielding", sound, 0},
      {"a sound, yielding", yieldingSound, 0.75},
      {"a sound with a duration, not yielding", nonYieldingWaitField, 0},
      {"a blend, not yielding", blend, 0},
      {"a blend, yielding", yieldingBlend, 2},
      {"a call", Call(target, "Ping"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flag->SetActive(false);
    FollowScript* s = Script({c.first, Toggle(flag, true)});
    Frame();  // the script starts in this frame's start step
    const double start = engine.time();
    // An event that does not hold lets the flag appear within the starting frame, so that case is
    // read here before any further frame is stepped.
    const double shown = flag->activeSelf() ? start : TimeFlagShown(3);
    ASSERT_GE(shown, 0);
    // Shown in the first frame at or past the hold, never a frame earlier.
    const double frame = 1.0 / 60;
    // A wait of 0.5 s is 30 frames, so the flag may appear between 0.5 and about 0.517 s after the
    // start. The 1e-6 absorbs rounding in the summed frame times.
    EXPECT_GE(shown - start, c.holds - 1e-6);
    EXPECT_LE(shown - start, c.holds + frame + 1e-6);
    // Ending the script also ends a blend it left running. Otherwise the non-yielding 2 s blend
    // would still be writing "mood" during the next case.
    engine.Destroy(&s->object());
    Frame();
  }
}

TEST_F(FollowScriptTest, ASoundStartsOnItsPlayerInTheSameFrame) {
  auto* player = engine.CreateObject("voice")->AddComponent<AudioPlayer>();
  ScriptedEvent sound;
  sound.eventType = ScriptedEventType::Audio;
  sound.audioSource = MakeRef(player);
  sound.audioClip = chartest::SilentClip("hello", 1);
  ScriptedEvent noClip = sound;
  noClip.audioClip = nullptr;
  ScriptedEvent noPlayer = sound;
  noPlayer.audioSource = {};
  noPlayer.yield = noClip.yield = true;  // skipped events never hold the sequence
  // All four events must pass in one frame, so the two skipped ones may not hold it even though
  // they yield.
  Script({noClip, noPlayer, sound, Toggle(flag, true)});
  Frame();
  EXPECT_TRUE(player->isPlaying());
  // The player was given no clip of its own, so the name shows that the event assigned it.
  EXPECT_EQ(player->clip()->name, "hello");
  EXPECT_TRUE(flag->activeSelf());
}

TEST_F(FollowScriptTest, AYieldingFloatBlendHoldsForItsDurationWhileTheValueBlends) {
  // Starting from a value other than 0 shows that the blend begins at the current value of the
  // parameter.
  anim->SetFloat("mood", 0.5f);
  ScriptedEvent blend = Anim(anim, AnimationParameterType::Float, "mood");
  blend.animSetStyle = AnimationSetStyle::Lerp;
  blend.duration = 2;
  blend.floatParam = 1.5f;
  blend.yield = true;
  Script({blend, Toggle(flag, true)});
  Frame();
  const double start = engine.time();
  Run(1.0);
  // Linear from 0.5 to 1.5 by the time since the blend began.
  EXPECT_NEAR(anim->GetFloat("mood"), 0.5f + static_cast<float>(engine.time() - start) / 2, 1e-4);
  EXPECT_FALSE(flag->activeSelf());
  // Together with the second before, 2.1 s have passed, just over the 2 s blend; the value must
  // then be exactly the target.
  Run(1.1);
  EXPECT_FLOAT_EQ(anim->GetFloat("mood"), 1.5f);
  EXPECT_TRUE(flag->activeSelf());
  // The blend has ended: a later write stays.
  anim->SetFloat("mood", 7);
  // A blend that was still writing would replace the 7 within these frames.
  Frames(3);
  EXPECT_FLOAT_EQ(anim->GetFloat("mood"), 7);
}

TEST_F(FollowScriptTest, LayerWeightsSetOrBlendAndZeroTimeBlendsSetAtOnce) {
  const int talk = anim->LayerIndex("Talk Layer");
  ScriptedEvent set = Anim(anim, AnimationParameterType::LayerWeight, "Talk Layer");
  set.floatParam = 0.25f;
  Script({set});
  Frame();
  EXPECT_FLOAT_EQ(anim->LayerWeight(talk), 0.25f);

  ScriptedEvent blend = set;
  blend.animSetStyle = AnimationSetStyle::Lerp;
  blend.floatParam = 1;
  blend.duration = 1;
  Script({blend});
  Frame();
  Run(0.5);
  // Halfway from 0.25 to 1 is 0.25 + 0.75 * 0.5 = 0.625. The bounds leave several frames of slack,
  // as one frame moves the weight by 0.0125.
  EXPECT_GT(anim->LayerWeight(talk), 0.55f);
  EXPECT_LT(anim->LayerWeight(talk), 0.7f);
  Run(0.6);
  EXPECT_FLOAT_EQ(anim->LayerWeight(talk), 1);

  ScriptedEvent instant = blend;
  instant.floatParam = 0;
  // Still a Lerp event, but with no time to spread over: the weight has to reach 0 in the starting
  // frame.
  instant.duration = 0;
  Script({instant});
  Frame();
  EXPECT_FLOAT_EQ(anim->LayerWeight(talk), 0);

  ScriptedEvent missing = set;
  missing.name = "No Such Layer";
  Script({missing, Toggle(flag, true)});
  Frame();
  // The missing layer costs one log line, and the toggle after it still runs.
  EXPECT_EQ(chartest::Problems("No Such Layer"), 1);
  EXPECT_TRUE(flag->activeSelf());
}

TEST_F(FollowScriptTest, IntBoolAndTriggerParametersAreSet) {
  ScriptedEvent i = Anim(anim, AnimationParameterType::Int, "count");
  i.intParam = 4;
  ScriptedEvent b = Anim(anim, AnimationParameterType::Bool, "happy");
  b.boolParam = true;
  ScriptedEvent t = Anim(anim, AnimationParameterType::Trigger, "wave");
  // An event without an animator goes first, so the expectations below also show that skipping it
  // does not stop the rest.
  ScriptedEvent noAnimator = i;
  noAnimator.anim = {};
  noAnimator.intParam = 99;
  Script({noAnimator, i, b, t});
  Frame();
  EXPECT_EQ(anim->GetInt("count"), 4);
  EXPECT_TRUE(anim->GetBool("happy"));
  EXPECT_TRUE(anim->GetBool("wave"));  // a trigger reads set until a transition uses it
}

TEST_F(FollowScriptTest, InvokeRepeatingCallsNowAndTwiceASecondAfterTheSequenceEnds) {
  FollowScript* s = Script({Call(target, "Ping", MethodType::InvokeRepeating, 0.5f)});
  Frame();
  ASSERT_EQ(target->pings.size(), 1u);
  const double first = target->pings[0];
  EXPECT_FALSE(s->activeRoutine.Running() && engine.time() - first > 0.1);
  // Slightly more than 2 s, so that the repeat due at 2.0 s falls inside the run: one call at once
  // plus four repeats make five.
  Run(2.01);
  EXPECT_FALSE(s->activeRoutine.Running());
  ASSERT_EQ(target->pings.size(), 5u);  // now, then 0.5, 1.0, 1.5, 2.0 later
  for (size_t k = 1; k < target->pings.size(); ++k)
    EXPECT_NEAR(target->pings[k] - target->pings[k - 1], 0.5, 1.0 / 60 + 1e-6);
  // The calls end with the component that receives them.
  engine.Destroy(target);
  // Two more calls would have been due in this second. The target is gone and its list with it, so
  // the log is checked instead for a complaint about "Ping".
  Run(1);
  EXPECT_EQ(chartest::Problems("Ping"), 0);
}

TEST_F(FollowScriptTest, UnknownNamesLogOneLineAndTheSequenceGoesOn) {
  Script({Call(target, "Dance"), Call(target, "Spin", MethodType::InvokeRepeating, 0.5f),
          Call(target, "Nope", MethodType::StartRoutine), Toggle(flag, true)});
  Frame();
  EXPECT_TRUE(flag->activeSelf());
  // Long enough for four repeats at 0.5 s; if the unknown "Spin" had been scheduled, its line
  // would appear more than once.
  Run(2);
  EXPECT_EQ(chartest::Problems("\"Dance\""), 1);
  EXPECT_EQ(chartest::Problems("\"Spin\""), 1);  // not repeated
  EXPECT_EQ(chartest::Problems("\"Nope\""), 1);
}

TEST_F(FollowScriptTest, StartRoutineStartsTheTargetsRoutineAndGoesOnAtOnce) {
  Script({Call(target, "Count", MethodType::StartRoutine), Toggle(flag, true)});
  Frame();
  EXPECT_TRUE(flag->activeSelf());
  Frames(9);
  // One step in the starting frame and one in each of the nine that follow.
  EXPECT_EQ(target->routineSteps, 10);
}

TEST_F(FollowScriptTest, AnEmptyListEndsAfterOneFrame) {
  FollowScript* s = Script({});
  Frame();  // started in this frame's start step
  EXPECT_TRUE(s->activeRoutine.Running());
  Frame();
  EXPECT_FALSE(s->activeRoutine.Running());
}

TEST_F(FollowScriptTest, ATargetDestroyedMidSequenceIsSkippedAndTheSequenceGoesOn) {
  Object* doomed = engine.CreateObject("doomed");
  doomed->SetActive(false);
  // The opening wait gives the test time to destroy three targets while the script is already
  // running. Since the flag comes last, showing it proves that the toggle, the call and the
  // trigger were all passed.
  Script({Wait(0.5f), Toggle(doomed, true), Call(target, "Ping"), Anim(anim, AnimationParameterType::Trigger, "wave"),
          Toggle(flag, true)});
  Frame();
  engine.Destroy(doomed);
  engine.Destroy(target);
  engine.Destroy(anim);
  Run(0.6);
  EXPECT_TRUE(flag->activeSelf());
  EXPECT_EQ(chartest::Problems("Ping"), 1);  // the call had no target left
}

TEST_F(FollowScriptTest, DestroyingTheScriptEndsTheSequenceAndItsBlends) {
  ScriptedEvent blend = Anim(anim, AnimationParameterType::Float, "mood");
  blend.animSetStyle = AnimationSetStyle::Lerp;
  blend.duration = 1;
  blend.floatParam = 1;
  FollowScript* s = Script({blend, Wait(0.5f), Toggle(flag, true)});
  // At 0.25 s both the 1 s blend and the 0.5 s wait are still in progress, so destroying the
  // script has to cut off both.
  Run(0.25);
  const float mid = anim->GetFloat("mood");
  EXPECT_GT(mid, 0);
  engine.Destroy(&s->object());
  Run(1.5);
  EXPECT_FALSE(flag->activeSelf());
  // The 1.5 s run would have finished the blend at 1; an unchanged value shows that nothing wrote
  // to it after the destroy.
  EXPECT_FLOAT_EQ(anim->GetFloat("mood"), mid);
}

TEST_F(FollowScriptTest, MovesFollowAMovingTargetAndStopWhenEitherSideGoes) {
  Object* mover = engine.CreateObject("mover");
  Object* goal = engine.CreateObject("goal");
  goal->SetPosition({4, 0, 0});
  goal->SetLocalRotation(350);
  mover->SetLocalRotation(10);
  ScriptedEvent move;
  move.eventType = ScriptedEventType::LerpToTarget;
  move.movingTransform = mover->SelfRef();
  move.targetTransform = goal->SelfRef();
  move.duration = 1;
  move.matchPosition = true;
  move.matchRotation = true;
  Script({move});
  Frame();
  Run(0.5);
  // Halfway to where the goal is; the turn goes the short way (10 -> -10).
  EXPECT_NEAR(mover->position().x, 2, 0.1);
  // The short turn covers 20 degrees in a second, so half a second brings it to about 0, give or
  // take a third of a degree per frame. The long way round would be near 180 here.
  EXPECT_GT(mover->localRotation(), -0.5f);
  EXPECT_LT(mover->localRotation(), 0.5f + 1);
  goal->SetPosition({4, 2, 0});  // the goal moves: followed
  Run(0.6);
  EXPECT_EQ(mover->position(), (Vec3{4, 2, 0}));
  // The end value is the goal's own 350 and not the equal angle -10 that the short turn leads to.
  EXPECT_FLOAT_EQ(mover->localRotation(), 350);

  // The goal goes mid-move: the mover stays where it got to.
  Object* goal2 = engine.CreateObject("goal2");
  goal2->SetPosition({-4, 2, 0});
  move.targetTransform = goal2->SelfRef();
  // The mover starts from (4, 2, 0), where the first move left it. Half of the way to x = -4 is x
  // = 0, which explains the bounds of 1 either side below.
  Script({move});
  Frame();
  Run(0.5);
  engine.Destroy(goal2);
  const Vec3 where = mover->position();
  Run(1);
  EXPECT_EQ(mover->position(), where);
  EXPECT_LT(where.x, 1);
  EXPECT_GT(where.x, -1);
}

TEST_F(FollowScriptTest, PlayConditionsDecideWhenTheSequenceStartsByItself) {
  // Counts the pings from one script that is created, run for a frame, switched off and on, and
  // run for another. The list is cleared first, so the result belongs to this condition alone.
  auto runs = [&](PlayCondition when) {
    target->pings.clear();
    FollowScript* s = Script({Call(target, "Ping")}, when);
    Frame();
    Object& o = s->object();
    o.SetActive(false);
    // No frame passes between off and on, so PlayOnActivate has to react to the enabling itself;
    // PlayOnStart and PlayOnCreate must not run again.
    o.SetActive(true);
    Frame();
    const size_t n = target->pings.size();
    engine.Destroy(&o);
    return n;
  };
  EXPECT_EQ(runs(PlayCondition::PlayOnStart), 1u);
  EXPECT_EQ(runs(PlayCondition::PlayOnCreate), 1u);
  EXPECT_EQ(runs(PlayCondition::PlayOnActivate), 2u);  // once per enable
  EXPECT_EQ(runs(PlayCondition::None), 0u);

  // None: another script starts it by name.
  target->pings.clear();
  FollowScript* idle = Script({Call(target, "Ping")}, PlayCondition::None);
  // This second script plays on start and calls "RunScript" by name on the idle one, whose own
  // call must also land within the single frame below.
  Script({Call(idle, "RunScript")});
  Frame();
  EXPECT_EQ(target->pings.size(), 1u);
}

TEST(FollowScriptAids, MakeTexFillsOneColour) {
  ImageData img = MakeTex(3, 2, Color{1, 0, 0.5f, 1});
  // Three by two pixels of four bytes, 24 in total, in red, green, blue, alpha order.
  ASSERT_EQ(img.rgba.size(), 3u * 2 * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    EXPECT_EQ(img.rgba[i], 255);
    EXPECT_EQ(img.rgba[i + 1], 0);
    // 0.5 * 255 is 127.5, which is rounded up rather than cut to 127.
    EXPECT_EQ(img.rgba[i + 2], 128);
    EXPECT_EQ(img.rgba[i + 3], 255);
  }
  // A negative size gives an empty image instead of a huge allocation.
  EXPECT_TRUE(MakeTex(-1, 4, {}).rgba.empty());
}

}  // namespace
