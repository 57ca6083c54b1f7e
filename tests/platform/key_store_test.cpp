// The key file store: the fallback where no Secret Service answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/key_store.h"
#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Permission bits of the path itself. lstat doesn't follow a symlink, so a link can't pass with
// the mode of its target. EXPECT is used because ASSERT can't stand in a function that returns a
// value; on failure the zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// Gives each test a key folder path that doesn't exist yet, so the store has to make it. tmp must
// stay declared before dir, whose initializer uses it.
class KeyFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Log::SetEcho(false); }
  void TearDown() override { platform::Log::SetEcho(true); }
  testsupport::TempDir tmp;
  fs::path dir = tmp / "config" / "marblemoor" / "keys";
};

TEST_F(KeyFileStoreTest, KeyIsMadeOnFirstUseOnlyForThisUserAndFoundAgain) {
  auto store = platform::MakeKeyFileStore(dir.string());
  platform::KeyLookup none = store->Find("sign-in");
  // An absent key is reported through missing, apart from a key that exists but is refused, and
  // looking for it must not write to disk.
  EXPECT_FALSE(none.key);
  EXPECT_TRUE(none.missing);
  EXPECT_FALSE(fs::exists(dir)) << "a lookup made the folder";

  platform::KeyLookup made = store->FindOrCreate("sign-in");
  ASSERT_TRUE(made.key) << made.error;
  EXPECT_EQ(made.key->size(), platform::KeyStore::kKeySize);
  EXPECT_EQ(ModeOf(dir), 0700u);
  EXPECT_EQ(ModeOf(dir / "sign-in.key"), 0600u);
  EXPECT_EQ(fs::file_size(dir / "sign-in.key"), 32u);

  // Another store over the same folder (the next run) finds the same key.
  auto again = platform::MakeKeyFileStore(dir.string())->FindOrCreate("sign-in");
  ASSERT_TRUE(again.key);
  EXPECT_TRUE(*again.key == *made.key);
  // Aliases are kept apart; keys are random.
  auto other = store->FindOrCreate("other");
  ASSERT_TRUE(other.key);
  EXPECT_FALSE(*other.key == *made.key);
}

TEST_F(KeyFileStoreTest, KeyFilesOthersCouldReadOrThatAreNotKeysAreRefused) {
  auto store = platform::MakeKeyFileStore(dir.string());
  ASSERT_TRUE(store->FindOrCreate("sign-in").key);
  const fs::path file = dir / "sign-in.key";
  // Each case damages a good key file in one way and names a part of the error it must cause.
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"readable by the group", [&] { chmod(file.c_str(), 0640); }, "can be read or written by other users"},
      {"writable by others", [&] { chmod(file.c_str(), 0602); }, "can be read or written by other users"},
      {"cut short",
       [&] {
         // Half of the 32 bytes, with owner and mode untouched, so only the length can be at
         // fault.
         fs::resize_file(file, 16);
       },
       "does not hold a key of 32 bytes"},
      {"a link to another file",
       [&] {
         fs::remove(file);
         // The target has the right size and a private mode, so the link itself is the only reason
         // left to refuse it.
         std::ofstream(tmp / "elsewhere") << std::string(32, 'k');
         chmod((tmp / "elsewhere").c_str(), 0600);
         fs::create_symlink(tmp / "elsewhere", file);
       },
       "cannot open"},
      {"a folder", [&] { fs::remove(file); fs::create_directory(file); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts from a newly made key, whatever the previous case left at this path,
    // including a folder.
    fs::remove_all(file);
    ASSERT_TRUE(store->FindOrCreate("sign-in").key);
    c.spoil();
    platform::KeyLookup found = store->Find("sign-in");
    EXPECT_FALSE(found.key);
    // A refused key must not look like an absent one, or a caller couldn't tell a damaged file
    // from a first run.
    EXPECT_FALSE(found.missing);
    EXPECT_NE(found.error.find(c.reason), std::string::npos) << found.error;
    // Making a key replaces the unusable file with a fresh private one.
    if (!fs::is_directory(file)) {
      // The folder case doesn't get here. For the link case the new key must replace the link
      // itself, and the check for 32 times 'k' shows that the target's content wasn't taken over
      // as the key.
      platform::KeyLookup fresh = store->FindOrCreate("sign-in");
      ASSERT_TRUE(fresh.key) << fresh.error;
      EXPECT_FALSE(fs::is_symlink(file));
      EXPECT_EQ(ModeOf(file), 0600u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(fresh.key->data()), 32).find(std::string(32, 'k')),
                std::string::npos);
    }
  }
}

TEST_F(KeyFileStoreTest, AliasesCannotLeaveTheFolder) {
  auto store = platform::MakeKeyFileStore(dir.string());
  // Joined to the key folder, "../escape" would end up one level higher, at the escape.key checked
  // below.
  for (const char* alias : {"", "../escape", "a/b", ".hidden", "with space"}) {
    platform::KeyLookup k = store->FindOrCreate(alias);
    EXPECT_FALSE(k.key) << alias;
    EXPECT_FALSE(k.error.empty());
  }
  EXPECT_FALSE(fs::exists(tmp / "config" / "marblemoor" / "escape.key"));
}

TEST_F(KeyFileStoreTest, TheDesktopStoreFallsBackToKeyFilesAndSaysSoOnce) {
  // No session bus here: the Secret Service cannot answer.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because setenv may invalidate the pointer from getenv; after that, saved only tells
  // whether the variable was set at all.
  std::string keep = saved ? saved : "";
  // Names a socket that doesn't exist inside the temporary folder, so connecting to the bus fails
  // even on a desktop with a running session.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (tmp / "no-bus").string()).c_str(), 1);
  platform::Log::ClearRecent();
  auto store = platform::MakeDesktopKeyStore(dir.string());
  ASSERT_TRUE(store->FindOrCreate("sign-in").key);
  // A second use of the same store, so the count below shows that the fallback is logged once and
  // not per call.
  ASSERT_TRUE(store->Find("sign-in").key);
  int lines = 0;
  for (const auto& e : platform::Log::Recent())
    if (e.text.rfind("Sign-in key store: ", 0) == 0) {
      ++lines;
      EXPECT_NE(e.text.find("key file in " + dir.string()), std::string::npos) << e.text;
      EXPECT_NE(e.text.find("no Secret Service"), std::string::npos) << e.text;
    }
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(fs::exists(dir / "sign-in.key"));
  if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
