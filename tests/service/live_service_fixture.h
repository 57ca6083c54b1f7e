#pragma once
// The game's service client against the real reference service: the
// service runs on a loopback port with the fixture game content and the
// demo accounts; the game runs headless over its curl transport.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "player_fixture.h"
#include "service/user_api.h"
#include "tests/support/demo_sheet.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"

namespace svctest {

class LiveService {
 public:
  explicit LiveService(std::vector<std::string> extraArgs = {}) {
    std::filesystem::copy(std::filesystem::path(MM_SOURCE_DIR) / "tests/support/game-content", dir_ / "content",
                          std::filesystem::copy_options::recursive);
    std::vector<std::string> args = {"--port", "0", "--data-dir", (dir_ / "data").string(), "--content",
                                     (dir_ / "content").string(), "--demo"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    process_ = std::make_unique<testsupport::ServiceProcess>(args);
    port_ = process_->WaitListening(std::chrono::seconds(30));
    // The sign-in sheet follows the listening line.
    if (port_ > 0)
      process_->WaitStdout([](const std::string& out) { return testsupport::ParseDemoSheet(out).Find("student", 3).has_value(); });
    sheet_ = testsupport::ParseDemoSheet(process_->Stdout());
  }
  bool ok() const { return port_ > 0 && sheet_.Find("student", 3).has_value(); }
  std::string Problem() { return "stdout: " + process_->Stdout() + "\nstderr: " + process_->Stderr(); }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const testsupport::DemoSheet& sheet() const { return sheet_; }
  testsupport::ServiceProcess& process() { return *process_; }
  std::vector<std::vector<std::string>> Query(const std::string& sql) const {
    return testsupport::QueryStore(dir_ / "data" / "marblemoor.db", sql);
  }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ServiceProcess> process_;
  int port_ = 0;
  testsupport::DemoSheet sheet_;
};

class LiveServiceFixture : public PlayerFixture {
 protected:
  virtual std::vector<std::string> ServiceArgs() { return {}; }

  void SetUp() override {
    service = std::make_unique<LiveService>(ServiceArgs());
    ASSERT_TRUE(service->ok()) << service->Problem();
    PlayerFixture::SetUp();
    Prefs().DeleteKey("auth_token");
  }
  void TearDown() override {
    PlayerFixture::TearDown();
    service.reset();
  }
  std::string ApiRoot() override { return service->Root(); }
  std::unique_ptr<platform::Http> MakeTransport() override { return platform::MakeCurlHttp(); }

  // Frames until done() holds; false when the wall-clock bound ran out.
  bool Await(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  // One request through a callback operation, waited for.
  Answer Ask(const std::function<void(Lumora::API::ResponseCallback)>& call) {
    std::optional<Answer> answer;
    call([&](Lumora::API::HttpStatusCode status, nlohmann::json body) { answer = Answer{status, std::move(body)}; });
    EXPECT_TRUE(Await([&] { return answer.has_value(); })) << "no answer";
    return answer.value_or(Answer{});
  }

  // Signs in as a demo account the way the game does: the sign-in route's
  // token is stored, then the profile is loaded. The token, or empty.
  std::string SignIn(const std::string& role, size_t n = 0) {
    auto account = service->sheet().Find(role, n);
    if (!account) return {};
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    user["username"] = account->username;
    user["password"] = account->secret;
    const Answer answer = Ask([&](auto cb) { Lumora::API::UserAPI::Authenticate(user, cb); });
    const std::string token = Lumora::API::APIUtils::retrieveToken(answer.body);
    if (static_cast<int>(answer.status) != 200 || token.empty()) return {};
    Lumora::API::APIUtils::setCurrentAuthToken(token);
    if (!LoadProfile()) return {};
    return token;
  }
  // Player::Init, waited for until its callback runs.
  bool LoadProfile() {
    bool loaded = false;
    Lumora::API::Player::Init([&] { loaded = true; });
    return Await([&] { return loaded; });
  }
  // The profile read was refused: no record, and the session dialog.
  void ExpectSessionExpired() {
    EXPECT_FALSE(Lumora::API::Player::GetJson().has_value());
    ASSERT_TRUE(Dialog()->isShowing());
    EXPECT_EQ(Dialog()->titleText->text, "Whoops!");
    EXPECT_EQ(Dialog()->bodyText->text, "Your session has expired, please sign back in.");
  }

  std::unique_ptr<LiveService> service;
};

}  // namespace svctest
