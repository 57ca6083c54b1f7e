// Sorting: the bin row by the number of bins, then stages played headless
// over the in-process backend: right and wrong bins, drops outside the
// row, the last question, the statistics, and content that cannot be
// played.
#include <gtest/gtest.h>

#include "game/drag_functionality.h"
#include "games/sorting/bin_row.h"
#include "games/sorting/game_sorting.h"
#include "minigame_fixture.h"
#include "platform/log.h"
#include "service/player.h"
#include "service/stage_attempt_api.h"

namespace {

using Marblemoor::BinRow;
using Marblemoor::GameSorting;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Vec3;

// Each expected gap and scale is written out by hand, so a change to any of the row's fixed steps
// fails here under the number of bins traced by SCOPED_TRACE.
TEST(SortingBins, GapAndScalesFollowTheNumberOfBins) {
  struct Case {
    size_t n;
    float gap, scale;
    bool supported;
  } cases[] = {
      {2, 1, 1, true},       {3, 0.5f, 1, true},     {4, -0.1f, 1, true},   {5, -0.25f, 1, true},
      {6, -0.3f, 1, true},   {7, -0.6f, 0.9f, true}, {8, -0.85f, 0.8f, true},
      // Outside 2 to 8: the values in use are kept.
      {1, 0.75f, 1, false},  {9, 0.75f, 1, false},
  };
  // A bin 2 wide and 3 high. Three bins with gap 0.5 make a row 3 * 2 + 2 * 0.5 = 7 wide, with
  // centres from -2.5 to 2.5. From four bins on the gap is negative and neighbours overlap: eight
  // take 16 - 7 * 0.85 = 10.05. The scale does not enter the width.
  const platform::Vec2 bin{2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Made anew for each case: an unsupported count keeps what it is given, so a row carried over
    // from the case before would change the expected values.
    BinRow current;  // the scene's defaults: gap 0.75, scales 1
    const BinRow row = Marblemoor::GetTargetPositions(c.n, bin, current);
    EXPECT_FLOAT_EQ(row.bufferSpace, c.gap);
    EXPECT_FLOAT_EQ(row.itemScale, c.scale);
    EXPECT_FLOAT_EQ(row.targetScale, c.scale);
    EXPECT_EQ(row.supported, c.supported);
    // The row: n bins and n - 1 gaps, centred, its foot at y -4.5.
    const float width = static_cast<float>(c.n) * 2 + c.gap * static_cast<float>(c.n - 1);
    EXPECT_FLOAT_EQ(row.width, width);
    // Stops the test here on a wrong count, since front(), back() and the index below need the
    // places to exist.
    ASSERT_EQ(row.places.size(), c.n);
    EXPECT_FLOAT_EQ(row.places.front().x, 1 - width / 2);
    EXPECT_NEAR(row.places.back().x, width / 2 - 1, 1e-5);
    EXPECT_FLOAT_EQ(row.places.front().y, 1.5f - 4.5f);
    if (c.n > 1) EXPECT_NEAR(row.places[1].x - row.places[0].x, 2 + c.gap, 1e-5);
  }
  // No bins is checked apart from the table, because an empty row has no first or last place to
  // measure.
  EXPECT_TRUE(Marblemoor::GetTargetPositions(0, bin, {}).places.empty());
}

// An item to sort and the categories, the right one named.
nlohmann::json Item(const std::string& word, const std::vector<std::string>& bins, const std::string& right) {
  // If `right` is not among the bins, no option is marked as the answer. The test of unplayable
  // content builds its item without a bin this way.
  nlohmann::json options = nlohmann::json::array();
  for (const auto& b : bins)
    options.push_back({{"id", "p." + b}, {"itemType", "Phoneme"}, {"text", b}, {"audioFile", "sound_" + b},
                       {"isAnswer", b == right}});
  return {{"id", "sp." + word}, {"itemType", "StartPhoneme"}, {"text", word},
          {"audioFile", "word_" + word}, {"image", word}, {"options", options}};
}

// Opens a Sorting stage over a served level and answers it by category name. The helpers read the
// right bin from the game itself, so most tests need not know which item comes first.
class SortingFixture : public minigametest::MiniGameFixture {
 protected:
  // `questions` is the stage's own total and may be smaller than the number of items served: three
  // items with a total of 2 make question index 1 the last.
  Marblemoor::Stage MakeStage(int questions) {
    Marblemoor::Stage s = MiniGameFixture::MakeStage(Marblemoor::GameType::Sorting, {true, true, false, true},
                                                     {true, false, true, false});
    s.ID = "6";
    s.worldID = 1;
    s.optionType = Marblemoor::ItemType::Phoneme;
    s.answerType = Marblemoor::ItemType::StartPhoneme;
    s.totalQuestions = questions;
    return s;
  }
  // The level is served before the stage opens, so it is there when the stage asks for it. Returns
  // only once the first item can be dropped, or null if the demonstration or that moment never
  // comes; callers must check.
  GameSorting* Play(const nlohmann::json& level, const Marblemoor::Stage& s) {
    ServeLevel(level);
    GameSorting* g = Open<GameSorting>(s, "Sorting");
    if (!g || !RunUntil([this] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([g] { return g->awaitingDrop(); })) return nullptr;
    return g;
  }
  // Looks the game up afresh on each call, so after a move to the next question it gives the new
  // item. Null when there is no game or no active item.
  Option* Shown() {
    GameSorting* g = engine().FindFirstOfType<GameSorting>();
    return g && !g->activeOptions.empty() ? g->activeOptions.front().get() : nullptr;
  }
  // Drags the item shown now into the bin of a category.
  void SortInto(GameSorting* g, const std::string& category) {
    // The assertion and the FAIL below leave only this helper, not the test that called it. Bins
    // are matched by ID, not by their place in the row.
    Option* item = Shown();
    ASSERT_NE(item, nullptr);
    for (auto& bin : g->targets)
      if (bin && bin->item && bin->item->ID == "p." + category) {
        DragWorld(item->object().position(), bin->object().position());
        return;
      }
    FAIL() << "no bin " << category;
  }
  std::string RightOfShown(GameSorting* g) {
    // Cuts the two characters of "p." from the ID, so "p.s" gives "s", the form SortInto expects.
    // Without a right option the result is empty.
    for (auto& o : g->stageQuestions[static_cast<size_t>(g->questionNumber)].options)
      if (o->isAnswer) return o->ID.substr(2);
    return {};
  }
};

const std::vector<std::string> kBins = {"s", "a", "t"};

// The words repeat after six, so a longer level would hold items with the same ID. The first three
// already use each of the three bins.
nlohmann::json SortingLevel(int n) {
  const char* words[][2] = {{"sun", "s"}, {"ant", "a"}, {"tap", "t"}, {"sock", "s"}, {"top", "t"}, {"apple", "a"}};
  nlohmann::json level = nlohmann::json::array();
  for (int i = 0; i < n; ++i) level.push_back(Item(words[i % 6][0], kBins, words[i % 6][1]));
  return level;
}

TEST_F(SortingFixture, RightBinsMoveOnAfterAPauseAndTheBinsStay) {
  GameSorting* g = Play(SortingLevel(6), MakeStage(6));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->targets.size(), 3u);
  // Three bins: 0.5 apart at the template's scale; the item above them.
  EXPECT_FLOAT_EQ(g->bufferSpace, 0.5f);
  Option* first = Shown();
  EXPECT_EQ(first->object().position().y, 1);
  EXPECT_GT(first->object().position().y, g->targets[0]->object().position().y);
  // Keeps the addresses to show later that the next question uses the very same bin objects rather
  // than new ones that look alike.
  std::vector<Option*> bins;
  for (auto& b : g->targets) bins.push_back(b.get());
  SortInto(g, RightOfShown(g));
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);
  // The drop is judged within the drag, and no further drop is taken until the pause is over.
  EXPECT_FALSE(g->awaitingDrop());
  const double right = engine().time();
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }, 3));
  EXPECT_NEAR(engine().time() - right, 1.75, 0.05);
  EXPECT_EQ(g->questionNumber, 1);
  for (size_t i = 0; i < bins.size(); ++i) EXPECT_EQ(g->targets[i].get(), bins[i]);
  // Five right answers fill the meter: the stage ends before the sixth.
  // The scene goes with the completion screen: hold the game by a handle.
  const platform::Ref<GameSorting> live = platform::MakeRef(g);
  // Answers two to five; the first was given above. After each, either the next item is ready or
  // the completion screen has opened, so the wait accepts both.
  for (int i = 1; i < 5; ++i) {
    SortInto(g, RightOfShown(g));
    ASSERT_TRUE(RunUntil([&] { return CompletionOpened() || (live && live->awaitingDrop()); }, 3));
  }
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 3));
  EXPECT_EQ(GameUtils::questionsAsked, 5);
  EXPECT_EQ(GameUtils::GetStars(), 3);
}

TEST_F(SortingFixture, AWrongBinCostsALifeAndTheNextItemFollowsWithoutAPause) {
  GameSorting* g = Play(SortingLevel(6), MakeStage(6));
  ASSERT_NE(g, nullptr);
  const std::string right = RightOfShown(g);
  // Picks a bin that exists and is not the right one: "a" if the right one is "s", otherwise "s".
  const std::string wrong = right == "s" ? "a" : "s";
  // Read before the drop, because Shown() gives another item once the stage has moved on.
  const std::string item = Shown()->item->ID;
  SortInto(g, wrong);
  EXPECT_EQ(GameUtils::curLives, 4);
  EXPECT_FALSE(Shown()->object().activeSelf());  // hidden at once
  auto* audio = Marblemoor::AudioController::getInstance();
  EXPECT_EQ(audio->soundEFX->clip(), g->stage.instructionAudio);
  const double at = engine().time();
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }, 3));
  // The wait lasts as long as the instruction clip, without the 1.75 seconds that follow a right
  // answer.
  EXPECT_NEAR(engine().time() - at, kInstruction, 0.05);
  // No second try: the next item is another one.
  EXPECT_EQ(g->questionNumber, 1);
  EXPECT_NE(Shown()->item->ID, item);
  // The statistics are kept under the chosen category, not the item.
  const auto& asked = Lumora::API::StageAttemptAPI::questionsAsked;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].item, "p." + wrong);
  EXPECT_EQ(asked[0].incorrectAnswers, 1);
  EXPECT_EQ(asked[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{item}}));
  const std::string next = RightOfShown(g);
  SortInto(g, next);
  // Searched by category, not taken as a second entry: if the next item belongs in the bin just
  // chosen wrongly, its right answer is counted in the entry already there.
  auto entry = std::find_if(asked.begin(), asked.end(), [&](const auto& q) { return q.item == "p." + next; });
  ASSERT_NE(entry, asked.end());
  EXPECT_EQ(entry->correctAnswers, 1);
}

TEST_F(SortingFixture, AnItemLetGoOutsideTheRowGlidesHomeUnjudged) {
  GameSorting* g = Play(SortingLevel(3), MakeStage(3));
  ASSERT_NE(g, nullptr);
  Option* item = Shown();
  const Vec3 home = item->object().position();
  // The second drag starts from the same home point, so it also needs the first glide to have
  // ended within the 0.6 seconds run.
  for (Vec3 away : {Vec3{6, 2.5f, 0}, Vec3{-7, 0, 0}}) {
    DragWorld(home, away);
    Run(0.6);
    EXPECT_FLOAT_EQ(item->object().position().x, home.x);
    EXPECT_FLOAT_EQ(item->object().position().y, home.y);
    EXPECT_TRUE(g->awaitingDrop());
  }
  EXPECT_EQ(GameUtils::curLives, 5);
  EXPECT_TRUE(Lumora::API::StageAttemptAPI::questionsAsked.empty());
}

TEST_F(SortingFixture, AWrongBinOnTheLastQuestionEndsTheStageAtOnce) {
  GameSorting* g = Play(SortingLevel(3), MakeStage(2));
  ASSERT_NE(g, nullptr);
  SortInto(g, RightOfShown(g));
  ASSERT_TRUE(RunUntil([&] { return g->awaitingDrop(); }, 3));
  ASSERT_EQ(g->questionNumber, 1);  // totalQuestions - 1
  // Only one life is lost here, so it is the question count and not the lives that ends the stage.
  SortInto(g, RightOfShown(g) == "s" ? "t" : "s");
  EXPECT_TRUE(g->gameOver());
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 0.5));  // no instruction first
}

TEST_F(SortingFixture, EightBinsShrinkTheBinsAndTheItem) {
  const std::vector<std::string> eight = {"s", "a", "t", "p", "i", "n", "m", "d"};
  nlohmann::json level = nlohmann::json::array({Item("sun", eight, "s"), Item("dog", eight, "d")});
  GameSorting* g = Play(level, MakeStage(2));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->targets.size(), 8u);
  EXPECT_FLOAT_EQ(g->bufferSpace, -0.85f);
  EXPECT_FLOAT_EQ(g->targets[0]->object().localScale().x, 0.8f);
  EXPECT_FLOAT_EQ(Shown()->object().localScale().x, 0.8f);
  // The drop area spans the whole row.
  EXPECT_GT(g->targetBounds->size.x, 8 * 0.8f * 2);
  // Names the bin outright instead of asking the game, so this counts as right only while "sun",
  // the first item served, is the one shown.
  SortInto(g, "s");
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);
}

TEST_F(SortingFixture, ContentThatCannotBePlayedGivesUpWithOneLineAndNoResult) {
  // The first case damages the first item and the other two the second. The stage must give up on
  // a bad second item too, though nothing is ever dropped.
  nlohmann::json noBins = SortingLevel(2);
  noBins[0].erase("options");
  nlohmann::json homeless = SortingLevel(2);
  homeless[1] = Item("zip", kBins, "z");
  nlohmann::json unpictured = SortingLevel(2);
  unpictured[1].erase("image");
  struct Case {
    const char* what;
    nlohmann::json level;
  } cases[] = {{"no items", nlohmann::json::array()},
               {"no bins", noBins},
               {"an item with no bin", homeless},
               {"an item without the picture the stage shows", unpictured}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so the stage state and the log are cleared for each; otherwise
    // the line of an earlier case would be counted again.
    stagetest::ResetStageState();
    platform::Log::ClearRecent();
    // The host's requests add up over the cases, so the count before opening is the mark: an equal
    // count afterwards means no attempt was opened.
    const size_t opened = host->RequestsFor("/stageAttempt").size();
    ServeLevel(c.level);
    // Opened directly, as Play would wait for a demonstration and a first drop.
    GameSorting* g = Open<GameSorting>(MakeStage(2), "Sorting");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return g->gaveUp(); }));
    Run(0.5);  // the stage map is asked for; the scene may go
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts the matching log entries; a stage that reported
    // its failure twice would fail the check.
    for (const auto& e : platform::Log::Recent()) lines += e.text.find("cannot be played") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), opened);
    // Clears away the scene if it is still there, so the next case opens its own game.
    engine().UnloadSceneAsync("Sorting");
    Run(0.1);
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());
  }
}

}  // namespace
