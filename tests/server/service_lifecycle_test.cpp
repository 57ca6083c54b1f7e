// marblemoor-service started as a program: the listening line, stopping on
// signals, and the start failures an operator meets.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "server/schema.h"
#include "tests/support/http_client.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using testsupport::HttpClient;
using testsupport::ServiceProcess;
using testsupport::TempDir;

namespace {

// Creates the content folder, which must exist for a start, but leaves the data folder to the
// service. Port 0 lets the system choose a free port, so tests learn it from WaitListening. The
// port value stays at index 1, which the port clash test overwrites.
std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> more = {}) {
  std::filesystem::create_directories(dir / "content");
  std::vector<std::string> args = {"--port", "0", "--data-dir", (dir / "data").string(), "--content",
                                   (dir / "content").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Standard output is compared as a whole, once while the service runs and again after it has
// ended, so an extra line printed at the start or while stopping fails the test.
TEST(ServiceLifecycle, PrintsExactlyOneListeningLineAndCreatesItsDatabase) {
  TempDir dir;
  ServiceProcess service(Args(dir));
  const int port = service.WaitListening();
  ASSERT_GT(port, 0) << service.Stderr();
  EXPECT_EQ(service.Stdout(), "listening on http://127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data" / "marblemoor.db"));
  HttpClient client(port);
  auto res = client.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res.status, 200);
  service.Signal(SIGTERM);
  EXPECT_EQ(service.WaitExit(), 0);
  EXPECT_EQ(service.Stdout(), "listening on http://127.0.0.1:" + std::to_string(port) + "\n");
}

TEST(ServiceLifecycle, StopsCleanlyOnSigintAndSigtermEvenWithAnIdleConnectionOpen) {
  // Each signal gets a process and a data folder of its own, so the second round does not depend
  // on how the first one ended.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    TempDir dir;
    ServiceProcess service(Args(dir, {"--idle-timeout-ms", "3600000"}));
    const int port = service.WaitListening();
    ASSERT_GT(port, 0) << service.Stderr();
    // A kept-alive connection that stays idle must not hold the stop for
    // the keep-alive time (an hour here).
    HttpClient idle(port);  // keeps its connection
    // The request is answered before the signal is sent, so the connection is in its idle
    // keep-alive state and not merely newly opened.
    ASSERT_TRUE(idle.Get("/health"));
    service.Signal(signal);
    // A minute is generous for a stop yet far below the idle timeout, so waiting that timeout out
    // would fail here.
    EXPECT_EQ(service.WaitExit(60s), 0) << service.Stderr();
    EXPECT_NE(service.Stderr().find("stopped"), std::string::npos);
  }
}

TEST(ServiceLifecycle, RestartingOnTheSameDataFolderKeepsTheDatabase) {
  // Declared outside the loop: the second run opens the database file the first one left behind.
  TempDir dir;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ServiceProcess service(Args(dir));
    const int port = service.WaitListening();
    ASSERT_GT(port, 0) << service.Stderr();
    HttpClient client(port);
    auto res = client.Get("/mm/version");
    ASSERT_TRUE(res);
    // Taken from the number of migrations, so the expectation follows when one is added. Both runs
    // must report it, the first after creating the schema and the second after finding it in
    // place.
    const std::string latest = std::to_string(server::SchemaMigrations().size());
    EXPECT_NE(res.body.find("\"schemaVersion\":" + latest), std::string::npos) << res.body;
    service.Signal(SIGTERM);
    ASSERT_EQ(service.WaitExit(), 0);
  }
}

TEST(ServiceLifecycle, APortInUseEndsWithAMessageAndNonZeroStatus) {
  // Separate data folders leave the port as the one thing the two processes compete for.
  TempDir first, second;
  ServiceProcess holder(Args(first));
  const int port = holder.WaitListening();
  ASSERT_GT(port, 0);
  auto args = Args(second);
  // Replaces the "0" after --port with the port the first service holds.
  args[1] = std::to_string(port);
  ServiceProcess clash(args);
  const auto status = clash.WaitExit();
  // No value means the process had not ended within the waiting time, which must be ruled out
  // before the status is read.
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, 1);
  // The listening line must not appear when listening failed, since whoever starts the service
  // reads the port from it.
  EXPECT_EQ(clash.Stdout(), "");
  EXPECT_NE(clash.Stderr().find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << clash.Stderr();
  EXPECT_NE(clash.Stderr().find("already in use"), std::string::npos) << clash.Stderr();
  // The first one is unharmed.
  HttpClient client(port);
  auto res = client.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res.status, 200);
}

// Exit status 1 stands for a start that failed on the folders or the database, 2 for a command
// line that could not be read. The first four cases therefore name every folder and break just one
// thing, while the last five need no folders because parsing ends before any are used.
TEST(ServiceLifecycle, StartFailuresEndWithAMessageAndNonZeroStatus) {
  TempDir dir;
  dir.Write("plain-file", "not a folder");
  dir.Write("not-a-db/marblemoor.db", "this is not an SQLite database, just text that is long enough");
  std::filesystem::create_directories(dir / "content");
  const std::string content = (dir / "content").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"data folder under a regular file",
       {"--port", "0", "--data-dir", (dir / "plain-file" / "data").string(), "--content", content},
       1,
       "cannot create data folder"},
      {"data folder is a file", {"--port", "0", "--data-dir", (dir / "plain-file").string(), "--content", content},
       1, "data folder"},
      {"database file is not a database",
       {"--port", "0", "--data-dir", (dir / "not-a-db").string(), "--content", content},
       1,
       "not a database"},
      {"content folder missing",
       {"--port", "0", "--data-dir", (dir / "d").string(), "--content", (dir / "nowhere").string()},
       1,
       "content folder"},
      {"port not a number", {"--port", "eighty"}, 2, "--port needs a number"},
      {"port out of range", {"--port", "70000"}, 2, "--port needs a number"},
      {"negative latency", {"--latency-ms", "-5"}, 2, "--latency-ms needs a number"},
      {"unknown option", {"--colour", "blue"}, 2, "unknown option '--colour'"},
      {"missing value", {"--data-dir"}, 2, "needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceProcess service(c.args);
    // Waiting for the end comes first, so the output compared below is that of a finished process.
    const auto status = service.WaitExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(service.Stdout(), "");
    EXPECT_NE(service.Stderr().find(c.message), std::string::npos) << service.Stderr();
    // rfind with position 0 can match only at the very start, so this checks that the message
    // opens with the program's name.
    EXPECT_EQ(service.Stderr().rfind("marblemoor-service: ", 0), 0u) << service.Stderr();
  }
}

TEST(ServiceLifecycle, HelpPrintsTheOptionsAndExitsZero) {
  ServiceProcess service({"--help"});
  // Help needs neither a data folder nor a content folder, and waiting for the exit comes before
  // the search through the printed text.
  EXPECT_EQ(service.WaitExit(), 0);
  for (const char* option : {"--host", "--port", "--data-dir", "--content", "--latency-ms"}) {
    EXPECT_NE(service.Stdout().find(option), std::string::npos) << option;
  }
}

}  // namespace
