/*
 * Checks the helpers that read the API root, store tokens, fill header maps and compose endpoint
 * URLs, without sending a request. They work on shared state: the configuration, the stored
 * preferences and the log, which the fixture prepares by booting with a fixed root and a
 * hand-driven transport. A token set through one helper is read back by another when the
 * Authorization header is filled. An endpoint URL takes the root at its first read and keeps it,
 * so the order of reads and configuration changes decides the result. One test runs without the
 * fixture to cover a missing configuration.
 */
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "manual_http.h"
#include "service/api_utils.h"
#include "service/endpoint_url.h"

using namespace Lumora::API;
using platform::LogKind;
using svctest::ApiFixture;

namespace {

class ApiUtilsTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    Boot("http://127.0.0.1:9", std::make_unique<svctest::ManualHttp>());
  }
};

TEST_F(ApiUtilsTest, RootIsTheConfiguredApiValue) { EXPECT_EQ(APIUtils::API_root(), "http://127.0.0.1:9"); }

TEST_F(ApiUtilsTest, JsonHeaderAndAuthHeaderFillTheSameMap) {
  APIUtils::setCurrentAuthToken("tok-play-1");
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  APIUtils::addAuthHeader(headers);
  // Comparing the whole map also shows that nothing beyond the two headers was added.
  EXPECT_EQ(headers, (HeaderMap{{"Content-Type", "application/json"}, {"Authorization", "tok-play-1"}}));
  EXPECT_FALSE(LogMentions("NULL Token"));
}

TEST_F(ApiUtilsTest, MissingTokensAddNothingAndLogWhichTokenWasMissing) {
  // The logged number tells which overload was called, not which token was missing: the
  // one-argument form reports 1, and the form with the flag reports 2 for either token.
  struct Case {
    const char* name;
    const char* playToken;    // nullptr: not stored
    const char* parentToken;  // nullptr: not stored
    int form;                 // 1: one argument; 2: with the flag false; 3: with the flag true
    const char* expected;     // Authorization value, nullptr: none
    const char* error;        // logged error, nullptr: none
  };
  const Case cases[] = {
      {"no play token", nullptr, "tok-parent", 1, nullptr, "NULL Token 1"},
      {"empty play token", "", "tok-parent", 1, nullptr, "NULL Token 1"},
      {"play token", "tok-play", nullptr, 1, "tok-play", nullptr},
      {"flag off, play token", "tok-play", "tok-parent", 2, "tok-play", nullptr},
      {"flag off, no play token", nullptr, "tok-parent", 2, nullptr, "NULL Token 2"},
      {"flag on, parent token", "tok-play", "tok-parent", 3, "tok-parent", nullptr},
      {"flag on, no parent token", "tok-play", nullptr, 3, nullptr, "NULL Token 2"},
  };
  for (const auto& c : cases) {
    // Every case starts with no tokens and an empty log, so a token or an error from the case
    // before cannot satisfy this one.
    Prefs().DeleteAll();
    logLines.clear();
    // A null pointer leaves the key absent, while "" really is stored. The second case relies on
    // this to show that an empty token counts as missing.
    if (c.playToken) APIUtils::setCurrentAuthToken(c.playToken);
    if (c.parentToken) APIUtils::setParentAuthToken(c.parentToken);
    // Filled beforehand so the check further down can show that addAuthHeader leaves other entries
    // alone, also when it fails.
    HeaderMap headers{{"Content-Type", "application/json"}};
    if (c.form == 1) APIUtils::addAuthHeader(headers);
    else APIUtils::addAuthHeader(headers, c.form == 3);
    auto it = headers.find("Authorization");
    if (c.expected) {
      ASSERT_NE(it, headers.end()) << c.name;
      EXPECT_EQ(it->second, c.expected) << c.name;
    } else {
      EXPECT_EQ(it, headers.end()) << c.name;
    }
    EXPECT_EQ(headers.at("Content-Type"), "application/json") << c.name;
    if (c.error) {
      EXPECT_EQ(LogCount(c.error, LogKind::Error), 1) << c.name;
    } else {
      EXPECT_FALSE(LogMentions("NULL Token")) << c.name;
    }
  }
}

TEST_F(ApiUtilsTest, TokensLiveInTheirPreferencesAndReadEmptyWhenAbsent) {
  EXPECT_EQ(APIUtils::getCurrentAuthToken(), "");
  EXPECT_EQ(APIUtils::getParentAuthToken(), "");
  APIUtils::setParentAuthToken("tok-parent");
  APIUtils::setCurrentAuthToken("tok-parent");
  EXPECT_EQ(Prefs().GetString("auth_token"), "tok-parent");
  EXPECT_EQ(Prefs().GetString("auth_token_parent"), "tok-parent");
  // A child's sign-in replaces the play token only.
  APIUtils::setCurrentAuthToken("tok-child");
  EXPECT_EQ(APIUtils::getCurrentAuthToken(), "tok-child");
  EXPECT_EQ(APIUtils::getParentAuthToken(), "tok-parent");
  // Storing and reading tokens must not write their values to the log.
  EXPECT_FALSE(LogMentions("tok-"));
}

TEST_F(ApiUtilsTest, RetrieveTokenReadsTheTopLevelTokenString) {
  EXPECT_EQ(APIUtils::retrieveToken({{"token", "abc.def"}}), "abc.def");
  EXPECT_EQ(APIUtils::retrieveToken({{"group", {{"_id", "g"}}}, {"token", "t2"}}), "t2");
  // Whatever does not hold a string under "token" at the top level reads as an empty string: a
  // missing key, a number, a nested token, or an array.
  EXPECT_EQ(APIUtils::retrieveToken({{"msg", ""}}), "");
  EXPECT_EQ(APIUtils::retrieveToken({{"token", 12}}), "");
  EXPECT_EQ(APIUtils::retrieveToken({{"user", {{"token", "nested"}}}}), "");
  EXPECT_EQ(APIUtils::retrieveToken(nlohmann::json::array({{{"token", "x"}}})), "");
}

TEST_F(ApiUtilsTest, EndpointUrlsAreComposedOnFirstReadAndKeptForTheRun) {
  EndpointUrl worlds("/world");
  // Not read until the configuration has changed, unlike worlds, which is how the test tells
  // composing on construction from composing on first read.
  EndpointUrl stages("/stage/world/{worldId}");
  EXPECT_EQ(worlds.get(), "http://127.0.0.1:9/world");
  // A later change of the configuration does not move a composed URL.
  Lumora::UI::Config::getInstance()->config["api"] = "http://127.0.0.1:10";
  EXPECT_EQ(worlds.get(), "http://127.0.0.1:9/world");
  // A URL read for the first time now takes the new root.
  EXPECT_EQ(stages.with("{worldId}", "4"), "http://127.0.0.1:10/stage/world/4");
  // The slash in the value is escaped, so the value stays a single path segment.
  EXPECT_EQ(stages.with("{worldId}", "a/b"), "http://127.0.0.1:10/stage/world/a%2Fb");
  // with() fills a copy; the kept URL still holds its placeholder for the next call.
  EXPECT_EQ(stages.get(), "http://127.0.0.1:10/stage/world/{worldId}");
}

TEST_F(ApiUtilsTest, PlaceholdersAreFilledInTheRouteOnly) {
  // The root holds the same placeholder as the route. Only the one in the route may be replaced,
  // so filling must not run over the joined string.
  Lumora::UI::Config::getInstance()->config["api"] = "http://127.0.0.1:9/{id}";
  EndpointUrl url("/user/{id}/group");
  EXPECT_EQ(url.with("{id}", "u1"), "http://127.0.0.1:9/{id}/user/u1/group");
}

TEST(ApiUtilsWithoutConfig, RootIsEmptyWithOneErrorAndUrlsAreTheBareRoute) {
  // The echo setting and the recent lines outlive a single test. Clearing the lines first means
  // the error found below was logged here, and the echo is turned back on at the end.
  platform::Log::SetEcho(false);
  platform::Log::ClearRecent();
  platform::Engine engine{platform::EngineOptions{"", true, 1}};
  EXPECT_EQ(APIUtils::API_root(), "");
  EXPECT_TRUE(platform::Log::Contains("configuration key \"api\""));
  EndpointUrl::RecomposeAll();
  EndpointUrl url("/health");
  EXPECT_EQ(url.get(), "/health");
  EXPECT_EQ(APIUtils::getCurrentAuthToken(), "");
  platform::Log::SetEcho(true);
}

TEST_F(ApiUtilsTest, ANewServiceClientMakesUrlsComposeAgain) {
  EndpointUrl health("/health");
  EXPECT_EQ(health.get(), "http://127.0.0.1:9/health");
  // The next run: a new engine, a new configuration, a new API singleton.
  engine.reset();
  engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 8});
  Boot("http://127.0.0.1:11", std::make_unique<svctest::ManualHttp>());
  // The same EndpointUrl object had already composed its address, so the new root can only come
  // from composing again.
  EXPECT_EQ(health.get(), "http://127.0.0.1:11/health");
}

}  // namespace
