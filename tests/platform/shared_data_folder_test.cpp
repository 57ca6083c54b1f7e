// Two processes on one data folder: preference writes from both are kept,
// and a second game is refused the folder while the first holds it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

TEST(SharedDataFolderTest, WritesFromTwoProcessesAtOnceAreAllKept) {
  Log::SetEcho(false);
  testsupport::TempDir dir;
  const std::string file = (dir / "prefs.sqlite").string();
  OpenPreferences(file);  // made before either writer starts
  constexpr int kEach = 200;
  auto writeAll = [&](const char* who) {
    auto p = OpenPreferences(file);
    for (int i = 0; i < kEach; ++i) p->SetInt(std::string(who) + std::to_string(i), i);
  };
  pid_t child = fork();
  if (child == 0) {
    writeAll("child-");
    _exit(Log::Contains("Preferences: cannot") ? 3 : 0);
  }
  writeAll("parent-");
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process lost writes";
  EXPECT_FALSE(Log::Contains("Preferences: cannot"));
  auto p = OpenPreferences(file);
  int kept = 0;
  for (const char* who : {"child-", "parent-"})
    for (int i = 0; i < kEach; ++i) kept += p->GetInt(std::string(who) + std::to_string(i), -1) == i;
  EXPECT_EQ(kept, 2 * kEach);
}

TEST(SharedDataFolderTest, OneGameAtATimeOnADataFolder) {
  testsupport::TempDir dir;
  std::string why;
  auto first = InstanceLock::Acquire(dir.path().string(), why);
  ASSERT_TRUE(first) << why;

  // Another process is refused, with the folder named in the reason.
  auto tryInChild = [&] {
    pid_t child = fork();
    if (child == 0) {
      std::string reason;
      auto second = InstanceLock::Acquire(dir.path().string(), reason);
      if (second) _exit(0);
      _exit(reason.find("already running with the data folder " + dir.path().string()) != std::string::npos ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tryInChild(), 1);
  // A second acquisition in this process is refused too.
  EXPECT_FALSE(InstanceLock::Acquire(dir.path().string(), why));
  // Once the first lets go, the folder is free again.
  first.reset();
  EXPECT_EQ(tryInChild(), 0);
  // A folder that cannot be made says so.
  EXPECT_FALSE(InstanceLock::Acquire("/proc/no-such-place/data", why));
  EXPECT_NE(why.find("cannot be made"), std::string::npos) << why;
}

}  // namespace
