// The remembered sign-in file: the protected form, its header, atomic
// replacement, and telling the two forms apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"
#include "platform/log.h"
#include "tests/support/legacy_sign_in.h"
#include "tests/accounts/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Marblemoor::LocalData;
using Marblemoor::SignInFile;
using Marblemoor::SignInForm;
using Marblemoor::SignInRead;


// Keeps both the key files and the record in a folder of the test's own. The key store is static
// state of Encryption, so each test installs one and takes it away again.
class SignInFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    // Has to come before any call of Record, which encrypts the password with this store.
    Marblemoor::Encryption::SetKeyStore(platform::MakeKeyFileStore((tmp / "keys").string()));
  }
  void TearDown() override {
    // Runs while tmp still exists, so no later test is left with a store whose folder is gone.
    Marblemoor::Encryption::SetKeyStore(nullptr);
    platform::Log::SetEcho(true);
  }
  LocalData Record(const std::string& user, const std::string& password, bool flag) {
    // The password is encrypted by itself before the record is written, so it is under two layers
    // in the file. The result is dereferenced unchecked, which relies on a key store being set.
    return {user, *Marblemoor::Encryption::Encrypt(password), flag};
  }
  testsupport::TempDir tmp;
  // Built from tmp and so declared after it, since members are initialised in that order. Nothing
  // here makes the "data" folder; the first Write has to.
  std::string path = (tmp / "data" / "playerInfo.dat").string();
};

TEST_F(SignInFileTest, ProtectedRecordRoundTripsAndSaysItsForm) {
  std::string why;
  ASSERT_TRUE(SignInFile::Write(path, Record("parent@example.org", "hunter22", true), &why)) << why;
  const std::string bytes = accountstest::FileBytes(path);
  // Eight letters of magic, then one version byte with the value 1.
  EXPECT_EQ(bytes.substr(0, 9), std::string("MMSIGNIN\x01", 9));
  // A field name is looked for as well as the values, so a record kept as plain text would be
  // noticed even if its values were hidden.
  for (const char* secret : {"hunter22", "parent@example.org", "loadOnStart"})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " is readable in the file";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits alone; 0600 lets the owner read and write and nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  SignInRead read = SignInFile::Read(path);
  ASSERT_EQ(read.status, SignInRead::Status::Read) << read.error;
  EXPECT_EQ(read.form, SignInForm::Protected);
  EXPECT_EQ(read.data.username, "parent@example.org");
  EXPECT_TRUE(read.data.loadOnStart);
  // Read takes off the file's protection only; the password comes back still encrypted and needs
  // its own Decrypt.
  EXPECT_EQ(Marblemoor::Encryption::Decrypt(*read.data.password), "hunter22");

  // Writing again replaces the record and leaves no temporary file.
  ASSERT_TRUE(SignInFile::Write(path, {std::nullopt, std::nullopt, false}, &why));
  read = SignInFile::Read(path);
  ASSERT_EQ(read.status, SignInRead::Status::Read);
  // A missing name comes back as missing, not as an empty string.
  EXPECT_FALSE(read.data.username);
  EXPECT_FALSE(read.data.loadOnStart);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "data"), fs::directory_iterator()), 1);
}

TEST_F(SignInFileTest, EveryChangedByteMakesTheFileUnreadable) {
  ASSERT_TRUE(SignInFile::Write(path, Record("p@x.y", "pw", true), nullptr));
  const std::string good = accountstest::FileBytes(path);
  for (size_t i = 0; i < good.size(); ++i) {
    // Flips the lowest and then the highest bit. An XOR with a value other than zero changes the
    // byte for certain, so no turn tests an intact file.
    for (unsigned char flip : {0x01, 0x80}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      SignInRead read = SignInFile::Parse(bad);
      EXPECT_EQ(read.status, SignInRead::Status::Unreadable) << "byte " << i;
      EXPECT_FALSE(read.error.empty());
    }
  }
  // The length counts too: one byte more or one less is refused like a changed one.
  EXPECT_EQ(SignInFile::Parse(good + "x").status, SignInRead::Status::Unreadable);
  EXPECT_EQ(SignInFile::Parse(good.substr(0, good.size() - 1)).status, SignInRead::Status::Unreadable);
}

TEST_F(SignInFileTest, FormsAndFilesItCannotReadGiveAReason) {
  ASSERT_TRUE(SignInFile::Write(path, Record("p@x.y", "pw", true), nullptr));
  std::string newer = accountstest::FileBytes(path);
  // Index 8 is the version byte, right after the magic. The reason must name the version, so it is
  // looked at before the changed byte can show up as damage.
  newer[8] = 2;
  const std::string legacy = testsupport::LegacySignInFile(std::string("p@x.y"), std::string("pw"), true);
  struct Case {
    const char* name;
    std::string bytes;
    SignInRead::Status status;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a later protected form", newer, SignInRead::Status::Unreadable, "version 2, which this program does not know"},
      {"only the magic", "MMSIGNIN", SignInRead::Status::Unreadable, "cut short"},
      {"some other file", "{\"username\": \"p@x.y\"}", SignInRead::Status::Unreadable, "not a sign-in record"},
      {"empty", "", SignInRead::Status::Unreadable, "not a sign-in record"},
      {"too large", std::string(70000, '\0'), SignInRead::Status::Unreadable, "larger than"},
      {"a broken legacy stream", legacy.substr(0, 40), SignInRead::Status::Unreadable, "legacy record cannot be read"},
      {"a legacy stream", legacy, SignInRead::Status::Read, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the whole file, so nothing of a longer one before it is left at the end.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    SignInRead read = SignInFile::Read(path);
    EXPECT_EQ(read.status, c.status);
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    if (c.status == SignInRead::Status::Read) {
      EXPECT_EQ(read.form, SignInForm::Legacy);
      EXPECT_EQ(read.data.username, "p@x.y");
    }
  }
  fs::remove(path);
  // No file is a state of its own, apart from a file that is there but cannot be used. A folder at
  // the same path counts as the second.
  EXPECT_EQ(SignInFile::Read(path).status, SignInRead::Status::Missing);
  fs::create_directory(path);
  EXPECT_EQ(SignInFile::Read(path).status, SignInRead::Status::Unreadable);
}

TEST_F(SignInFileTest, AFailedWriteLeavesTheOldRecord) {
  ASSERT_TRUE(SignInFile::Write(path, Record("old@x.y", "pw", true), nullptr));
  const std::string before = accountstest::FileBytes(path);
  // The temporary file cannot be made: a folder stands in its place.
  fs::create_directory(path + ".tmp");
  std::string why;
  EXPECT_FALSE(SignInFile::Write(path, Record("new@x.y", "pw", true), &why));
  EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
  // Comparing the bytes shows that the record was not touched, not merely that it still opens.
  EXPECT_EQ(accountstest::FileBytes(path), before);
  fs::remove(path + ".tmp");
  // A crash half way through a write leaves a partial temporary file; the
  // record is still the old one, and the next write goes through.
  std::ofstream(path + ".tmp", std::ios::binary) << before.substr(0, 20);
  SignInRead read = SignInFile::Read(path);
  ASSERT_EQ(read.status, SignInRead::Status::Read);
  EXPECT_EQ(read.data.username, "old@x.y");
  ASSERT_TRUE(SignInFile::Write(path, Record("new@x.y", "pw", true), &why)) << why;
  EXPECT_EQ(SignInFile::Read(path).data.username, "new@x.y");
  // The temporary name is the same for each write, so the partial file is used up by the next one
  // and does not linger.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  const std::string after = accountstest::FileBytes(path);
  // Without a key store nothing is written at all.
  Marblemoor::Encryption::SetKeyStore(nullptr);
  // Put together by hand because Record would need the key store that has just been removed.
  EXPECT_FALSE(SignInFile::Write(path, {std::string("other@x.y"), std::string("x"), true}, &why));
  EXPECT_EQ(accountstest::FileBytes(path), after);
}

}  // namespace
