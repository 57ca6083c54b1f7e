// The game routes of a running marblemoor-service, as the game calls them,
// with the fixture content and the demo accounts; what reached the store
// is read back from the database.
#include <libpq-fe.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game_client.h"

using namespace std::chrono_literals;
using nlohmann::json;
using servertest::Answer;
using servertest::ExpectRefusal;
using servertest::GameService;

namespace {

// Every test runs on both storage engines.
class GameRoutes : public ::testing::TestWithParam<std::string> {
 protected:
  // GoogleTest does not run the test body when SetUp skips or fails an ASSERT, so the tests below
  // can call the service without checking it first. The skip reason is looked at before ok(), so
  // an engine that cannot be used here shows as skipped, not failed.
  void SetUp() override {
    if (!service.skipReason().empty()) GTEST_SKIP() << service.skipReason();
    ASSERT_TRUE(service.ok()) << service.Problem();
  }

  // Builds a map from stageId to its lock, so a comparison does not depend on the order in which
  // the route lists the stages. The status is not looked at; a test that cares about it calls the
  // route itself.
  std::map<int64_t, bool> StageLocks(const std::string& token, int world) {
    Answer answer = service.Call("GET", "/stage/world/" + std::to_string(world), token);
    std::map<int64_t, bool> locks;
    for (const json& stage : answer.body) locks[stage["stageId"]] = stage["isLocked"];
    return locks;
  }
  // Keeps the locks in the order of the answer, so index 0 is the first world listed. The loop
  // runs over a member of a temporary Answer, and the range-for keeps that whole temporary alive
  // until it ends.
  std::vector<bool> WorldLocks(const std::string& token) {
    std::vector<bool> locks;
    for (const json& world : service.Call("GET", "/world", token).body) locks.push_back(world["isLocked"]);
    return locks;
  }
  // Asks the service anew on every call, so tests compare the state the service reports now, not
  // the answer of the request that changed it.
  json Me(const std::string& token) { return service.Call("GET", "/user", token).body; }

  // GoogleTest makes a new fixture object for each test, so each test has its own service. It is
  // built before SetUp runs, with no extra arguments and with the engine name that
  // INSTANTIATE_TEST_SUITE_P hands in.
  GameService service{{}, GetParam()};
};

TEST_P(GameRoutes, SignInAnswersATokenAndRefusesEveryoneElseAlike) {
  const auto student = *service.sheet().Find("student");
  const auto teacher = *service.sheet().Find("teacher");
  Answer ok = service.Call("POST", "/user/authenticate", "", json{{"username", student.username}, {"password", student.secret}});
  ASSERT_EQ(ok.status, 200) << ok.text;
  // Checked with ASSERT because get<std::string>() on the next line throws when the value is not a
  // string.
  ASSERT_TRUE(ok.body["token"].is_string());
  EXPECT_EQ(ok.body["token"].get<std::string>().size(), 64u);
  // The whole registration record may come instead of the two fields.
  Answer record = service.Call("POST", "/user/authenticate", "",
                               json{{"avatar", "avatar-1"}, {"email", teacher.username}, {"username", teacher.username},
                                    {"password", teacher.secret}, {"userType", "Teacher"}});
  EXPECT_EQ(record.status, 200) << record.text;

  Answer wrong = service.Call("POST", "/user/authenticate", "", json{{"username", student.username}, {"password", "9,9,9,9"}});
  Answer unknown = service.Call("POST", "/user/authenticate", "", json{{"username", "nobody"}, {"password", student.secret}});
  ExpectRefusal(wrong, 401);
  ExpectRefusal(unknown, 401);
  // Equal bodies mean the answer does not tell whether the username exists: a wrong password and
  // an unknown name look the same to the caller.
  EXPECT_EQ(wrong.body, unknown.body);
  struct Case {
    const char* body;
    int status;
  };
  // The cases go from a missing password, a missing username and a username of the wrong type to
  // an array, form data and an empty body. They are sent as plain text because the last two are
  // not JSON at all.
  for (Case c : {Case{R"({"username": "demo_student_1"})", 400}, Case{R"({"password": "1,2,3,4"})", 400},
                 Case{R"({"username": 5, "password": "1,2,3,4"})", 400}, Case{R"(["demo_student_1"])", 400},
                 Case{"username=demo_student_1", 400}, Case{"", 400}}) {
    SCOPED_TRACE(c.body);
    ExpectRefusal(service.Call("POST", "/user/authenticate", "", std::string(c.body)), c.status);
  }
}

TEST_P(GameRoutes, TheUserRecordHasTheFieldsThePlayerReads) {
  // The index counts from 0, so 1 is the second child account, demo_child_2.
  const std::string token = service.SignIn("child", 1);
  ASSERT_FALSE(token.empty());
  Answer me = service.Call("GET", "/user", token);
  ASSERT_EQ(me.status, 200) << me.text;
  EXPECT_EQ(me.body["username"], "demo_child_2");
  EXPECT_EQ(me.body["firstName"], "Ben");
  EXPECT_EQ(me.body["userType"], "Player");
  EXPECT_EQ(me.body["avatar"], "avatar-1");
  EXPECT_EQ(me.body["marbleBits"], json({{"available", 0}, {"earned", 0}}));
  EXPECT_EQ(me.body["placementComplete"], false);
  // A player who owns nothing gets an empty object, not null or a missing field.
  EXPECT_EQ(me.body["items"], json::object());
  EXPECT_EQ(me.body["storeItemList"].size(), 5u);
  EXPECT_EQ(me.body["_id"].get<std::string>().size(), 24u);
  // The encoded form of an Argon2 hash names the algorithm, so searching the raw text finds a
  // password hash in whatever field it might stand.
  EXPECT_FALSE(me.text.find("argon2") != std::string::npos) << me.text;
  // "Bearer" is accepted too.
  EXPECT_EQ(service.Call("GET", "/user", "Bearer " + token).status, 200);
}

TEST_P(GameRoutes, EveryRouteWithoutAGoodTokenIsRefused) {
  const std::string token = service.SignIn("student");
  std::string tampered = token;
  // Changes the first character to one that surely differs: '0' becomes '1' and anything else
  // becomes '0'. The length stays the same, so the token is refused for its value and not for its
  // form.
  tampered[0] = tampered[0] == '0' ? '1' : '0';
  struct Route {
    const char* method;
    const char* path;
    const char* body;
  };
  // Paths and bodies are mostly ones the route would take from a signed-in player, so the refusal
  // comes from the token. For the attempt "abc", which was not opened here, 401 has to win over
  // 404, and on the teacher routes it has to win over 403.
  const std::vector<Route> routes = {
      {"GET", "/user", ""},
      {"GET", "/world", ""},
      {"GET", "/world/teacher", ""},
      {"GET", "/stage/world/1", ""},
      {"GET", "/stage/world/1/teacher", ""},
      {"GET", "/item/levelId/1", ""},
      {"POST", "/stageAttempt", R"({"level": 1, "version": 1, "gameType": "Match", "isPlacementTest": false})"},
      {"PUT", "/stageAttempt/abc", R"({"time": 1})"},
      {"PUT", "/user/progressNoResponse", R"([{"playerID": "", "level": 1, "isMastered": true, "stars": 3}])"},
      {"PUT", "/user/update/self", R"({"startingWorld": 3})"},
      {"POST", "/user/masterworld/1", R"({"bookname": "x"})"},
      {"PUT", "/reward/modifymarbles", R"({"marbles": 100})"},
      {"PUT", "/reward/buyitem", R"({"itemId": "heart-1"})"},
      {"PUT", "/reward/useitems", R"({"itemsUsed": []})"},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(std::string(route.method) + " " + route.path);
    // No token, a token of the right length with one wrong character, the scheme word without a
    // token, and one of 300 characters: 14 routes with 4 tokens make 56 refusals.
    for (const std::string& bad : {std::string(), tampered, std::string("Bearer"), std::string(300, 'a')}) {
      ExpectRefusal(service.Call(route.method, route.path, bad, std::string(route.body)), 401);
    }
  }
  // None of those changed anything.
  const json me = Me(token);
  EXPECT_EQ(me["marbleBits"]["available"], 0);
  EXPECT_EQ(me["startingWorld"], 1);
  // Query gives back rows of text, so [0][0] is the first column of the first row and the count is
  // compared with "0" as a string.
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM level_progress")[0][0], "0");
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM stage_attempts")[0][0], "0");
}

TEST(GameRoutesExpiry, AnExpiredTokenIsRefusedOnTheUserRoute) {
  // Tokens of this service are expired as soon as they are issued.
  GameService service({"--token-lifetime", "0"});
  ASSERT_TRUE(service.ok()) << service.Problem();
  const std::string token = service.SignIn("student");
  // Signing in has to succeed even with a lifetime of 0. Otherwise the 401 below would come from
  // an empty token and would say nothing about expiry.
  ASSERT_FALSE(token.empty());
  const Answer answer = service.Call("GET", "/user", token);
  ExpectRefusal(answer, 401);
  EXPECT_NE(answer.body["message"].get<std::string>().find("expired"), std::string::npos) << answer.text;
  EXPECT_EQ(service.Call("GET", "/world", token).status, 401);
}

// Follows one student through three uploads. Stars per level go from 2 to 2 and 3, then to 2, 3
// and 3. After each upload the locks show what that sum opens, and the table shows which rows were
// kept.
TEST_P(GameRoutes, ProgressOpensStagesAndWorldsAndNeverGoesBack) {
  const std::string token = service.SignIn("student");
  const std::string id = Me(token)["_id"];
  EXPECT_EQ(StageLocks(token, 1), (std::map<int64_t, bool>{{101, false}, {102, true}, {103, true}, {104, true}}));
  EXPECT_EQ(WorldLocks(token), (std::vector<bool>{false, true, true}));

  auto send = [&](json entries) { return service.Call("PUT", "/user/progressNoResponse", token, entries); };
  // json::array keeps the outer list a list. With a single entry, bare braces around it can be
  // read as the entry itself, and the route takes an array of entries.
  Answer first = send(json::array({{{"playerID", id}, {"level", 1}, {"isMastered", true}, {"stars", 2}}}));
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body, json({{"saved", 1}, {"skipped", 0}}));
  // Mastering level 1 opens stages 102 and 103 together. Stage 104 stays locked, as it hangs on
  // stage 102, whose "unlocks" list names it.
  EXPECT_EQ(StageLocks(token, 1), (std::map<int64_t, bool>{{101, false}, {102, false}, {103, false}, {104, true}}));

  // 0 stars never lower 2; two results for one level keep the better; an
  // entry of another player on this device and an unknown level are skipped.
  Answer second = send(json::array({{{"playerID", id}, {"level", 1}, {"isMastered", false}, {"stars", 0}},
                                    {{"playerID", id}, {"level", 2}, {"isMastered", false}, {"stars", 1}},
                                    {{"playerID", id}, {"level", 2}, {"isMastered", true}, {"stars", 3}},
                                    {{"playerID", "someone-else"}, {"level", 3}, {"isMastered", true}, {"stars", 3}},
                                    {{"playerID", ""}, {"level", 999}, {"isMastered", true}, {"stars", 3}}}));
  ASSERT_EQ(second.status, 200) << second.text;
  // "saved" counts the entries taken, not the rows changed: the 0-star result for level 1 and both
  // results for level 2 make 3, though only two rows exist afterwards. The other player's entry
  // and level 999 make the 2 skipped.
  EXPECT_EQ(second.body, json({{"saved", 3}, {"skipped", 2}}));
  const json stages = service.Call("GET", "/stage/world/1", token).body;
  EXPECT_EQ(stages[0]["starsEarned"], 2);
  // The later result said isMastered false, so mastery once reached is kept, just as the stars
  // are.
  EXPECT_EQ(stages[0]["isMastered"], true);
  EXPECT_EQ(stages[1]["starsEarned"], 3);
  EXPECT_EQ(stages[2]["starsEarned"], 0);  // level 3 came from someone else
  // Reads the table itself, as an answer could hide a stray row. There is one row per level, with
  // the player's _id as user_id, and mastered reads "1" on both engines.
  EXPECT_EQ(service.Query("SELECT user_id, level_id, mastered, stars FROM level_progress ORDER BY level_id"),
            (std::vector<std::vector<std::string>>{{id, "1", "1", "2"}, {id, "2", "1", "3"}}));

  // 8 of world 1's 12 stars master it and open world 2.
  EXPECT_EQ(WorldLocks(token), (std::vector<bool>{false, true, true}));
  // Levels 1 and 2 gave 2 + 3 = 5 stars, too few for the 8 that are needed. These 3 bring the sum
  // to exactly 8, so the check below sits on the boundary.
  send(json::array({{{"playerID", id}, {"level", 3}, {"isMastered", true}, {"stars", 3}}}));
  EXPECT_EQ(WorldLocks(token), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(service.Call("GET", "/world", token).body[0]["starsEarned"], 8);

  // Another student sees none of it.
  const std::string other = service.SignIn("student", 1);
  EXPECT_EQ(service.Call("GET", "/stage/world/1", other).body[0]["starsEarned"], 0);
  EXPECT_EQ(WorldLocks(other), (std::vector<bool>{false, true, true}));
}

TEST_P(GameRoutes, StartingWorldAndPlacementAreThePlayersToChange) {
  const std::string token = service.SignIn("child");
  // The fixture has three worlds, so starting at world 3 opens all of them without a single star.
  Answer update = service.Call("PUT", "/user/update/self", token, json{{"startingWorld", 3}});
  ASSERT_EQ(update.status, 200) << update.text;
  EXPECT_EQ(WorldLocks(token), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(service.Call("PUT", "/user/update/self", token, json{{"placementComplete", true}}).status, 200);
  EXPECT_EQ(Me(token)["placementComplete"], true);
  EXPECT_EQ(Me(token)["startingWorld"], 3);
  // 0 and 4 lie just outside the worlds 1 to 3. The others are values of the wrong type, fields a
  // player may not set (marbleBits, userType), an object with nothing to change and an array. The
  // checks after the loop show that none of them left a trace.
  for (const char* body : {R"({"startingWorld": 0})", R"({"startingWorld": 4})", R"({"startingWorld": "2"})",
                           R"({"placementComplete": "yes"})", R"({"marbleBits": {"available": 999}})",
                           R"({"userType": "Teacher"})", "{}", "[]"}) {
    SCOPED_TRACE(body);
    ExpectRefusal(service.Call("PUT", "/user/update/self", token, std::string(body)), 400);
  }
  const json me = Me(token);
  EXPECT_EQ(me["startingWorld"], 3);
  EXPECT_EQ(me["userType"], "Player");
  EXPECT_EQ(me["marbleBits"]["available"], 0);
  // The apostrophe in the book name is useful here: the query below shows that it reaches the
  // table unchanged.
  Answer mastered = service.Call("POST", "/user/masterworld/1", token, json{{"bookname", "Blub's Big Splash"}});
  ASSERT_EQ(mastered.status, 200) << mastered.text;
  EXPECT_EQ(mastered.body["worldId"], 1);
  ExpectRefusal(service.Call("POST", "/user/masterworld/9", token, json{{"bookname", "x"}}), 404);
  ExpectRefusal(service.Call("POST", "/user/masterworld/1", token, json{{"bookname", 3}}), 400);
  // A single row also shows that the two refused calls, for the unknown world 9 and the numeric
  // book name, stored nothing.
  EXPECT_EQ(service.Query("SELECT world, book_name FROM world_mastery"),
            (std::vector<std::vector<std::string>>{{"1", "Blub's Big Splash"}}));
}

TEST_P(GameRoutes, TeacherRoutesOpenEverythingForGrownUpsOnly) {
  const std::string teacher = service.SignIn("teacher");
  Answer worlds = service.Call("GET", "/world/teacher", teacher);
  ASSERT_EQ(worlds.status, 200) << worlds.text;
  for (const json& world : worlds.body) EXPECT_EQ(world["isLocked"], false);
  Answer stages = service.Call("GET", "/stage/world/2/teacher", teacher);
  ASSERT_EQ(stages.status, 200);
  ASSERT_EQ(stages.body.size(), 2u);
  for (const json& stage : stages.body) EXPECT_EQ(stage["isLocked"], false);
  // The same teacher sees the lock on the player route, so it is the teacher route that opens the
  // stages, not the account type.
  EXPECT_EQ(service.Call("GET", "/stage/world/2", teacher).body[1]["isLocked"], true);
  EXPECT_EQ(service.Call("GET", "/world/teacher", service.SignIn("parent")).status, 200);
  const std::string student = service.SignIn("student");
  // 403 and not 401: the token is good, but this kind of account may not use the route.
  ExpectRefusal(service.Call("GET", "/world/teacher", student), 403);
  ExpectRefusal(service.Call("GET", "/stage/world/1/teacher", student), 403);
}

TEST_P(GameRoutes, StagesAndItemsOfUnknownWorldsAndLevelsAre404) {
  const std::string token = service.SignIn("student");
  Answer items = service.Call("GET", "/item/levelId/2", token);
  ASSERT_EQ(items.status, 200);
  ASSERT_EQ(items.body.size(), 3u);
  EXPECT_EQ(items.body[0]["options"].size(), 2u);
  EXPECT_EQ(items.body[2]["letterOrdering"], json({"c", "a", "t"}));
  const json stage = service.Call("GET", "/stage/world/1", token).body[1];
  EXPECT_EQ(stage["gameType"], "Build");
  // The stage ids in "unlocks" are strings, while stageId itself is a number, as StageLocks reads
  // it.
  EXPECT_EQ(stage["unlocks"], json({"104"}));
  EXPECT_EQ(stage["optionHasAudio"], true);
  // Anything that is not the number of a known world or level is answered as not found, not as bad
  // input: unknown numbers, letters, a negative number, and "%2e%2e", which decodes to "..".
  for (const char* path : {"/item/levelId/999", "/item/levelId/abc", "/stage/world/9", "/stage/world/x",
                           "/stage/world/-1", "/item/levelId/%2e%2e"}) {
    SCOPED_TRACE(path);
    ExpectRefusal(service.Call("GET", path, token), 404);
  }
}

// Walks one purse through the store. Each refusal is followed, at once or a few steps later, by a
// look at the balance or the items, so a purchase that fails halfway would show.
TEST_P(GameRoutes, MarblesPurchasesAndUsedItemsFollowTheStoreRules) {
  const std::string token = service.SignIn("student");
  auto marbles = [&](int64_t n) { return service.Call("PUT", "/reward/modifymarbles", token, json{{"marbles", n}}); };
  auto buy = [&](const char* id) { return service.Call("PUT", "/reward/buyitem", token, json{{"itemId", id}}); };
  auto use = [&](json ids) { return service.Call("PUT", "/reward/useitems", token, json{{"itemsUsed", ids}}); };

  ExpectRefusal(buy("heart-1"), 409);  // 0 Marbles
  Answer added = marbles(25);
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body["marbleBits"], json({{"available", 25}, {"earned", 25}}));
  ExpectRefusal(marbles(-26), 409);  // never below 0
  EXPECT_EQ(Me(token)["marbleBits"]["available"], 25);
  ExpectRefusal(buy("storage-1"), 409);  // costs 30: refused, nothing taken
  EXPECT_EQ(Me(token)["marbleBits"]["available"], 25);
  EXPECT_EQ(Me(token)["items"], json::object());

  // 25 + 1000 = 1025 Marbles are plenty for what follows, so the later refusals come from the
  // backpack, the once-only rule, the world or the unknown id, and not from a lack of Marbles.
  marbles(1000);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(buy("heart-1").status, 200) << i;
  Answer full = buy("heart-1");  // five hearts fill the five slots
  ExpectRefusal(full, 409);
  EXPECT_NE(full.body["message"].get<std::string>().find("backpack"), std::string::npos);
  ASSERT_EQ(buy("storage-1").status, 200);  // Storage needs no slot and adds five
  ExpectRefusal(buy("storage-1"), 409);      // once only
  // Storage raised the slots from five to ten, so the sixth heart now fits.
  ASSERT_EQ(buy("heart-1").status, 200);
  ExpectRefusal(buy("heart-w3"), 409);  // offered from world 3 on
  ExpectRefusal(buy("nothing"), 404);
  // Six hearts at 10 and one Storage at 30 leave 1025 - 60 - 30 = 935. Had a refused purchase been
  // charged, the sum would be lower.
  EXPECT_EQ(Me(token)["marbleBits"]["available"], 1025 - 6 * 10 - 30);
  EXPECT_EQ(Me(token)["items"], json({{"heart-1", {{"itemQuantity", 6}}}, {"storage-1", {{"itemQuantity", 1}}}}));

  // Using is all or nothing and for Health items only.
  ExpectRefusal(use({"heart-1", "heart-1", "heart-1", "heart-1", "heart-1", "heart-1", "heart-1"}), 409);
  ExpectRefusal(use({"storage-1"}), 409);
  // The heart is held and the other id is unknown. The heart must not be used up before the second
  // id is found to be wrong.
  ExpectRefusal(use({"heart-1", "nothing"}), 404);
  ExpectRefusal(use({"heart-1", 3}), 400);
  EXPECT_EQ(Me(token)["items"]["heart-1"]["itemQuantity"], 6);
  Answer used = use({"heart-1", "heart-1"});
  ASSERT_EQ(used.status, 200) << used.text;
  EXPECT_EQ(used.body["items"]["heart-1"]["itemQuantity"], 4);
  EXPECT_EQ(use(json::array()).status, 200);
  // Spending lowers only "available". "earned" is the sum of what was added, 25 + 1000, and the
  // refused -26 did not touch it.
  EXPECT_EQ(Me(token)["marbleBits"]["earned"], 1025);
}

TEST_P(GameRoutes, BooksOfSkippedWorldsAreFreeOthersCostMarbles) {
  const std::string token = service.SignIn("child");
  auto buy = [&](const char* id) { return service.Call("PUT", "/reward/buyitem", token, json{{"itemId", id}}); };
  ExpectRefusal(buy("book-1"), 409);  // world 1 not mastered, 0 Marbles
  ASSERT_EQ(service.Call("PUT", "/user/update/self", token, json{{"startingWorld", 3}}).status, 200);
  // Starting world 3: the books of worlds 1 and 2 come free, once.
  ASSERT_EQ(buy("book-1").status, 200);
  ASSERT_EQ(buy("book-2").status, 200);
  // Free does not mean unlimited: a book already owned is refused even though it costs nothing
  // here.
  ExpectRefusal(buy("book-2"), 409);
  const json me = Me(token);
  EXPECT_EQ(me["marbleBits"]["available"], 0);
  EXPECT_EQ(me["items"], json({{"book-1", {{"itemQuantity", 1}}}, {"book-2", {{"itemQuantity", 1}}}}));
  // For another child the book costs its 50 Marbles until world 1 is mastered.
  const std::string other = service.SignIn("child", 1);
  // 60 Marbles pay for the book at 50 and leave 10. This child has not set a starting world, so
  // world 1 does not count as skipped.
  service.Call("PUT", "/reward/modifymarbles", other, json{{"marbles", 60}});
  ASSERT_EQ(service.Call("PUT", "/reward/buyitem", other, json{{"itemId", "book-1"}}).status, 200);
  EXPECT_EQ(Me(other)["marbleBits"]["available"], 10);
}

// A complete and valid body for opening an attempt; the bad-input test takes it and spoils one
// field at a time. It has no optionType, which is why option_type is read back as an empty string.
json Opening(int level = 1) {
  return {{"level", level},
          {"version", 1},
          {"gameType", "Match"},
          {"answerType", "Letter"},
          {"isPlacementTest", false},
          {"answerContents", {{"hasAudio", true}, {"hasText", false}, {"hasImage", true}, {"hasPhoneme", false}}},
          {"optionContents", {{"hasAudio", true}, {"hasText", true}, {"hasImage", false}, {"hasPhoneme", false}}}};
}

// The numbers agree with each other, so keep them in step when changing one: 3 + 1 answers make
// the 4 questions, and 2 + 1 right ones give 3 / 4 = 0.75. Each incorrect submission is itself a
// list of keys, so one wrong try with one key is stored as [["letter-b"]].
json Closing() {
  // One item answered three times (right, wrong with one key, right), one
  // answered right once.
  return {{"time", 12345},
          {"accuracy", 0.75},
          {"countOfQuestions", 4},
          {"hardestItems", {"letter-a"}},
          {"questionsAsked",
           {{{"item", "letter-a"},
             {"timesAnswered", 3},
             {"correctAnswers", 2},
             {"incorrectAnswers", 1},
             {"itemAccuracy", 2.0 / 3.0},
             {"incorrectSubmissions", {{"letter-b"}}},
             {"timeSpent", 4200}},
            {{"item", "letter-b"},
             {"timesAnswered", 1},
             {"correctAnswers", 1},
             {"incorrectAnswers", 0},
             {"itemAccuracy", 1.0},
             {"incorrectSubmissions", json::array()},
             {"timeSpent", 900}}}}};
}

TEST_P(GameRoutes, AStageAttemptIsOpenedAndClosedByItsPlayerOnly) {
  const std::string ann = service.SignIn("student");
  const std::string bob = service.SignIn("student", 1);
  Answer opened = service.Call("POST", "/stageAttempt", ann, Opening());
  ASSERT_EQ(opened.status, 200) << opened.text;
  const std::string id = opened.body["_id"];
  // Another player's attempt id answers as an unknown one, and stays open.
  ExpectRefusal(service.Call("PUT", "/stageAttempt/" + id, bob, Closing()), 404);
  ExpectRefusal(service.Call("PUT", "/stageAttempt/nothing", ann, Closing()), 404);
  Answer closed = service.Call("PUT", "/stageAttempt/" + id, ann, Closing());
  ASSERT_EQ(closed.status, 200) << closed.text;
  // A closed attempt cannot be closed again, even by its own player. This is 409 and not 404, as
  // the attempt is known and is hers.
  ExpectRefusal(service.Call("PUT", "/stageAttempt/" + id, ann, Closing()), 409);

  EXPECT_EQ(service.Query(
                  "SELECT level, game_type, answer_type, option_type, is_placement_test, time_ms, "
                  "count_of_questions, hardest_items_json FROM stage_attempts"),
            (std::vector<std::vector<std::string>>{{"1", "Match", "Letter", "", "0", "12345", "4", R"(["letter-a"])"}}));
  // The order of the questions is stored in its own column, so the rows can be read back in the
  // order in which they were sent.
  EXPECT_EQ(service.Query(
                  "SELECT item, times_answered, correct_answers, incorrect_answers, time_spent, "
                  "incorrect_submissions_json FROM attempt_questions ORDER BY position"),
            (std::vector<std::vector<std::string>>{{"letter-a", "3", "2", "1", "4200", R"([["letter-b"]])"},
                                                   {"letter-b", "1", "1", "0", "900", "[]"}}));

  // An empty closing is a closing too.
  const std::string second = service.Call("POST", "/stageAttempt", ann, Opening(2)).body["_id"];
  // The accuracy is the integer 0 here and a fraction in Closing(), and the route has to take both
  // as numbers.
  json empty = {{"time", 10}, {"accuracy", 0}, {"countOfQuestions", 0}, {"hardestItems", json::array()},
                {"questionsAsked", json::array()}};
  EXPECT_EQ(service.Call("PUT", "/stageAttempt/" + second, ann, empty).status, 200);
  ExpectRefusal(service.Call("POST", "/stageAttempt", ann, Opening(999)), 404);
}

TEST_P(GameRoutes, BadInputIsRefusedWithAMessageAndChangesNothing) {
  const std::string token = service.SignIn("student");
  // Opened before the record is taken and before the cases run, so the spoiled closings meet a
  // real open attempt and are refused for their bodies, not for an unknown id.
  const std::string attempt = service.Call("POST", "/stageAttempt", token, Opening()).body["_id"];
  const json before = Me(token);
  // Returns the body as text with one field changed. A null value removes the key, so nullptr in
  // the cases below means that the field is missing. The base is passed by value, so nothing
  // carries over from one case to the next.
  auto with = [](json base, const char* key, json value) {
    if (value.is_null()) {
      base.erase(key);
    } else {
      base[key] = value;
    }
    return base.dump();
  };
  // Valid JSON, 100 arrays deep, so it is not a syntax error.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // The padding alone is 1 MiB and the rest of the text puts the body over it. "marbles" is a good
  // value, so size is the only thing wrong, and the answer is 413 instead of 400.
  const std::string huge = R"({"marbles": 1, "pad": ")" + std::string(1024 * 1024, 'x') + "\"}";
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // Some cases sit on an edge. 18446744073709551615 is the largest unsigned 64-bit number and
  // would turn into -1 if forced into a signed one. The progress list with a good entry before a
  // bad one must be refused whole, so level 2 may not be saved. In the last case
  // incorrectSubmissions is a flat list where a list of lists is needed.
  const std::vector<Case> cases = {
      {"PUT", "/reward/modifymarbles", R"({"marbles": "5"})", 400},
      {"PUT", "/reward/modifymarbles", R"({"marbles": 2.5})", 400},
      {"PUT", "/reward/modifymarbles", R"({"marbles": 100001})", 400},
      {"PUT", "/reward/modifymarbles", R"({"marbles": 18446744073709551615})", 400},
      {"PUT", "/reward/modifymarbles", "{}", 400},
      {"PUT", "/reward/modifymarbles", huge, 413},
      {"PUT", "/reward/modifymarbles", deep, 400},
      {"PUT", "/reward/modifymarbles", "{\"marbles\": 5", 400},
      {"PUT", "/reward/buyitem", R"({"itemId": ["heart-1"]})", 400},
      {"PUT", "/reward/useitems", R"({"itemsUsed": "heart-1"})", 400},
      {"PUT", "/user/progressNoResponse", R"([{"level": "1", "isMastered": true, "stars": 3}])", 400},
      {"PUT", "/user/progressNoResponse", R"([{"level": 1, "isMastered": 1, "stars": 3}])", 400},
      {"PUT", "/user/progressNoResponse", R"([{"level": 1, "isMastered": true, "stars": 4}])", 400},
      {"PUT", "/user/progressNoResponse", R"([{"level": 1, "isMastered": true}])", 400},
      {"PUT", "/user/progressNoResponse",
       R"([{"level": 2, "isMastered": true, "stars": 3}, {"level": 1, "isMastered": true, "stars": -1}])", 400},
      {"PUT", "/user/progressNoResponse", R"("p,7,False,0%|%")", 400},
      {"POST", "/stageAttempt", with(Opening(), "level", nullptr), 400},
      {"POST", "/stageAttempt", with(Opening(), "gameType", 3), 400},
      {"POST", "/stageAttempt", with(Opening(), "isPlacementTest", "no"), 400},
      {"POST", "/stageAttempt", with(Opening(), "answerContents", json{{"hasAudio", "yes"}}), 400},
      {"PUT", "/stageAttempt/" + attempt, with(Closing(), "time", "long"), 400},
      {"PUT", "/stageAttempt/" + attempt, with(Closing(), "accuracy", nullptr), 400},
      {"PUT", "/stageAttempt/" + attempt, with(Closing(), "hardestItems", json{1, 2}), 400},
      {"PUT", "/stageAttempt/" + attempt, with(Closing(), "questionsAsked", json{{{"item", "a"}}}), 400},
      {"PUT", "/stageAttempt/" + attempt,
       with(Closing(), "questionsAsked",
            json::array({{{"item", "a"}, {"timesAnswered", 1}, {"correctAnswers", 1}, {"incorrectAnswers", 0},
                          {"itemAccuracy", 1}, {"incorrectSubmissions", {"a"}}, {"timeSpent", 1}}})),
       400},
  };
  for (const Case& c : cases) {
    // The body is cut to 120 characters, or a failure of the huge case would print over a
    // megabyte.
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 120));
    ExpectRefusal(service.Call(c.method, c.path, token, c.body), c.status);
  }
  // Compares the whole user record, so a change in any of its fields fails the test, not just one
  // in the Marbles.
  EXPECT_EQ(Me(token), before);
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM level_progress")[0][0], "0");
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM attempt_questions")[0][0], "0");
  // The attempt is still open after all those refusals.
  EXPECT_EQ(service.Call("PUT", "/stageAttempt/" + attempt, token, Closing()).status, 200);
}

TEST_P(GameRoutes, NoPasswordCodeOrTokenReachesTheLog) {
  std::vector<std::string> secrets;
  for (const auto& account : service.sheet().accounts) {
    secrets.push_back(account.secret);
    service.Call("POST", "/user/authenticate", "", json{{"username", account.username}, {"password", account.secret}});
  }
  const std::string token = service.SignIn("parent");
  secrets.push_back(token);
  service.Call("GET", "/user", token);
  service.Call("GET", "/user", token + "x");
  service.Call("POST", "/user/authenticate", "", json{{"username", "demo_student_1"}, {"password", "WRONG-SECRET"}});
  secrets.push_back("WRONG-SECRET");
  // The log is the standard error of another process and may arrive after the answer, so it has to
  // be waited for.
  ASSERT_TRUE(service.process().WaitStderr("GET /user 401"));
  const std::string log = service.process().Stderr();
  // Proves that requests are logged at all. With an empty log the searches below would find
  // nothing and pass.
  EXPECT_NE(log.find("POST /user/authenticate 200"), std::string::npos) << log;
  for (const std::string& secret : secrets) {
    // Picture codes are short; look for them as whole words of the log.
    EXPECT_EQ(log.find(" " + secret), std::string::npos) << secret << " in:\n" << log;
    EXPECT_EQ(log.find(secret + " "), std::string::npos) << secret << " in:\n" << log;
  }
}

TEST_P(GameRoutes, ProgressAndAccountsSurviveARestartAndNewContent) {
  const std::string token = service.SignIn("student");
  const std::string id = Me(token)["_id"];
  service.Call("PUT", "/user/progressNoResponse", token,
               json::array({{{"playerID", id}, {"level", 1}, {"isMastered", true}, {"stars", 3}}}));
  // Leaves out the first line of the output and keeps the rest, the sheet of demo accounts, for
  // comparison with the output after the restart. If there were no line break, substr would throw.
  const std::string firstSheet = service.process().Stdout().substr(service.process().Stdout().find('\n'));
  service.Restart();
  ASSERT_TRUE(service.ok()) << service.Problem();
  // The demo accounts were made once: the same sheet, the same token.
  EXPECT_EQ(service.process().Stdout().substr(service.process().Stdout().find('\n')), firstSheet);
  // The token was issued before the restart, so this answer shows that tokens outlive the process
  // as well as progress.
  EXPECT_EQ(service.Call("GET", "/stage/world/1", token).body[0]["starsEarned"], 3);

  // New content, with a new version, while running: world 1 gets a new
  // theme and its first stage a new game; the progress stays.
  std::ifstream in(service.contentDir() / "game.json");
  json game = json::parse(in);
  game["version"] = "fixture-2";
  game["worlds"][0]["theme"] = "winter";
  game["stages"][0]["gameType"] = "Pair";
  // The new content is written beside the old file and then renamed over it, so the service cannot
  // read a half-written game.json. The stream is a temporary that closes at the end of this
  // statement; a named stream would still be open, perhaps with unwritten text, at the rename.
  std::ofstream(service.contentDir() / "game.json.new") << game.dump();
  std::filesystem::rename(service.contentDir() / "game.json.new", service.contentDir() / "game.json");
  // The service looks for new content at most once a second, when asked:
  // ask until its log says the new version is in (each wait ends at once
  // when the line arrives).
  const std::string loaded = "game content version \"fixture-2\" loaded";
  // At most 100 rounds of 100 ms, about ten seconds. Each round that does not see the line sends a
  // request, since it is a request that makes the service look for new content.
  for (int i = 0; i < 100 && !service.process().WaitStderr(loaded, 100ms); ++i) service.Call("GET", "/world", token);
  const Answer stages = service.Call("GET", "/stage/world/1", token);
  EXPECT_EQ(stages.body[0]["gameType"], "Pair");
  EXPECT_EQ(stages.body[0]["starsEarned"], 3);
  EXPECT_EQ(service.Call("GET", "/world", token).body[0]["theme"], "winter");
}

TEST(GameRoutesCrash, AServiceKilledWhileWritingKeepsAConsistentDatabase) {
  GameService service;
  ASSERT_TRUE(service.ok()) << service.Problem();
  std::vector<std::string> tokens;
  for (size_t i = 0; i < 4; ++i) tokens.push_back(service.SignIn("student", i));
  for (const std::string& token : tokens) service.Call("PUT", "/reward/modifymarbles", token, json{{"marbles", 100000}});
  // Four writers buy, use and send progress until the service is killed.
  std::atomic<bool> stop{false};
  std::mutex answeredMutex;
  std::condition_variable answeredMore;
  int answered = 0;
  std::vector<std::thread> writers;
  for (const std::string& token : tokens) {
    writers.emplace_back([&, token] {
      // The bound of 10000 ends a writer even if the service were never killed; normally it leaves
      // on the missing answer or on the stop flag.
      for (int i = 0; !stop && i < 10000; ++i) {
        Answer a = service.Call("PUT", "/reward/buyitem", token, json{{"itemId", "heart-1"}});
        service.Call("PUT", "/reward/useitems", token, json{{"itemsUsed", {"heart-1"}}});
        // Runs through levels 1 to 7 and stars 0 to 3, mastered on even rounds. Round 9 sends
        // level 1 + 2 = 3, not mastered, 1 star. The entries carry no playerID.
        service.Call("PUT", "/user/progressNoResponse", token,
                     json::array({{{"level", 1 + i % 7}, {"isMastered", i % 2 == 0}, {"stars", i % 4}}}));
        if (a.status == 0) return;  // the service is gone
        std::lock_guard lock(answeredMutex);
        ++answered;
        answeredMore.notify_all();
      }
    });
  }
  {
    std::unique_lock lock(answeredMutex);
    // Waits for 40 rounds from all writers together, so the kill falls into a running stream of
    // writes. This must stay an EXPECT: an ASSERT would return while the threads are still
    // joinable, and destroying a joinable std::thread ends the whole test program.
    EXPECT_TRUE(answeredMore.wait_for(lock, 60s, [&] { return answered >= 40; })) << "the writers got few answers";
  }
  // Killed before stop is set, so the writers are still sending at that moment. The other way
  // round they could all have finished, and no write would be cut off.
  service.Kill();
  stop = true;
  for (std::thread& writer : writers) writer.join();

  service.Restart();
  ASSERT_TRUE(service.ok()) << service.Problem();
  EXPECT_EQ(service.Query("PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
  // Every Marble spent is in a heart bought: 10 a heart, bought and used
  // in whole transactions.
  for (const std::string& token : tokens) {
    Answer me = service.Call("GET", "/user", token);
    ASSERT_EQ(me.status, 200);
    const int64_t spent = 100000 - me.body["marbleBits"]["available"].get<int64_t>();
    EXPECT_EQ(spent % 10, 0) << spent;
    EXPECT_GE(spent, 0);
    // The default of 0 covers a player whose record lists no hearts, as may happen when the last
    // one bought was used.
    const int64_t held = me.body["items"].value("heart-1", json{{"itemQuantity", 0}})["itemQuantity"];
    EXPECT_GE(held, 0);
    // No Storage is bought in this test, so the backpack keeps its five slots.
    EXPECT_LE(held, 5);
  }
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM level_progress WHERE stars < 0 OR stars > 3")[0][0], "0");
}

// Runs each TEST_P above once per engine. The lambda uses the engine name as the suffix of the
// test name, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, GameRoutes, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

namespace {

TEST(GameRoutesSignInBurst, SignInsWaitForHashingWithoutHoldingTheOtherRoutesWorker) {
  // One worker for every other route: if sign-ins ran on it, a world list
  // asked for during a burst would wait for the whole burst.
  GameService service({"--threads", "1"});
  ASSERT_TRUE(service.ok()) << service.Problem();
  const std::string token = service.SignIn("student");
  const auto student = *service.sheet().Find("student", 1);
  constexpr int kSignIns = 40;
  std::atomic<int> done{0};
  std::vector<std::thread> signers;
  for (int i = 0; i < kSignIns; ++i) {
    signers.emplace_back([&] {
      service.Call("POST", "/user/authenticate", "", json{{"username", student.username}, {"password", student.secret}});
      ++done;
    });
  }
  // Waits until a first sign-in has finished or shows in the log, so that the world list is asked
  // for while the burst is under way and not before it.
  while (done.load() == 0 && service.process().Stderr().find("POST /user/authenticate") == std::string::npos) {
    std::this_thread::yield();
  }
  Answer worlds = service.Call("GET", "/world", token);
  // Read before the joins, after which it would be 40 in every run. Any lower number shows that
  // the world list was answered while sign-ins were still open.
  const int finishedBefore = done.load();
  for (std::thread& signer : signers) signer.join();
  EXPECT_EQ(worlds.status, 200) << worlds.text;
  EXPECT_LT(finishedBefore, kSignIns) << "the world list waited for every sign-in";
}

}  // namespace

namespace {

// Runs one statement on the cluster's maintenance database.
void Admin(const std::string& databaseUrl, const std::string& sql) {
  const std::string root = databaseUrl.substr(0, databaseUrl.rfind('/')) + "/postgres";
  PGconn* conn = PQconnectdb(root.c_str());
  PQclear(PQexec(conn, sql.c_str()));
  PQfinish(conn);
}

TEST(GameRoutesDatabaseDown, WhilePostgresqlIsAwayTheServiceAnswers503AndComesBackByItself) {
  GameService service({}, "postgresql");
  if (!service.skipReason().empty()) GTEST_SKIP() << service.skipReason();
  ASSERT_TRUE(service.ok()) << service.Problem();
  const std::string token = service.SignIn("student");
  const std::string id = service.Call("GET", "/user", token).body["_id"];
  ASSERT_EQ(service.Call("PUT", "/user/progressNoResponse", token,
                         json::array({{{"playerID", id}, {"level", 1}, {"isMastered", true}, {"stars", 3}}}))
                .status,
            200);
  EXPECT_EQ(service.Call("GET", "/health").status, 200);
  const std::string name = service.databaseUrl().substr(service.databaseUrl().rfind('/') + 1);
  // The database goes away: no new connections, the open ones cut.
  Admin(service.databaseUrl(), "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
  // Runs after new connections are barred; in the other order the service could link up again
  // between the two statements. The connection that sends this is to another database, so it does
  // not cut itself.
  Admin(service.databaseUrl(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
  for (int i = 0; i < 10; ++i) {
    Answer away = service.Call("GET", "/world", token);
    EXPECT_EQ(away.status, 503) << away.text;
    // An ASSERT, because looking up "message" in a body that is an array or a string would throw.
    ASSERT_TRUE(away.body.is_object()) << away.text;
    EXPECT_TRUE(away.body["message"].is_string());
  }
  // The health check says so too (a load balancer takes the instance out).
  Answer health = service.Call("GET", "/health");
  EXPECT_EQ(health.status, 503) << health.text;
  ASSERT_TRUE(health.body.is_object()) << health.text;
  EXPECT_TRUE(health.body["message"].is_string());
  // Back again: every connection makes its link anew on its next request.
  Admin(service.databaseUrl(), "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
  EXPECT_EQ(service.Call("GET", "/health").status, 200);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(service.Call("GET", "/world", token).status, 200);
  // The stars were saved before the outage and are read through a new link, so the student's token
  // and progress both came through it.
  EXPECT_EQ(service.Call("GET", "/stage/world/1", token).body[0]["starsEarned"], 3);
}

}  // namespace
