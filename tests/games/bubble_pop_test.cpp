// Bubble pop on the shared stage lifecycle, played headless over the
// in-process backend: a scripted child taps the bubbles as they fly.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "audio/feedback_bank.h"
#include "game/option.h"
#include "games/bubble_pop/game_bubble_pop.h"
#include "minigame_fixture.h"
#include "platform/usage.h"
#include "service/stage_attempt_api.h"

namespace {

using Lumora::API::StageAttemptAPI;
using Marblemoor::GameBubblePop;
using Marblemoor::GameType;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using minigametest::ItemRecord;

// A level from a pattern: 'R' a real word, 'N' a made-up one, in order.
nlohmann::json Level(const std::string& pattern) {
  nlohmann::json items = nlohmann::json::array();
  for (size_t i = 0; i < pattern.size(); ++i) {
    nlohmann::json item = ItemRecord((pattern[i] == 'R' ? "real" : "made") + std::to_string(i), "Word", false);
    item["isReal"] = pattern[i] == 'R';
    items.push_back(item);
  }
  return items;
}

class BubblePopTest : public minigametest::MiniGameFixture {
 protected:
  // Words only, as the shipped stages show them.
  Marblemoor::Stage Stage() { return MakeStage(GameType::Identify, {false, true, false, false}); }
  GameBubblePop* Game() { return engine().FindFirstOfType<GameBubblePop>(); }
  // Opens the stage, closes the demonstration, and waits for the first bubble.
  GameBubblePop* Play(const std::string& pattern, Marblemoor::Stage s) {
    ServeLevel(Level(pattern));
    GameBubblePop* g = Open<GameBubblePop>(s, "BubblePop");
    if (!g || !RunUntil([&] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([&] { return !g->activeOptions.empty(); })) return nullptr;
    return g;
  }
  GameBubblePop* Play(const std::string& pattern) { return Play(pattern, Stage()); }
  std::vector<Option*> Flying() {
    std::vector<Option*> out;
    if (GameBubblePop* g = Game())
      for (auto& o : g->activeOptions)
        if (o) out.push_back(o.get());
    return out;
  }
  // The first bubble in flight that carries a real word (real) or a made-up one.
  Option* FlyingWith(bool real) {
    for (Option* o : Flying())
      if (o->item && o->item->isReal == real) return o;
    return nullptr;
  }
  Option* FlyingHeart() {
    for (Option* o : Flying())
      if (!o->item) return o;
    return nullptr;
  }
  // Taps a bubble where it is on screen.
  void Pop(Option* bubble) {
    ASSERT_NE(bubble, nullptr);
    TapWorld(bubble->object().position());
  }
  // Waits for a bubble of the kind and pops it.
  void PopNext(bool real) {
    ASSERT_TRUE(RunUntil([&] { return FlyingWith(real) != nullptr || CompletionOpened(); }));
    Pop(FlyingWith(real));
  }
  std::shared_ptr<platform::AudioClip> Effect() {
    auto* a = Marblemoor::AudioController::getInstance();
    return a && a->soundEFX ? a->soundEFX->clip() : nullptr;
  }
  std::shared_ptr<platform::AudioClip> Effect2() {
    auto* a = Marblemoor::AudioController::getInstance();
    return a && a->soundEFX2 ? a->soundEFX2->clip() : nullptr;
  }
  const platform::UsageEvent* Usage(const std::string& name) {
    const platform::UsageEvent* found = nullptr;
    for (const auto& e : engine().usage().Recorded())
      if (e.name == name) found = &e;
    return found;
  }
};

TEST_F(BubblePopTest, TheInstructionPlaysWithTheDemoAndBubblesStartWhenItCloses) {
  ServeLevel(Level("RNRRN"));
  Marblemoor::Stage s = Stage();
  GameBubblePop* g = Open<GameBubblePop>(s, "BubblePop");
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  // At once, not after a delay; nothing flies while the demo is up.
  EXPECT_EQ(Effect(), GameUtils::stage->instructionAudio);
  EXPECT_EQ(GameUtils::bucketSize, 3);  // the real words
  EXPECT_FLOAT_EQ(g->optionScale, 13.f / 5.f);
  Run(5);
  EXPECT_TRUE(g->activeOptions.empty());
  CloseDemo();
  Frame();
  ASSERT_EQ(g->activeOptions.size(), 1u);  // the first item at once
  Option* first = g->activeOptions[0].get();
  EXPECT_EQ(first->item->ID, "real0");
  EXPECT_EQ(first->textMesh->text, "real0");
  const platform::Vec3 at = first->object().position();
  EXPECT_NEAR(at.x, -8, 0.2f);
  EXPECT_GE(at.y, -2.5f);
  EXPECT_LE(at.y, 2.5f);
  EXPECT_FLOAT_EQ(first->object().localScale().x, 13.f / 5.f);
  // A finger finds it: the touch area is well over a centimetre on a phone.
  EXPECT_GE(first->objectCollider->size.x * first->object().localScale().x, 1.5f * kOneCentimetre);
  // It flies straight across in the stage's lifespan.
  Run(4.5);
  EXPECT_NEAR(first->object().position().x, 0, 0.2f);
  EXPECT_FLOAT_EQ(first->object().position().y, at.y);
  // The next ones follow 1.5 to 3 s apart.
  EXPECT_GE(g->itemBubblesLaunched, 2);
  EXPECT_LE(g->itemBubblesLaunched, 4);
}

TEST_F(BubblePopTest, EachTapIsJudgedAndRecordedUnderReal) {
  GameBubblePop* g = Play("RNRRRR");
  ASSERT_NE(g, nullptr);
  PopNext(true);
  EXPECT_EQ(GameUtils::bucketPosition, 2);
  EXPECT_EQ(events["questionCorrect"], 1);
  EXPECT_EQ(Effect(), Marblemoor::FeedbackBank::GetTone("positive"));
  EXPECT_NE(engine().FindByName("popEffect(Clone)"), nullptr);  // sparkles where it popped
  PopNext(false);
  EXPECT_EQ(GameUtils::curLives, 4);
  EXPECT_EQ(GameUtils::questionsAsked, 2);
  EXPECT_EQ(g->untilNextHeart, 10);
  const auto& q = StageAttemptAPI::questionsAsked;
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].item, "real");
  EXPECT_EQ(q[0].correctAnswers, 1);
  EXPECT_EQ(q[0].incorrectAnswers, 1);
  EXPECT_EQ(q[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"made1"}}));
  // A popped bubble is gone and cannot be judged twice.
  EXPECT_EQ(g->activeOptions.size(), Flying().size());
}

// When the stage ends: the meter filled by right taps, the lives gone, or
// the last bubble gone.
TEST_F(BubblePopTest, TheStageEndsByTheMeterTheLivesOrTheLastBubble) {
  struct Case {
    const char* name;
    std::string pattern;
    int lives;          // lives at the first tap
    int rightTaps, wrongTaps;
    bool endsWithBubblesInFlight;
    int attemptsRecorded;  // answers under "real"
  };
  const Case cases[] = {
      // 10 real of 16: five right taps fill the meter, bubbles still flying.
      {"meter", "RRNRRNRRNRRNRNRN", 5, 5, 0, true, 5},
      // One life left: the made-up bubble tapped ends the stage at once.
      {"last life", "RNRRRR", 1, 0, 1, true, 1},
      // No real word at all: nothing to pop; the stage ends when the last
      // bubble has floated away, and nothing is recorded.
      {"no real item", "NNN", 5, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameBubblePop* g = Play(c.pattern);
    ASSERT_NE(g, nullptr);
    GameUtils::curLives = c.lives;
    for (int i = 0; i < c.rightTaps; ++i) PopNext(true);
    for (int i = 0; i < c.wrongTaps; ++i) PopNext(false);
    const bool inFlight = !g->activeOptions.empty();
    const int launched = g->itemBubblesLaunched;
    if (c.endsWithBubblesInFlight) {
      EXPECT_TRUE(g->gameOver());
      EXPECT_TRUE(inFlight);
      EXPECT_LT(launched, static_cast<int>(c.pattern.size()));
    }
    ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 90));
    int recorded = 0;
    for (const auto& q : StageAttemptAPI::questionsAsked) recorded += static_cast<int>(q.timesAnswered());
    EXPECT_EQ(recorded, c.attemptsRecorded);
    const platform::UsageEvent* hearts = Usage("gameIdentify.heartsEarned");
    ASSERT_NE(hearts, nullptr);  // the game's own end, sent once
    EXPECT_EQ(std::get<int32_t>(hearts->data.at("heartsCreated")), 0);
  }
}

// The recovery heart flies with the tenth item bubble launched after a
// wrong tap, when that many items are left.
TEST_F(BubblePopTest, ARecoveryHeartFollowsTenBubblesAfterAWrongTap) {
  struct Case {
    const char* name;
    std::string pattern;
    bool heart;
  };
  const Case cases[] = {
      {"ten items left", "N" + std::string(10, 'R'), true},
      {"nine items left", "N" + std::string(9, 'R'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameBubblePop* g = Play(c.pattern);
    ASSERT_NE(g, nullptr);
    Pop(FlyingWith(false));  // the first bubble, made up
    ASSERT_EQ(GameUtils::curLives, 4);
    bool heartSeen = false;
    int launchedWithHeart = -1, heartsCreated = 0;
    // The scene goes when the stage ends: the game is read while it lasts.
    const platform::Ref<GameBubblePop> live = platform::MakeRef(g);
    RunUntil([&] {
      if (live) heartsCreated = live->totalHeartsCreated;
      if (!heartSeen && FlyingHeart()) {
        heartSeen = true;
        launchedWithHeart = live->itemBubblesLaunched;
      }
      return heartSeen || CompletionOpened();
    }, 90);
    EXPECT_EQ(heartSeen, c.heart);
    EXPECT_EQ(heartsCreated, c.heart ? 1 : 0);
    if (!c.heart) continue;
    EXPECT_EQ(launchedWithHeart, 11);  // the wrong one, then ten more
    Option* heart = FlyingHeart();
    EXPECT_FLOAT_EQ(heart->object().localScale().x, g->optionScale);
    const int correctBefore = events["questionCorrect"];
    Pop(heart);
    EXPECT_EQ(GameUtils::curLives, 5);
    EXPECT_EQ(Effect2(), GameUtils::heartSound);
    EXPECT_EQ(Effect(), Marblemoor::FeedbackBank::GetTone("positive"));
    EXPECT_EQ(events["questionCorrect"], correctBefore + 1);
    EXPECT_EQ(g->totalHeartsCollected, 1);
    EXPECT_EQ(FlyingHeart(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 90));
    const platform::UsageEvent* hearts = Usage("gameIdentify.heartsEarned");
    ASSERT_NE(hearts, nullptr);
    EXPECT_EQ(std::get<int32_t>(hearts->data.at("heartsEarned")), 1);
    EXPECT_EQ(std::get<int32_t>(hearts->data.at("heartsCreated")), 1);
  }
}

TEST_F(BubblePopTest, ASecondWrongTapWhileAHeartIsPendingDoesNotRestartTheCount) {
  GameBubblePop* g = Play("NN" + std::string(12, 'R'));
  ASSERT_NE(g, nullptr);
  Pop(FlyingWith(false));
  PopNext(false);  // the second bubble, one launch later
  EXPECT_EQ(g->untilNextHeart, 9);
  EXPECT_EQ(GameUtils::curLives, 3);
  ASSERT_TRUE(RunUntil([&] { return FlyingHeart() != nullptr; }, 60));
  EXPECT_EQ(g->itemBubblesLaunched, 11);
  EXPECT_EQ(g->untilNextHeart, 0);
}

TEST_F(BubblePopTest, ARealBubbleThatFloatsAwayIsAWrongAnswerButCostsNoLife) {
  GameBubblePop* g = Play("RN");
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 60));
  EXPECT_EQ(GameUtils::curLives, 5);
  EXPECT_EQ(GameUtils::questionsAsked, 0);  // a miss is not an answer
  const auto& q = StageAttemptAPI::questionsAsked;
  ASSERT_EQ(q.size(), 1u);  // the made-up bubble that went is not recorded
  EXPECT_EQ(q[0].item, "real");
  EXPECT_EQ(q[0].incorrectAnswers, 1);
  EXPECT_EQ(q[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"real0"}}));
  const platform::UsageEvent* missed = Usage("gameIdentifyitemMissed");
  ASSERT_NE(missed, nullptr);
  EXPECT_EQ(std::get<std::string>(missed->data.at("stage")), "57");
}

TEST_F(BubblePopTest, APauseFreezesTheBubblesAndSkipsTheItemsDueInIt) {
  GameBubblePop* g = Play(std::string(6, 'R'));
  ASSERT_NE(g, nullptr);
  Option* first = g->activeOptions[0].get();
  Run(1);
  GameUtils::PauseGame(true);
  const platform::Vec3 frozen = first->object().position();
  const int launched = g->itemBubblesLaunched;
  Run(7);  // more than two gaps between bubbles
  EXPECT_EQ(first->object().position(), frozen);
  EXPECT_EQ(g->itemBubblesLaunched, launched);
  Pop(first);  // taps are ignored while paused
  EXPECT_EQ(GameUtils::bucketPosition, 0);
  GameUtils::PauseGame(false);
  Run(0.5);
  EXPECT_GT(first->object().position().x, frozen.x);
  const platform::Ref<GameBubblePop> live = platform::MakeRef(g);
  int total = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (live) total = live->itemBubblesLaunched;
    return CompletionOpened();
  }, 60));
  EXPECT_LT(total, 6);  // the ones due in the pause never came
}

}  // namespace
