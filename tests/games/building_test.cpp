// Building: slots and tiles by the word's length, placing and replacing
// tiles, judging a word, the second try, the game building a word itself,
// sounding a built word out, and levels the game cannot play.
#include <gtest/gtest.h>

#include "drag_game_fixture.h"
#include "games/building/building_layout.h"
#include "games/building/game_building.h"
#include "platform/usage.h"
#include "service/player.h"
#include "shell/event_manager.h"

namespace {

using dragtest::ItemRecord;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Vec3;
using Marblemoor::GameBuilding;
using Marblemoor::GameType;
using Marblemoor::OptionContent;

const OptionContent kSoundAndText{true, true, false, false};
const OptionContent kTextOnly{false, true, false, false};
const OptionContent kPictureAndSound{true, false, true, false};

// A word of letters with its tiles: the letters (in a scrambled order)
// and the distractors.
nlohmann::json Word(const std::string& word, const std::vector<std::string>& distractors = {"s", "p"}) {
  nlohmann::json w = ItemRecord(word, "Word");
  w["letterOrdering"] = nlohmann::json::array();
  nlohmann::json tiles = nlohmann::json::array();
  for (char c : word) {
    w["letterOrdering"].push_back(std::string(1, c));
    tiles.push_back(ItemRecord(std::string(1, c), "Letter"));
  }
  std::reverse(tiles.begin(), tiles.end());
  for (const auto& d : distractors) tiles.push_back(ItemRecord(d, "Letter"));
  w["options"] = tiles;
  return w;
}

class BuildingTest : public dragtest::DragGameFixture {
 protected:
  void SetUp() override {
    DragGameFixture::SetUp();
    for (const char* e : {"questionComplete", "questionCompleteImperfect", "questionCorrect"})
      Marblemoor::EventManager::StartListening(e, {this, e, [this, name = std::string(e)] { events.push_back(name); }});
  }
  void TearDown() override {
    for (const char* e : {"questionComplete", "questionCompleteImperfect", "questionCorrect"})
      Marblemoor::EventManager::StopListening(e, {this, e, nullptr});
    DragGameFixture::TearDown();
  }
  GameBuilding* Play(const nlohmann::json& words, OptionContent tiles = kSoundAndText,
                     OptionContent answer = kPictureAndSound) {
    ServeLevel(words);
    auto s = MakeDragStage(GameType::Build, static_cast<int>(words.size()), tiles, answer);
    s.optionType = Marblemoor::ItemType::Letter;
    return PlayFromStart<GameBuilding>("Building", s);
  }
  Vec3 Slot(GameBuilding* g, size_t i) { return g->targetGOs.at(i)->position(); }
  // Drags the tile of this letter (not the one given) into slot i.
  Option* Place(GameBuilding* g, const std::string& letter, size_t slot, const Option* besides = nullptr) {
    Option* t = OptionFor(g, letter, besides);
    EXPECT_NE(t, nullptr) << letter;
    if (!t) return nullptr;
    Drag(t, Slot(g, slot));
    return t;
  }
  bool AtHome(Option* t) {
    Vec3 p = t->object().position();
    Vec3 h = t->dragFunc->home;
    return std::abs(p.x - h.x) < 1e-3 && std::abs(p.y - h.y) < 1e-3;
  }
  std::vector<std::string> events;
};

TEST(BuildingLayout, SlotGapAndScaleFollowTheNumberOfPieces) {
  struct Case {
    int pieces;
    bool set;
    float gap, scale;
  } cases[] = {{1, false, 0, 0},     {2, true, 0.15f, 1},     {4, true, 0.15f, 1},   {5, true, 0, 0.9f},
               {6, true, -0.05f, 0.85f}, {7, true, -0.15f, 0.8f}, {8, true, -0.25f, 0.8f}, {9, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    auto s = Marblemoor::SpacingFor(c.pieces);
    ASSERT_EQ(s.has_value(), c.set);
    if (!c.set) continue;
    EXPECT_FLOAT_EQ(s->bufferSpace, c.gap);
    EXPECT_FLOAT_EQ(s->optionScale, c.scale);
  }
  // Three slots of 2 x 1 with a gap of 0.5: a row 7 wide, centred.
  auto row = Marblemoor::SlotPositions(3, 2, 1, 0.5f);
  EXPECT_FLOAT_EQ(row.width, 7);
  ASSERT_EQ(row.positions.size(), 3u);
  EXPECT_FLOAT_EQ(row.positions[0].x, -2.5f);
  EXPECT_FLOAT_EQ(row.positions[2].x, 2.5f);
  EXPECT_FLOAT_EQ(row.positions[1].y, 0.5f - 4.5f);
  // The grid: 2 x 5 places, one tile in from the corner.
  auto grid = Marblemoor::TileGrid({-10, -4, 20, 4}, {1, 2}, 2, 5);
  ASSERT_EQ(grid.size(), 10u);
  EXPECT_EQ(grid[0], (Vec3{-9, -1.5f, 1}));
  EXPECT_EQ(grid[6], (Vec3{-5, 0.5f, 1}));
}

TEST_F(BuildingTest, AFivePieceWordShrinksSlotsAndTilesAndTheNextThreePieceWordRestoresThem) {
  GameBuilding* g = Play({Word("stamp", {"b", "o"}), Word("cat")});
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->targetGOs.size(), 5u);
  EXPECT_FLOAT_EQ(g->bufferSpace, 0);
  EXPECT_FLOAT_EQ(g->optionScale, 0.9f);
  EXPECT_FLOAT_EQ(g->targetGOs[0]->localScale().x, 0.9f);
  for (auto& t : g->activeOptions) EXPECT_FLOAT_EQ(t->object().localScale().x, 0.9f);
  EXPECT_EQ(g->activeOptions.size(), 7u);
  // Slots stand side by side, their width apart (no gap at five).
  const float w = Slot(g, 1).x - Slot(g, 0).x;
  EXPECT_NEAR(Slot(g, 4).x - Slot(g, 0).x, 4 * w, 1e-4);
  EXPECT_NEAR(Slot(g, 0).x, -Slot(g, 4).x, 1e-4);
  const std::string word = "stamp";
  for (size_t i = 0; i < word.size(); ++i) Place(g, std::string(1, word[i]), i);
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }));
  ASSERT_EQ(g->targetGOs.size(), 3u);
  EXPECT_FLOAT_EQ(g->bufferSpace, 0.15f);
  EXPECT_FLOAT_EQ(g->optionScale, 1);
  for (auto& t : g->activeOptions) EXPECT_FLOAT_EQ(t->object().localScale().x, 1);
  EXPECT_NEAR(Slot(g, 1).x - Slot(g, 0).x, w / 0.9f * 0 + (Slot(g, 2).x - Slot(g, 1).x), 1e-4);
}

TEST_F(BuildingTest, ATileDroppedOnAFilledSlotSendsTheEarlierTileHomeUsable) {
  GameBuilding* g = Play({Word("cat"), Word("pat")});
  ASSERT_NE(g, nullptr);
  Option* first = Place(g, "s", 0);
  Run(0.3);
  EXPECT_EQ(first->dragFunc->placement, 0);
  EXPECT_NEAR(first->object().position().x, Slot(g, 0).x, 1e-3);
  EXPECT_EQ(g->submissionItems[0].get(), first);
  Option* second = Place(g, "c", 0);
  Run(0.6);
  EXPECT_EQ(g->submissionItems[0].get(), second);
  EXPECT_EQ(first->dragFunc->placement, -1);
  EXPECT_TRUE(AtHome(first));
  EXPECT_FALSE(first->locked);
  EXPECT_TRUE(first->objectCollider->enabled());
  // Nothing was judged: two slots are still empty.
  EXPECT_TRUE(Lumora::API::StageAttemptAPI::questionsAsked.empty());
  // A tile dropped away from the slots goes home and gives its place up.
  Option* a = Place(g, "a", 1);
  Run(0.3);
  // A tile moves straight from one slot to another.
  Drag(a, Slot(g, 2));
  Run(0.3);
  EXPECT_EQ(a->dragFunc->placement, 2);
  EXPECT_NEAR(a->object().position().x, Slot(g, 2).x, 1e-3);
  Drag(a, {0, 3, 0});
  Run(0.6);
  EXPECT_EQ(a->dragFunc->placement, -1);
  EXPECT_TRUE(AtHome(a));
}

TEST_F(BuildingTest, AWrongWordGreysItsDistractorsAndARightSecondTryScoresHalf) {
  GameBuilding* g = Play({Word("cat"), Word("pat")});
  ASSERT_NE(g, nullptr);
  Option* a = Place(g, "a", 0);   // a piece of the word, in the wrong place
  Option* s = Place(g, "s", 1);   // not in the word
  Option* t = Place(g, "t", 2);   // right
  Run(0.6);
  EXPECT_EQ(GameUtils::curLives, 4);
  EXPECT_EQ(g->wrongThisQuestion, 1);
  EXPECT_TRUE(AtHome(a));
  EXPECT_FALSE(a->locked);
  EXPECT_TRUE(AtHome(s));
  EXPECT_TRUE(Greyed(s));
  EXPECT_EQ(s->skin->color, Option::kLockedTint);
  EXPECT_EQ(t->dragFunc->placement, 2);
  EXPECT_NEAR(t->object().position().x, Slot(g, 2).x, 1e-3);
  EXPECT_EQ(g->submissionItems[2].get(), t);
  EXPECT_EQ(g->submissionItems[0].get(), nullptr);
  // The greyed distractor cannot be picked up for the rest of the word.
  Drag(s, Slot(g, 1));
  Run(0.3);
  EXPECT_EQ(s->dragFunc->placement, -1);
  EXPECT_TRUE(AtHome(s));
  // The second try is right: half a point, "imperfect".
  events.clear();
  Place(g, "c", 0);
  Place(g, "a", 1);
  Run(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"questionCompleteImperfect", "questionCorrect"}));
  EXPECT_FLOAT_EQ(GameUtils::correct, 0.5f);
  const auto& asked = Lumora::API::StageAttemptAPI::questionsAsked;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].item, "cat");
  EXPECT_EQ(asked[0].correctAnswers, 1);
  EXPECT_EQ(asked[0].incorrectAnswers, 1);
  EXPECT_EQ(asked[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"a", "s", "t"}}));
  // The built word is still: no tile moves while it is said.
  EXPECT_TRUE(g->busy());
  for (auto& ref : g->activeOptions) EXPECT_FALSE(ref->objectCollider->enabled());
}

TEST_F(BuildingTest, TheSecondWrongWordIsBuiltByTheGameOnePieceEveryHalfSecond) {
  GameBuilding* g = Play({Word("cat"), Word("pat")});
  ASSERT_NE(g, nullptr);
  Place(g, "a", 0);
  Place(g, "c", 1);
  Place(g, "t", 2);  // wrong; the t stays in its slot
  Run(0.6);
  Place(g, "a", 0);
  Place(g, "c", 1);  // wrong again: the game builds the word at once
  const double start = engine().time();
  EXPECT_EQ(GameUtils::curLives, 3);
  EXPECT_TRUE(engine().usage().Has("gameBuildautoComplete"));
  EXPECT_TRUE(g->busy());
  for (auto& ref : g->activeOptions) EXPECT_FALSE(ref->objectCollider->enabled());
  // Each piece sets off half a second after the one before and glides 0.2 s.
  struct Piece {
    std::string letter;
    size_t slot;
    double arrives;
  } pieces[] = {{"c", 0, 0.7}, {"a", 1, 1.2}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.letter);
    Option* tile = OptionFor(g, p.letter);
    ASSERT_NE(tile, nullptr);
    const Vec3 slot = Slot(g, p.slot);
    auto arrived = [&] {
      Vec3 at = tile->object().position();
      return std::abs(at.x - slot.x) < 1e-3 && std::abs(at.y - slot.y) < 1e-3;
    };
    ASSERT_TRUE(RunUntil(arrived, 3));
    EXPECT_NEAR(engine().time() - start, p.arrives, 0.05);
  }
  Run(0.6);
  EXPECT_NEAR(OptionFor(g, "t")->object().position().x, Slot(g, 2).x, 1e-3);
  // No score for it; the next word follows the pause.
  EXPECT_FLOAT_EQ(GameUtils::correct, 0);
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }, 3));
  EXPECT_EQ(g->targetGOs.size(), 3u);
  EXPECT_FALSE(g->busy());
  EXPECT_EQ(Lumora::API::StageAttemptAPI::questionsAsked.at(0).incorrectAnswers, 2);
}

TEST_F(BuildingTest, AWordWithALetterTwiceIsBuiltWithBothTiles) {
  GameBuilding* g = Play({Word("tot", {"s"}), Word("cat")});
  ASSERT_NE(g, nullptr);
  auto homeTile = [&](const std::string& id) -> Option* {
    for (auto& ref : g->activeOptions)
      if (Option* o = ref.get(); o && o->item->ID == id && o->dragFunc->placement < 0) return o;
    return nullptr;
  };
  Drag(homeTile("o"), Slot(g, 0));
  Drag(homeTile("t"), Slot(g, 1));
  Drag(homeTile("t"), Slot(g, 2));  // "ott": wrong; the last t stays
  Run(0.6);
  Drag(homeTile("o"), Slot(g, 0));
  Drag(homeTile("t"), Slot(g, 1));  // "ott" again: built by the game
  Run(2);
  std::vector<float> xs;
  for (auto& ref : g->activeOptions)
    if (ref->item->ID == "t") xs.push_back(ref->object().position().x);
  ASSERT_EQ(xs.size(), 2u);
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], Slot(g, 0).x, 1e-3);
  EXPECT_NEAR(xs[1], Slot(g, 2).x, 1e-3);
  EXPECT_NEAR(OptionFor(g, "o")->object().position().x, Slot(g, 1).x, 1e-3);
}

TEST_F(BuildingTest, ARightWordIsSoundedOutWhenTilesHaveSoundsAndOtherwiseWaitsThePause) {
  struct Case {
    OptionContent tiles;
    double nextWordAfter;  // seconds from the last drop to the next word's tiles
  } cases[] = {
      {kSoundAndText, 0.5 * 3 + 0.5 + 1.5},  // three pieces, the word, the pause
      {kTextOnly, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiles.hasAudio);
    GameBuilding* g = Play({Word("cat"), Word("pat")}, c.tiles);
    ASSERT_NE(g, nullptr);
    std::vector<std::shared_ptr<platform::AudioClip>> expected;
    for (const char* letter : {"c", "a", "t"}) expected.push_back(OptionFor(g, letter)->item->audioFile);
    expected.push_back(g->stageQuestions[0].question->audioFile);
    Place(g, "c", 0);
    Place(g, "a", 1);
    events.clear();
    Place(g, "t", 2);
    const double dropped = engine().time();
    expected.push_back(g->stageQuestions[1].question->audioFile);  // the next word, as it is shown
    if (!c.tiles.hasAudio) expected = {expected.back()};
    EXPECT_EQ(events, (std::vector<std::string>{"questionComplete", "questionCorrect"}));
    EXPECT_FLOAT_EQ(GameUtils::correct, 1);
    std::vector<std::shared_ptr<platform::AudioClip>> heard;
    auto* voices = Marblemoor::AudioController::getInstance()->soundVoices.get();
    std::shared_ptr<platform::AudioClip> last = voices->clip();  // the last tile's tap
    ASSERT_TRUE(RunUntil([&] {
      auto* audio = Marblemoor::AudioController::getInstance();
      auto clip = audio && audio->soundVoices ? audio->soundVoices->clip() : nullptr;
      if (clip && clip != last && audio->soundVoices->isPlaying()) heard.push_back(clip);
      last = clip;
      return g->questionNumber == 1 && !g->activeOptions.empty();
    }, 6));
    EXPECT_NEAR(engine().time() - dropped, c.nextWordAfter, 0.05);
    EXPECT_EQ(heard, expected);  // each piece and the whole word, when the tiles have sounds
    engine().UnloadSceneAsync("Building");
    Run(0.2);
  }
}

TEST_F(BuildingTest, AWordOfferingMoreTilesThanPlacesKeepsItsPiecesAndDropsDistractors) {
  GameBuilding* g = Play({Word("cat", {"s", "p", "b", "o", "d", "m", "n", "r", "g"}), Word("pat")});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->optionPositions.size(), 10u);
  EXPECT_EQ(g->activeOptions.size(), 10u);
  for (const char* letter : {"c", "a", "t"}) EXPECT_NE(OptionFor(g, letter), nullptr) << letter;
  EXPECT_EQ(Warnings("left out"), 1);
  // Every tile has a place of its own.
  for (size_t i = 0; i < g->activeOptions.size(); ++i)
    for (size_t j = i + 1; j < g->activeOptions.size(); ++j)
      EXPECT_NE(g->activeOptions[i]->dragFunc->home, g->activeOptions[j]->dragFunc->home);
}

TEST_F(BuildingTest, ALevelTheGameCannotPlayIsGivenUpWithoutAResult) {
  nlohmann::json noTiles = Word("cat");
  noTiles.erase("options");
  nlohmann::json missingPiece = Word("cat");
  missingPiece["options"].erase(0);  // the "t"
  nlohmann::json noPicture = Word("cat");
  noPicture.erase("image");
  nlohmann::json notAWord = ItemRecord("c", "Letter");
  struct Case {
    std::string name;
    nlohmann::json level;
    Marblemoor::ItemType type;
    std::string line;
  } cases[] = {
      {"no words", nlohmann::json::array(), Marblemoor::ItemType::Letter, "no words"},
      {"no tiles", {noTiles}, Marblemoor::ItemType::Letter, "has no tiles"},
      {"too few tiles", {missingPiece}, Marblemoor::ItemType::Letter, "too few tiles"},
      {"no picture", {noPicture}, Marblemoor::ItemType::Letter, "item \"cat\" has no picture"},
      {"not a word", {notAWord}, Marblemoor::ItemType::Letter, "is not a word"},
      {"tile kind", {Word("cat")}, Marblemoor::ItemType::Word, "Option type Word needs to be configured."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Log::ClearRecent();
    engine().usage().Clear();
    Lumora::API::Player::unsentProgress.clear();
    const size_t attemptsBefore = host->RequestsFor("/stageAttempt").size();
    ServeLevel(c.level);
    auto s = MakeDragStage(GameType::Build, 3, kSoundAndText, kPictureAndSound);
    s.optionType = c.type;
    GameBuilding* g = Open<GameBuilding>(s, "Building");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return engine().sceneByName("StageSelect") != nullptr; }, 10));
    EXPECT_EQ(engine().sceneByName("Building"), nullptr);
    EXPECT_EQ(Warnings("cannot be played: "), 1);
    EXPECT_EQ(Warnings(c.line), 1);
    EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), attemptsBefore);
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());
    EXPECT_FALSE(engine().usage().Has("gameBuild.end"));
    engine().UnloadSceneAsync("StageSelect");
    Run(0.2);
  }
}

}  // namespace
