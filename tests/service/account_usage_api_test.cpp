// The usage log, the version check and read, the feedback upload and the
// class set-up form over a transport the test answers by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endpoint_fixture.h"
#include "platform/ui.h"
#include "service/feedback_api.h"
#include "service/group_api.h"
#include "service/health_check_api.h"
#include "service/log_api.h"
#include "service/player.h"
#include "service/version_api.h"
#include "shell/dialog_overlay.h"
#include "shell/shell_hooks.h"
#include "shell/widgets.h"

using namespace Lumora::API;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Checks the requests these calls put on the transport and what their answers change on screen, in
// the log and in shared state. A test makes the call, reads the last recorded request, ends it
// with http->Finish and steps a frame so the answer is handled. Some results land in static state
// (Player::_json, GroupAPI::groupID, the shell hooks) that outlives a test, so TearDown clears it.
// Logged looks for a message by its whole text, not by a fragment.
class AccountUsageApiTest : public svctest::EndpointFixture {
 protected:
  // The playWarning hook set by the health test captures a local of that test by reference, so it
  // must not survive into the next one.
  void TearDown() override {
    Player::Reset();
    GroupAPI::groupID.reset();
    Lumora::UI::ShellHooks::Reset();
    EndpointFixture::TearDown();
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : logLines)
      if (l.text == text) return true;
    return false;
  }
};

TEST_F(AccountUsageApiTest, AUsageLogCarriesTheUserOnlyWhenSignedInAndTheTokenWhenThereIsOne) {
  const struct {
    std::optional<json> profile;
    std::string token;
    ordered_json body;
  } cases[] = {
      {std::nullopt, "", ordered_json{{"action", "LOGGED_IN"}}},
      {json{{"username", "cleo"}}, "tok-9", ordered_json{{"user", {{"username", "cleo"}}}, {"action", "LOGGED_IN"}}},
  };
  for (const auto& c : cases) {
    Player::_json = c.profile;
    APIUtils::setCurrentAuthToken(c.token);
    LogAPI::LogAction("LOGGED_IN");
    ASSERT_FALSE(http->sent().empty());
    EXPECT_EQ(Last().method, "POST");
    EXPECT_EQ(Last().url, Url("/usage"));
    EXPECT_EQ(Body(Last()), c.body);
    EXPECT_EQ(Header(Last(), "Content-Type"), "application/json");
    // Without a token the header must be missing, not sent empty; with one, the token goes out
    // bare, with no scheme word before it.
    EXPECT_EQ(Header(Last(), "Authorization"), c.token.empty() ? std::nullopt : std::optional<std::string>(c.token));
    http->Finish(LastId(), 500, "{}");  // a failed log is not retried
    const size_t sent = SentCount();
    // Five frames give the failed answer time to be handled and a resend time to show in the
    // count.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(SentCount(), sent);
  }
}

TEST_F(AccountUsageApiTest, TheHealthAnswerWarnsOnlyAboveTheSupportedMajorVersion) {
  // The warning appears in the DialogOverlay instance, so a scene that builds one has to be loaded
  // before the first health answer.
  engine->RegisterScene("Dialogs", [](platform::Scene& s) {
    Lumora::UI::DialogOverlay::Build(Lumora::UI::MakeCanvas(s, "DialogCanvas", 10));
  });
  engine->LoadSceneNow("Dialogs");
  Frame();
  auto* dialog = Lumora::UI::DialogOverlay::getInstance();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> voice;
  Lumora::UI::ShellHooks::playWarning = [&](const std::string& key) { voice.push_back(key); };
  // Only the part before the first dot counts, and it must be digits alone: "12.1" gives 12 and
  // warns, "3.9.9" gives 3 and does not, "4x.0" is an error rather than 4. A missing version or
  // the bare number 4 is an error too.
  const struct {
    const char* answer;
    bool warns, parseError;
  } cases[] = {
      {R"({"version":"4.0.0"})", true, false},   {R"({"version":"12.1"})", true, false},
      {R"({"version":"3.9.9"})", false, false},  {R"({"version":"2.0.1-beta"})", false, false},
      {R"({"version":"0"})", false, false},      {R"({"version":"v4.0"})", false, true},
      {R"({"version":""})", false, true},        {R"({"version":"4x.0"})", false, true},
      {R"({"status":"ok"})", false, true},       {R"({"version":4})", false, true},
  };
  for (const auto& c : cases) {
    // Log, voice keys and dialog are emptied for each case, or a warning from an earlier one would
    // count for this one.
    logLines.clear();
    voice.clear();
    dialog->HideDialog();
    HealthCheckAPI::Health();
    ASSERT_FALSE(http->sent().empty());
    EXPECT_EQ(Last().method, "GET");
    EXPECT_EQ(Last().url, Url("/health"));
    http->Finish(LastId(), 503, c.answer);  // the status is not consulted
    Frame();
    EXPECT_EQ(dialog->isShowing(), c.warns) << c.answer;
    EXPECT_EQ(voice, c.warns ? std::vector<std::string>{"ohno"} : std::vector<std::string>{}) << c.answer;
    if (c.warns) {
      EXPECT_EQ(dialog->titleText->text, "WARNING");
      EXPECT_EQ(dialog->bodyText->text, HealthCheckAPI::kWarningText);
    }
    EXPECT_EQ(Logged("Cannot parse int from API health route version"), c.parseError) << c.answer;
  }
  // "OK" closes the warning.
  HealthCheckAPI::OnAnswer(json{{"version", "4.1"}});
  ASSERT_TRUE(dialog->isShowing());
  dialog->OnAffirmClicked();
  EXPECT_FALSE(dialog->isShowing());
}

TEST_F(AccountUsageApiTest, TheVersionReadSendsNoHeadersAndTheFeedbackUploadSendsNothing) {
  std::vector<svctest::Answer> answers;
  VersionAPI::GetVersion(Into(answers));
  EXPECT_EQ(Last().url, Url("/mm/version"));
  EXPECT_EQ(Last().method, "GET");
  EXPECT_TRUE(Last().headers.empty());
  http->Finish(LastId(), 200, R"({"version":"3.1.0"})");
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body, json::parse(R"({"version":"3.1.0"})"));

  const size_t sent = SentCount();
  FeedbackAPI::uploadFeedback({{"What did you like?", "the monsters"}}, "robin@example.org");
  Frame();
  EXPECT_EQ(SentCount(), sent);
  EXPECT_TRUE(Logged("uploadFeedback() has not been implemented"));
  // The sender's address must not reach the log, not even inside the message checked above.
  for (const auto& l : logLines) EXPECT_EQ(l.text.find("robin@example.org"), std::string::npos);
}

TEST_F(AccountUsageApiTest, FormLinesBecomeStudentAccounts) {
  // The first word becomes the first name and the rest the last name, which is left out for a
  // single word. Blank lines and a trailing \r are dropped, and the user name is the prefix and
  // the name joined with underscores.
  const ordered_json students = GroupAPI::StudentsFromLines("Ana Maria Lopez\nBo\n\r\n\nCy Dee\r\n", "Ab1+x", "dev-1");
  const ordered_json expected = ordered_json::parse(R"([
    {"userType":"Student","firstName":"Ana","lastName":"Maria Lopez","username":"Ab1+x_Ana_Maria_Lopez","devices":["dev-1"]},
    {"userType":"Student","firstName":"Bo","username":"Ab1+x_Bo","devices":["dev-1"]},
    {"userType":"Student","firstName":"Cy","lastName":"Dee","username":"Ab1+x_Cy_Dee","devices":["dev-1"]}
  ])");
  EXPECT_EQ(students, expected);
  const std::string a = GroupAPI::NewUserNamePrefix(), b = GroupAPI::NewUserNamePrefix();
  EXPECT_EQ(a.size(), 5u);
  EXPECT_NE(a, b);
  EXPECT_EQ(GroupAPI::DeviceIdentifier(), GroupAPI::DeviceIdentifier());
  // 16 bytes make six groups of three, the last one padded, and each group takes four characters:
  // 6 * 4 = 24.
  EXPECT_EQ(GroupAPI::DeviceIdentifier().size(), 24u);  // 16 random bytes in Base64
}

TEST_F(AccountUsageApiTest, TheFormMakesTheClassThenRegistersItsStudentsAndPostsThemAsTheRoster) {
  platform::Object* o = engine->CreateObjectIn(*engine->sceneByName("UI"), "Form");
  auto* nameField = o->AddComponent<platform::InputField>();
  auto* playersField = engine->CreateObjectIn(*engine->sceneByName("UI"), "Players")->AddComponent<platform::InputField>();
  auto* form = o->AddComponent<GroupAPI>();
  form->groupName = platform::MakeRef(nameField);
  form->players = platform::MakeRef(playersField);
  nameField->text = "Room 4";
  playersField->text = "Ana Lopez\nBo";

  form->createGroupFromForm();
  EXPECT_EQ(Last().url, Url("/group"));
  EXPECT_EQ(Body(Last()), ordered_json({{"groupName", "Room 4"}}));
  EXPECT_EQ(Header(Last(), "Authorization"), "tok-123");
  http->Finish(LastId(), 201, R"({"_id":"g7","groupName":"Room 4"})");
  Frame();
  // The id from the answer is kept because the roster address below is built from it:
  // /group/g7/roster.
  EXPECT_EQ(GroupAPI::groupID, "g7");
  EXPECT_TRUE(Logged("Status Code: 201 Created"));

  form->updateRosterFromForm();
  EXPECT_EQ(Last().url, Url("/user/register"));
  // Kept to show that the roster repeats the very accounts that were registered, user names
  // included.
  const ordered_json registered = Body(Last());
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_EQ(registered[0]["lastName"], "Lopez");
  http->Finish(LastId(), 201, "[]");
  Frame();
  EXPECT_EQ(Last().url, Url("/group/g7/roster"));
  EXPECT_EQ(Body(Last()), registered);
  http->Finish(LastId(), 200, "{}");
  Frame();
  EXPECT_TRUE(Logged("Status Code: 200 OK"));

  // A refused registration posts no roster.
  form->updateRosterFromForm();
  http->Finish(LastId(), 409, R"({"msg":"taken"})");
  // Counted after Finish but before the frame, since a roster would be sent only once the answer
  // is handled.
  const size_t sent = SentCount();
  Frame();
  EXPECT_EQ(SentCount(), sent);
  EXPECT_TRUE(Logged("Status Code: 409 Conflict"));
}

}  // namespace
