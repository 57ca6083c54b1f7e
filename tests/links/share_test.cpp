// The share, rate and link addresses handed to the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rewards/links/share.h"
#include "rewards/links/url_escape.h"
#include "rewards/links/visit_url.h"
#include "shell/config.h"

namespace {

using Marblemoor::Share;
using Marblemoor::VisitUrl;
using platform::Device;

// Checks the exact addresses built for mail, sharing, rating and plain links, without opening any
// of them. SetUp replaces the device's opener with one that appends to opened, so a test makes a
// call and then reads the address through Last() or one value of it through Query(). Values are
// compared as escaped, never decoded, because the escaping is what is being tested. The opener and
// the page script runner are static on Device, so TearDown removes both.
class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 1});
    engine->RegisterScene("UI", [](platform::Scene&) {});
    scene = engine->LoadSceneNow("UI");
    opened.clear();
    Device::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
    share = engine->CreateObjectIn(*scene, "share")->AddComponent<Share>();
    share->settings.makerUrl = "https://www.marblemoor.example";
  }
  void TearDown() override {
    // The opener captures this fixture, so it must not stay installed once the fixture is gone.
    Device::SetUrlOpener(nullptr);
    Device::SetPageScriptRunner(nullptr);
    engine.reset();
    platform::Log::SetEcho(true);
  }
  // Needs at least one opened address, since back() on an empty vector is undefined.
  const std::string& Last() const { return opened.back(); }
  // The value of a query key, as written in the address.
  static std::string Query(const std::string& url, const std::string& key) {
    const auto q = url.find('?');
    // The key must follow "?" or "&", or the search goes on. Looking for "url" in "?curl=1&url=2"
    // first hits the end of "curl", is turned down because a "c" stands before it, and then finds
    // the real key.
    size_t at = url.find(key + "=", q);
    while (at != std::string::npos && url[at - 1] != '?' && url[at - 1] != '&') at = url.find(key + "=", at + 1);
    if (at == std::string::npos) return "<none>";
    const size_t from = at + key.size() + 1, to = url.find('&', from);
    return url.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }

  std::unique_ptr<platform::Engine> engine;
  platform::Scene* scene = nullptr;
  Share* share = nullptr;
  std::vector<std::string> opened;
};

TEST(EscapeTest, SpacesBecomePercentTwentyAndEverythingElseStaysSafe) {
  struct Case {
    const char* in;
    const char* form;
    const char* mail;
  } cases[] = {
      {"Try Marblemoor now", "Try+Marblemoor+now", "Try%20Marblemoor%20now"},
      {"1+1=2", "1%2B1%3D2", "1%2B1%3D2"},  // a real "+" is never taken for a space
      {"line\nbreak", "line%0Abreak", "line%0Abreak"},
      {"a&b?c#d", "a%26b%3Fc%23d", "a%26b%3Fc%23d"},
      {"keep-_.~", "keep-_.~", "keep-_.~"},
      {"caf\xc3\xa9", "caf%C3%A9", "caf%C3%A9"},
      {"", "", ""},
  };
  // The two escapes differ only in the space: "+" for forms and "%20" for mail. Other characters
  // are escaped byte by byte, so the two UTF-8 bytes of the accented letter become %C3%A9.
  for (const auto& c : cases) {
    EXPECT_EQ(Marblemoor::FormEscape(c.in), c.form) << c.in;
    EXPECT_EQ(Share::MyEscapeURL(c.in), c.mail) << c.in;
  }
}

TEST_F(LinksTest, AMailSubjectArrivesWithPercentTwentyNeverPlus) {
  share->ShareOnEmail("parent@example.com", "Try this reading game", "Hello there");
  // The recipient is escaped too, so its "@" becomes %40.
  EXPECT_EQ(Last(), "mailto:parent%40example.com?subject=Try%20this%20reading%20game&body=Hello%20there");
  share->ShareOnEmail();
  // rfind with position 0 can match only at the start, so this asks whether the address begins
  // with the text.
  EXPECT_EQ(Last().rfind("mailto:?subject=", 0), 0u) << "no recipient";
  // Mail programs show a "+" as it stands, so none may appear anywhere in the address.
  EXPECT_EQ(Last().find('+'), std::string::npos);
  EXPECT_NE(Query(Last(), "subject").find("Marblemoor"), std::string::npos);
  EXPECT_NE(Query(Last(), "subject").find("%0A"), std::string::npos) << "the subject ends in a line break";
  EXPECT_NE(Query(Last(), "body").find("https%3A%2F%2Fwww.marblemoor.example"), std::string::npos)
      << "the letter says where to get the game";
}

TEST_F(LinksTest, TheFeedDialogAndComposePageUseFormEncoding) {
  share->ShareOnFacebook();
  const std::string feed = Last();
  EXPECT_EQ(feed.rfind(share->settings.feedDialogUrl + "?app_id=", 0), 0u);
  EXPECT_EQ(Query(feed, "link"), "https%3A%2F%2Fwww.marblemoor.example");
  EXPECT_EQ(Query(feed, "name"), "Marblemoor");
  EXPECT_NE(Query(feed, "caption").find("Marblemoor+is+a+reading+game"), std::string::npos);
  EXPECT_EQ(Query(feed, "description"), "");
  EXPECT_EQ(Query(feed, "picture"), "");
  EXPECT_EQ(Query(feed, "redirect_uri"), Marblemoor::FormEscape(share->settings.feedRedirect));

  share->ShareOnTwitter();
  const std::string compose = Last();
  EXPECT_EQ(compose.rfind(share->settings.composeUrl + "?text=", 0), 0u);
  EXPECT_NE(Query(compose, "text").find("Try+Marblemoor"), std::string::npos);
  EXPECT_EQ(Query(compose, "url"), "https%3A%2F%2Fwww.marblemoor.example");
  EXPECT_EQ(Query(compose, "related"), "related+text");
  EXPECT_EQ(Query(compose, "lang"), "en");

  // The "&" in the text has to become %26, or it would end the text value and start a new key.
  share->ShareOnTwitter("a&b", "x y", "r", "fr");
  EXPECT_EQ(Last(), share->settings.composeUrl + "?text=a%26b&url=x+y&related=r&lang=fr");
}

TEST_F(LinksTest, RatingOpensTheAppsStorePage) {
  share->settings.storeUrl = "https://store.example";
  share->settings.storeId = "id123";
  // The address is the store's address, then "/app/", then the app's id.
  share->RateApp();
  EXPECT_EQ(Last(), "https://store.example/app/id123");
}

TEST_F(LinksTest, TheMakersAddressDefaultsToTheWebSiteSetting) {
  auto* config = engine->CreateObjectIn(*scene, "Config")->AddComponent<Lumora::UI::Config>();
  // Both settings get the same text, so the test holds whichever of the two the configuration
  // reads.
  config->iOS_Development = config->iOS_Production = R"({"api": "http://127.0.0.1:9", "webSite": "http://site.test"})";
  // The step lets the configuration load its settings before the share asks for the web site.
  engine->Step(1.0 / 60);
  // SetUp gave the maker an address of its own. It has to be empty for the web site setting to be
  // used instead.
  share->settings.makerUrl.clear();
  share->ShareOnTwitter();
  EXPECT_EQ(Query(Last(), "url"), "http%3A%2F%2Fsite.test");
}

TEST_F(LinksTest, ALinkOpensWithTheDeviceOrInANewTabOfTheHostingPage) {
  auto* link = engine->CreateObjectIn(*scene, "link")->AddComponent<VisitUrl>();
  link->Visit("https://www.marblemoor.example/help");
  EXPECT_EQ(Last(), "https://www.marblemoor.example/help");

  // No hosting page (the desktop): a new-tab link still opens.
  link->newTab = true;
  link->Visit("https://a.example/");
  EXPECT_EQ(Last(), "https://a.example/");

  std::vector<std::string> scripts;
  // From here a hosting page exists, so new-tab links go to it as a script and no longer reach the
  // device's opener.
  Device::SetPageScriptRunner([&](const std::string& s) { scripts.push_back(s); });
  // Two addresses were already opened above, so the check is that the count does not grow.
  const size_t before = opened.size();
  link->Visit("https://a.example/x");
  // This address holds quotes that would close the script's string early. Each one is written as
  // %27, so the whole address stays a single argument of window.open.
  link->Visit("https://a.example/');alert('hi");
  EXPECT_EQ(opened.size(), before) << "the page opens it, not the device";
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], "window.open('https://a.example/x','_blank')");
  EXPECT_EQ(scripts[1], "window.open('https://a.example/%27);alert(%27hi','_blank')")
      << "a quote in the address cannot end the script's string";
}

}  // namespace
