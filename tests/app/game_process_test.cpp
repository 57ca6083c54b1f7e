// The game program as a newcomer starts it: what it says and how it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

// Runs the built game as a child process and judges it from outside, by its exit status and by
// what it wrote to stdout and stderr. A test starts the child by constructing a GameProcess, may
// wait for text on stderr and send a signal, then calls Wait, which gathers the results in an
// Ended. Each test uses temporary folders of its own, so runs do not meet in a data folder unless
// a test arranges it.
extern char** environ;

namespace {

// A status of -1 also covers a game that gave no exit status within Wait's two minutes, so a hang
// fails the status comparison.
struct Ended {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

class GameProcess {
 public:
  // Starts the game with args and the environment without any display.
  explicit GameProcess(const std::vector<std::string>& args)
      : process_(std::string(MM_BINARY_DIR) + "/marblemoor", args, Environment()) {}
  // Waits (up to a minute) for text to show on stderr.
  bool WaitForError(const std::string& text) { return process_.WaitStderr(text, std::chrono::minutes(1)); }
  void Signal(int sig) { process_.Signal(sig); }
  Ended Wait() {
    Ended e;
    e.status = process_.WaitExit(std::chrono::minutes(2)).value_or(-1);
    e.out = process_.Stdout();
    e.err = process_.Stderr();
    return e;
  }

 private:
  // Copies the parent's environment without the three variables that select a display, so the
  // no-display case gives the same result on a desktop as on a build server. The "=" is part of
  // each prefix, so a variable whose name is merely longer, such as DISPLAY_X, is kept.
  static std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0)
        continue;
      env.push_back(v);
    }
    // SDL's dummy driver lets the game open audio on a machine without a sound device.
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
  }
  testsupport::ServiceProcess process_;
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
    GameProcess game(c.args);
    Ended end = game.Wait();
    EXPECT_EQ(end.status, c.status) << end.err;
    EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
  }
}

TEST(GameProcessTest, ASecondGameOnTheSameDataFolderIsRefused) {
  testsupport::TempDir dir;
  const std::string data = (dir / "data").string();
  std::string why;
  // The test process itself holds the lock, which must last until the second game has ended.
  auto held = platform::InstanceLock::Acquire(data, why);  // as a first game would
  ASSERT_TRUE(held) << why;
  GameProcess second({"--headless", "--frames", "1", "--data-dir", data});
  Ended end = second.Wait();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.err.find("another Marblemoor game is already running with the data folder " + data),
            std::string::npos)
      << end.err;
  // Releasing the lock before the next start shows that the refusal came from the lock and not
  // from the folder.
  held.reset();
  GameProcess alone({"--headless", "--frames", "1", "--data-dir", data});
  EXPECT_EQ(alone.Wait().status, 0);
}

TEST(GameProcessTest, AScenarioStoppedBySigtermOrSigintFails) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    testsupport::TempDir dir;
    // An hour outlasts the two-minute limit in Wait, so the game can only end in time because of
    // the signal.
    const std::string scenario = dir.Write("long.scenario", "wait 3600\n").string();
    GameProcess game({"--scenario", scenario, "--data-dir", (dir / "data").string()});
    // Signal once the game is running (its boot writes to the log).
    ASSERT_TRUE(game.WaitForError("SWITCH VIEW"));
    game.Signal(sig);
    Ended end = game.Wait();
    // The shell's convention for death by signal: SIGTERM is 15 and gives 143, SIGINT is 2 and
    // gives 130.
    EXPECT_EQ(end.status, 128 + sig) << end.err;
    EXPECT_NE(end.err.find("stopped by a signal"), std::string::npos) << end.err;
    EXPECT_EQ(end.out.find("passed"), std::string::npos) << end.out;
  }
}

}  // namespace
