// The Secret Service path for real: a private D-Bus session with the GNOME
// keyring daemon, and programs that keep and find the sign-in key in it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/accounts/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Which(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (fs::exists(fs::path(dir) / program)) return (fs::path(dir) / program).string();
  return "";
}


class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = Which("dbus-run-session");
    daemon_ = Which("gnome-keyring-daemon");
    if (session_.empty() || daemon_.empty())
      GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon (Debian dbus-bin, dbus-daemon and "
                      "gnome-keyring; scripts/install-deps installs them)";
    ASSERT_TRUE(fs::exists(probe_)) << probe_;
  }

  // Runs the steps in a fresh private session whose keyring lives in home
  // (unlocked with a password given on the command line, as a login does).
  // Each step is one run of the probe: a separate process.
  std::vector<std::string> InSession(const std::string& home, const std::vector<std::string>& steps) {
    const fs::path h = tmp / home;
    fs::create_directories(h / "run");
    chmod((h / "run").c_str(), 0700);
    std::ostringstream script;
    script << "export HOME='" << h.string() << "' XDG_DATA_HOME='" << (h / "data").string() << "' XDG_CONFIG_HOME='"
           << (h / "config").string() << "' XDG_RUNTIME_DIR='" << (h / "run").string() << "'\n"
           << "printf 'keyring-password' | '" << daemon_ << "' --unlock --components=secrets --daemonize >/dev/null\n"
           // The daemon may publish its login keyring after it has gone to
           // the background: the steps wait for the bus to show it.
           << "'" << probe_ << "' wait-ready\n";
    for (size_t i = 0; i < steps.size(); ++i)
      script << "'" << probe_ << "' " << steps[i] << " > '" << (tmp / ("out" + std::to_string(i))).string()
             << "' 2> '" << (tmp / ("err" + std::to_string(i))).string() << "'\n";
    script << "exit 0\n";  // a step that fails says so in its output
    const fs::path file = tmp / "steps.sh";
    std::ofstream(file) << script.str();
    const std::string cmd = "timeout 120 '" + session_ + "' -- sh '" + file.string() + "' > '" +
                            (tmp / "session.log").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << accountstest::FileBytes(tmp / "session.log");
    std::vector<std::string> out;
    for (size_t i = 0; i < steps.size(); ++i) {
      out.push_back(accountstest::FileBytes(tmp / ("out" + std::to_string(i))));
      const std::string err = accountstest::FileBytes(tmp / ("err" + std::to_string(i)));
      if (!err.empty()) std::cerr << "key-store-probe " << steps[i] << ": " << err;
    }
    // Whatever a later check finds wrong, the session's own log comes with it.
    const std::string log = accountstest::FileBytes(tmp / "session.log");
    if (log.find("ready\n") == std::string::npos || log.find("not ready") != std::string::npos)
      ADD_FAILURE() << "the keyring daemon never answered:\n" << log;
    return out;
  }

  testsupport::TempDir tmp;
  std::string session_, daemon_;
  std::string probe_ = std::string(MM_BINARY_DIR) + "/key-store-probe";
};

TEST_F(SecretServiceTest, KeyIsCreatedOnFirstUseAndFoundAgainByASecondProcess) {
  const std::string file = (tmp / "playerInfo.dat").string();
  auto out = InSession("alice", {"find sign-in", "create sign-in", "find sign-in", "create sign-in",
                                 "protect " + file + " parent@example.org secret-pw", "read " + file});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "missing\n") << "a fresh keyring already held a key";
  ASSERT_EQ(out[1].rfind("key ", 0), 0u) << out[1];
  EXPECT_NE(out[1].find("size 32"), std::string::npos);
  EXPECT_EQ(out[2], out[1]) << "a second process found another key";
  EXPECT_EQ(out[3], out[1]) << "a second creation replaced the key";
  EXPECT_EQ(out[4], "written\n");
  EXPECT_EQ(out[5], "user parent@example.org\n");
  // The keyring file holds the key; the sign-in file never holds the password.
  EXPECT_TRUE(fs::exists(tmp / "alice" / "data" / "keyrings"));
  EXPECT_EQ(accountstest::FileBytes(file).find("secret-pw"), std::string::npos);

  // The same file in another user's keyring does not open.
  auto other = InSession("bob", {"find sign-in", "read " + file, "create sign-in", "read " + file});
  EXPECT_EQ(other[0], "missing\n");
  EXPECT_EQ(other[1].rfind("unreadable: ", 0), 0u) << other[1];
  EXPECT_NE(other[2], out[1]);
  EXPECT_NE(other[3].find("another key"), std::string::npos) << other[3];
}

}  // namespace
