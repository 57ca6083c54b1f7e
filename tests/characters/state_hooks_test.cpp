// Hooks on animation states, and characters speaking their lines.
#include <gtest/gtest.h>

#include "audio/audio_base_scene.h"
#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "audio/characters/actor_parts.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/character_voice.h"
#include "audio/characters/rigs.h"
#include "audio/characters/state_hooks.h"
#include "characters_fixture.h"

using namespace platform;
using namespace Marblemoor;
using Mode = AnimCondition::Mode;

namespace {

// A one-state-to-another machine whose "On" state carries the hooks.
std::shared_ptr<AnimatorController> Switch(std::vector<std::shared_ptr<StateHook>> hooks) {
  // Off has no hooks, so a hook's enter and exit calls can come only from moving into and out of
  // On.
  auto c = std::make_shared<AnimatorController>();
  c->name = "Switch";
  // No transition reads "pick"; it is there for a hook to write, as RandomNumber does below.
  c->parameters = {{"on", AnimParamType::Bool}, {"pick", AnimParamType::Float}};
  AnimLayer base;
  base.states = {{"Off", nullptr, 1, {}}, {"On", nullptr, 1, std::move(hooks)}};
  // The two conditions are opposites of one bool, so "on" alone drives the machine both ways and
  // On lasts exactly as long as the bool stays true.
  base.transitions = {{"Off", "On", {{"on", Mode::If}}}, {"On", "Off", {{"on", Mode::IfNot}}}};
  c->layers = {base};
  return c;
}

// Adds a live audio controller and installed character voices to the characters fixture. Its two
// helpers build a switch machine around given hooks and flip it, so a test sees what a hook does
// on entry and on exit.
class StateHooksTest : public chartest::CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    // Comes before the scene load that creates the controller, so the controller starts from reset
    // settings.
    AudioController::ResetSettings();
    engine.RegisterScene("Audio", [](Scene& s) { AddAudioToBaseScene(s); });
    engine.LoadSceneNow("Audio");
    Frame();
    controller = AudioController::getInstance();
    CharacterVoice::Install();
  }
  void TearDown() override {
    // The hooks are static and would outlast this fixture, so they are cleared before the next
    // test can meet them.
    AudioHooks::Reset();
    CharactersTest::TearDown();
  }
  // Each call makes a new object with its own machine. The closing frame leaves it settled in Off,
  // so the next Set(a, true) is a real entry into On.
  Animator* Switched(std::vector<std::shared_ptr<StateHook>> hooks) {
    Object* o = engine.CreateObject("switched");
    auto* a = o->AddComponent<Animator>();
    a->SetController(Switch(std::move(hooks)));
    Frame();
    return a;
  }
  // The transition is taken during the frame, so the enter or exit hook has already run when this
  // returns.
  void Set(Animator* a, bool on) {
    a->SetBool("on", on);
    Frame();
  }
  AudioController* controller = nullptr;
};

TEST_F(StateHooksTest, PlayAudioPlaysOnThePickedPlayerAndLoopsWhileTheStateLasts) {
  struct Case {
    PlayAudio::PickSource source;
    bool loop;
  };
  const Case cases[] = {{PlayAudio::PickSource::soundVoices, true},
                        {PlayAudio::PickSource::soundEFX, true},
                        {PlayAudio::PickSource::soundBackground, false}};
  for (const Case& c : cases) {
    auto hook = std::make_shared<PlayAudio>();
    // One second is far longer than the single frame Set runs, so the player is still on this clip
    // when it is checked.
    hook->clip = chartest::SilentClip("purr", 1);
    hook->pickSource = c.source;
    hook->loop = c.loop;
    Animator* a = Switched({hook});
    AudioPlayer* player = c.source == PlayAudio::PickSource::soundVoices ? controller->soundVoices.get()
                          : c.source == PlayAudio::PickSource::soundEFX  ? controller->soundEFX.get()
                                                                         : controller->soundBackground.get();
    Set(a, true);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip()->name, "purr");
    // Music always loops; the others loop as the hook says.
    EXPECT_EQ(player->loop(), c.loop || c.source == PlayAudio::PickSource::soundBackground);
    Set(a, false);
    // Leaving the state takes the loop off even from the background player, which was looping
    // although its hook had loop set to false.
    EXPECT_FALSE(player->loop());
    // The loop makes a new machine for each case; the old one goes first so that it cannot act on
    // a player again.
    engine.Destroy(&a->object());
  }
}

TEST_F(StateHooksTest, PassParameterSetsTheFirstCharacterOfAKind) {
  Object* beaver = BuildBeaver(engine, {{3, 0, 0}, 3});
  Object* bubble = BuildThoughtBubble(engine, {{-3, 0, 0}, 3});
  // This hook runs on one animator and writes a bool on another: it finds the target by its Actor
  // kind, not by a reference.
  auto pass = std::make_shared<PassParameter>();
  pass->targetActor = Actor::beaver;
  pass->targetParameter = "Talking";
  pass->stateOnEnter = true;
  pass->stateOnExit = false;
  Animator* a = Switched({pass});
  Set(a, true);
  EXPECT_TRUE(beaver->GetComponent<Animator>()->GetBool("Talking"));
  Set(a, false);
  EXPECT_FALSE(beaver->GetComponent<Animator>()->GetBool("Talking"));

  // The thought bubble is set on exit only.
  auto toBubble = std::make_shared<PassParameter>();
  // Both values are false, so a write on entry would clear ShowBubble at once. It still reads true
  // after entry and turns false only after exit, which tells the two moments apart.
  toBubble->targetActor = Actor::thoughtBubble;
  toBubble->targetParameter = "ShowBubble";
  toBubble->stateOnEnter = false;
  toBubble->stateOnExit = false;
  Animator* b = Switched({toBubble});
  Set(b, true);
  EXPECT_TRUE(bubble->GetComponent<Animator>()->GetBool("ShowBubble"));
  Set(b, false);
  EXPECT_FALSE(bubble->GetComponent<Animator>()->GetBool("ShowBubble"));

  // No character of the kind: nothing happens.
  engine.Destroy(beaver);
  // There is nothing left to inspect, so the test passes if entering and leaving run through
  // without a target.
  Set(a, true);
  Set(a, false);
}

TEST_F(StateHooksTest, TheThoughtBubbleHidesWhileTheStateLasts) {
  Object* bubble = BuildThoughtBubble(engine, {{0, 0, 0}, 3});
  Frame();
  Object* cloud = bubble->FindChild("rig");
  ASSERT_TRUE(cloud->activeSelf());
  Animator* a = Switched({std::make_shared<ShowHideThoughtBubble>()});
  Set(a, true);
  // Set has already run the frame in which the hook fires; this one gives the bubble time to
  // respond. The same holds after leaving.
  Frame();
  EXPECT_FALSE(cloud->activeSelf());
  Set(a, false);
  Frame();
  EXPECT_TRUE(cloud->activeSelf());
}

TEST_F(StateHooksTest, TheBubbleHidesWhileTheMascotCheers) {
  Object* tibo = BuildTibo(engine, {{-3, 0, 0}, 3});
  Object* bubble = BuildThoughtBubble(engine, {{0, 0, 0}, 3});
  Frame();
  Object* cloud = bubble->FindChild("rig");
  // No hook is attached here: the hiding comes from the mascot's own Happy state as BuildTibo sets
  // it up.
  tibo->GetComponent<Animator>()->SetTrigger("Happy");
  Frames(2);
  EXPECT_FALSE(cloud->activeSelf());
  Run(1.2);  // Happy is over: back to Idle
  EXPECT_TRUE(cloud->activeSelf());
}

TEST_F(StateHooksTest, RandomNumberPicksEachRangeAboutHalfTheTime) {
  auto hook = std::make_shared<RandomNumber>();
  hook->parameterName = "pick";
  // The ranges are far apart, so a value shows which one it was drawn from.
  hook->randomRange = {{0, 1}, {10, 11}};
  Animator* a = Switched({hook});
  int low = 0, high = 0;
  for (int i = 0; i < 400; ++i) {
    Set(a, true);
    const float v = a->GetFloat("pick");
    if (v >= 0 && v <= 1) ++low;
    else if (v >= 10 && v <= 11) ++high;
    // The number is drawn on entry, so the machine has to leave On before the next pass can draw
    // again.
    Set(a, false);
  }
  EXPECT_EQ(low + high, 400);
  // With even odds, 400 draws give about 200 per range with a standard deviation of 10. The limit
  // of 150 is five deviations away, so chance alone should hardly ever fail it.
  EXPECT_GT(low, 150);
  EXPECT_GT(high, 150);
}

TEST_F(StateHooksTest, SymbolSwapAndEffectTriggerActOnTheAnimatedCharacter) {
  Object* tibo = BuildTibo(engine, {{0, 0, 0}, 3});
  auto* anim = tibo->GetComponent<Animator>();
  Frame();
  auto* symbols = tibo->GetComponent<ActorSymbols>();
  const auto& emote = symbols->symbols.at("emote");
  // Gives the index of the first active shape, or -1 when all are hidden.
  auto shown = [&] {
    for (size_t i = 0; i < emote.size(); ++i)
      if (emote[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(shown(), 0);  // Idle: no emote
  anim->SetTrigger("Happy");
  Frame();
  EXPECT_EQ(shown(), 1);  // a heart
  ParticleEffect* sparkle = tibo->GetComponent<ActorEffects>()->particles.at("sparkle").get();
  EXPECT_TRUE(sparkle->object().activeSelf());
  // Long enough for Happy to end by itself; Dance below is a bool and lasts until it is cleared.
  Run(1.1);
  EXPECT_EQ(anim->CurrentState().name, "Idle");
  EXPECT_EQ(shown(), 0);
  anim->SetBool("Dance", true);
  Frame();
  EXPECT_EQ(shown(), 3);
  anim->SetBool("Dance", false);
  Frame();
  EXPECT_FALSE(sparkle->object().activeSelf());  // the dance's effect stops as it ends

  // A swap past the last shape shows the first one.
  auto swap = std::make_shared<SymbolSwap>();
  swap->symbolName = "emote";
  // Shapes are numbered from 0, so the size is the first index out of range. The hook is called
  // directly, without a state that carries it.
  swap->newShape = static_cast<int>(emote.size());
  swap->OnStateEnter(*anim, anim->CurrentState(), 0);
  EXPECT_EQ(shown(), 0);
}

TEST_F(StateHooksTest, DebugAnimationStateLogsTheShortNameHash) {
  Animator* a = Switched({std::make_shared<DebugAnimationState>()});
  // Emptied first, so a match can only come from entering On below.
  Log::ClearRecent();
  Set(a, true);
  bool found = false;
  // The whole entry must be the hash in decimal, with no other text around it.
  for (const auto& e : Log::Recent()) found |= e.text == std::to_string(StateInfo::Hash("On"));
  EXPECT_TRUE(found);
}

// Frames at which the mouth shows any shape but the resting one.
int MouthMovingFrames(chartest::CharactersTest& t, Object* character, double seconds,
                      const std::function<void()>& frame) {
  auto* mouth = character->GetComponent<MeshSpriteChanger>();
  int moving = 0;
  // The end is measured on the engine's clock, so the frame callback must advance it or the loop
  // never finishes.
  const double end = character->engine().time() + seconds;
  while (character->engine().time() < end) {
    frame();
    moving += mouth->index != 0 ? 1 : 0;
  }
  (void)t;
  return moving;
}

TEST_F(StateHooksTest, CharactersMoveTheirMouthsWhileALinePlays) {
  Object* tibo = BuildTibo(engine, {{-3, 0, 0}, 3});
  Object* beaver = BuildBeaver(engine, {{3, 0, 0}, 3});
  Frame();
  auto step = [this] { Frame(); };
  // Quiet: the resting mouth.
  EXPECT_EQ(MouthMovingFrames(*this, tibo, 1, step), 0);

  auto line = chartest::SilentClip("hello", 2);
  for (Object* who : {tibo, beaver}) {
    SCOPED_TRACE(who->name());
    const Actor kind = who == tibo ? Actor::tibo : Actor::beaver;
    CharacterVoice::Speak(line, kind);
    EXPECT_TRUE(controller->soundVoices->isPlaying());
    const int moving = MouthMovingFrames(*this, who, 2, step);
    // Two seconds at 60 frames each are about 120 frames, so this asks for more than half. Frames
    // where a talking mouth passes through its resting shape are not counted.
    EXPECT_GT(moving, 60);  // most of the two seconds
    // After the line the mouth comes to rest.
    Run(0.5);
    EXPECT_EQ(MouthMovingFrames(*this, who, 1, step), 0);
  }
  // The mascot does not talk while it eats; the talk waits and is lost.
  tibo->GetComponent<Animator>()->SetBool("Eating", true);
  // The eating state has to be in place before the line starts.
  Frame();
  CharacterVoice::Speak(chartest::SilentClip("short", 0.5f), Actor::tibo);
  // Outlasts the half-second line, so nothing is left to say when eating ends.
  Run(0.6);
  tibo->GetComponent<Animator>()->SetBool("Eating", false);
  Frame();
  EXPECT_FLOAT_EQ(tibo->GetComponent<Animator>()->LayerWeight(2), 0);
}

}  // namespace
