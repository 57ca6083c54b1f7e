// The home road's screens over a staged service, for the answers a real
// service gives rarely: first and third children, refusals, teachers.
#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "accounts/home/add_child_screen.h"
#include "accounts/home/child_select_screen.h"
#include "accounts/home/login_screen.h"
#include "accounts/home/register_parent_screen.h"
#include "accounts/parent_lock.h"
#include "service/api.h"
#include "service/group_api.h"
#include "service/user_api.h"
#include "shell/dialog_overlay.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "tests/accounts/game_fixture.h"
#include "tests/support/staged_server.h"

namespace {

using namespace platform;
using Marblemoor::AddChildScreen;
using Marblemoor::ChildSelectScreen;
using testsupport::Connection;
using testsupport::ReceivedRequest;

// The status and body that a path answers with until something else is staged.
struct Staged {
  int status;
  std::string body;
};

// Runs the real screens against a local server whose answers the tests choose. Handlers are set up
// once per test and look in answers when a request arrives, so a test can restage a path between
// two steps. A path with nothing staged answers 404. The usual pattern is to stage, Open a screen,
// press its button, Settle, then look at the dialog, the log and the requests received.
class HomeFlowsTest : public accountstest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    for (const char* path : {"/user/authenticate", "/user", "/user/registeruser", "/user/p1/group", "/group",
                             "/group/g1/roster"}) {
      // The handler looks at the path alone, so GET and POST of one path share the staged answer.
      // It keeps its own copy of the path.
      server.On(path, [this, p = std::string(path)](Connection& c, const ReceivedRequest&) {
        Staged a;
        {
          // Guards answers against a Stage call from the test; the copy is taken under the lock
          // and sent after it is released.
          std::lock_guard lock(mu);
          a = answers.count(p) ? answers[p] : Staged{404, R"({"message":"not staged"})"};
        }
        c.Answer(a.status, "X", "application/json", a.body);
      });
    }
    Start(server.Root());
    Frames(5);
  }
  void Stage(const std::string& path, int status, const std::string& body) {
    std::lock_guard lock(mu);
    answers[path] = {status, body};
  }
  // Opens a grown-ups' screen as if the gate had just been answered.
  template <class T>
  T* Open(const std::string& route) {
    Marblemoor::ParentLock::skillQuestionAsked = true;
    Lumora::UI::UIRouteController::getInstance()->InvokeRoute(route);
    T* screen = nullptr;
    // This is an EXPECT because the function returns a value, so a screen that does not appear
    // comes back as null and the caller has to check.
    EXPECT_TRUE(StepUntil([&] { return (screen = game->engine().FindFirstOfType<T>()) != nullptr; }));
    Frames(3);
    return screen;
  }
  void Settle() {
    ASSERT_TRUE(StepUntil([] { return Lumora::API::API::getInstance()->pendingCount() == 0; }));
    // The extra frames give the screen time to act on the last answer, such as showing a dialog or
    // changing view.
    Frames(5);
  }
  std::vector<ReceivedRequest> To(const std::string& method, const std::string& target) const {
    std::vector<ReceivedRequest> out;
    for (const auto& r : server.Received())
      if (r.method == method && r.target == target) out.push_back(r);
    return out;
  }
  std::pair<std::string, std::string> Dialog() {
    auto* d = Lumora::UI::DialogOverlay::getInstance();
    if (!d || !d->isShowing()) return {"", ""};
    return {d->titleText->text, d->bodyText->text};
  }
  void CloseDialog() {
    if (auto* d = Lumora::UI::DialogOverlay::getInstance()) d->HideDialog();
  }
  void SetParent() {
    // Sets the parent directly instead of signing in. The id p1 must agree with the staged path
    // /user/p1/group.
    Lumora::API::UserAPI::localparent =
        nlohmann::json{{"_id", "p1"}, {"userType", "Parent"}, {"firstName", "Robin"}, {"lastName", "Reed"}};
  }

  testsupport::StagedServer server;
  std::mutex mu;
  std::map<std::string, Staged> answers;
};

TEST_F(HomeFlowsTest, GradeChoosesTheStartingWorld) {
  auto* screen = Open<AddChildScreen>("GoTo_AddChild");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->playerStartingWorld->options.size(), 25u);
  EXPECT_EQ(screen->playerStartingWorld->options.front(), "1");
  EXPECT_EQ(screen->playerStartingWorld->options.back(), "25");
  EXPECT_FALSE(screen->firstNamePrompt->activeSelf());
  EXPECT_FALSE(screen->lastNamePrompt->activeSelf());
  // Pairs of grade option and world number. StartingWorldOption gives a zero-based option, hence
  // the + 1; from option 4 on the world stays at 25.
  const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 2}, {2, 13}, {3, 19}, {4, 25}, {5, 25}, {9, 25}};
  for (auto [grade, world] : cases) EXPECT_EQ(AddChildScreen::StartingWorldOption(grade) + 1, world) << grade;
  // On the screen: the last grade ("3+", sent as "3") gives world 25.
  screen->playerGrade->SetValue(4);
  EXPECT_EQ(screen->playerStartingWorld->value + 1, 25);
  EXPECT_EQ(screen->ChildEntry()["grade"], "3");
  EXPECT_EQ(screen->ChildEntry()["startingWorld"], 25);
}

TEST_F(HomeFlowsTest, TheFirstChildOfANewParentGetsAGroupNamedAfterTheParent) {
  SetParent();
  // The steps in order: the list is empty, so a group is made, its id g1 goes into the roster
  // path, and then the profile is read.
  Stage("/user/p1/group", 200, "[]");
  Stage("/group", 201, R"({"_id":"g1","groupName":"Robin Reed's Group"})");
  Stage("/group/g1/roster", 200, R"({"_id":"g1","roster":[]})");
  Stage("/user", 200, R"({"_id":"p1","userType":"Parent","firstName":"Robin","lastName":"Reed"})");
  auto* screen = Open<AddChildScreen>("GoTo_AddChild");
  ASSERT_NE(screen, nullptr);
  screen->playerFirstName->SetText("Ada");
  screen->playerLastName->SetText("Reed");
  // Option 2 is sent as grade "1" and selects world 13, as in the roster body below.
  screen->playerGrade->SetValue(2);
  screen->AddPlayerButton();
  // Checked before another frame runs: the button has to go off at once, or a second press could
  // post the child twice.
  EXPECT_FALSE(screen->submitButton->interactable);
  Settle();
  auto made = To("POST", "/group");
  ASSERT_EQ(made.size(), 1u);
  // Bodies are compared as text, so field order and defaults count too.
  EXPECT_EQ(made[0].body, R"({"active":true,"gradeList":[],"groupName":"Robin Reed's Group"})");
  auto roster = To("POST", "/group/g1/roster");
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].body, R"([{"grade":"1","existing":false,"firstName":"Ada","lastName":"Reed","schools":{},)"
                            R"("userType":"Player","startingWorld":13}])");
  // The id is kept, so that a later child can use this group without listing again.
  EXPECT_EQ(Lumora::API::GroupAPI::groupID, "g1");
  EXPECT_TRUE(Logged("SWITCH VIEW: ChildSelect"));
}

TEST_F(HomeFlowsTest, AParentsOwnRosterEntryGetsNoCardAndTheCardsStayContiguous) {
  SetParent();
  // Two groups, and the parent stands between the children in the second, so both a wrong choice
  // of group and a gap in the cards would show.
  Stage("/user/p1/group", 200,
        R"([{"_id":"g0","roster":[]},{"_id":"g1","roster":[)"
        R"({"userType":"Player","firstName":"Ada","lastName":"Reed","username":"ada","iconPassword":"1,2"},)"
        R"({"userType":"Parent","firstName":"Robin","lastName":"Reed","username":"robin"},)"
        R"({"userType":"Player","firstName":"Ben","lastName":"Reed","username":"ben","iconPassword":"3,4"}]}])");
  auto* select = Open<ChildSelectScreen>("GoTo_ChildSelect");
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(StepUntil([&] { return select->cardsShown() == 2; }));
  Object* content = select->scrollContent.get();
  auto x = [&](const char* name) { return RectTransform::Of(*content->FindChild(name))->anchoredPosition.x; };
  // Cards are 475 apart: 95, 570, 1045. Had the parent's entry used up a place, Ben would be at
  // 1045 and the add button further on.
  EXPECT_FLOAT_EQ(x("childCard0"), 95);
  EXPECT_FLOAT_EQ(x("childCard1"), 570);
  EXPECT_FLOAT_EQ(x("addPlayerButton"), 1045);
  EXPECT_EQ(content->FindChild("childCard2"), nullptr);
  EXPECT_EQ(content->FindChild("childCard1/cardName")->GetComponent<Text>()->text, "Ben Reed");
  EXPECT_EQ(Lumora::API::GroupAPI::groupID, "g1") << "the last group is the family's";
}

TEST_F(HomeFlowsTest, AThirdChildIsPostedAfterTheTwoShown) {
  SetParent();
  Stage("/user/p1/group", 200,
        R"([{"_id":"g1","roster":[)"
        R"({"userType":"Player","firstName":"Ada","lastName":"Reed","username":"ada","iconPassword":"1,2"},)"
        R"({"userType":"Player","firstName":"Ben","lastName":"Reed","username":"ben","iconPassword":"3,4"}]}])");
  Stage("/group/g1/roster", 200, "{}");
  Stage("/user", 200, R"({"_id":"p1","userType":"Parent"})");
  auto* select = Open<ChildSelectScreen>("GoTo_ChildSelect");
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(StepUntil([&] { return select->cardsShown() == 2; }));

  auto* add = Open<AddChildScreen>("GoTo_AddChild");
  ASSERT_NE(add, nullptr);
  add->playerFirstName->SetText("Cy");
  add->playerLastName->SetText("Reed");
  add->AddPlayerButton();
  Settle();
  // The group known from child select is used as it is: no second list
  // before the roster goes out (child select lists again once it reopens).
  std::string asked;
  // Counts lists up to the first roster post; the flag stops the count from there on.
  int listsBeforePost = 0;
  bool posted = false;
  for (const auto& r : server.Received()) {
    asked += " " + r.method + " " + r.target;
    if (r.target == "/group/g1/roster") posted = true;
    if (!posted && r.method == "GET" && r.target == "/user/p1/group") ++listsBeforePost;
  }
  EXPECT_EQ(listsBeforePost, 1) << asked;
  auto roster = To("POST", "/group/g1/roster");
  ASSERT_EQ(roster.size(), 1u);
  auto sent = nlohmann::json::parse(roster[0].body);
  // The post carries the whole roster, the two known children first and the new one last with
  // existing set to false.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["username"], "ada");
  EXPECT_EQ(sent[1]["username"], "ben");
  EXPECT_EQ(sent[2]["firstName"], "Cy");
  EXPECT_EQ(sent[2]["existing"], false);
}

TEST_F(HomeFlowsTest, EveryRefusedStepShowsItsDialogAndGivesTheButtonBack) {
  struct Case {
    const char* name;
    std::function<void()> stage;
    std::pair<std::string, std::string> dialog;
  };
  const std::vector<Case> cases = {
      {"no names", [] {}, {"Missing Fields", "Error adding Child. First name and last name are required."}},
      {"groups not listed", [&] { Stage("/user/p1/group", 500, R"({"message":"x"})"); },
       {"Error", "Error listing groups of users"}},
      {"group not made",
       [&] {
         Stage("/user/p1/group", 200, "[]");
         Stage("/group", 409, R"({"message":"too many"})");
       },
       {"Error", "Error creating group for user."}},
      {"roster refused",
       [&] {
         Stage("/user/p1/group", 200, R"([{"_id":"g1","roster":[]}])");
         Stage("/group/g1/roster", 400, R"({"message":"no"})");
       },
       {"Error", "Error adding child to group."}},
      {"profile not read",
       [&] {
         // The group list staged by the case before is still in force, so this case depends on the
         // order of the table.
         Stage("/group/g1/roster", 200, "{}");
         Stage("/user", 500, R"({"message":"no"})");
       },
       {"Error", "Error finding parent account."}},
  };
  SetParent();
  auto* screen = Open<AddChildScreen>("GoTo_AddChild");
  ASSERT_NE(screen, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A group id left by an earlier case would skip the listing step, and with it the refusal
    // under test.
    Lumora::API::GroupAPI::groupID.reset();
    c.stage();
    const bool names = std::string(c.name) != "no names";
    screen->playerFirstName->SetText(names ? "Ada" : "");
    screen->playerLastName->SetText(names ? "Reed" : "");
    screen->AddPlayerButton();
    Settle();
    EXPECT_EQ(Dialog(), c.dialog);
    EXPECT_TRUE(screen->submitButton->interactable);
    EXPECT_EQ(screen->firstNamePrompt->activeSelf(), !names);
    EXPECT_FALSE(Logged("SWITCH VIEW: ChildSelect"));
    // Otherwise the next case could read this dialog as its own.
    CloseDialog();
  }
}

TEST_F(HomeFlowsTest, RegistrationRefusalsSayWhatTheServiceSaid) {
  struct Case {
    int status;
    std::string body;
    std::string shown;
  };
  // Only a message field in the body is shown. The 409 has an error field instead and the 500 is
  // not JSON, so both end after the fixed text with its trailing space.
  const std::vector<Case> cases = {
      {400, R"({"message":"the password needs at least 8 characters"})",
       "Error creating parent account. the password needs at least 8 characters"},
      {409, R"({"error":"taken"})", "Error creating parent account. "},
      {500, "oops", "Error creating parent account. "},
  };
  auto* screen = Open<Marblemoor::RegisterParentScreen>("GoTo_RegisterUser");
  ASSERT_NE(screen, nullptr);
  screen->emailAddressInput->SetText("robin@example.org");
  screen->passwordInput->SetText("pw");
  for (const auto& c : cases) {
    Stage("/user/registeruser", c.status, c.body);
    screen->RegisterUser();
    EXPECT_FALSE(screen->submitButton->interactable);
    Settle();
    EXPECT_EQ(Dialog(), (std::pair<std::string, std::string>{"Error", c.shown}));
    EXPECT_TRUE(screen->submitButton->interactable);
    CloseDialog();
  }
  auto sent = To("POST", "/user/registeruser");
  ASSERT_FALSE(sent.empty());
  // One request went out per case; the first shows the email doubling as user name and the
  // untouched names going out empty.
  EXPECT_EQ(sent[0].body, R"({"avatar":"avatar-1","email":"robin@example.org","username":"robin@example.org",)"
                          R"("firstName":"","lastName":"","password":"pw","promoCode":"","receivePromotions":false,)"
                          R"("userType":"Parent"})");
}

TEST_F(HomeFlowsTest, ATeacherGoesToWorldSelectAndAParentToChildSelect) {
  // Planted once, before the first sign-in, to show that signing in wipes the preferences; the
  // second round finds it still gone.
  Prefs().SetString("codeList", "1,2,3%|%");
  for (const std::string type : {"Teacher", "Parent"}) {
    SCOPED_TRACE(type);
    Stage("/user/authenticate", 200, R"({"token":"tok"})");
    Stage("/user", 200, nlohmann::json{{"_id", "u1"}, {"userType", type}, {"firstName", "Pat"}}.dump());
    auto* screen = Open<Marblemoor::LoginScreen>("GoTo_Login");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->wrongPasswordDialog->activeSelf());
    screen->emailInput->SetText(type + "@example.org");
    screen->passwordInput->SetText("secret pw");
    screen->Login();
    Settle();
    // The wipe has to come before these values are written, as they are still there afterwards.
    EXPECT_EQ(Prefs().GetString("PlayerType"), "Home");
    EXPECT_EQ(Prefs().GetString("auth_token"), "tok");
    EXPECT_EQ(Prefs().GetString("auth_token_parent"), "tok");
    EXPECT_FALSE(Prefs().HasKey("codeList")) << "the device's preferences were not wiped";
    EXPECT_TRUE(Logged(type == "Teacher" ? "SWITCH VIEW: WorldSelect" : "SWITCH VIEW: ChildSelect"));
    // Just a parent is kept as localparent; the teacher comes first, before a parent has been kept
    // in this test.
    EXPECT_EQ(Lumora::API::UserAPI::localparent.has_value(), type == "Parent");
    // Logged searches everything recorded, so the lines are dropped to keep the first round's view
    // change out of the second.
    lines.clear();
  }
  // A refused sign-in shows the panel and nothing else.
  Stage("/user/authenticate", 401, R"({"message":"no"})");
  auto* screen = Open<Marblemoor::LoginScreen>("GoTo_Login");
  ASSERT_NE(screen, nullptr);
  screen->Login();
  Settle();
  EXPECT_TRUE(screen->wrongPasswordDialog->activeSelf());
  screen->ClosePopup();
  EXPECT_FALSE(screen->wrongPasswordDialog->activeSelf());
}

}  // namespace

namespace {

TEST_F(HomeFlowsTest, TheLandingScreenForgetsThePlayerNameAndWelcomes) {
  std::vector<std::string> phrases;
  Lumora::UI::ShellHooks::playPhrase = [&](const std::string& key) { phrases.push_back(key); };
  Prefs().SetString("playerName", "Ada");
  // Goes to another screen first, so that landing starts anew with the name and the hook in place.
  Open<Marblemoor::LoginScreen>("GoTo_Login");
  Lumora::UI::UIRouteController::getInstance()->InvokeRoute("GoTo_Landing");
  ASSERT_TRUE(StepUntil([&] { return game->engine().FindByName("LandingCanvas") != nullptr; }));
  Frames(3);
  EXPECT_TRUE(Prefs().HasKey("playerName"));
  // The fallback "unset" tells a stored empty name from a missing one: the key stays and its value
  // is cleared.
  EXPECT_EQ(Prefs().GetString("playerName", "unset"), "");
  EXPECT_EQ(phrases, std::vector<std::string>{"welcometoMM"});
  // The hook refers to the local phrases and must not outlive them.
  Lumora::UI::ShellHooks::playPhrase = nullptr;
}

}  // namespace
