// marblemoor --inspect-sign-in FILE, run as support would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"
#include "tests/support/legacy_sign_in.h"
#include "tests/accounts/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit status and all it wrote to the two streams.
// The status stays -1 until a run has ended.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// The test process writes the files and the real program reads them, so both must find the same
// keys under the temporary configuration folder.
class InspectSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program falls back to the key files under this configuration
    // folder: the bus it is given does not exist.
    Marblemoor::Encryption::SetKeyStore(platform::MakeKeyFileStore((tmp / "config" / "marblemoor" / "keys").string()));
  }
  // The key store is shared by the whole process; without this a later test would go on using a
  // folder that is deleted with tmp.
  void TearDown() override { Marblemoor::Encryption::SetKeyStore(nullptr); }

  ProgramRun Inspect(const std::string& args) {
    // The shell runs this line. The paths are put in single quotes here, but args is pasted in as
    // it is, so callers quote file names themselves.
    const std::string cmd = "env XDG_CONFIG_HOME='" + (tmp / "config").string() + "' DBUS_SESSION_BUS_ADDRESS='unix:path=" +
                            (tmp / "no-bus").string() + "' '" + MM_BINARY_DIR + "/marblemoor' " + args + " > '" +
                            (tmp / "out").string() + "' 2> '" + (tmp / "err").string() + "'";
    ProgramRun r;
    const int rc = std::system(cmd.c_str());
    // A run ended by a signal has no exit status, so it is given as 128 plus the signal number, as
    // shells do: signal 11 gives 139.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    r.out = accountstest::FileBytes(tmp / "out");
    r.err = accountstest::FileBytes(tmp / "err");
    return r;
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    return tmp.Write(name, bytes).string();
  }
  testsupport::TempDir tmp;
};

TEST_F(InspectSignInTest, PrintsFormUserAndFlagOfEitherFormNeverThePassword) {
  const std::string protectedFile = (tmp / "protected.dat").string();
  // Write expects the password already encrypted, hence the call to Encrypt first. Both need the
  // key store installed by SetUp.
  ASSERT_TRUE(Marblemoor::SignInFile::Write(
      protectedFile, {std::string("parent@example.org"), *Marblemoor::Encryption::Encrypt("s3cret-pw"), true}, nullptr));
  const std::string legacyFile =
      Put("legacy.dat", testsupport::LegacySignInFile(std::string("old@example.org"), std::string("s3cret-pw"), false));
  struct Case {
    std::string file, out;
  };
  // The two files differ in their flag as well as in form, so a fixed "true" or "false" in the
  // output would fail one case.
  for (const Case& c : {Case{protectedFile, "form: protected\nusername: parent@example.org\nloadOnStart: true\n"},
                        Case{legacyFile, "form: legacy\nusername: old@example.org\nloadOnStart: false\n"}}) {
    ProgramRun r = Inspect("--inspect-sign-in '" + c.file + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    // Looks for a part of the password on both streams, so a shortened one is found too.
    EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos);
  }
}

TEST_F(InspectSignInTest, AFileItCannotReadGetsOneLineWithTheReason) {
  const std::string good = (tmp / "good.dat").string();
  ASSERT_TRUE(
      Marblemoor::SignInFile::Write(good, {std::string("p@x.y"), *Marblemoor::Encryption::Encrypt("pw"), true}, nullptr));
  std::string tampered = accountstest::FileBytes(good);
  // Flips one bit of the last byte. The start of the file stays whole, so it is still taken for a
  // protected record and fails only on opening.
  tampered.back() ^= 1;
  const std::string legacy = testsupport::LegacySignInFile(std::string("p@x.y"), std::string("pw"), true);
  fs::create_directories(tmp / "a-folder");
  struct Case {
    std::string name, file, reason;
  };
  // An empty reason marks the one case that is read successfully and is checked for its output
  // instead.
  const std::vector<Case> cases = {
      {"missing", (tmp / "nothing.dat").string(), "no such file"},
      {"a folder", (tmp / "a-folder").string(), "not a regular file"},
      {"garbage", Put("garbage.dat", "hello\x01\x02"), "not a sign-in record"},
      {"tampered", Put("tampered.dat", tampered), "cannot be opened"},
      {"a cut legacy stream", Put("cut.dat", legacy.substr(0, legacy.size() / 2)), "legacy record cannot be read"},
      {"a name with control characters",
       Put("evil.dat", testsupport::LegacySignInFile(std::string("a\x1b[2Jb"), std::string("pw"), true)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r = Inspect("--inspect-sign-in '" + c.file + "'");
    if (c.reason.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "the name reached the terminal as it is";
      // The control character has to appear as the four visible characters \x1b, with the rest of
      // the name unchanged.
      EXPECT_NE(r.out.find("a\\x1b[2Jb"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Counting the line breaks proves the message is a single finished line, and the prefix check
    // below puts the program's name at its start.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("marblemoor: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // Moved to another user's key store, the protected file does not open.
  fs::remove_all(tmp / "config");
  // The same untouched file is used, so only the removed key folder can account for the refusal.
  ProgramRun r = Inspect("--inspect-sign-in '" + good + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no sign-in key"), std::string::npos) << r.err;
  // A missing file name is wrong usage and has its own status, 2, apart from the 1 of a file that
  // cannot be read.
  EXPECT_EQ(Inspect("--inspect-sign-in").status, 2);
}

}  // namespace
