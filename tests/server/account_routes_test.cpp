// Registration, groups, rosters, class sign-in, password reset and the
// usage log, against the running service; and what each token may reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game_client.h"

using nlohmann::json;
using servertest::Answer;
using servertest::ExpectRefusal;
using servertest::GameService;

namespace {

// Every test runs on both storage engines.
class AccountRoutes : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!service.skipReason().empty()) GTEST_SKIP() << service.skipReason();
    ASSERT_TRUE(service.ok()) << service.Problem();
  }

  json ParentRecord(const std::string& email, const std::string& password) {
    return {{"avatar", "avatar-1"}, {"email", email},   {"username", email},  {"firstName", "Pat"},
            {"lastName", "Lee"},    {"password", password}, {"promoCode", ""}, {"receivePromotions", false},
            {"userType", "Parent"}};
  }
  std::string SignIn(const std::string& username, const std::string& password) {
    Answer a = service.Call("POST", "/user/authenticate", "", json{{"username", username}, {"password", password}});
    return a.status == 200 ? a.body["token"].get<std::string>() : "";
  }
  // A registered, signed-in parent: (token, id).
  std::pair<std::string, std::string> NewParent(const std::string& email) {
    EXPECT_EQ(service.Call("POST", "/user/registeruser", "", ParentRecord(email, "long enough")).status, 201);
    const std::string token = SignIn(email, "long enough");
    return {token, service.Call("GET", "/user", token).body["_id"]};
  }
  json Child(const std::string& first) {
    return {{"grade", "1"},    {"existing", false},  {"firstName", first},  {"lastName", "Lee"},
            {"schools", json::object()}, {"userType", "Player"}, {"startingWorld", 3}};
  }

  GameService service{{}, GetParam()};
};

TEST_P(AccountRoutes, AParentRegistersSignsInAndIsRefusedASecondAccount) {
  Answer created = service.Call("POST", "/user/registeruser", "", ParentRecord("pat@example.com", "correct horse"));
  ASSERT_EQ(created.status, 201) << created.text;
  EXPECT_EQ(created.body["userType"], "Parent");
  const std::string token = SignIn("PAT@example.com", "correct horse");
  ASSERT_FALSE(token.empty());
  const json me = service.Call("GET", "/user", token).body;
  EXPECT_EQ(me["firstName"], "Pat");
  EXPECT_EQ(me["email"], "pat@example.com");
  ExpectRefusal(service.Call("POST", "/user/registeruser", "", ParentRecord("Pat@Example.com", "another one")), 409);
  struct Case {
    const char* name;
    const char* key;
    json value;
  };
  for (const Case& c : {Case{"no e-mail", "username", "pat"}, Case{"short password", "password", "short"},
                        Case{"a child's account", "userType", "Player"}, Case{"name a number", "firstName", 5},
                        Case{"opt-in a text", "receivePromotions", "yes"}, Case{"no password", "password", nullptr}}) {
    SCOPED_TRACE(c.name);
    json record = ParentRecord("new@example.com", "long enough");
    if (c.value.is_null()) {
      record.erase(c.key);
    } else {
      record[c.key] = c.value;
    }
    ExpectRefusal(service.Call("POST", "/user/registeruser", "", record), 400);
  }
  EXPECT_TRUE(SignIn("new@example.com", "long enough").empty());
}

TEST_P(AccountRoutes, AParentAddsChildrenWhoSignInWithTheirCardKeys) {
  auto [token, id] = NewParent("pat@example.com");
  Answer none = service.Call("GET", "/user/" + id + "/group", token);
  ASSERT_EQ(none.status, 200);
  EXPECT_EQ(none.body, json::array());
  Answer group = service.Call("POST", "/group", token,
                              json{{"active", true}, {"gradeList", json::array()}, {"groupName", "Pat Lee's Group"}});
  ASSERT_EQ(group.status, 201) << group.text;
  EXPECT_FALSE(group.body.contains("groupCode"));  // a home group is not found by code
  const std::string groupId = group.body["_id"];

  Answer first = service.Call("POST", "/group/" + groupId + "/roster", token, json::array({Child("Ada")}));
  ASSERT_EQ(first.status, 200) << first.text;
  ASSERT_EQ(first.body["roster"].size(), 1u);
  json ada = first.body["roster"][0];
  EXPECT_EQ(ada["userType"], "Player");
  EXPECT_EQ(ada["startingWorld"], 3);
  EXPECT_TRUE(ada["playerCode"].is_string());  // shown once, when made
  // The roster as the child select screen has it, plus one more child.
  json roster = json::array({ada, Child("Ben")});
  roster[0].erase("playerCode");
  Answer second = service.Call("POST", "/group/" + groupId + "/roster", token, roster);
  ASSERT_EQ(second.status, 200) << second.text;
  ASSERT_EQ(second.body["roster"].size(), 2u);
  EXPECT_EQ(second.body["roster"][0]["_id"], ada["_id"]);
  EXPECT_FALSE(second.body["roster"][0].contains("playerCode"));
  EXPECT_EQ(second.body["roster"][1]["firstName"], "Ben");

  // The parent's device lists the group and signs a child in with the
  // entry's "iconPassword".
  Answer listed = service.Call("GET", "/user/" + id + "/group", token);
  ASSERT_EQ(listed.status, 200);
  ASSERT_EQ(listed.body.size(), 1u);
  const json entry = listed.body[0]["roster"][1];
  const std::string childToken = SignIn(entry["username"], entry["iconPassword"]);
  ASSERT_FALSE(childToken.empty());
  EXPECT_EQ(service.Call("GET", "/user", childToken).body["firstName"], "Ben");
  EXPECT_EQ(service.Call("GET", "/user", childToken).body["startingWorld"], 3);
  // So does the picture code given when the child was made.
  EXPECT_FALSE(SignIn(ada["username"], ada["playerCode"]).empty());
  // No code or hash is stored in the clear.
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM users WHERE password_hash = '" +
                                          ada["playerCode"].get<std::string>() + "'")[0][0],
            "0");
}

TEST_P(AccountRoutes, NoTokenReachesAnotherGrownUpsGroupOrChildren) {
  auto [pat, patId] = NewParent("pat@example.com");
  auto [sam, samId] = NewParent("sam@example.com");
  const std::string groupId = service.Call("POST", "/group", pat, json{{"groupName", "Pat's"}}).body["_id"];
  const json roster = service.Call("POST", "/group/" + groupId + "/roster", pat, json::array({Child("Ada")})).body["roster"];
  const std::string adaId = roster[0]["_id"];
  const std::string ada = SignIn(roster[0]["username"], roster[0]["iconPassword"]);

  ExpectRefusal(service.Call("POST", "/group/" + groupId + "/roster", sam, json::array({Child("Eve")})), 404);
  ExpectRefusal(service.Call("GET", "/user/" + patId + "/group", sam), 403);
  // Sam cannot take Pat's child into a group of his own.
  const std::string samGroup = service.Call("POST", "/group", sam, json{{"groupName", "Sam's"}}).body["_id"];
  ExpectRefusal(service.Call("POST", "/group/" + samGroup + "/roster", sam, json::array({{{"_id", adaId}}})), 403);
  ExpectRefusal(
      service.Call("POST", "/group/" + samGroup + "/roster", sam, json::array({{{"username", roster[0]["username"]}}})),
      403);
  // A child makes no groups and sees no card keys.
  ExpectRefusal(service.Call("POST", "/group", ada, json{{"groupName", "Mine"}}), 403);
  Answer childView = service.Call("GET", "/user/" + adaId + "/group", ada);
  ASSERT_EQ(childView.status, 200);
  ASSERT_EQ(childView.body.size(), 1u);
  EXPECT_FALSE(childView.body[0]["roster"][0].contains("iconPassword"));
  // Pat's group is as it was.
  EXPECT_EQ(service.Call("GET", "/user/" + patId + "/group", pat).body[0]["roster"].size(), 1u);
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM group_members WHERE user_id = '" + adaId + "'")[0][0], "1");
}

TEST_P(AccountRoutes, ATeachersClassIsFoundByItsCodeAndItsStudentsSignInThroughIt) {
  const std::string teacher = service.SignIn("teacher");
  Answer created = service.Call("POST", "/group", teacher, json{{"groupName", "Room 5"}});
  ASSERT_EQ(created.status, 201) << created.text;
  const std::string code = created.body["groupCode"];
  const std::string groupId = created.body["_id"];
  // The set-up form: register the typed names, then post them as the roster.
  json students = json::array();
  for (const char* name : {"Ann", "Bo"}) {
    students.push_back({{"userType", "Student"}, {"firstName", name}, {"lastName", "Ray"},
                        {"username", std::string("ab12c_") + name + "_Ray"}, {"devices", {"device-1"}}});
  }
  Answer registered = service.Call("POST", "/user/register", "", students);
  ASSERT_EQ(registered.status, 201) << registered.text;
  EXPECT_EQ(registered.body[0]["userType"], "Player");
  ExpectRefusal(service.Call("POST", "/user/register", "", students), 409);  // names taken: nothing made
  Answer roster = service.Call("POST", "/group/" + groupId + "/roster", teacher, students);
  ASSERT_EQ(roster.status, 200) << roster.text;
  const std::string annCode = roster.body["roster"][0]["playerCode"];

  Answer found = service.Call("GET", "/group?groupCode=" + code);
  ASSERT_EQ(found.status, 200) << found.text;
  EXPECT_EQ(found.body["groupName"], "Room 5");
  ASSERT_EQ(found.body["roster"].size(), 2u);
  // Whoever holds the class code sees names and pictures, never a secret.
  for (const char* secret : {"iconPassword", "playerCode", "passwordHash", "groupCode"}) {
    EXPECT_EQ(found.text.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(found.text.find("argon2"), std::string::npos);
  const json ann = found.body["roster"][0];

  Answer login = service.Call("POST", "/group/" + groupId + "/login", "", json{{"user", ann}, {"password", annCode}});
  ASSERT_EQ(login.status, 200) << login.text;
  EXPECT_EQ(login.body["group"]["_id"], groupId);
  EXPECT_EQ(login.body["group"]["roster"].size(), 2u);
  EXPECT_EQ(service.Call("GET", "/user", login.body["token"].get<std::string>()).body["firstName"], "Ann");
  // With "_id" in the entry the game signs in by user name and code instead.
  EXPECT_FALSE(SignIn(ann["username"], annCode).empty());

  ExpectRefusal(service.Call("POST", "/group/" + groupId + "/login", "", json{{"user", ann}, {"password", "9,9,9,9"}}), 401);
  // A demo student of another class is not in this one: refused like a wrong code.
  const auto other = *service.sheet().Find("student");
  ExpectRefusal(service.Call("POST", "/group/" + groupId + "/login", "",
                             json{{"user", {{"username", other.username}}}, {"password", other.secret}}),
                401);
  ExpectRefusal(service.Call("GET", "/group?groupCode=9,9,9,9,9"), 404);
  ExpectRefusal(service.Call("GET", "/group"), 400);
}

TEST_P(AccountRoutes, GuessingClassCodesFromOneAddressIsSlowedDown) {
  // Ten unknown codes are answered; then the address must wait (at least
  // 5 s at first), and while it waits nothing is looked up.
  std::vector<int> statuses;
  for (int i = 0; i < 14; ++i) statuses.push_back(service.Call("GET", "/group?groupCode=8,8,8," + std::to_string(i)).status);
  EXPECT_EQ(std::count(statuses.begin(), statuses.begin() + 11, 404), 11);
  EXPECT_GE(std::count(statuses.begin() + 11, statuses.end(), 429), 2);
  Answer slowed = service.Call("GET", "/group?groupCode=" + service.sheet().classCode);
  ExpectRefusal(slowed, 429);  // even the right code waits its turn
}

TEST_P(AccountRoutes, ForgotAnswersAlikeAndWritesTheResetToTheOutbox) {
  NewParent("pat@example.com");
  Answer known = service.Call("POST", "/user/forgot", "", json::array({{{"username", "pat@example.com"}}}));
  Answer unknown = service.Call("POST", "/user/forgot", "", json::array({{{"username", "nobody@example.com"}}}));
  ASSERT_EQ(known.status, 200) << known.text;
  EXPECT_EQ(known.status, unknown.status);
  EXPECT_EQ(known.body, unknown.body);
  const auto outbox = service.dir() / "data" / "outbox";
  std::vector<std::filesystem::path> mails;
  for (const auto& file : std::filesystem::directory_iterator(outbox)) mails.push_back(file.path());
  ASSERT_EQ(mails.size(), 1u);
  std::ifstream in(mails[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("To: pat@example.com"), std::string::npos) << text.str();
  std::string code;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("    ")) code = line.substr(4);
  }
  ASSERT_EQ(code.size(), 64u) << text.str();
  ExpectRefusal(service.Call("POST", "/user/resetpassword", "", json{{"resetCode", code}, {"password", "short"}}), 400);
  ASSERT_EQ(service.Call("POST", "/user/resetpassword", "", json{{"resetCode", code}, {"password", "a new password"}}).status,
            200);
  EXPECT_FALSE(SignIn("pat@example.com", "a new password").empty());
  EXPECT_TRUE(SignIn("pat@example.com", "long enough").empty());
  ExpectRefusal(service.Call("POST", "/user/resetpassword", "", json{{"resetCode", code}, {"password", "a third one!"}}), 400);
  EXPECT_EQ(service.process().Stderr().find(code), std::string::npos);
}

TEST_P(AccountRoutes, TheUsageLogKeepsActionsForTheTokensUserAndRefusesBigRecords) {
  const std::string token = service.SignIn("student");
  const std::string id = service.Call("GET", "/user", token).body["_id"];
  EXPECT_EQ(service.Call("POST", "/usage", "", json{{"action", "Orvex@Landing"}}).status, 200);
  // The "user" in the body is the game's copy; who it was comes from the token.
  EXPECT_EQ(service.Call("POST", "/usage", token, json{{"user", {{"_id", "someone-else"}}}, {"action", "LOGGED_IN"}}).status,
            200);
  ExpectRefusal(service.Call("POST", "/usage", "", json{{"user", json::object()}}), 400);
  ExpectRefusal(service.Call("POST", "/usage", "", json{{"action", std::string(17 * 1024, 'x')}}), 413);
  EXPECT_EQ(service.Query("SELECT user_id, action FROM usage_log ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"", "Orvex@Landing"}, {id, "LOGGED_IN"}}));
}

// Ten unknown codes from one address, then the eleventh is slowed down.
void GuessClassCodes(GameService& service, int port, const testsupport::HttpHeaders& from) {
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(service.CallAt(port, "GET", "/group?groupCode=8,8,8," + std::to_string(i), "", "", from).status, 404);
  }
}

TEST(ForwardedAddresses, BehindTheTrustedProxyEachDeviceIsCountedApartAndNobodyElseMayPretend) {
  // Without a trusted proxy the header changes nothing: one address.
  GameService direct;
  ASSERT_TRUE(direct.ok()) << direct.Problem();
  GuessClassCodes(direct, direct.port(), {{"X-Forwarded-For", "203.0.113.1"}});
  EXPECT_EQ(direct.Call("GET", "/group?groupCode=8,8,8,8", "", "", {{"X-Forwarded-For", "203.0.113.2"}}).status, 429);

  // Behind a proxy on 127.0.0.1 the devices it names are apart.
  GameService proxied({"--trusted-proxy", "127.0.0.1"});
  ASSERT_TRUE(proxied.ok()) << proxied.Problem();
  GuessClassCodes(proxied, proxied.port(), {{"X-Forwarded-For", "203.0.113.1"}});
  const std::string next = "/group?groupCode=8,8,8,8";
  EXPECT_EQ(proxied.Call("GET", next, "", "", {{"X-Forwarded-For", "203.0.113.1"}}).status, 429);
  // A device claiming another address in front of what the proxy appended
  // stays itself.
  EXPECT_EQ(proxied.Call("GET", next, "", "", {{"X-Forwarded-For", "198.51.100.7, 203.0.113.1"}}).status, 429);
  EXPECT_EQ(proxied.Call("GET", next, "", "", {{"X-Forwarded-For", "203.0.113.2"}}).status, 404);
  EXPECT_EQ(proxied.Call("GET", next, "", "", {{"X-Real-IP", "203.0.113.3"}}).status, 404);
  // The proxy's own address is one more address.
  EXPECT_EQ(proxied.Call("GET", next).status, 404);
}

TEST(SharedLimits, WrongTriesOnOneInstanceSlowDownTheOthers) {
  GameService service({}, "postgresql");
  if (!service.skipReason().empty()) GTEST_SKIP() << service.skipReason();
  ASSERT_TRUE(service.ok()) << service.Problem();
  const int other = service.StartPeer();
  ASSERT_GT(other, 0) << service.peer(0).Stderr();
  GuessClassCodes(service, service.port(), {});
  ExpectRefusal(service.CallAt(other, "GET", "/group?groupCode=" + service.sheet().classCode), 429);

  // A player's wrong codes counted on one instance hold the player on the
  // other too, even with the right code.
  const auto student = *service.sheet().Find("student");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(service.Call("POST", "/user/authenticate", "",
                           json{{"username", student.username}, {"password", "9,9,9,9"}})
                  .status,
              401);
  }
  Answer held = service.CallAt(other, "POST", "/user/authenticate", "",
                               json{{"username", student.username}, {"password", student.secret}}.dump());
  ExpectRefusal(held, 429);
  EXPECT_FALSE(held.text.find("token") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountRoutes, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
