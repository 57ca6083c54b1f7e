/*
 * Runs the real service as a child process and talks to it over HTTP. The constructor copies the
 * content, picks the database and launches; launching waits for the port and then reads the demo
 * accounts from the service's output, which SignIn later uses. The arguments are kept, so a
 * restart or a peer comes up on the same data folder and database. Failures come back as values,
 * such as port 0, status 0 or an empty token, and it is up to the test to check them.
 */
#include "game_client.h"

#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/support/store_query.h"

namespace servertest {

using namespace std::chrono_literals;

// The ASSERT leaves only this helper, not the calling test. It must precede the lookup, since
// indexing a JSON value that is no object by name throws.
void ExpectRefusal(const Answer& answer, int status) {
  EXPECT_EQ(answer.status, status) << answer.text;
  ASSERT_TRUE(answer.body.is_object()) << answer.text;
  EXPECT_TRUE(answer.body["message"].is_string()) << answer.text;
}

GameService::GameService(std::vector<std::string> extraArgs, const std::string& engine)
    : args_(std::move(extraArgs)) {
  std::filesystem::copy(std::filesystem::path(MM_SOURCE_DIR) / "tests/support/game-content", contentDir(),
                        std::filesystem::copy_options::recursive);
  if (engine == "postgresql") {
    testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&skipReason_);
    // On this path nothing is launched: process_ stays null and port_ 0. A test must look at
    // skipReason() before it uses the process or calls Problem().
    if (!cluster) return;
    databaseUrl_ = cluster->NewDatabase();
    // Added to args_ rather than passed once, so that Restart and StartPeer reach the same
    // database.
    args_.push_back("--database");
    args_.push_back(databaseUrl_);
  }
  Launch();
}

std::vector<std::vector<std::string>> GameService::Query(const std::string& sql) {
  if (databaseUrl_.empty()) return testsupport::QueryStore(database(), sql);
  return testsupport::QueryPostgres(databaseUrl_, sql);
}

// The peers and the process are declared after dir_, so they are destroyed before the folder they
// work in.
GameService::~GameService() = default;

namespace {

std::vector<std::string> LaunchArgs(const testsupport::TempDir& dir, const std::filesystem::path& content,
                                    const std::vector<std::string>& extra) {
  // Port 0 lets the system pick a free port, so services can run side by side.
  std::vector<std::string> args = {"--port", "0", "--data-dir", (dir / "data").string(), "--content",
                                   content.string(), "--demo"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace

int GameService::StartPeer(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> args = LaunchArgs(dir_, contentDir(), args_);
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // The process is kept even if it fails to start, so peer(n) counts attempts and its output can
  // still be read.
  peers_.push_back(std::make_unique<testsupport::ServiceProcess>(args));
  return peers_.back()->WaitListening(std::chrono::seconds(30));
}

void GameService::Launch() {
  // The new process is started before the assignment destroys the old one, so callers must have
  // waited for the old one to exit. The port may differ after each launch.
  process_ = std::make_unique<testsupport::ServiceProcess>(LaunchArgs(dir_, contentDir(), args_));
  port_ = process_->WaitListening(std::chrono::seconds(30));
  sheet_ = {};
  // The sheet follows the listening line; its last line names the last student.
  if (port_ > 0)
    process_->WaitStdout([](const std::string& out) { return testsupport::ParseDemoSheet(out).Find("student", 3).has_value(); },
                         std::chrono::seconds(5));
  sheet_ = testsupport::ParseDemoSheet(process_->Stdout());
}

std::string GameService::Problem() { return "stdout: " + process_->Stdout() + "\nstderr: " + process_->Stderr(); }

void GameService::Restart() {
  process_->Signal(SIGTERM);
  process_->WaitExit();
  Launch();
}

// port_ and sheet_ keep their values, so ok() still returns true afterwards.
void GameService::Kill() {
  process_->Signal(SIGKILL);
  process_->WaitExit();
}

Answer GameService::CallAt(int port, const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body, const testsupport::HttpHeaders& extra) {
  testsupport::HttpClient client(port);
  testsupport::HttpHeaders headers = extra;
  if (!token.empty()) headers.emplace_back("Authorization", token);
  testsupport::HttpAnswer result = client.Send(method, path, body, headers);
  Answer answer;
  if (!result) return answer;
  answer.status = result.status;
  answer.text = result.body;
  // With exceptions off, a bad body yields a discarded value, which becomes null below; text keeps
  // the raw body.
  answer.body = nlohmann::json::parse(result.body, nullptr, false);
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

std::string GameService::SignIn(const std::string& role, size_t n) {
  auto account = sheet_.Find(role, n);
  if (!account) return {};
  Answer answer =
      Call("POST", "/user/authenticate", "", nlohmann::json{{"username", account->username}, {"password", account->secret}});
  // On a body that is an object, a missing "token" reads as null, so it ends in the empty result
  // too.
  if (answer.status != 200 || !answer.body.is_object() || !answer.body["token"].is_string()) return {};
  return answer.body["token"];
}

}  // namespace servertest
