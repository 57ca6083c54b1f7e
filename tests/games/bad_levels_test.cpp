// Levels a mini-game cannot play: the game writes one error line and goes
// back to the stage map, without a crash, without opening an attempt and
// without recording any progress.
#include <gtest/gtest.h>

#include "games/bubble_pop/game_bubble_pop.h"
#include "games/collection/game_collection.h"
#include "minigame_fixture.h"
#include "service/player.h"

namespace {

using Marblemoor::GameType;
using Marblemoor::StageGame;
using minigametest::ItemRecord;

// Without text the key is removed altogether, not left as an empty string.
nlohmann::json LevelWord(const std::string& id, bool real, bool text = true) {
  nlohmann::json j = ItemRecord(id, "Word", false);
  j["isReal"] = real;
  if (!text) j.erase("text");
  return j;
}

// Null options leave the key out, while an empty array is stored as it is. The two are different
// levels that must end in the same complaint.
nlohmann::json Collect(const std::string& id, const nlohmann::json& options, bool media = true) {
  nlohmann::json q = ItemRecord(id, "Phoneme");
  if (!options.is_null()) q["options"] = options;
  if (!media) q.erase("image");
  return q;
}

// An option for Collect; isAnswer marks the right one, and a question needs at least one of these
// to be playable.
nlohmann::json Treat(const std::string& id, bool right, bool picture = true) {
  nlohmann::json o = ItemRecord(id, "StartPhoneme");
  o["isAnswer"] = right;
  if (!picture) o.erase("image");
  return o;
}

class BadLevelsTest : public minigametest::MiniGameFixture {};

TEST_F(BadLevelsTest, AGameGivesUpOnALevelItCannotPlay) {
  struct Case {
    const char* name;
    GameType type;
    nlohmann::json items;
    const char* why;  // in the log line
  };
  // An explicit empty list, used both as a level and as an option list. A default json value would
  // be null, which Collect treats as no options at all.
  const nlohmann::json arr = nlohmann::json::array();
  const Case cases[] = {
      {"bubbles: no items", GameType::Identify, arr, "has no items"},
      {"bubbles: not a list", GameType::Identify, nlohmann::json::object(), "has no items"},
      {"bubbles: a word without its text", GameType::Identify,
       nlohmann::json::array({LevelWord("cat", true), LevelWord("zog", false, false)}), "\"zog\" has nothing to show"},
      {"collect: no items", GameType::Collect, arr, "has no items"},
      {"collect: no options", GameType::Collect, nlohmann::json::array({Collect("s", nullptr)}), "\"s\" has no options"},
      {"collect: an empty option list", GameType::Collect, nlohmann::json::array({Collect("s", arr)}),
       "\"s\" has no options"},
      {"collect: no right option", GameType::Collect,
       nlohmann::json::array({Collect("s", nlohmann::json::array({Treat("a", false), Treat("b", false)}))}),
       "\"s\" has no right option"},
      {"collect: an option without its picture", GameType::Collect,
       nlohmann::json::array({Collect("s", nlohmann::json::array({Treat("a", true), Treat("b", false, false)}))}),
       "\"b\" has no picture"},
  };
  // Where a case names a record, the complaint must carry its id. In "zog" and "b" the faulty
  // record comes second, after a good one, so a game that checks only the first record fails here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework runs this pair once per test, not once per case. Renewing the fixture by
    // hand keeps one case's log lines and records out of the next; the last case is torn down by
    // the framework.
    TearDown();
    SetUp();
    // The level has to be served before the stage is opened below.
    ServeLevel(c.items);
    StageGame* g = nullptr;
    if (c.type == GameType::Identify)
      g = Open<Marblemoor::GameBubblePop>(MakeStage(c.type, {false, true, false, false}), "BubblePop");
    else
      g = Open<Marblemoor::GameCollection>(MakeStage(c.type, {true, false, true, false}, {true, true, false, true}),
                                           "Collection");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return MapOpened(); }, 10));
    // Exactly one line: a game that carries on after the first fault, or reports it twice, fails
    // here.
    EXPECT_EQ(ErrorLines(), 1);
    EXPECT_TRUE(platform::Log::Contains(c.why));
    EXPECT_TRUE(platform::Log::Contains("back to the stage map"));
    // Half a second more on the map gives a late demonstration or completion screen time to show
    // up.
    Run(0.5);
    EXPECT_FALSE(CompletionOpened());
    EXPECT_FALSE(DemoShown());
    // An opened attempt, unsent progress and recorded answers are separate traces, so each is
    // checked. None of these checks reads g, since the game has already given way to the map.
    EXPECT_TRUE(host->RequestsFor("/stageAttempt").empty());
    EXPECT_TRUE(Lumora::API::Player::unsentProgress.empty());
    EXPECT_TRUE(Lumora::API::StageAttemptAPI::questionsAsked.empty());
  }
}

}  // namespace
