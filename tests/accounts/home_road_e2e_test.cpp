// The home road played as a family would, against the reference service:
// a parent registers through the parent gate, adds two children, a child
// signs in; the next start lands on child select without typing; a legacy
// sign-in file from an earlier release signs in and is left protected.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "accounts/home/child_select_screen.h"
#include "accounts/local_data_util.h"
#include "accounts/sign_in_file.h"
#include "accounts/skill_testing_question.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "service/api.h"
#include "service/player.h"
#include "service/user_api.h"
#include "shell/ui_controller.h"
#include "tests/accounts/game_fixture.h"
#include "tests/accounts/screen_shots.h"
#include "tests/support/legacy_sign_in.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"

namespace {

using namespace platform;
using testsupport::QueryStore;

// Runs the real service binary beside the game and drives the game by stepped frames and pushed
// input events, so a test sees what a finger and a keyboard would bring about. A test calls Boot
// first, because the game needs the address of the service that SetUp started. The helpers wait
// for a screen, an object or an answer before they act. A failed ASSERT inside a helper leaves
// only that helper; the test body goes on with its next step.
class HomeRoadEndToEnd : public accountstest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // GTEST_SKIP returns from SetUp and the test body is not run. TearDown still runs, and
    // resetting the empty service pointer there does nothing.
    if (!std::filesystem::exists(testsupport::ServiceBinary())) GTEST_SKIP() << "marblemoor-service is not built";
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The data
    // folder lies in the fixture's temporary folder, where Store() looks for the database.
    service = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--host", "127.0.0.1", "--port", "0", "--data-dir", (tmp / "service").string()});
    ASSERT_GT(service->WaitListening(std::chrono::seconds(60)), 0) << service->Stderr();
  }
  void TearDown() override {
    // The game goes before the service it talks to, and also before the fixture's members, since
    // it may still hold the pointer to offscreen.
    game.reset();
    service.reset();
    GameFixture::TearDown();
  }
  void Boot() {
    Start(service->BaseUrl());
    // The settings are copied, changed in one field and installed again for the engine of the game
    // just started. With no current instance there is nothing to adjust.
    if (auto* r = Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;  // frames run far ahead of the wall clock
      Reachability::Install(game->engine(), settings);
    }
  }
  // The tests query this database file directly, so they see what was stored and not what the
  // service says about it.
  std::filesystem::path Store() const { return tmp / "service" / "marblemoor.db"; }

  // The screen is loaded and has run its start steps.
  bool SceneUp(const std::string& name) {
    // A scene found by name is not enough: it may be on its way out, or a view switch may still be
    // running, which curAsync shows. The last two frames run whatever the result, and the caller
    // has to assert on it.
    const bool up = StepUntil([&] {
      Scene* s = game->engine().sceneByName(name);
      return s && !s->isUnloading() && !Lumora::UI::UIController::curAsync;
    });
    Frames(2);
    return up;
  }
  // A press on the object's middle, as a finger would make it.
  void Press(const std::string& name) {
    Object* target = nullptr;
    // The object is looked up again at each step, so one that appears later is found too. The
    // lambda stores the pointer, so target is not null once the wait has succeeded.
    ASSERT_TRUE(StepUntil([&] { return (target = game->engine().FindByName(name)) && target->activeInHierarchy(); }))
        << "no " << name;
    Vec2 at = RectTransform::Of(*target)->CanvasRect().Center();
    // The hit test may return a label or picture inside the button, so the loop climbs the parents
    // until it meets the target. If nothing is hit the loop does not run and the message says
    // "nothing".
    Object* hit = game->ui().HitTest(at);
    bool within = false;
    for (Object* o = hit; o; o = o->parent()) within = within || o == target;
    ASSERT_TRUE(within) << name << " is covered by " << (hit ? hit->name() : "nothing");
    // Down and up are pushed in separate frames, so the press is seen as held for one frame and
    // then let go.
    game->ui().input().Push({InputEvent::Kind::PointerDown, at, {}});
    Frames(1);
    game->ui().input().Push({InputEvent::Kind::PointerUp, at, {}});
    Frames(2);
  }
  void Type(const std::string& field, const std::string& text) {
    // The press comes first to give the field the focus; the text event itself names no field and
    // carries the whole string at once.
    Press(field);
    game->ui().input().Push({InputEvent::Kind::Text, {}, text});
    Frames(1);
  }
  // The grown-up works the question out and taps it in on the keypad.
  void AnswerTheGate() {
    Marblemoor::SkillTestingQuestion* q = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (q = game->engine().FindFirstOfType<Marblemoor::SkillTestingQuestion>()); }));
    Frames(2);
    // The product is typed digit by digit: for 6 and 7 it is 42, so "key4" is pressed and then
    // "key2". The factors are read from the live question, so the helper works whatever numbers it
    // shows.
    for (char d : std::to_string(q->one * q->two)) Press("key" + std::string(1, d));
    Press("confirmButton");
  }
  // Waits for every request to be answered.
  void Settle() {
    // The count covers requests still unanswered. The frames after it give the screens time to act
    // on the last answers.
    ASSERT_TRUE(StepUntil([] { return Lumora::API::API::getInstance()->pendingCount() == 0; }));
    Frames(3);
  }
  // Gives -1 when no child select screen exists, so a count of 0 really means a screen without
  // child cards.
  int Cards() {
    auto* screen = game->engine().FindFirstOfType<Marblemoor::ChildSelectScreen>();
    return screen ? screen->cardsShown() : -1;
  }

  std::unique_ptr<testsupport::ServiceProcess> service;
  // The game is given a plain pointer to this presenter, so it has to live as long as the game
  // uses it.
  platform::sdl::OffscreenPresenter offscreen;
};

TEST_F(HomeRoadEndToEnd, AParentRegistersAddsTwoChildrenAndAChildSignsIn) {
  Boot();
  // The presenter is needed for the SaveShots calls; it is taken off again before the restart.
  game->SetPresenter(&offscreen);
  ASSERT_TRUE(SceneUp("Landing"));
  Press("teacherLoginButton");
  AnswerTheGate();
  ASSERT_TRUE(SceneUp("LogIn"));
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "home-login"));
  Press("registerButton");
  ASSERT_TRUE(SceneUp("RegisterUser"));
  // The gate was answered on the way to the log-in screen, so registering must not ask again.
  EXPECT_EQ(game->engine().FindFirstOfType<Marblemoor::SkillTestingQuestion>(), nullptr);
  Type("firstNameInput", "Robin");
  Type("lastNameInput", "Reed");
  Type("emailAddressInput", "robin@example.org");
  Type("passwordInput", "a good password");
  Press("marketingOptin");
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "home-register"));
  Press("submitButton");
  ASSERT_TRUE(SceneUp("AddChild"));
  // AddChild can be up before the last answers are in. Adding a child needs the new parent's
  // sign-in, so those are waited for.
  Settle();

  // The first child: the parent has no group yet.
  Type("playerFirstName", "Ada");
  Type("playerLastName", "Reed");
  for (int i = 0; i < 2; ++i) Press("playerGradeNext");  // grade "1": world 13
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "home-add-child"));
  Press("submitButton");
  ASSERT_TRUE(SceneUp("ChildSelect"));
  // The cards may come later than the screen, so the count is waited for and not read once.
  ASSERT_TRUE(StepUntil([&] { return Cards() == 1; }));

  // The second child, through the add-child card and the gate again.
  Press("addPlayerButton");
  AnswerTheGate();
  ASSERT_TRUE(SceneUp("AddChild"));
  Type("playerFirstName", "Ben");
  Type("playerLastName", "Reed");
  for (int i = 0; i < 6; ++i) Press("playerGradeNext");  // "3+" and no further: world 25
  Press("submitButton");
  ASSERT_TRUE(SceneUp("ChildSelect"));
  ASSERT_TRUE(StepUntil([&] { return Cards() == 2; }));
  Frames(5);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "home-child-select"));

  // What reached the service's store.
  auto parent = QueryStore(Store(), "SELECT id, user_type, first_name, last_name, receive_promotions FROM users "
                                    "WHERE username = 'robin@example.org'");
  // Columns come back as strings in the order of the SELECT, so parent[0][0] is the id that the
  // next query is built from.
  ASSERT_EQ(parent.size(), 1u);
  EXPECT_EQ(parent[0][1], "Parent");
  EXPECT_EQ(parent[0][2], "Robin");
  EXPECT_EQ(parent[0][4], "1");
  auto groups = QueryStore(Store(), "SELECT id, name FROM groups WHERE owner_id = '" + parent[0][0] + "'");
  // One group for two children: the second child joined the group that the first one brought
  // about.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0][1], "Robin Reed's Group");
  auto children = QueryStore(Store(), "SELECT u.first_name, u.user_type, u.grade, u.starting_world, u.id FROM "
                                      "group_members m JOIN users u ON u.id = m.user_id WHERE m.group_id = '" +
                                          groups[0][0] + "' ORDER BY m.position");
  ASSERT_EQ(children.size(), 2u);
  // The id cannot be known beforehand, so the row's own value stands in the expected vector and
  // the comparison really covers the first four columns.
  EXPECT_EQ(children[0], (std::vector<std::string>{"Ada", "Player", "1", "13", children[0][4]}));
  // The choice shown as "3+" is stored as plain "3".
  EXPECT_EQ(children[1], (std::vector<std::string>{"Ben", "Player", "3", "25", children[1][4]}));

  // Ada taps her card.
  Press("childCard0");
  Settle();
  EXPECT_TRUE(Logged("SWITCH VIEW: WorldSelect"));
  ASSERT_TRUE(Lumora::API::Player::GetJson());
  EXPECT_EQ((*Lumora::API::Player::GetJson())["firstName"], "Ada");
  EXPECT_FALSE(QueryStore(Store(), "SELECT 1 FROM sessions WHERE user_id = '" + children[0][4] + "'").empty());
  EXPECT_EQ(Prefs().GetString("PlayerType"), "Home");

  // The next start: straight to child select, nobody types anything.
  game->SetPresenter(nullptr);
  // The file and the preferences of the first run are kept, and from these the second run has to
  // find its way to child select.
  Restart();
  ASSERT_TRUE(SceneUp("ChildSelect"));
  ASSERT_TRUE(StepUntil([&] { return Cards() == 2; }));
  Marblemoor::SignInRead file = Marblemoor::SignInFile::Read(signInFile().string());
  ASSERT_EQ(file.status, Marblemoor::SignInRead::Status::Read);
  EXPECT_EQ(file.form, Marblemoor::SignInForm::Protected);
  EXPECT_EQ(file.data.username, "robin@example.org");

  // Searches each collected log line for the password typed at registration.
  for (const auto& line : lines) EXPECT_EQ(line.text.find("a good password"), std::string::npos) << line.text;
}

// Makes the account through the API and puts the legacy file in place by hand, so that the restart
// is the first to read it.
TEST_F(HomeRoadEndToEnd, ALegacySignInFileSignsInAndIsLeftProtected) {
  Boot();
  // An account made in an earlier release.
  nlohmann::ordered_json record = {{"avatar", "avatar-1"},       {"email", "old@example.org"},
                                   {"username", "old@example.org"}, {"firstName", "Olive"},
                                   {"lastName", "Oak"},             {"password", "older password"},
                                   {"promoCode", ""},               {"receivePromotions", false},
                                   {"userType", "Parent"}};
  int status = -1;
  // The callback runs while frames are stepped. The start value -1 tells "no answer yet" apart
  // from any HTTP status.
  Lumora::API::UserAPI::RegisterUser(record, [&](Lumora::API::HttpStatusCode s, nlohmann::json) { status = static_cast<int>(s); });
  ASSERT_TRUE(StepUntil([&] { return status >= 0; }));
  ASSERT_EQ(status, 201);
  // The last argument sets the record's loadOnStart flag. The file is truncated, so nothing of a
  // longer earlier one stays behind it.
  std::ofstream(signInFile(), std::ios::binary | std::ios::trunc)
      << testsupport::LegacySignInFile(std::string("old@example.org"), std::string("older password"), true);
  // The file did not come from Save, which would set this preference, so the test sets it itself.
  Prefs().SetString("PlayerType", "Home");

  Restart();
  ASSERT_TRUE(SceneUp("ChildSelect"));
  Settle();
  ASSERT_TRUE(Lumora::API::UserAPI::localparent);
  EXPECT_EQ((*Lumora::API::UserAPI::localparent)["firstName"], "Olive");
  Marblemoor::SignInRead file = Marblemoor::SignInFile::Read(signInFile().string());
  ASSERT_EQ(file.status, Marblemoor::SignInRead::Status::Read);
  EXPECT_EQ(file.form, Marblemoor::SignInForm::Protected);
  EXPECT_EQ(file.data.username, "old@example.org");
  // Read after Settle, so the 0 is not just a list still being waited for.
  EXPECT_EQ(Cards(), 0);  // no children yet: only the add-child card
}

}  // namespace
