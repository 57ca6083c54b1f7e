// A school child signs in as a child would, against the reference service
// with its demo class: landing, play, the class code by picture taps, their
// card, their player code, world select; the next start offers the class
// after half a second and one tap continues; a wrong class code is refused
// kindly. What reached the service's store is checked, and no code or token
// is in the game's log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "accounts/signin/enter_code.h"
#include "accounts/signin/player_select_screen.h"
#include "platform/reachability.h"
#include "service/api_utils.h"
#include "shell/dialog_overlay.h"
#include "shell/shell_hooks.h"
#include "tests/accounts/game_fixture.h"
#include "tests/accounts/screen_shots.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"

namespace {

using namespace platform;
using testsupport::QueryStore;

class StudentSignInEndToEnd : public accountstest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!std::filesystem::exists(testsupport::ServiceBinary())) GTEST_SKIP() << "marblemoor-service is not built";
    service = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--host", "127.0.0.1", "--port", "0", "--data-dir", (tmp / "service").string(), "--demo"});
    ASSERT_GT(service->WaitListening(std::chrono::seconds(60)), 0) << service->Stderr();
    std::ifstream in(tmp / "service" / "demo-accounts.txt");
    std::stringstream text;
    text << in.rdbuf();
    sheet = text.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sheet, m, std::regex("class code ([0-5](,[0-5]){3})"))) << sheet;
    classCode = m[1];
    ASSERT_TRUE(std::regex_search(sheet, m, std::regex("demo_student_2 \\(Dev Demo\\), player code ([0-5](,[0-5]){3})")));
    devCode = m[1];
  }
  void TearDown() override {
    game.reset();
    service.reset();
    GameFixture::TearDown();
  }
  // Boots the game and walks from the landing screen to the class code:
  // Play, then "At school".
  void BootToClassCode() {
    StartOnService(service->BaseUrl());
    game->SetPresenter(&offscreen);
    ASSERT_TRUE(ScreenUp("Landing"));
    Tap("playButton");
    ASSERT_TRUE(ScreenUp("HomeSchool"));
    Tap("schoolButton");
    ASSERT_TRUE(ScreenUp("ClassCode"));
  }
  static std::vector<int> Pictures(const std::string& code) {
    std::vector<int> out;
    for (char c : code)
      if (c >= '0' && c <= '9') out.push_back(c - '0');
    return out;
  }
  // The class code tapped picture by picture.
  void TapClassCode(const std::string& code) {
    for (int p : Pictures(code)) Tap("picture" + std::to_string(p));
  }
  bool DialogUp() {
    auto* d = Lumora::UI::DialogOverlay::getInstance();
    return d && d->isShowing();
  }
  std::string DialogTitle() {
    auto* d = Lumora::UI::DialogOverlay::getInstance();
    return d && d->titleText ? d->titleText->text : "";
  }
  std::string DialogBody() {
    auto* d = Lumora::UI::DialogOverlay::getInstance();
    return d && d->bodyText ? d->bodyText->text : "";
  }
  std::filesystem::path Store() const { return tmp / "service" / "marblemoor.db"; }

  std::unique_ptr<testsupport::ServiceProcess> service;
  platform::sdl::OffscreenPresenter offscreen;
  std::string sheet, classCode, devCode;
};

TEST_F(StudentSignInEndToEnd, AChildTapsTheCodesReachesWorldSelectAndTheNextStartOffersTheClass) {
  BootToClassCode();
  auto* code = game->engine().FindFirstOfType<Marblemoor::EnterCode>();
  ASSERT_NE(code, nullptr);
  EXPECT_FALSE(code->nextButton->interactable);
  TapClassCode(classCode);
  EXPECT_EQ(code->CodeText(), classCode);
  EXPECT_TRUE(code->nextButton->interactable);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "signin-class-code"));
  Tap("nextButton");
  ASSERT_TRUE(ScreenUp("PlayerSelect"));
  SettleRequests();
  auto* players = game->engine().FindFirstOfType<Marblemoor::PlayerSelectScreen>();
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->cardsShown(), 4);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "signin-player-select"));
  // The class is remembered once, with its name as JSON text.
  EXPECT_EQ(Prefs().GetString("codeList"), classCode + "%|%");
  EXPECT_EQ(Prefs().GetString("classList"), "\"Demo Class\"%|%");
  EXPECT_EQ(Prefs().GetString("classAvatarList"), "avatar-2%|%");
  EXPECT_EQ(Prefs().GetString("PlayerType"), "Student");

  Tap("playerCard1");  // Dev
  ASSERT_TRUE(ScreenUp("PlayerCode"));
  EXPECT_EQ(Marblemoor::EnterCode::selectedPlayer["firstName"], "Dev");
  // Player codes are positional: the rows tapped bottom-up give the same code.
  const std::vector<int> pics = Pictures(devCode);
  for (int row : {3, 1, 0, 2}) Tap("picture" + std::to_string(row) + "_" + std::to_string(pics[row]));
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "signin-player-code"));
  Tap("nextButton");
  ASSERT_TRUE(StepUntil([&] { return Logged("SWITCH VIEW: WorldSelect"); }));
  SettleRequests();
  ASSERT_TRUE(Lumora::API::Player::GetJson());
  EXPECT_EQ((*Lumora::API::Player::GetJson())["username"], "demo_student_2");

  // What reached the store: Dev's session and the sign-in in the usage log.
  auto dev = QueryStore(Store(), "SELECT id FROM users WHERE username = 'demo_student_2'");
  ASSERT_EQ(dev.size(), 1u);
  EXPECT_FALSE(QueryStore(Store(), "SELECT 1 FROM sessions WHERE user_id = '" + dev[0][0] + "'").empty());
  EXPECT_TRUE(StepUntil([&] {
    Frames(1);
    return !QueryStore(Store(), "SELECT 1 FROM usage_log WHERE action = 'LOGGED_IN' AND user_id = '" + dev[0][0] + "'")
                .empty();
  }));
  // Each screen's start reached the usage log too, before anyone signed in.
  for (const char* screen : {"Orvex@Landing", "Orvex@ClassCode", "Orvex@PlayerSelect", "Orvex@PlayerCode"})
    EXPECT_FALSE(QueryStore(Store(), std::string("SELECT 1 FROM usage_log WHERE action = '") + screen + "'").empty())
        << screen;
  const std::string token = Lumora::API::APIUtils::getCurrentAuthToken();
  ASSERT_FALSE(token.empty());

  // The next start: class select after half a second, one tap continues.
  game->SetPresenter(nullptr);
  Restart();
  game->SetPresenter(&offscreen);
  ASSERT_TRUE(ScreenUp("ClassSelect"));
  EXPECT_GE(game->engine().time(), 0.5);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "signin-class-select"));
  Tap("classButton0");
  ASSERT_TRUE(ScreenUp("PlayerSelect"));
  SettleRequests();
  EXPECT_EQ(game->engine().FindFirstOfType<Marblemoor::PlayerSelectScreen>()->cardsShown(), 4);

  for (const auto& line : lines) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("\"password\""), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(devCode), std::string::npos) << line.text;
  }
}

TEST_F(StudentSignInEndToEnd, AWrongClassCodeIsRefusedKindlyAndTheCodeStartsAgain) {
  std::vector<std::string> voice;
  BootToClassCode();
  Lumora::UI::ShellHooks::playWarning = [&](const std::string& key) { voice.push_back(key); };
  // A code that is not the class's: the same pictures shifted by one.
  std::string wrong;
  for (int p : Pictures(classCode)) wrong += (wrong.empty() ? "" : ",") + std::to_string((p + 1) % 6);
  TapClassCode(wrong);
  Tap("nextButton");
  ASSERT_TRUE(StepUntil([&] { return DialogUp(); }));
  SettleRequests();
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "signin-wrong-code"));
  EXPECT_EQ(DialogTitle(), "Whoops!");
  EXPECT_EQ(DialogBody(), "Try again.");
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_TRUE(voice[0] == "whoops" || voice[0] == "seeifanadult" || voice[0] == "letsgivethatcode") << voice[0];
  EXPECT_TRUE(Logged("Wrong group code"));
  EXPECT_FALSE(Prefs().HasKey("codeList"));
  auto* code = game->engine().FindFirstOfType<Marblemoor::EnterCode>();
  Tap("affirmButton");
  EXPECT_FALSE(DialogUp());
  EXPECT_EQ(code->CodeText(), "-1,-1,-1,-1");
  EXPECT_FALSE(code->nextButton->interactable);
  // The right code straight after still gets in.
  TapClassCode(classCode);
  Tap("nextButton");
  ASSERT_TRUE(ScreenUp("PlayerSelect"));
}

}  // namespace
