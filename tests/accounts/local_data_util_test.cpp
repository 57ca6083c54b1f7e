// The remembered sign-in over a staged service: saving, resuming after a
// restart, converting a legacy record, signing out, and every failure of a
// resume ending in one log line.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "accounts/encryption.h"
#include "accounts/legacy_local_data.h"
#include "accounts/local_data_util.h"
#include "accounts/sign_in_file.h"
#include "service/api.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "service/user_api.h"
#include "shell/base64.h"
#include "tests/accounts/file_bytes.h"
#include "tests/accounts/game_fixture.h"
#include "tests/support/legacy_sign_in.h"
#include "tests/support/staged_server.h"

namespace {

using Marblemoor::LocalDataUtil;
using testsupport::Connection;
using testsupport::ReceivedRequest;


// A service that knows one account and answers its sign-in and profile.
class RememberedSignInTest : public accountstest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Answers a sign-in. A body that is not JSON parses to a discarded value instead of throwing,
    // and is_object turns it away before its fields are read. With authStatus at 200 the name and
    // password decide between 200 and 401; another authStatus is sent back whatever the body says.
    // The token is "tok-of-" and the user name, so a test can tell whose it is.
    server.On("/user/authenticate", [this](Connection& c, const ReceivedRequest& r) {
      auto body = nlohmann::json::parse(r.body, nullptr, false);
      // The handlers hold the lock while they read the account, and SetAccount takes the same one,
      // so a new user name is not seen together with the old password.
      std::lock_guard lock(mu);
      if (authStatus == 200 && body.is_object() && body.value("username", "") == user &&
          body.value("password", "") == password)
        c.Answer(200, "OK", "application/json", R"({"token":"tok-of-)" + user + "\"}");
      else
        c.Answer(authStatus == 200 ? 401 : authStatus, "No", "application/json", R"({"message":"Wrong password"})");
    });
    server.On("/user", [this](Connection& c, const ReceivedRequest& r) {
      std::lock_guard lock(mu);
      const std::string* auth = r.Header("Authorization");
      // The header has to be the bare token with nothing before it. A token of an earlier account
      // fails here once SetAccount has changed the user.
      if (meStatus != 200 || !auth || *auth != "tok-of-" + user) {
        c.Answer(meStatus == 200 ? 401 : meStatus, "No", "application/json", R"({"message":"Whoops!"})");
        return;
      }
      c.Answer(200, "OK", "application/json",
               nlohmann::json{{"_id", "u1"}, {"userType", userType}, {"username", user}, {"firstName", "Pat"}}.dump());
    });
  }

  LocalDataUtil* Util() { return LocalDataUtil::getInstance(); }
  // Steps until every request is answered and a few frames more.
  void Settle() {
    ASSERT_TRUE(StepUntil([] { return Lumora::API::API::getInstance()->pendingCount() == 0; }));
    Frames(5);
  }
  // Requests to the account routes (the network check's probes left out).
  size_t UserRequests() const {
    size_t n = 0;
    // Matching the beginning of the target counts both the sign-in and the profile request.
    for (const auto& r : server.Received())
      if (r.target.rfind("/user", 0) == 0) ++n;
    return n;
  }
  // The bodies are in the order of arrival, so back() is the latest sign-in.
  std::vector<std::string> AuthBodies() const {
    std::vector<std::string> out;
    for (const auto& r : server.Received())
      if (r.target == "/user/authenticate") out.push_back(r.body);
    return out;
  }
  // The type falls back to Parent when left out, so a call with two arguments also undoes an
  // earlier Teacher.
  void SetAccount(std::string u, std::string p, std::string type = "Parent") {
    std::lock_guard lock(mu);
    user = std::move(u);
    password = std::move(p);
    userType = std::move(type);
  }

  testsupport::StagedServer server;
  std::mutex mu;
  std::string user = "parent@example.org", password = "correct horse", userType = "Parent";
  // 200 means "answer by the account"; any other value is sent as the status, which lets a test
  // stage a service that fails.
  int authStatus = 200, meStatus = 200;
};

// Saves a sign-in, restarts, and follows the resume through the sign-in request, the profile and
// the first screen. The account type in the profile decides that screen: child select for a
// parent, world select for a teacher.
TEST_F(RememberedSignInTest, SavedSignInIsResumedAfterARestartByAccountKind) {
  struct Case {
    std::string type;
    std::string screen;
  };
  for (const Case& c : {Case{"Parent", "ChildSelect"}, Case{"Teacher", "WorldSelect"}}) {
    SCOPED_TRACE(c.type);
    // Takes away the record of the round before, so the second start does not resume the first
    // account.
    std::filesystem::remove(signInFile());
    SetAccount(c.type + "@example.org", "pw of " + c.type, c.type);
    Start(server.Root());
    Util()->Save(user, password);
    EXPECT_EQ(Prefs().GetString("PlayerType"), "Home");
    EXPECT_TRUE(Util()->data.loadOnStart);
    // The data in memory holds cipher text as well, so it is decrypted before it is compared.
    EXPECT_EQ(Marblemoor::Encryption::Decrypt(*Util()->data.password), password);

    int worldResets = 0;
    // The server keeps the requests of both rounds, so only growth since this point shows that the
    // restart asked for anything.
    const size_t before = UserRequests();
    Restart();
    // Set before Settle waits for the answers of the resume. A teacher has to bring one call, a
    // parent none.
    Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld = [&] { ++worldResets; };
    Settle();
    ASSERT_GT(UserRequests(), before);
    const auto auth = nlohmann::json::parse(AuthBodies().back());
    EXPECT_EQ(auth, (nlohmann::json{{"username", user}, {"password", password}}));
    EXPECT_TRUE(Logged("SWITCH VIEW: " + c.screen));
    EXPECT_EQ(Lumora::API::APIUtils::getCurrentAuthToken(), "tok-of-" + user);
    // After a resume the current token and the parent token are the same one.
    EXPECT_EQ(Lumora::API::APIUtils::getParentAuthToken(), "tok-of-" + user);
    EXPECT_EQ(Prefs().GetString("PlayerType"), "Home");
    // A parent is kept as the local parent and no player is set until a child is chosen. A teacher
    // is the player at once, so the two branches expect opposite things.
    if (c.type == "Parent") {
      ASSERT_TRUE(Lumora::API::UserAPI::localparent);
      EXPECT_EQ((*Lumora::API::UserAPI::localparent)["userType"], "Parent");
      EXPECT_FALSE(Lumora::API::Player::GetJson());
      EXPECT_EQ(worldResets, 0);
    } else {
      EXPECT_FALSE(Lumora::API::UserAPI::localparent);
      ASSERT_TRUE(Lumora::API::Player::GetJson());
      EXPECT_EQ((*Lumora::API::Player::GetJson())["userType"], "Teacher");
      EXPECT_EQ(worldResets, 1);
    }
    // The hook holds a reference to worldResets, which ends with this round, so it must be cleared
    // before then.
    Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld = nullptr;
  }
}

TEST_F(RememberedSignInTest, EveryFailedResumeEndsWithOneLogLineAndNoSignIn) {
  Start(server.Root());
  Util()->Save(user, password);
  // The bytes of a good record; cases put them back to start from a readable file and spoil
  // something else.
  const std::string good = accountstest::FileBytes(signInFile());
  std::string tampered = good;
  tampered[tampered.size() / 2] ^= 0x20;
  // This password text is made from forty x for the same user, so it is well formed but lacks the
  // marker that the decryption looks for.
  testsupport::LegacyLayout noMarker;
  noMarker.passwordText = testsupport::LegacyCipherText(std::string(40, 'x'), user);
  // line is compared as a beginning, because some messages go on with a reason. asksService tells
  // whether the resume gets as far as a request or ends at the file.
  struct Case {
    const char* name;
    std::function<void()> stage;
    std::string line;  // the one line, or its beginning
    bool asksService;
  };
  auto write = [this](const std::string& bytes) { std::ofstream(signInFile(), std::ios::binary | std::ios::trunc) << bytes; };
  // The order matters at the end: the last case deletes the keys, after which the good bytes can
  // no longer be opened, so cases that write them must come before it.
  const std::vector<Case> cases = {
      {"no file", [&] { std::filesystem::remove(signInFile()); }, "Local data file does not exist!", false},
      {"no password", [&] { write(testsupport::LegacySignInFile(user, std::nullopt, true)); }, "Local data does not exist!",
       false},
      {"no user name", [&] { write(testsupport::LegacySignInFile(std::nullopt, std::string("pw"), true)); },
       "Local data does not exist!", false},
      {"a changed byte", [&] { write(tampered); }, "Local data file cannot be read: ", false},
      {"a legacy text without the marker", [&] { write(testsupport::LegacySignInFile(user, std::string("x"), true, noMarker)); },
       "ERROR: could not decrypt properly", false},
      {"a wrong password",
       [&] {
         write(good);
         SetAccount(user, "changed since");
       },
       "Saved user not applicable!!!", true},
      {"a profile that does not come", [&] { write(good); meStatus = 500; }, "error, unable to get user for token", true},
      {"a file of another key store",
       [&] {
         write(good);
         std::filesystem::remove_all(tmp / "keys");
       },
       "Local data file cannot be read: ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this preference the restart resumes nothing, so the Load below is the only resume
    // that is measured.
    Prefs().DeleteKey("PlayerType");  // nothing is resumed at start
    Restart();
    Settle();
    // Undoes what the case before may have changed: the account's password, the profile status and
    // the stored token. It has to come before stage(), which sets up this case's own trouble.
    SetAccount("parent@example.org", "correct horse");
    meStatus = 200;
    Prefs().DeleteKey("auth_token");
    c.stage();
    // Both marks are taken after staging, so only the requests and log lines of Load are counted.
    const size_t requests = UserRequests();
    const size_t mark = lines.size();
    Util()->Load();
    Settle();
    const auto said = LinesSince(mark);
    // Neither silence nor a second line is accepted, and the message shows the first and the last
    // line that came.
    ASSERT_EQ(said.size(), 1u) << (said.empty() ? "nothing" : said[0] + " / " + said.back());
    EXPECT_EQ(said[0].rfind(c.line, 0), 0u) << said[0];
    // Also catches the opposite slip: a record that cannot be used must not lead to a request at
    // all.
    EXPECT_EQ(UserRequests() > requests, c.asksService);
    EXPECT_FALSE(Lumora::API::UserAPI::localparent);
    // Checked only where the service was not asked, since in the profile case the sign-in has
    // already been answered with a token when the failure comes.
    if (!c.asksService) {
      EXPECT_EQ(Prefs().GetString("auth_token"), "");
    }
    if (std::string(c.name) == "a file of another key store") {
      // The record could still be opened with the right keys, so a failed read must leave its
      // bytes alone.
      EXPECT_EQ(accountstest::FileBytes(signInFile()), good) << "the unreadable record was changed";
    }
  }
}

TEST_F(RememberedSignInTest, LegacyRecordSignsInAndIsThenInTheProtectedForm) {
  const std::string forty = "a.very.long.parent.name.of.forty@mail.io";
  // Guards the test's own data, so an edit to the name cannot quietly change its length.
  ASSERT_EQ(forty.size(), 40u);
  // The password holds letters outside ASCII, which must come through the legacy decryption and
  // the new encryption byte for byte.
  SetAccount(forty, "pässwörd of old");
  testsupport::LegacyLayout layout;
  layout.referencedStrings = true;
  layout.order = {"loadOnStart", "password", "username"};
  // The file is laid down before the first start, so its folder may not exist yet.
  std::filesystem::create_directories(dataDir());
  std::ofstream(signInFile(), std::ios::binary) << testsupport::LegacySignInFile(user, password, true, layout);
  Start(server.Root());
  // Set only after the first start, so the resume belongs to the restart. The single sign-in
  // request counted below confirms that.
  Prefs().SetString("PlayerType", "Home");
  Restart();
  Settle();
  ASSERT_EQ(AuthBodies().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(AuthBodies()[0]), (nlohmann::json{{"username", user}, {"password", password}}));
  EXPECT_TRUE(Logged("SWITCH VIEW: ChildSelect"));
  const std::string now = accountstest::FileBytes(signInFile());
  // The marker at the start of the file shows that the record was rewritten, before its contents
  // are looked at.
  EXPECT_EQ(now.rfind("MMSIGNIN", 0), 0u);
  Marblemoor::SignInRead read = Marblemoor::SignInFile::Read(signInFile().string());
  ASSERT_EQ(read.status, Marblemoor::SignInRead::Status::Read) << read.error;
  EXPECT_EQ(read.form, Marblemoor::SignInForm::Protected);
  EXPECT_EQ(read.data.username, forty);
  EXPECT_TRUE(read.data.loadOnStart);
  // The converted record must still give the old password, or the second start would be refused by
  // the service.
  EXPECT_EQ(Marblemoor::Encryption::Decrypt(*read.data.password), password);
  // And the next start signs in from the protected record.
  Restart();
  Settle();
  // One more request and not two: the second start signs in once, from the rewritten file.
  EXPECT_EQ(AuthBodies().size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(AuthBodies()[1]), (nlohmann::json{{"username", user}, {"password", password}}));
}

TEST_F(RememberedSignInTest, SignOutKeepsTheRecordForTheNextResume) {
  // A parent signed in in an earlier run; a student of the same device signs out in this one.
  Start(server.Root());
  Util()->Save(user, password);
  // A Student is not resumed at start, so the saved record stays on disk and is not loaded into
  // memory.
  Prefs().SetString("PlayerType", "Student");
  Restart();
  EXPECT_FALSE(Util()->data.username);
  // Nothing is in memory at this point, so Forget has to work from the file. It clears loadOnStart
  // and keeps the name and the password; writing out the empty data instead would lose both.
  Util()->Forget();
  Marblemoor::SignInRead read = Marblemoor::SignInFile::Read(signInFile().string());
  ASSERT_EQ(read.status, Marblemoor::SignInRead::Status::Read);
  EXPECT_EQ(read.data.username, user);
  EXPECT_FALSE(read.data.loadOnStart);
  EXPECT_EQ(Marblemoor::Encryption::Decrypt(*read.data.password), password);
  // The back step of world select resumes right after a sign-out.
  Util()->Load();
  Settle();
  EXPECT_TRUE(Logged("SWITCH VIEW: ChildSelect"));

  // A legacy record is converted by a sign-out too, never written back half.
  std::ofstream(signInFile(), std::ios::binary | std::ios::trunc)
      << testsupport::LegacySignInFile(user, password, true);
  Restart();
  Util()->Forget();
  read = Marblemoor::SignInFile::Read(signInFile().string());
  ASSERT_EQ(read.status, Marblemoor::SignInRead::Status::Read);
  // Forget must change the form and the flag in one go and keep a password that still decrypts.
  EXPECT_EQ(read.form, Marblemoor::SignInForm::Protected);
  EXPECT_FALSE(read.data.loadOnStart);
  EXPECT_EQ(Marblemoor::Encryption::Decrypt(*read.data.password), password);
  // With no file a sign-out writes nothing.
  std::filesystem::remove(signInFile());
  Restart();
  Util()->Forget();
  // An empty record must not be created, as a later start would find a file without a user in it.
  EXPECT_FALSE(std::filesystem::exists(signInFile()));
}

}  // namespace

namespace {

// Two digits for each byte, high half first: af becomes "a" and then "f". The bytes are taken as
// unsigned, because a negative char would index outside the digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) (out += digits[b >> 4]) += digits[b & 15];
  return out;
}

// Takes one record through conversion, resume, sign-out and a failed read, then searches all that
// was logged for pieces of each secret in the forms it could have been printed in.
TEST_F(RememberedSignInTest, NoPasswordKeyNonceOrCiphertextReachesTheLog) {
  // Drops the entries of earlier tests, which might hold the same text and fail this one.
  platform::Log::ClearRecent();
  std::vector<std::string> secrets = {password, "tok-of-" + user};
  // A legacy record converted, resumed, signed out, resumed again, then
  // spoiled and resumed once more.
  std::filesystem::create_directories(dataDir());
  const std::string legacy = testsupport::LegacySignInFile(user, password, true);
  std::ofstream(signInFile(), std::ios::binary) << legacy;
  Start(server.Root());
  Prefs().SetString("PlayerType", "Home");
  Restart();
  Settle();
  // Kept before Forget rewrites the file, as this is the record that is taken apart below.
  const std::string file = accountstest::FileBytes(signInFile());
  ASSERT_EQ(file.rfind("MMSIGNIN", 0), 0u);
  Util()->Forget();
  Util()->Load();
  Settle();
  std::string spoiled = accountstest::FileBytes(signInFile());
  // Index 20 lies behind the marker, so the file still looks like a protected record and fails on
  // its contents, the path most likely to log what it was given.
  spoiled[20] ^= 1;
  std::ofstream(signInFile(), std::ios::binary | std::ios::trunc) << spoiled;
  Util()->Load();
  Settle();
  // Proves that a resume really took place, so the search does not run over a log in which nothing
  // happened.
  EXPECT_TRUE(Logged("SWITCH VIEW: ChildSelect"));

  Marblemoor::SignInRead now = Marblemoor::SignInFile::Parse(file);
  ASSERT_EQ(now.status, Marblemoor::SignInRead::Status::Read);
  // Skips the eight letters of the marker and one byte after them, leaving the sealed part.
  const std::string sealed = file.substr(9);
  const std::string key = accountstest::FileBytes(tmp / "keys" / "sign-in.key");
  ASSERT_EQ(key.size(), 32u);
  for (const std::string& bytes : {sealed, sealed.substr(0, 12), key, *Lumora::UI::Base64Decode(*now.data.password),
                                   Lumora::UI::Base64Decode(*now.data.password)->substr(0, 12)}) {
    // Sixteen hex digits stand for the first 8 bytes, and sixteen Base64 characters for the first
    // 12. Searching for short beginnings also finds a value that was logged cut off.
    secrets.push_back(Hex(bytes).substr(0, 16));
    secrets.push_back(Lumora::UI::Base64Encode(bytes).substr(0, 16));
  }
  // The key is looked for as raw bytes too, since it could be written without any encoding.
  secrets.push_back(key.substr(0, 8));
  secrets.push_back(now.data.password->substr(0, 16));
  Marblemoor::LegacyRead old = Marblemoor::ReadLegacyLocalData(legacy);
  ASSERT_TRUE(old.ok);
  // The cipher text of the legacy record counts as a secret as well, because the conversion
  // handles it.
  secrets.push_back(old.data.password->substr(0, 16));

  size_t checked = 0;
  for (const auto& line : lines) {
    ++checked;
    for (const auto& secret : secrets) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
  // The log's own store of recent entries is searched too, with its stack traces, which the
  // collected lines do not cover.
  for (const auto& entry : platform::Log::Recent())
    for (const auto& secret : secrets) EXPECT_EQ((entry.text + entry.stackTrace).find(secret), std::string::npos);
  // With no lines the loop above would pass without checking anything, so a minimum is asked for.
  EXPECT_GT(checked, 5u);
}

}  // namespace
