// The game program as a newcomer starts it: what it says and how it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance_lock.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

struct Ended {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

class GameProcess {
 public:
  // Starts the game with args and the environment without any display.
  GameProcess(const testsupport::TempDir& dir, std::vector<std::string> args) : dir_(dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    args.insert(args.begin(), std::string(MM_BINARY_DIR) + "/marblemoor");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Waits (up to a minute) for text to show on stderr.
  bool WaitForError(const std::string& text) const {
    for (int i = 0; i < 600; ++i) {
      if (Read("err.txt").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void Signal(int sig) { kill(pid_, sig); }
  Ended Wait() {
    Ended e;
    int status = 0;
    waitpid(pid_, &status, 0);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    e.out = Read("out.txt");
    e.err = Read("err.txt");
    return e;
  }

 private:
  const testsupport::TempDir& dir_;
  pid_t pid_ = -1;
};

TEST(GameProcessTest, HowTheGameEndsWhenItCannotOrMustNotGoOn) {
  testsupport::TempDir dir;
  const std::string data = (dir / "data").string();
  const std::string missing = (dir / "missing.json").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"no display and no --headless", {"--data-dir", data}, 1, "no display; use --headless"},
      {"a config that cannot be read", {"--headless", "--config", missing}, 2, "cannot be read"},
      {"a bad number", {"--headless", "--frames", "3x"}, 2, "--frames needs a whole number"},
      {"flag=value is understood", {"--headless", "--frames=2", "--data-dir=" + data}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameProcess game(dir, c.args);
    Ended end = game.Wait();
    EXPECT_EQ(end.status, c.status) << end.err;
    EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
  }
}

TEST(GameProcessTest, ASecondGameOnTheSameDataFolderIsRefused) {
  testsupport::TempDir dir;
  const std::string data = (dir / "data").string();
  std::string why;
  auto held = platform::InstanceLock::Acquire(data, why);  // as a first game would
  ASSERT_TRUE(held) << why;
  GameProcess second(dir, {"--headless", "--frames", "1", "--data-dir", data});
  Ended end = second.Wait();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.err.find("another Marblemoor game is already running with the data folder " + data),
            std::string::npos)
      << end.err;
  held.reset();
  GameProcess alone(dir, {"--headless", "--frames", "1", "--data-dir", data});
  EXPECT_EQ(alone.Wait().status, 0);
}

TEST(GameProcessTest, AScenarioStoppedBySigtermOrSigintFails) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    testsupport::TempDir dir;
    const std::string scenario = dir.Write("long.scenario", "wait 3600\n").string();
    GameProcess game(dir, {"--scenario", scenario, "--data-dir", (dir / "data").string()});
    // Signal once the game is running (its boot writes to the log).
    ASSERT_TRUE(game.WaitForError("SWITCH VIEW"));
    game.Signal(sig);
    Ended end = game.Wait();
    EXPECT_EQ(end.status, 128 + sig) << end.err;
    EXPECT_NE(end.err.find("stopped by a signal"), std::string::npos) << end.err;
    EXPECT_EQ(end.out.find("passed"), std::string::npos) << end.out;
  }
}

}  // namespace
