// Matching: the option grid, the receptacle and option look of each theme,
// scoring right and wrong drops, greying the wrong options after the second
// wrong one, and levels the game cannot play.
#include <gtest/gtest.h>

#include "drag_game_fixture.h"
#include "game/answer.h"
#include "games/matching/game_matching.h"
#include "games/matching/matching_layout.h"
#include "platform/usage.h"
#include "service/player.h"
#include "shell/event_manager.h"
#include "world/world_bank.h"

namespace {

using dragtest::ItemRecord;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Vec3;
using Marblemoor::GameMatching;
using Marblemoor::GameType;
using Marblemoor::OptionContent;
using Marblemoor::Receptacle;

// Checks the Matching game at two levels: the plain layout functions with fixed numbers, then
// whole stages played through a scene. The stage tests build a level as JSON, serve it, open the
// scene and drop options on the receptacle, then read back the score, the lives, the events and
// the questions recorded. Much of that state is static, so the order matters: a theme is set
// before the stage opens, and a scene is unloaded before the next one is opened in the same test.
const OptionContent kText{false, true, false, false};
const OptionContent kSound{true, false, false, true};

// One question: the item, and options of which the named ones are right.
nlohmann::json Question(const std::string& id, const std::vector<std::string>& options,
                        const std::vector<std::string>& right) {
  nlohmann::json q = ItemRecord(id, "Phoneme");
  q["options"] = nlohmann::json::array();
  for (const auto& o : options) {
    nlohmann::json j = ItemRecord(o, "Grapheme");
    // An empty right list marks every option false, which is how the level without a right option
    // is made.
    j["isAnswer"] = std::find(right.begin(), right.end(), o) != right.end();
    q["options"].push_back(j);
  }
  return q;
}

// The right option stands at index 0, 1, 3 and 0 in turn, so a game that favoured one place would
// not pass.
nlohmann::json FourQuestions() {
  return {Question("sound_s", {"s", "a", "t", "p"}, {"s"}), Question("sound_a", {"t", "a", "s", "p"}, {"a"}),
          Question("sound_t", {"p", "s", "a", "t"}, {"t"}), Question("sound_p", {"p", "t", "s", "a"}, {"p"})};
}

class MatchingTest : public dragtest::DragGameFixture {
 protected:
  void SetUp() override {
    DragGameFixture::SetUp();
    // The name is copied into the callback as a string, so the entries in events do not depend on
    // the loop variable.
    for (const char* e : {"questionComplete", "questionCompleteImperfect"})
      Marblemoor::EventManager::StartListening(e, {this, e, [this, name = std::string(e)] { events.push_back(name); }});
  }
  void TearDown() override {
    // The callbacks write to this object's events, so they must be removed before the test object
    // goes. The same owner and key as in SetUp name the listener.
    for (const char* e : {"questionComplete", "questionCompleteImperfect"})
      Marblemoor::EventManager::StopListening(e, {this, e, nullptr});
    DragGameFixture::TearDown();
  }
  // Replaces the whole entry for world 2, so a second call drops the earlier theme. Call it before
  // Play, since the look is checked on the stage opened afterwards.
  void SetTheme(const std::string& theme) {
    Marblemoor::World w;
    w.ID = 2;
    w.theme = theme;
    w.monster = "bood";
    Marblemoor::WorldBank::worldByID[2] = w;
  }
  // The level is served before the stage opens, and the stage asks as many questions as the level
  // holds. Callers check the result for null before using it.
  GameMatching* Play(const nlohmann::json& questions, int onScreen = 4) {
    ServeLevel(questions);
    auto s = MakeDragStage(GameType::Match, static_cast<int>(questions.size()), kText, kSound, onScreen);
    return PlayFromStart<GameMatching>("Matching", s);
  }
  Vec3 ReceptacleAt(GameMatching* g) { return g->target->position(); }
  void DropOn(GameMatching* g, const std::string& id) { Drag(OptionFor(g, id), ReceptacleAt(g)); }
  // Event names in order of arrival. A test that looks at one question alone clears this first.
  std::vector<std::string> events;
};

TEST(MatchingLayout, RowsAndColumnsFollowTheOptionsOnScreen) {
  struct Case {
    int onScreen;
    size_t places;
    int columns;
  } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 4, 2}, {5, 6, 3}, {6, 6, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onScreen);
    auto grid = Marblemoor::MatchingGrid({-10, -8, 12, 6}, {2, 2}, c.onScreen);
    // A wrong size stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(grid.size(), c.places);
    if (c.places == 0) continue;
    EXPECT_EQ(grid[0], (Vec3{-8, -4, 1}));
    // With fewer than four places there is a single row, so index "columns" would lie past the
    // end: two places in two columns have no grid[2].
    if (c.places >= 4) {
      // The second row starts at place "columns", half the area higher.
      EXPECT_FLOAT_EQ(grid[c.columns].y, -1);
      EXPECT_FLOAT_EQ(grid[c.columns].x, -8);
      EXPECT_FLOAT_EQ(grid[c.columns - 1].y, -4);
    }
  }
  // The area is 12 wide: two columns stand 6 apart, and three stand 4 apart, which puts the third
  // 8 from the first.
  EXPECT_FLOAT_EQ(Marblemoor::MatchingGrid({-10, -8, 12, 6}, {2, 2}, 4)[1].x, -8 + 6);
  EXPECT_FLOAT_EQ(Marblemoor::MatchingGrid({-10, -8, 12, 6}, {2, 2}, 6)[2].x, -8 + 8);
}

TEST(MatchingLayout, EachThemeHasItsReceptacle) {
  // A sprite of -1 goes with every kind except Other. "Water" expects None, so the theme name must
  // match in case too.
  struct Case {
    const char* theme;
    Receptacle kind;
    int sprite;
    float scale;
  } cases[] = {{"water", Receptacle::Other, 1, 1.5f}, {"cave", Receptacle::Jar, -1, 1},
               {"forest", Receptacle::Monster, -1, 1}, {"moor", Receptacle::Other, 2, 2},
               {"sky", Receptacle::Other, 0, 1},      {"winter", Receptacle::Other, 3, 1},
               {"Water", Receptacle::None, -1, 1},    {"desert", Receptacle::None, -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    auto look = Marblemoor::ReceptacleFor(c.theme);
    EXPECT_EQ(look.kind, c.kind);
    EXPECT_EQ(look.sprite, c.sprite);
    EXPECT_FLOAT_EQ(look.scale, c.scale);
  }
}

TEST_F(MatchingTest, OptionsStandInTwoRowsAndTheThemePicksTheLook) {
  struct Case {
    std::string theme;
    int onScreen;
    bool caveSkin;
    const char* shown;  // the receptacle picture on screen, if any
  } cases[] = {
      {"water", 4, false, "answerOther"},
      {"cave", 6, true, "answerJar"},
      {"forest", 4, false, "answerMonster"},
      {"desert", 4, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    SetTheme(c.theme);
    // Six places need questions with six options, so the cave case brings its own level.
    nlohmann::json level = c.onScreen == 6
                               ? nlohmann::json{Question("sound_s", {"s", "a", "t", "p", "i", "n"}, {"s"}),
                                                Question("sound_a", {"a", "s", "t", "p", "i", "n"}, {"a"})}
                               : FourQuestions();
    GameMatching* g = Play(level, c.onScreen);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->activeOptions.size(), static_cast<size_t>(c.onScreen));
    const int columns = c.onScreen / 2;
    for (int k = 0; k < c.onScreen; ++k) {
      Vec3 p = g->activeOptions[k]->dragFunc->home;
      EXPECT_EQ(p, g->optionPositions[k]);
      // Integer division finds the first place of the row: with three columns, k = 4 gives 4 / 3 *
      // 3 = 3, so place 4 must be level with place 3.
      EXPECT_FLOAT_EQ(p.y, g->optionPositions[(k / columns) * columns].y);  // rows of n / 2
    }
    EXPECT_GT(g->optionPositions[columns].y, g->optionPositions[0].y);
    EXPECT_EQ(g->skin == g->optionTemplates[1], c.caveSkin);
    EXPECT_FLOAT_EQ(g->optionScale, c.caveSkin ? 2 : 1);
    EXPECT_FLOAT_EQ(g->activeOptions[0]->object().localScale().x, c.caveSkin ? 2 : 1);
    const std::pair<const char*, platform::SpriteRenderer*> receptacles[] = {
        {"answerOther", g->answerOther.get()}, {"answerJar", g->answerJar.get()}, {"answerMonster", g->answerMonster.get()}};
    for (auto [name, picture] : receptacles) {
      ASSERT_NE(picture, nullptr) << name;
      // The null test comes first, so no string is built from a null name. For "desert" all three
      // pictures must therefore be hidden.
      EXPECT_EQ(picture->object().activeInHierarchy(), c.shown && std::string(c.shown) == name) << name;
    }
    if (c.theme == "forest") EXPECT_NE(g->answerMonster->sprite, nullptr);
    // Any theme plays: the right option ends the question.
    DropOn(g, g->stageQuestions[0].question->ID == "sound_s" ? "s" : "a");
    // Exactly 1 on each pass also shows that the score starts again from zero with each stage.
    EXPECT_FLOAT_EQ(GameUtils::correct, 1);
    // The old scene must be gone before the next pass opens one of the same name, and the short
    // run gives the unloading time to finish.
    engine().UnloadSceneAsync("Matching");
    Run(0.2);
  }
}

TEST_F(MatchingTest, RightFirstScoresOneAndAfterAWrongOneHalf) {
  GameMatching* g = Play(FourQuestions());
  ASSERT_NE(g, nullptr);
  DropOn(g, "s");
  EXPECT_EQ(events, (std::vector<std::string>{"questionComplete"}));
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);
  EXPECT_TRUE(g->activeOptions.empty());       // every option goes
  EXPECT_FALSE(g->answer->object().activeSelf());  // and the bubble
  // questionNumber counts from 0. Waiting for the options as well matters, because the next drop
  // needs them on the board.
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }, 3));
  events.clear();
  // Kept from before the drop, so the same option can be checked when greyed and again once it is
  // back home.
  Option* wrong = OptionFor(g, "t");
  DropOn(g, "t");
  EXPECT_TRUE(Greyed(wrong));
  Run(0.6);
  EXPECT_EQ(wrong->object().position(), wrong->dragFunc->home);
  EXPECT_EQ(GameUtils::curLives, 4);
  DropOn(g, "a");
  EXPECT_EQ(events, (std::vector<std::string>{"questionCompleteImperfect"}));
  // 1 for the first question plus 0.5 for the second, which was answered after a wrong drop.
  EXPECT_FLOAT_EQ(GameUtils::correct, 1.5f);
  const auto& asked = Lumora::API::StageAttemptAPI::questionsAsked;
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].item, "sound_a");
  // Each wrong drop adds its own inner list, here one holding just "t".
  EXPECT_EQ(asked[1].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"t"}}));
  EXPECT_EQ(asked[1].correctAnswers, 1);
}

TEST_F(MatchingTest, AQuestionWithTwoRightOptionsEndsOnTheFirstDropped) {
  GameMatching* g = Play({Question("sound_c", {"c", "k", "s", "a"}, {"c", "k"}), FourQuestions()[0]});
  ASSERT_NE(g, nullptr);
  DropOn(g, "k");
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);
  EXPECT_TRUE(g->activeOptions.empty());
  EXPECT_EQ(Lumora::API::StageAttemptAPI::questionsAsked.size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }, 3));
  // The score is still 1 on the next question, so the right option left undropped, "c", earned
  // nothing.
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);
}

TEST_F(MatchingTest, FromTheSecondWrongDropTheOtherWrongOptionsAreGreyedAfterAPause) {
  // Three options are dropped wrongly, which leaves "i" and "n" as wrong options that only the
  // hint can grey.
  GameMatching* g = Play({Question("sound_s", {"a", "t", "p", "i", "n", "s"}, {"s"}), FourQuestions()[1]}, 6);
  ASSERT_NE(g, nullptr);
  auto* audio = Marblemoor::AudioController::getInstance();
  ASSERT_NE(audio, nullptr);
  auto instructionPlays = [&] {
    // The clip is tested for null first, otherwise two missing clips would compare as equal.
    auto clip = audio->soundEFX->clip();
    return clip && clip == GameUtils::stage->instructionAudio;
  };
  DropOn(g, "a");
  EXPECT_TRUE(instructionPlays());
  Run(1);
  EXPECT_EQ(g->hintsLaunched(), 0);
  EXPECT_FALSE(OptionFor(g, "t")->locked);
  DropOn(g, "t");
  EXPECT_EQ(g->hintsLaunched(), 1);
  Run(0.5);
  EXPECT_FALSE(OptionFor(g, "p")->locked);  // not yet: 0.75 s
  // A third wrong drop before the hint lands replays the instruction and
  // launches the hint again.
  audio->soundEFX->SetClip(nullptr);
  DropOn(g, "p");
  EXPECT_TRUE(instructionPlays());
  EXPECT_EQ(g->hintsLaunched(), 2);
  // Counted from the third drop, 0.8 s outlasts the 0.75 s pause of the relaunched hint as well as
  // the first one.
  Run(0.8);
  for (const char* id : {"i", "n"}) EXPECT_TRUE(Greyed(OptionFor(g, id))) << id;
  EXPECT_FALSE(OptionFor(g, "s")->locked);
  EXPECT_TRUE(engine().usage().Has("gameMatch.optionsDisabled"));
  // Each wrong drop costs one life: one leaves 4 in the scoring test, and three leave 2 here.
  EXPECT_EQ(GameUtils::curLives, 2);
  DropOn(g, "s");
  // Three wrong drops still leave half a point, the same as one.
  EXPECT_FLOAT_EQ(GameUtils::correct, 0.5f);
  // A question is never re-asked: the next one follows.
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }, 3));
  EXPECT_EQ(g->stageQuestions[g->questionNumber].question->ID, "sound_a");
}

TEST_F(MatchingTest, ALevelTheGameCannotPlayIsGivenUpWithoutAResult) {
  nlohmann::json noOptions = FourQuestions()[0];
  noOptions.erase("options");
  nlohmann::json tooMany = Question("sound_s", {"s", "a", "t", "p", "i"}, {"s"});
  nlohmann::json noneRight = Question("sound_s", {"s", "a", "t", "p"}, {});
  nlohmann::json blank = Question("sound_s", {"s", "a", "t", "p"}, {"s"});
  blank["options"][1].erase("text");
  struct Case {
    std::string name;
    nlohmann::json level;
    std::string line;
  } cases[] = {
      {"no items", nlohmann::json::array(), "no items"},
      {"no options", {noOptions}, "has no options"},
      {"more options than places", {tooMany}, "5 options for 4 places"},
      {"no right option", {noneRight}, "no right option"},
      {"an option showing nothing", {blank}, "has nothing to show or play"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the unsent progress are emptied for each case, so the counts below belong to
    // this level alone.
    platform::Log::ClearRecent();
    Lumora::API::Player::unsentProgress.clear();
    // Requests are not cleared between cases, so the number before opening is kept and compared
    // afterwards.
    const size_t attemptsBefore = host->RequestsFor("/stageAttempt").size();
    ServeLevel(c.level);
    auto s = MakeDragStage(GameType::Match, 3, kText, kSound);
    // The scene does open and yields its component. Giving up shows later, when the stage map
    // replaces it.
    ASSERT_NE(Open<GameMatching>(s, "Matching"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return engine().sceneByName("StageSelect") != nullptr; }, 10));
    EXPECT_EQ(engine().sceneByName("Matching"), nullptr);
    EXPECT_EQ(Warnings("cannot be played: "), 1);
    EXPECT_EQ(Warnings(c.line), 1);
    // No attempt is opened for a level that is given up, so none is left waiting to be closed.
    EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), attemptsBefore);
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());
    // Left loaded, this scene would satisfy the next case's wait at once, before its level had
    // been given up.
    engine().UnloadSceneAsync("StageSelect");
    Run(0.2);
  }
}

}  // namespace
