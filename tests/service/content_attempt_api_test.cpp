// The content and stage attempt endpoint groups over a transport the test
// answers by hand: routes, headers, the opening and closing bodies and the
// answer statistics recorded on the device.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "endpoint_fixture.h"
#include "service/content_apis.h"
#include "service/stage_attempt_api.h"
#include "shell/shell_hooks.h"

using namespace Lumora::API;
using Marblemoor::GameType;
using Marblemoor::ItemType;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

class ContentApiTest : public svctest::EndpointFixture {};

TEST_F(ContentApiTest, EachReadGoesToItsRouteWithTokenAndContentType) {
  std::vector<svctest::Answer> answers;
  const struct {
    std::function<void()> call;
    std::string route;
  } cases[] = {
      {[&] { WorldAPI::GetWorlds(Into(answers)); }, "/world"},
      {[&] { StageAPI::GetStagesForWorld("4", Into(answers)); }, "/stage/world/4"},
      {[&] { ItemAPI::GetItemsForLevelId("120", Into(answers)); }, "/item/levelId/120"},
      // A value that is not a plain id cannot reach another route.
      {[&] { StageAPI::GetStagesForWorld("4/../../user", Into(answers)); }, "/stage/world/4%2F..%2F..%2Fuser"},
  };
  // Each request is answered before the next call is made, so Last() and LastId() always mean the
  // current case.
  for (const auto& c : cases) {
    c.call();
    Frame();
    ASSERT_FALSE(http->sent().empty());
    EXPECT_EQ(Last().method, "GET") << c.route;
    EXPECT_EQ(Last().url, Url(c.route));
    EXPECT_EQ(Header(Last(), "Content-Type"), "application/json") << c.route;
    EXPECT_EQ(Header(Last(), "Authorization"), "tok-123") << c.route;
    http->Finish(LastId(), 200, R"([{"_id":"x"}])");
    Frame();
  }
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& answer : answers) {
    EXPECT_EQ(static_cast<int>(answer.status), 200);
    EXPECT_EQ(answer.body, json::parse(R"([{"_id":"x"}])"));
  }
  // No player name was stored in this test, so the plain routes were used and the flag stayed off.
  EXPECT_FALSE(API::loggedInOutside);
}

TEST_F(ContentApiTest, AStoredPlayerNameSwitchesToTheTeacherRoutesForTheRun) {
  // A null callback is allowed: the request is sent all the same.
  StageAPI::GetStagesForWorld("2", nullptr);
  EXPECT_EQ(Last().url, Url("/stage/world/2"));
  // A stored but empty name counts as no name, so the route stays the plain one.
  Prefs().SetString("playerName", "");
  WorldAPI::GetWorlds(nullptr);
  EXPECT_EQ(Last().url, Url("/world"));
  EXPECT_FALSE(API::loggedInOutside);

  Prefs().SetString("playerName", "Ms Rowan");
  WorldAPI::GetWorlds(nullptr);
  EXPECT_EQ(Last().url, Url("/world/teacher"));
  // The first read that finds a name turns the flag on.
  EXPECT_TRUE(API::loggedInOutside);
  StageAPI::GetStagesForWorld("2", nullptr);
  EXPECT_EQ(Last().url, Url("/stage/world/2/teacher"));
  // Clearing the name later does not switch back.
  Prefs().SetString("playerName", "");
  WorldAPI::GetWorlds(nullptr);
  EXPECT_EQ(Last().url, Url("/world/teacher"));
}

// A stage with no answer type, which makes the opening body leave that key out. The four flags
// mean audio, text, image and phoneme, in that order, and the two sets are exact opposites, so
// swapping them would show.
Marblemoor::Stage BuildingStage() {
  Marblemoor::Stage stage;
  stage.ID = "5";
  stage.levelID = 12;
  stage.version = 3;
  stage.gameType = GameType::Build;
  stage.answerType = ItemType::None;
  stage.optionType = ItemType::Letter;
  stage.answerContents = {true, false, true, false};
  stage.optionContents = {false, true, false, true};
  return stage;
}

class StageAttemptTest : public svctest::EndpointFixture {
 protected:
  using Clock = std::chrono::system_clock;
  // The questions and the clock are static and shared by all tests, so both are set afresh here.
  // The clock returns this fixture's now, which means time passes only when a test moves it.
  void SetUp() override {
    EndpointFixture::SetUp();
    StageAttemptAPI::questionsAsked.clear();
    StageAttemptAPI::clock = [this] { return now; };
  }
  void TearDown() override {
    // The clock lambda holds a pointer to this fixture, so it has to be removed before the fixture
    // is destroyed.
    StageAttemptAPI::clock = nullptr;
    StageAttemptAPI::questionsAsked.clear();
    // Undoes the placement hook that a test may have installed.
    Lumora::UI::ShellHooks::Reset();
    EndpointFixture::TearDown();
  }
  // Plays one answer: it notes the start, moves the clock on by ms and records the attempt. The
  // time spent is therefore exactly ms, with no real waiting.
  void Answer(const std::string& item, bool correct, std::vector<std::string> keys, int ms) {
    const DateTime started = now;
    now += std::chrono::milliseconds(ms);
    StageAttemptAPI::RecordAttempt(item, keys, started, correct);
  }
  DateTime now = Clock::from_time_t(1'800'000'000);
};

TEST_F(StageAttemptTest, TheOpeningBodyListsItsKeysInOrderAndLeavesNoneOut) {
  // The two-argument StartStageAttempt takes isPlacementTest from this hook; the form with three
  // arguments is given the value by its caller.
  Lumora::UI::ShellHooks::isPlacementStage = [] { return true; };
  std::vector<svctest::Answer> answers;
  StageAttemptAPI::StartStageAttempt(BuildingStage(), Into(answers));
  Frame();
  ASSERT_EQ(SentCount(), 1u);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().url, Url("/stageAttempt"));
  EXPECT_EQ(Header(Last(), "Content-Type"), "application/json");
  EXPECT_EQ(Header(Last(), "Authorization"), "tok-123");
  // Compared as raw text, because parsing into a sorted object would hide the key order. There is
  // no answerType here since the stage has ItemType::None for it.
  EXPECT_EQ(*Last().body,
            R"({"level":12,"version":3,"gameType":"Build","optionType":"Letter","isPlacementTest":true,)"
            R"("answerContents":{"hasAudio":true,"hasText":false,"hasImage":true,"hasPhoneme":false},)"
            R"("optionContents":{"hasAudio":false,"hasText":true,"hasImage":false,"hasPhoneme":true}})");
  http->Finish(LastId(), 201, R"({"_id":"att-9"})");
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body["_id"], "att-9");

  // The reverse case: the answer type is set and the option type is None, so now optionType is the
  // key left out while answerType takes its place after gameType.
  Marblemoor::Stage other = BuildingStage();
  other.answerType = ItemType::Word;
  other.optionType = ItemType::None;
  other.gameType = GameType::TrueOrFalse;
  StageAttemptAPI::StartStageAttempt(other, false, nullptr);
  const ordered_json body = Body(Last());
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "version", "gameType", "answerType", "isPlacementTest",
                                            "answerContents", "optionContents"}));
  EXPECT_EQ(body["answerType"], "Word");
  EXPECT_EQ(body["gameType"], "TrueOrFalse");
  EXPECT_EQ(body["isPlacementTest"], false);
}

TEST_F(StageAttemptTest, OpeningEmptiesTheQuestionsAndWithoutATokenSendsNothing) {
  // Puts one question in the list first, so the empty list at the end shows that opening clears it
  // even when the missing token stops the request.
  Answer("cat", true, {}, 100);
  Prefs().DeleteKey("auth_token");
  bool called = false;
  StageAttemptAPI::StartStageAttempt(BuildingStage(), false, [&](HttpStatusCode, json) { called = true; });
  StageAttemptAPI::UpdateStageAttempt("att-1", now, 1.0f);
  // Several frames pass so that a request or callback put off to a later frame would still be
  // noticed.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(SentCount(), 0u);
  EXPECT_FALSE(called);
  EXPECT_TRUE(StageAttemptAPI::questionsAsked.empty());
}

// Answers to the same item are merged into one Question. Two right and one wrong give an accuracy
// of 2/3, the times add up to 1200 + 800 + 500 = 2500 ms, and only the keys of the wrong answer
// are kept.
TEST_F(StageAttemptTest, ThreeAnswersToOneItem) {
  Answer("cat", true, {"c", "a", "t"}, 1200);
  Answer("cat", false, {"k"}, 800);
  Answer("cat", true, {"c", "a", "t"}, 500);
  ASSERT_EQ(StageAttemptAPI::questionsAsked.size(), 1u);
  const Question& q = StageAttemptAPI::questionsAsked[0];
  EXPECT_EQ(q.timesAnswered(), 3);
  EXPECT_EQ(q.correctAnswers, 2);
  EXPECT_EQ(q.incorrectAnswers, 1);
  EXPECT_FLOAT_EQ(q.accuracy(), 2.0f / 3.0f);
  EXPECT_EQ(q.incorrectSubmissions, (std::vector<std::vector<std::string>>{{"k"}}));
  EXPECT_EQ(q.timeSpent, 2500);
  const ordered_json out = q.ToJSON();
  std::vector<std::string> keys;
  for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"item", "timesAnswered", "correctAnswers", "incorrectAnswers",
                                            "itemAccuracy", "incorrectSubmissions", "timeSpent"}));
  // The accuracy reads back as the same float.
  EXPECT_EQ(ordered_json::parse(out.dump())["itemAccuracy"].get<float>(), 2.0f / 3.0f);
  EXPECT_EQ(out["incorrectSubmissions"], json::parse(R"([["k"]])"));
}

// Items a and c each have one right answer out of two, 0.5, and b has 1.0. Both items that share
// the lowest accuracy are named, in the order they were first asked.
TEST_F(StageAttemptTest, TheClosingBodyCountsAnswersAndNamesTheHardestItems) {
  StageAttemptAPI::StartStageAttempt(BuildingStage(), false, nullptr);
  const DateTime start = now;
  Answer("a", true, {}, 100);
  Answer("a", false, {"x", "y"}, 100);  // 0.5
  Answer("b", true, {}, 100);           // 1.0
  Answer("c", false, {"z"}, 100);
  Answer("c", true, {}, 100);  // 0.5
  now += std::chrono::microseconds(2999);  // truncated to 2 ms more
  StageAttemptAPI::UpdateStageAttempt("att-7", start, 0.6f);
  Frame();
  EXPECT_EQ(Last().method, "PUT");
  EXPECT_EQ(Last().url, Url("/stageAttempt/att-7"));
  EXPECT_EQ(Header(Last(), "Authorization"), "tok-123");
  const ordered_json body = Body(Last());
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "accuracy", "countOfQuestions", "hardestItems", "questionsAsked"}));
  // Five answers of 100 ms plus 2.999 ms make 502.999 ms; the fraction is cut off, not rounded.
  EXPECT_EQ(body["time"], 502);
  // The value passed to UpdateStageAttempt, here equal to 3 right answers out of 5. It must come
  // back as the same float.
  EXPECT_EQ(body["accuracy"].get<float>(), 0.6f);
  // Counts the five answers given, not the three different items.
  EXPECT_EQ(body["countOfQuestions"], 5);
  EXPECT_EQ(body["hardestItems"], json::parse(R"(["a","c"])"));
  ASSERT_EQ(body["questionsAsked"].size(), 3u);
  EXPECT_EQ(body["questionsAsked"][0]["item"], "a");
  EXPECT_EQ(body["questionsAsked"][1]["itemAccuracy"], 1.0);
  EXPECT_EQ(body["questionsAsked"][2]["incorrectSubmissions"], json::parse(R"([["z"]])"));
}

// A closing without answers is still sent, with a zero count and empty lists instead of missing
// keys. A clock that moved back gives a negative time, which is passed on as it is: start lies
// 1500 ms after now, so time is -1500.
TEST_F(StageAttemptTest, AClosingWithNoAnswersAndABackwardClock) {
  const DateTime start = now;
  now -= std::chrono::milliseconds(1500);  // the device clock was set back
  StageAttemptAPI::StartStageAttempt(BuildingStage(), false, nullptr);
  StageAttemptAPI::UpdateStageAttempt("att-8", start, 0.0f);
  EXPECT_EQ(Body(Last()), ordered_json::parse(
                              R"({"time":-1500,"accuracy":0.0,"countOfQuestions":0,"hardestItems":[],"questionsAsked":[]})"));
}

// An empty id means there is no attempt on the service to close. No request may go out, even
// though a date and an accuracy were supplied.
TEST_F(StageAttemptTest, ARefusedOpeningLeavesNoAttemptToClose) {
  StageAttemptAPI::UpdateStageAttempt("", now, 1.0f);
  Frame();
  EXPECT_EQ(SentCount(), 0u);
}

TEST(StageAttemptRecord, WritesItsKeysInOrderAndReadsThemBack) {
  // A whole second, so the date can survive the trip through text unchanged whether or not
  // fractions are written.
  const DateTime created = std::chrono::system_clock::from_time_t(1'800'000'000);
  const StageAttempt attempt("att-3", 61250, 0.75f, created);
  const ordered_json out = attempt.ToJSON();
  std::vector<std::string> keys;
  for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "time", "accuracy", "createdDate"}));
  // Goes through dump and parse, so the record is read from its text form and not from the object
  // in memory.
  const StageAttempt back = StageAttempt::FromJSON(json::parse(out.dump()));
  EXPECT_EQ(back.StageAttemptID, "att-3");
  EXPECT_EQ(back.Time, 61250);
  // 0.75 has an exact binary form, which makes the plain equality check reliable.
  EXPECT_EQ(back.Accuracy, 0.75f);
  EXPECT_EQ(back.CreatedDate, created);
  // Without a date, the moment of construction.
  const auto before = std::chrono::system_clock::now();
  const StageAttempt fresh;
  // The earlier reading was taken before the constructor ran, so a date filled in at construction
  // can equal it but not precede it, as long as the system clock is not set back.
  EXPECT_GE(fresh.CreatedDate, before);
  // Text that is not a date gives an empty optional, so the caller can tell it from a real date.
  EXPECT_FALSE(StageAttempt::ParseDate("yesterday").has_value());
}

}  // namespace
