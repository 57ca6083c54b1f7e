// Pairing on the shared stage lifecycle, played headless over the
// in-process backend, and the board's card places.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string_view>

#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "games/pairing/card_places.h"
#include "games/pairing/demo_glide.h"
#include "pairing_fixture.h"
#include "platform/usage.h"
#include "service/stage_attempt_api.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace {

using Lumora::API::StageAttemptAPI;
using Marblemoor::CardPlaces;
using Marblemoor::ColumnSpacing;
using Marblemoor::GamePairing;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using pairtest::Level;
using pairtest::Pair;
using pairtest::PairingFixture;

// Rows of the places, bottom first: the x of each place in the row.
std::vector<std::pair<float, std::vector<float>>> Rows(const std::vector<platform::Vec3>& places) {
  // A new row starts when y differs from that of the last row by more than 1e-4. Only the last row
  // is compared, so the places of one row must stand next to each other in the list; interleaved
  // rows would come out as extra rows and fail the row count.
  std::vector<std::pair<float, std::vector<float>>> rows;
  for (const platform::Vec3& p : places) {
    EXPECT_EQ(p.z, 1);
    if (rows.empty() || std::abs(rows.back().first - p.y) > 1e-4f) rows.push_back({p.y, {}});
    rows.back().second.push_back(p.x);
  }
  return rows;
}

TEST(PairingCardPlaces, RowsColumnsAndSpacingFollowTheNumberOfPairs) {
  // The spacing grows with the width of the screen relative to 4:3. 1024 by 768 is exactly 4:3, so
  // its factor is 1 and the spacing stays 2.75.
  const float wide = ColumnSpacing(1920, 1080);
  EXPECT_NEAR(wide, 2.75f * (16.f / 9) / (4.f / 3), 1e-4);  // about 3.67
  EXPECT_NEAR(ColumnSpacing(1024, 768), 2.75f, 1e-6);
  struct Case {
    int pairs;
    std::vector<size_t> perRow;
    float rowSpacing;
  };
  // Inside the table a row holds at most four cards, filled from the bottom, and the top row takes
  // what is left: 7 pairs are 14 cards, so 4, 4, 4 and 2. Two rows stand 2.75 apart; three or four
  // rows close up to 2.
  const std::vector<Case> cases = {
      {2, {2, 2}, 2.75f},       {3, {3, 3}, 2.75f},       {4, {4, 4}, 2.75f},    {5, {4, 4, 2}, 2},
      {6, {4, 4, 4}, 2},        {7, {4, 4, 4, 2}, 2},     {8, {4, 4, 4, 4}, 2},
      {1, {1, 1}, 2},  // outside the table: two rows of one column a pair
      {9, {9, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    const auto places = CardPlaces(c.pairs, 1920, 1080);
    ASSERT_EQ(places.size(), static_cast<size_t>(2 * c.pairs));
    const auto rows = Rows(places);
    ASSERT_EQ(rows.size(), c.perRow.size());
    const float rowsMinusOne = static_cast<float>(rows.size() - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      // The rows are centred on y -0.5, not on 0. Two rows 2.75 apart start at -1.375 - 0.5 =
      // -1.875, and the upper one is at 0.875.
      EXPECT_NEAR(rows[i].first, -0.5f * c.rowSpacing * rowsMinusOne - 0.5f + c.rowSpacing * i, 1e-4);
      const auto& xs = rows[i].second;
      ASSERT_EQ(xs.size(), c.perRow[i]);
      // Centred, one column spacing apart.
      EXPECT_NEAR(xs.front() + xs.back(), 0, 1e-4);
      // Together with the zero sum of the two ends, equal gaps fix each x in the row: four columns
      // at a spacing of 3.67 stand at about -5.5, -1.83, 1.83 and 5.5.
      for (size_t j = 1; j < xs.size(); ++j) EXPECT_NEAR(xs[j] - xs[j - 1], wide, 1e-4);
    }
  }
  // Five pairs: rows at y -2.5, -0.5 and 1.5; the short top row centred.
  const auto five = Rows(CardPlaces(5, 1920, 1080));
  EXPECT_NEAR(five[0].first, -2.5f, 1e-5);
  EXPECT_NEAR(five[2].second[0], -0.5f * wide, 1e-4);
  EXPECT_NEAR(five[2].second[1], 0.5f * wide, 1e-4);
  // No pairs gives an empty list rather than the two-row layout used for other counts outside the
  // table.
  EXPECT_TRUE(CardPlaces(0, 1920, 1080).empty());
}

// Counts the question events in the order they are raised.
struct EventLog {
  static constexpr std::array<std::string_view, 3> kNames{Marblemoor::EventConstants::questionCorrect,
                                                          Marblemoor::EventConstants::questionComplete,
                                                          Marblemoor::EventConstants::questionIncorrect};
  std::vector<std::string> seen;
  // The callbacks capture this, so the log must stay at one address while it listens. Each
  // callback keeps its own copy of the event name, which is how one list can record the order
  // across all three events.
  EventLog() {
    for (auto name : kNames)
      Marblemoor::EventManager::StartListening(
          std::string(name), {this, "log", [this, n = std::string(name)] { seen.push_back(n); }});
  }
  // Listening must stop before the log goes out of scope, or a later event would push into a
  // destroyed vector. As a destructor it also runs when a failed ASSERT returns early or a loop
  // moves on with continue.
  ~EventLog() {
    for (auto name : kNames) Marblemoor::EventManager::StopListening(std::string(name), {this, "log", {}});
  }
};

TEST_F(PairingFixture, TheWholeBoardIsDealtShuffledAndMatchingEveryPairEndsWithThreeStars) {
  nlohmann::json items = Level(5);
  GamePairing* board = Deal(items, MakePairStage(5));
  ASSERT_NE(board, nullptr);
  // Every pair counted as asked from the start; ten cards on ten places.
  EXPECT_EQ(GameUtils::questionsAsked, 5);
  ASSERT_EQ(board->activeOptions.size(), 10u);
  auto places = CardPlaces(5, 1920, 1080);
  for (size_t p = 0; p < 10; ++p) {
    const Option& card = *board->activeOptions[p];
    // The positions are compared exactly, so a card must be given a computed place unchanged, not
    // one recalculated from it.
    EXPECT_NE(std::find(places.begin(), places.end(), card.object().position()), places.end());
    EXPECT_EQ(card.object().localScale().x, board->optionScale);  // rows 2 apart: the set scale
  }
  EXPECT_NE(board->optionPositions, places) << "the places were not shuffled";
  // Question p's card at place p in the answer case, its partner at p + 5
  // in the option case; both carry the pair's number.
  for (int p = 0; p < 5; ++p) {
    // The two cards of a pair are neighbours in activeOptions but five apart in optionPositions.
    // Pair 1 is cards 2 and 3 in the list, lying on places 1 and 6.
    const Option& first = *board->activeOptions[2 * p];
    const Option& second = *board->activeOptions[2 * p + 1];
    EXPECT_EQ(first.object().position(), board->optionPositions[p]);
    EXPECT_EQ(second.object().position(), board->optionPositions[p + 5]);
    EXPECT_EQ(first.textMesh->text, std::string(1, static_cast<char>('A' + p)));
    EXPECT_EQ(second.textMesh->text, std::string(1, static_cast<char>('a' + p)));
    EXPECT_EQ(first.item->matchNumber, p);
    EXPECT_EQ(second.item->matchNumber, p);
  }
  // Listening starts after the deal, so the log holds just the events raised by the five matches
  // below.
  EventLog events;
  for (int p = 0; p < 5; ++p) {
    // A matched pair leaves activeOptions, so the front card belongs to a pair not yet found on
    // each turn.
    Option* card = board->activeOptions.front().get();
    Option* partner = PartnerOf(*board, *card);
    ASSERT_NE(partner, nullptr);
    // The references are taken before the drop, because the drop removes both cards from
    // activeOptions and they are still inspected afterwards.
    const platform::Ref<Option> a = platform::MakeRef(card), b = platform::MakeRef(partner);
    DragOnto(*card, *partner);
    // Off the board at once, hidden once they have shrunk away.
    EXPECT_EQ(board->activeOptions.size(), static_cast<size_t>(8 - 2 * p));
    EXPECT_FALSE(a->objectCollider->enabled());
    // The small margin over the vanish time lets the frame that hides the cards run before they
    // are checked.
    Run(GamePairing::kVanishSeconds + 0.05);
    if (p < 4) {
      EXPECT_FALSE(a->object().activeSelf());
      EXPECT_FALSE(b->object().activeSelf());
    }
  }
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 2));
  // Five matches raise two events each, complete before correct, and no incorrect one.
  EXPECT_EQ(events.seen.size(), 10u);
  EXPECT_EQ(events.seen[0], Marblemoor::EventConstants::questionComplete);
  EXPECT_EQ(events.seen[1], Marblemoor::EventConstants::questionCorrect);
  EXPECT_FLOAT_EQ(GameUtils::accuracy, 1);
  EXPECT_EQ(GameUtils::GetStars(), 3);
  EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives);
  // No per-question statistics in this game.
  EXPECT_TRUE(StageAttemptAPI::questionsAsked.empty());
  Run(0.2);
  // The whole board makes one request for the attempt, however many pairs were matched.
  EXPECT_EQ(host->RequestsFor("/stageAttempt/att-1").size(), 1u);
  EXPECT_TRUE(engine().usage().Has("gamePair.end"));
  ASSERT_TRUE(Lumora::API::Player::unsentProgress.contains(7));
  EXPECT_EQ(Lumora::API::Player::unsentProgress[7].starsEarned, 3);
}

TEST_F(PairingFixture, ACardDroppedInEmptySpaceGlidesHomeWithNoScore) {
  GamePairing* board = Deal(Level(2), MakePairStage(2));
  ASSERT_NE(board, nullptr);
  // Two rows 2.75 apart: the cards are larger than on a crowded board.
  EXPECT_FLOAT_EQ(board->CardScale(), board->optionScale * 2.75f / 2);
  EventLog events;
  Option* card = board->activeOptions[0].get();
  // Home is read before the drag, since the drag itself moves the card.
  const platform::Vec3 home = card->object().position();
  DragTo(*card, {7, -3, 0});  // right of the board, below the rows: nothing there
  // Right after the drop the card is still away from home; it gets back within ejectTime, and then
  // to exactly the place it left.
  EXPECT_NE(card->object().position(), home);
  Run(card->dragFunc->ejectTime + 0.05);
  EXPECT_EQ(card->object().position(), home);
  EXPECT_TRUE(events.seen.empty());
  EXPECT_EQ(GameUtils::curLives, GameUtils::maxLives);
  EXPECT_EQ(GameUtils::correct, 0);
  EXPECT_EQ(board->activeOptions.size(), 4u);
}

TEST_F(PairingFixture, AWrongPairCostsALifeAndBothGlideBack) {
  struct Case {
    int lives;
    bool stageEnds;
  };
  for (const Case c : {Case{3, false}, Case{1, true}}) {
    SCOPED_TRACE(c.lives);
    // The framework sets the fixture up once per test, so each case after the first would inherit
    // the lives and score of the one before. Tearing down first closes the previous SetUp, and the
    // framework closes the last one.
    TearDown();
    SetUp();
    // The lives must be set after SetUp and before the deal, as the stage starts from maxLives:
    // one wrong pair leaves 2 of 3, or 0 of 1, which ends the stage.
    GameUtils::maxLives = c.lives;
    GamePairing* board = Deal(Level(3), MakePairStage(3));
    ASSERT_NE(board, nullptr);
    auto* audio = Marblemoor::AudioController::getInstance();
    ASSERT_NE(audio, nullptr);
    // The effects channel is silenced first, so that a sound playing on it later comes from the
    // wrong answer and not from the deal.
    audio->soundEFX->Stop();
    Option* card = board->activeOptions[0].get();
    Option* stranger = StrangerTo(*board, *card);
    ASSERT_NE(stranger, nullptr);
    const platform::Vec3 home = card->object().position(), strangerHome = stranger->object().position();
    EventLog events;
    DragOnto(*card, *stranger);
    EXPECT_EQ(GameUtils::curLives, c.lives - 1);
    EXPECT_EQ(GameUtils::incorrect, 1);
    EXPECT_EQ(events.seen, std::vector<std::string>{std::string(Marblemoor::EventConstants::questionIncorrect)});
    EXPECT_EQ(board->activeOptions.size(), 6u);  // nothing leaves the board
    EXPECT_EQ(board->gameOver(), c.stageEnds);
    if (c.stageEnds) {
      ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 1));
      EXPECT_EQ(GameUtils::GetStars(), 0);
      // The ended stage has no glide or second try to check, so this case stops here.
      continue;
    }
    // The instruction is spoken again, and both cards are home after the glide.
    EXPECT_EQ(audio->soundEFX->clip(), GameUtils::stage->instructionAudio);
    EXPECT_TRUE(audio->soundEFX->isPlaying());
    Run(card->dragFunc->ejectTime + 0.05);
    EXPECT_EQ(card->object().position(), home);
    EXPECT_EQ(stranger->object().position(), strangerHome);
    // The pair is still there to be found.
    DragOnto(*card, *PartnerOf(*board, *card));
    // Matching after the glide takes two of the six cards away, which shows that a wrong drop
    // leaves both cards playable.
    EXPECT_EQ(board->activeOptions.size(), 4u);
  }
}

// All three cards share one y, so only x decides: the stranger is 0.4 from the drop and the
// partner 0.5. The partner comes earlier in activeOptions, so taking the first overlap, or
// favouring a match, would wrongly score this as right.
TEST_F(PairingFixture, ACardDroppedOverlappingTwoIsJudgedAgainstTheNearer) {
  GamePairing* board = Deal(Level(2), MakePairStage(2));
  ASSERT_NE(board, nullptr);
  Option* card = board->activeOptions[0].get();
  Option* partner = PartnerOf(*board, *card);
  Option* stranger = StrangerTo(*board, *card);
  // Put the partner and a stranger side by side, the stranger a little nearer
  // to where the card lands.
  const platform::Vec3 drop{0, 0.3f, 1};
  partner->object().SetPosition({0.5f, 0.3f, 1});
  stranger->object().SetPosition({-0.4f, 0.3f, 1});
  engine().Step(1.0 / 60);
  DragTo(*card, drop);
  EXPECT_EQ(GameUtils::incorrect, 1);
  EXPECT_EQ(board->activeOptions.size(), 4u);
}

TEST_F(PairingFixture, CardsShowWhatTheStageSaysEachSide) {
  // Pictures with their words: the question's card shows the picture and
  // plays the sound; the partner shows the word only.
  auto word = [](const std::string& w) {
    // Text, sound and picture are all present in each item, so what a card shows depends on the
    // stage's flags and not on gaps in the data.
    return nlohmann::json{{"id", "w." + w}, {"itemType", "Word"}, {"text", w}, {"audioFile", w}, {"image", w}};
  };
  nlohmann::json items = nlohmann::json::array();
  for (const char* w : {"cat", "dog"}) {
    nlohmann::json q = word(w);
    // The array is spelled out so that the single partner stays an element of a list.
    q["options"] = nlohmann::json::array({word(w)});
    items.push_back(q);
  }
  Marblemoor::Stage s = MakePairStage(2);
  // The flags stand for picture, word, sound and phoneme, in that order. The answer side applies
  // to the question's card, at even indices of activeOptions, and the option side to its partner,
  // at odd ones.
  s.answerContents = {true, false, true, false};
  s.optionContents = {false, true, false, false};
  GamePairing* board = Deal(items, s);
  ASSERT_NE(board, nullptr);
  const Option& picture = *board->activeOptions[0];
  const Option& written = *board->activeOptions[1];
  EXPECT_TRUE(picture.image->object().activeSelf());
  EXPECT_FALSE(picture.textMesh->object().activeSelf());
  EXPECT_NE(picture.onClick->audioClip, nullptr);
  EXPECT_EQ(picture.image->object().localPosition().y, 0);  // alone, in the middle
  EXPECT_FALSE(written.image->object().activeSelf());
  EXPECT_EQ(written.textMesh->text, "cat");
  EXPECT_EQ(written.onClick->audioClip, nullptr);
  // A sound-only (phoneme) card shows the loudspeaker.
  TearDown();
  SetUp();
  s = MakePairStage(2);
  s.answerContents = {false, false, false, true};
  board = Deal(Level(2), s);
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->activeOptions[0]->audioIcon->activeSelf());
  EXPECT_NE(board->activeOptions[0]->onClick->audioClip, nullptr);
  // A long word is shrunk to fit its card.
  TearDown();
  SetUp();
  items = nlohmann::json::array({Pair("a", "a"), Pair("b", "b")});
  items[0]["options"][0]["text"] = "butterflies";
  board = Deal(items, MakePairStage(2));
  ASSERT_NE(board, nullptr);
  const Option& longWord = *board->activeOptions[1];
  // The laid-out width does not include the object's scale, so the two are multiplied to get the
  // width seen on the card.
  const float shown = longWord.textMesh->LaidOutSize().x * longWord.textMesh->object().localScale().x;
  EXPECT_LE(shown, board->look.size.x);
}

TEST_F(PairingFixture, LevelDataTheBoardCannotBeDealtFromGivesUpWithOneLineAndNoResult) {
  nlohmann::json lonely = Level(3);
  // Index 1 is reported as card 2, because the messages count cards from one.
  lonely[1].erase("options");
  nlohmann::json blank = Level(3);
  // Both text and sound have to go: with either one left, the partner would still have something
  // to show or play.
  blank[2]["options"][0]["text"] = "";
  blank[2]["options"][0].erase("audioFile");
  struct Case {
    const char* name;
    nlohmann::json items;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no cards", nlohmann::json::array(), "cannot be played: the level has no cards to pair"},
      {"a card without its partner", lonely, "cannot be played: card 2 (\"l.b\") has no partner"},
      {"a partner with nothing to show", blank,
       "cannot be played: the partner of card 3 (\"l.c\"): item \"l.c\" has nothing to show or play"},
      {"an entry that is not a card", nlohmann::json::array({Pair("a", "a"), 7}),
       "cannot be played: entry 2 of the level is not a card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    bool mapOpened = false;
    engine().RegisterScene("StageSelect", [&](platform::Scene& scene) {
      mapOpened = true;
      platform::Engine::Current()->CreateObjectIn(scene, "map");
    });
    ServeLevel(c.items);
    GamePairing* board = OpenPairing(MakePairStage(3));
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(RunUntil([&] { return mapOpened; }, 10));
    // The extra half second gives a repeated log line or a late request time to appear before
    // their absence is checked.
    Run(0.5);
    size_t lines = 0;
    for (const auto& e : platform::Log::Recent())
      if (e.text.find("cannot be played") != std::string::npos) ++lines;
    // The count is per case, so lines logged by earlier cases must be gone from the recent log by
    // now.
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(platform::Log::Contains(c.line));
    EXPECT_FALSE(CompletionOpened());
    EXPECT_TRUE(host->RequestsFor("/stageAttempt").empty());
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());
    EXPECT_FALSE(engine().usage().Has("gamePair.end"));
  }
}

// The position depends only on the time passed in, so the glide is checked without an engine or
// frames.
TEST(PairingDemo, TheDemoCardGlidesOntoItsTwinRestsAndStartsAgain) {
  Marblemoor::DemoGlide glide;
  glide.from = {-260, 60};
  glide.to = {230, 40};
  EXPECT_EQ(glide.PositionAt(0), glide.from);
  const platform::Vec2 mid = glide.PositionAt(Marblemoor::DemoGlide::kPeriod * 0.475f);
  EXPECT_GT(mid.x, glide.from.x);
  EXPECT_LT(mid.x, glide.to.x);
  // Near the end of the period the card already rests exactly on its target.
  EXPECT_EQ(glide.PositionAt(Marblemoor::DemoGlide::kPeriod * 0.9f), glide.to);
  // Time past one period wraps round: 1.1 periods is 0.1 into the next, where the card still waits
  // at its start.
  EXPECT_EQ(glide.PositionAt(Marblemoor::DemoGlide::kPeriod * 1.1f), glide.from);
}

}  // namespace
