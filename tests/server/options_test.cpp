/*
 * Checks how ParseOptions turns a list of arguments into service settings, and how DefaultDataDir
 * picks a folder when none is named. A successful parse fills options; a failed one leaves it
 * empty and puts the reason in error, so the tests look at options before reading through it. The
 * environment matters to a parse without --data-dir, so the last test changes process-wide
 * variables and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/options.h"

using server::ParseOptions;

namespace {

TEST(ServiceOptions, DefaultsAndEveryOption) {
  // The data folder is named here so that the parse does not hang on XDG_DATA_HOME or HOME, which
  // may both be unset where the test runs.
  auto defaults = ParseOptions({"--data-dir", "/d"});
  ASSERT_TRUE(defaults.options) << defaults.error;
  EXPECT_EQ(defaults.options->host, "127.0.0.1");
  EXPECT_EQ(defaults.options->port, 8080);
  EXPECT_EQ(defaults.options->latencyMs, 0);
  EXPECT_EQ(defaults.options->contentDir, server::DefaultContentDir());
  EXPECT_EQ(defaults.options->ioThreads, 0);
  EXPECT_EQ(defaults.options->workerThreads, 0);
  EXPECT_EQ(defaults.options->limits.maxHeadBytes, 64u * 1024);
  EXPECT_EQ(defaults.options->limits.maxHeaderCount, 100u);
  EXPECT_EQ(defaults.options->limits.maxBodyBytes, 1024u * 1024);
  EXPECT_EQ(defaults.options->limits.headTimeout, std::chrono::seconds(10));
  EXPECT_EQ(defaults.options->limits.idleTimeout, std::chrono::seconds(30));
  EXPECT_EQ(defaults.options->limits.drainTimeout, std::chrono::seconds(5));
  EXPECT_TRUE(server::DefaultContentDir().is_absolute());

  // Both spellings are mixed on purpose of coverage: "--port=0" in one argument and "--threads",
  // "16" in two. The numbers all differ, so a value stored in the wrong field shows up. Port 0 is
  // the lowest one accepted, and 2048 stays above the 1024 minimum for --max-head-bytes.
  auto all = ParseOptions({"--host", "0.0.0.0", "--port=0", "--data-dir", "/data", "--content=/c", "--latency-ms",
                           "250", "--threads", "16", "--io-threads=3", "--queue", "7", "--max-head-bytes", "2048",
                           "--max-headers", "9", "--max-body-bytes", "10", "--head-timeout-ms", "11",
                           "--body-timeout-ms", "12", "--idle-timeout-ms", "13", "--send-timeout-ms", "14",
                           "--drain-timeout-ms", "15"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(all.options->host, "0.0.0.0");
  EXPECT_EQ(all.options->port, 0);
  EXPECT_EQ(all.options->dataDir, "/data");
  EXPECT_EQ(all.options->contentDir, "/c");
  EXPECT_EQ(all.options->latencyMs, 250);
  EXPECT_EQ(all.options->workerThreads, 16);
  EXPECT_EQ(all.options->ioThreads, 3);
  EXPECT_EQ(all.options->queueLimit, 7);
  const server::HttpLimits& limits = all.options->limits;
  EXPECT_EQ(limits.maxHeadBytes, 2048u);
  EXPECT_EQ(limits.maxHeaderCount, 9u);
  EXPECT_EQ(limits.maxBodyBytes, 10u);
  using std::chrono::milliseconds;
  EXPECT_EQ(limits.headTimeout, milliseconds(11));
  EXPECT_EQ(limits.bodyTimeout, milliseconds(12));
  EXPECT_EQ(limits.idleTimeout, milliseconds(13));
  EXPECT_EQ(limits.sendTimeout, milliseconds(14));
  EXPECT_EQ(limits.drainTimeout, milliseconds(15));

  // Help needs no data folder or other option beside it.
  EXPECT_TRUE(ParseOptions({"--help"}).help);
}

TEST(ServiceOptions, BadCommandLinesSayWhatIsWrong) {
  // Each case pairs an argument list with a fragment that the error must contain. The numbers sit
  // just outside their ranges, such as 65536 for a highest port of 65535, and "80x" shows that
  // leading digits alone are not enough. An empty value is refused whether it comes as its own
  // argument or after "=".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port", "-1"}, "--port needs a number from 0 to 65535"},
      {{"--port", "65536"}, "--port needs a number from 0 to 65535"},
      {{"--port", "80x"}, "not '80x'"},
      {{"--port", ""}, "--port needs a number"},
      {{"--port"}, "option --port needs a value"},
      {{"--latency-ms", "soon"}, "--latency-ms needs a number"},
      {{"--threads", "0"}, "--threads needs a number from 1"},
      {{"--max-head-bytes", "10"}, "--max-head-bytes needs a number from 1024"},
      {{"--idle-timeout-ms", "0"}, "--idle-timeout-ms needs a number from 1"},
      {{"--queue", "lots"}, "--queue needs a number"},
      {{"--host", ""}, "--host needs an address"},
      {{"--data-dir="}, "--data-dir needs a folder"},
      {{"--content", ""}, "--content needs a folder"},
      {{"serve"}, "unknown option 'serve'"},
      {{"-p", "1"}, "unknown option '-p'"},
  };
  for (const auto& [args, message] : cases) {
    auto parsed = ParseOptions(args);
    EXPECT_FALSE(parsed.options) << message;
    EXPECT_NE(parsed.error.find(message), std::string::npos) << parsed.error;
  }
}

// Walks down the fallbacks in order: XDG_DATA_HOME, then HOME with .local/share, then an empty
// path. The checks are EXPECTs, which let the test run on to the lines that restore the
// environment.
TEST(ServiceOptions, DataFolderFollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Copies are needed because setenv and unsetenv may invalidate the pointers getenv returned. The
  // pointers themselves are only tested for null afterwards, to tell an unset variable from an
  // empty one.
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  ::setenv("XDG_DATA_HOME", "/x", 1);
  EXPECT_EQ(server::DefaultDataDir(), "/x/marblemoor-service");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(server::DefaultDataDir(), "/h/.local/share/marblemoor-service");
  ::unsetenv("HOME");
  EXPECT_EQ(server::DefaultDataDir(), "");
  EXPECT_NE(ParseOptions({}).error.find("no data folder"), std::string::npos);
  if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
