// Filling played headless over the in-process backend: the text laid out
// with its gaps, right drops written in orange with their credit, wrong
// drops, drops that are not judged, the next question, and content that
// cannot be played.
#include <gtest/gtest.h>

#include "filling_fixture.h"
#include "platform/log.h"
#include "platform/touch_area.h"
#include "service/player.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace {

using namespace filltest;
using Marblemoor::EventConstants;
using Marblemoor::EventManager;
using Marblemoor::ItemType;
using platform::Object;

// Counts an event while it lives.
struct EventCount {
  // The listener captures `this`, so a counter has to stay at one address from construction until
  // its destructor removes the listener.
  explicit EventCount(std::string_view name) : name(name) {
    // `this->name` is the stored string; plain `name` here would be the parameter, a view of the
    // caller's text.
    EventManager::StartListening(this->name, {this, "count", [this] { ++n; }});
  }
  // Gives the same owner and tag as the registration; the callback is left null because only the
  // removal is wanted.
  ~EventCount() { EventManager::StopListening(name, {this, "count", nullptr}); }
  std::string name;
  int n = 0;
};

std::string TextOf(Object* o) {
  auto* t = o ? o->GetComponentInChildren<platform::TextMesh>(true) : nullptr;
  return t ? t->text : std::string("<none>");
}

// Compares red, green and blue exactly and leaves alpha out; an object without a text mesh counts
// as not orange.
bool Orange(Object* o) {
  auto* t = o ? o->GetComponentInChildren<platform::TextMesh>(true) : nullptr;
  return t && t->color.r == GameFilling::kFilledColor.r && t->color.g == GameFilling::kFilledColor.g &&
         t->color.b == GameFilling::kFilledColor.b;
}

// Five options, so that they stand in two rows. The tests use some as right answers and others as
// wrong drops.
const std::vector<nlohmann::json> kWords = {Choice("w.cat", "cat"), Choice("w.a", "a"), Choice("w.dog", "dog"),
                                            Choice("w.sat", "sat"), Choice("w.mat", "mat")};

TEST_F(FillingFixture, TwoLinesWithTheirGapsAreLaidOutAndNamed) {
  // A digit makes a gap of that many characters, "$" starts a new line, and the answers name the
  // gaps in reading order: the 3 becomes "___" named w.cat, the 1 becomes "_" named w.a.
  auto level = Level({Sentence("s.1", "I see the 3.$It is 1.", {"w.cat", "w.a"}), Sentence("s.2", "1 sat.", {"w.a"})},
                     kWords);
  GameFilling* g = Play(level, MakeStage(ItemType::Sentence, 2));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"I see the ___.", "It is _."}));
  ASSERT_EQ(g->answerTargets.size(), 2u);
  Object* three = OpenGap(0);
  Object* one = OpenGap(1);
  EXPECT_EQ(three->name(), "w.cat");
  EXPECT_EQ(one->name(), "w.a");
  // The first gap is three characters wide, the second one; both catch drops.
  auto* a3 = three->GetComponent<platform::TouchArea2D>();
  auto* a1 = one->GetComponent<platform::TouchArea2D>();
  EXPECT_FLOAT_EQ(a3->size.x, 3 * a1->size.x);
  EXPECT_TRUE(a3->isTrigger && a1->isTrigger);
  ASSERT_EQ(g->questionLineWidths.size(), 2u);
  // Left-aligned, from the top: both lines start at the same x, the
  // second below the first.
  Object* first = g->questionTexts[0][0].get();
  Object* second = g->questionTexts[1][0].get();
  EXPECT_FLOAT_EQ(first->localPosition().x, second->localPosition().x);
  EXPECT_FLOAT_EQ(first->localPosition().y, 2.85f);
  EXPECT_LT(second->localPosition().y, first->localPosition().y);
  // The option set stands in one place per option, two rows for five.
  EXPECT_EQ(g->activeOptions.size(), kWords.size());
  int top = 0;
  // Adds one for each option at exactly y -2.75, the upper row; five options put three there and
  // two in the lower row.
  for (auto& o : g->activeOptions) top += o->object().position().y == -2.75f;
  EXPECT_EQ(top, 3);
}

TEST_F(FillingFixture, ARightWordIsWrittenInOrangeWithACapitalAtTheStart) {
  auto level = Level({Sentence("s.1", "3 sat on the 3.", {"w.cat", "w.mat"}), Sentence("s.2", "A 3.", {"w.cat"})},
                     kWords);
  GameFilling* g = Play(level, MakeStage(ItemType::Sentence, 2));
  ASSERT_NE(g, nullptr);
  EventCount right(EventConstants::questionCorrect);
  // The pointer is taken before the drop because a filled gap leaves `answerTargets`, and
  // `OpenGap` could not find it afterwards.
  Object* start = OpenGap(0);
  DropOn(OptionWith("w.cat"), start);
  // The option's own text is "cat"; the capital comes from the gap standing first in the sentence.
  EXPECT_EQ(TextOf(start), "Cat");
  EXPECT_TRUE(Orange(start));
  EXPECT_EQ(start->name(), GameFilling::kFilledName);
  EXPECT_EQ(OptionWith("w.cat"), nullptr);  // used up for this sentence
  EXPECT_EQ(right.n, 1);
  // A question is worth 1 in total, shared among its gaps: one of two filled gives 1/2.
  EXPECT_FLOAT_EQ(GameUtils::correct, 0.5f);
  // A gap elsewhere keeps the word as it is.
  Object* end = OpenGap(0);
  DropOn(OptionWith("w.mat"), end);
  EXPECT_EQ(TextOf(end), "mat");
  EXPECT_FLOAT_EQ(GameUtils::correct, 1.f);
  // The whole option set comes back with the next sentence.
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && g->awaitingDrop(); }, 3));
  // w.cat was used up in the first sentence, so finding it here shows that the set was built
  // again.
  EXPECT_NE(OptionWith("w.cat"), nullptr);
  EXPECT_EQ(g->activeOptions.size(), kWords.size());
}

TEST_F(FillingFixture, EachGapOfAThreeGapSentenceScoresAThird) {
  auto level = Level({Sentence("s.1", "The 3 and the 3 and the 3.", {"w.cat", "w.dog", "w.mat"})}, kWords);
  GameFilling* g = Play(level, MakeStage(ItemType::Sentence, 1));
  ASSERT_NE(g, nullptr);
  EventCount complete(EventConstants::questionComplete);
  const char* order[] = {"w.cat", "w.dog", "w.mat"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    // Index 0 serves for each drop: a filled gap leaves the list, and the next one moves to the
    // front.
    DropOn(OptionWith(order[i]), OpenGap(0));
    // The credit grows 1/3, 2/3, 1; the tolerance allows for rounding when thirds are added as
    // floats.
    EXPECT_NEAR(GameUtils::correct, (i + 1) / 3.f, 1e-5);
    // The question completes with its last gap (i == 2), not with each right drop.
    EXPECT_EQ(complete.n, i == 2 ? 1 : 0);
  }
  EXPECT_EQ(ShownText(), "The cat and the dog and the mat.");
  // The filled sentence stays in sight through the pause, then the stage
  // has no question left.
  Run(1.2);
  // The 1.2 s just run are shorter than the 1.5 s pause before the next step, so the text must
  // still stand.
  EXPECT_EQ(ShownText(), "The cat and the dog and the mat.");
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 2));
  EXPECT_EQ(GameUtils::GetStars(), 3);
}

TEST_F(FillingFixture, ASplitVowelFillsBothGapsAtOnce) {
  // "c1k1" has two gaps but one answer. In a fill word the later gap then takes the first answer's
  // name, so both expect g.a_e.
  auto level = Level({FillWord("fw.cake", "c1k1", {"g.a_e"}), FillWord("fw.bike", "b1k1", {"g.i_e"})},
                     {Choice("g.i_e", "i_e"), Choice("g.a_e", "a_e"), Choice("g.o", "o")});
  GameFilling* g = Play(level, MakeStage(ItemType::FillWord, 2));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->answerTargets.size(), 2u);
  Object* first = OpenGap(0);
  Object* second = OpenGap(1);
  EXPECT_EQ(first->name(), "g.a_e");
  EXPECT_EQ(second->name(), "g.a_e");
  EventCount complete(EventConstants::questionComplete);
  // Dropped on the second gap on purpose: the pieces of "a_e" must still go in reading order, "a"
  // to the first gap and "e" to the second, whichever gap was hit.
  DropOn(OptionWith("g.a_e"), second);
  EXPECT_EQ(TextOf(first), "a");
  EXPECT_EQ(TextOf(second), "e");
  EXPECT_TRUE(Orange(first) && Orange(second));
  // One drop filled both gaps, so it earns the full point and not a half.
  EXPECT_FLOAT_EQ(GameUtils::correct, 1.f);
  EXPECT_EQ(complete.n, 1);
  EXPECT_TRUE(g->answerTargets.empty());
  // The next word comes 1.5 s later.
  const double done = engine().time();
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1; }, 3));
  // The clock was read after the drop had returned, so the tolerance also has to cover the time
  // between the filling and that reading.
  EXPECT_NEAR(engine().time() - done, 1.5, 0.05);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b_k_"}));
}

TEST_F(FillingFixture, DropsThatTouchNoOpenGapGoHomeUnjudged) {
  auto level = Level({Sentence("s.1", "3 is far away from the 3.", {"w.cat", "w.mat"})}, kWords);
  GameFilling* g = Play(level, MakeStage(ItemType::Sentence, 1));
  ASSERT_NE(g, nullptr);
  // The dog fits neither gap, so if one of these drops were judged it would show as a lost life.
  Option* dog = OptionWith("w.dog");
  const platform::Vec3 home = dog->object().position();
  struct Case {
    const char* what;
    // A function rather than a point, so that the position is read when the drop is made, after
    // the first gap has been filled.
    std::function<platform::Vec3()> where;
  } cases[] = {
      {"in the open, away from every gap", [] { return platform::Vec3{0, -0.8f, 0}; }},
      // Over a filled gap: it still catches the drop, but the nearest open
      // gap is at the other end of the sentence and is not touched.
      {"over a filled gap", [&] { return g->questionTexts[0][0]->position(); }},
  };
  // Fills the first gap for the second case and sets the score to 0.5, which must then stay
  // unchanged through both cases.
  DropOn(OptionWith("w.cat"), OpenGap(0));
  ASSERT_EQ(g->answerTargets.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropAt(dog, c.where());
    Run(0.6);  // the glide home
    EXPECT_EQ(dog->object().position().x, home.x);
    EXPECT_EQ(dog->object().position().y, home.y);
    EXPECT_EQ(GameUtils::curLives, 5);
    EXPECT_EQ(GameUtils::incorrect, 0);
    EXPECT_FLOAT_EQ(GameUtils::correct, 0.5f);
    EXPECT_EQ(g->answerTargets.size(), 1u);
  }
}

TEST_F(FillingFixture, AWrongWordCostsALifeReplaysTheInstructionAndStaysUsable) {
  auto level = Level({Sentence("s.1", "The 3 sat.", {"w.cat"}), Sentence("s.2", "The 3 ran.", {"w.dog"})}, kWords);
  // Set before the stage opens so that it starts with two lives: the first miss leaves 1, the
  // second 0.
  GameUtils::maxLives = 2;
  GameFilling* g = Play(level, MakeStage(ItemType::Sentence, 2));
  ASSERT_NE(g, nullptr);
  auto* audio = Marblemoor::AudioController::getInstance();
  ASSERT_NE(audio, nullptr);
  // Emptied first, so that the clip found after the wrong drop cannot be one left from the stage's
  // opening.
  audio->soundEFX->SetClip(nullptr);
  EventCount imperfect(EventConstants::questionCompleteImperfect);
  Option* dog = OptionWith("w.dog");
  const platform::Vec3 home = dog->object().position();
  DropOn(dog, OpenGap(0));
  EXPECT_EQ(GameUtils::curLives, 1);
  EXPECT_EQ(g->wrongThisQuestion, 1);
  EXPECT_EQ(audio->soundEFX->clip(), g->stage.instructionAudio);
  Run(0.6);
  EXPECT_EQ(dog->object().position().x, home.x);
  // The same object must still be among the active options: a wrong drop neither removes nor
  // replaces it.
  EXPECT_EQ(OptionWith("w.dog"), dog);
  // The same gap takes the right word afterwards; the sentence ends imperfect.
  DropOn(OptionWith("w.cat"), OpenGap(0));
  EXPECT_EQ(imperfect.n, 1);
  // On the next sentence the last life goes: the stage ends at once.
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && g->awaitingDrop(); }, 3));
  // This sentence expects w.dog, so w.mat is the second miss of the stage.
  DropOn(OptionWith("w.mat"), OpenGap(0));
  EXPECT_EQ(GameUtils::curLives, 0);
  EXPECT_TRUE(g->gameOver());
  // The limit of 1 s is shorter than the 1.5 s pause after a completed question, so the end cannot
  // have waited for that pause.
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 1));
}

TEST_F(FillingFixture, QuestionsAreCountedByTheStagesNumber) {
  // The smaller number decides: a total of 2 with 3 items asks 2, and a total of 5 with 2 items
  // also asks 2.
  struct Case {
    int total;
    size_t items;
    int asked;
  } cases[] = {{2, 3, 2}, {5, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    // The lives, score and question counts are static and would otherwise carry over from the
    // previous case.
    stagetest::ResetStageState();
    std::vector<nlohmann::json> questions;
    for (size_t i = 0; i < c.items; ++i) questions.push_back(Sentence("s." + std::to_string(i), "A 3.", {"w.cat"}));
    ServeLevel(Level(questions, kWords));
    GameFilling* g = Open<GameFilling>(MakeStage(ItemType::Sentence, c.total), "Filling");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
    CloseDemo();
    // The game can go away with its scene once the last question is done; the reference then tests
    // false, where the raw pointer would dangle.
    platform::Ref<GameFilling> live = platform::MakeRef(g);
    while (!CompletionOpened()) {
      // Waits for either outcome, since after the last question no further drop is awaited.
      ASSERT_TRUE(RunUntil([&] { return CompletionOpened() || (live && live->awaitingDrop()); }));
      if (CompletionOpened()) break;
      DropOn(OptionWith("w.cat"), OpenGap(0));
    }
    EXPECT_EQ(GameUtils::questionsAsked, c.asked);
    // The completion screen has to go before the next case, whose loop runs only until it sees
    // one.
    engine().UnloadSceneAsync("GameComplete");
    Run(0.1);
  }
}

TEST_F(FillingFixture, ContentThatCannotBePlayedGivesUpWithOneLineAndNoResult) {
  struct Case {
    const char* what;
    nlohmann::json level;
    // The answer type given to the stage. The last two cases turn on it: a fill word in a sentence
    // stage, and a type that is neither sentence nor fill word.
    ItemType answer;
  } cases[] = {
      {"no items", nlohmann::json::array(), ItemType::Sentence},
      {"no options", nlohmann::json::array({Sentence("s.1", "A 3.", {"w.cat"})}), ItemType::Sentence},
      {"an option with nothing to show", Level({Sentence("s.1", "A 3.", {"w.cat"})}, {{{"id", "w.cat"}, {"itemType", "Word"}}}),
       ItemType::Sentence},
      {"a gap no option fills", Level({Sentence("s.1", "A 3.", {"w.cow"})}, kWords), ItemType::Sentence},
      {"a gap with no answer", Level({Sentence("s.1", "A 3 and 3.", {"w.cat"})}, kWords), ItemType::Sentence},
      {"no gap", Level({Sentence("s.1", "A cat.", {"w.cat"})}, kWords), ItemType::Sentence},
      {"not a sentence", Level({FillWord("fw.1", "c1t", {"w.a"})}, kWords), ItemType::Sentence},
      {"neither kind", Level({Sentence("s.1", "A 3.", {"w.cat"})}, kWords), ItemType::Word},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stagetest::ResetStageState();
    // Cleared for each case, so that the single line counted below belongs to this one.
    platform::Log::ClearRecent();
    // Requests from earlier cases may still be recorded, so the check compares with this count and
    // not with zero.
    const size_t opened = host->RequestsFor("/stageAttempt").size();
    ServeLevel(c.level);
    // Opened directly because `Play` waits for the demonstration and a drop, and returns null when
    // they do not come.
    GameFilling* g = Open<GameFilling>(MakeStage(c.answer, 1), "Filling");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return g->gaveUp(); }));
    // From here on `g` is not touched, as it may have gone with its scene.
    Run(0.5);  // the stage map is asked for; the scene may go
    int lines = 0;
    for (const auto& e : platform::Log::Recent())
      lines += e.text.find("cannot be played") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), opened);  // no attempt opened
    EXPECT_FALSE(CompletionOpened());
    engine().UnloadSceneAsync("Filling");
    Run(0.1);
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());  // nothing saved
  }
}

}  // namespace
