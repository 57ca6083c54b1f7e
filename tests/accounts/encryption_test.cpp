// The protected form (AES-256-GCM under the key store's key) and the legacy
// password text (AES-256-ECB under the user name's key).
#include <gtest/gtest.h>

#include "accounts/aes_cipher.h"
#include "accounts/encryption.h"
#include "accounts/local_data_util.h"
#include "platform/log.h"
#include "shell/base64.h"
#include "tests/support/legacy_sign_in.h"
#include "tests/support/temp_dir.h"

namespace {

using Marblemoor::Encryption;

// Gives each test a key store in its own temporary folder and an empty recent log. The store is a
// setting of Encryption as a whole, so TearDown takes it off again before the folder goes.
class EncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    Encryption::SetKeyStore(platform::MakeKeyFileStore((dir / "keys").string()));
  }
  void TearDown() override {
    Encryption::SetKeyStore(nullptr);
    platform::Log::SetEcho(true);
  }
  // Counts recent log lines whose text matches exactly, from the last ClearRecent on.
  int ErrorLines(const std::string& text) const {
    int n = 0;
    for (const auto& e : platform::Log::Recent())
      if (e.text == text) ++n;
    return n;
  }
  testsupport::TempDir dir;
};

TEST_F(EncryptionTest, ProtectedPasswordRoundTripsWithAFreshNonceEachTime) {
  for (std::string password : {std::string(), std::string("pw"), std::string("pässwörd ✓ with spaces"),
                               std::string(300, 'x')}) {
    auto a = Encryption::Encrypt(password);
    auto b = Encryption::Encrypt(password);
    ASSERT_TRUE(a && b);
    // Same key and same password, so the two texts can differ only through the nonce.
    EXPECT_NE(*a, *b) << "the same nonce was used twice";
    EXPECT_EQ(Encryption::Decrypt(*a), password);
    EXPECT_EQ(Encryption::Decrypt(*b), password);
    auto raw = Lumora::UI::Base64Decode(*a);
    ASSERT_TRUE(raw);
    // GCM adds no padding: "pw" takes exactly two bytes besides the nonce and the tag.
    EXPECT_EQ(raw->size(), Marblemoor::Aes::kNonceSize + password.size() + Marblemoor::Aes::kTagSize);
    // The empty string is found in any text and two bytes can turn up by chance, so only the
    // longer passwords are searched for.
    if (password.size() >= 8) {
      EXPECT_EQ(raw->find(password), std::string::npos);
    }
  }
}

TEST_F(EncryptionTest, AnyChangedByteOrAnotherKeyFailsToDecrypt) {
  auto sealed = Encryption::Seal("the record", "header", nullptr);
  ASSERT_TRUE(sealed);
  for (size_t i = 0; i < sealed->size(); ++i) {
    std::string changed = *sealed;
    // Flips the lowest bit of one byte at a time, over the whole length, so that a part left out
    // of the authentication would show up.
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    std::string why;
    EXPECT_FALSE(Encryption::Open(changed, "header", &why)) << "byte " << i;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(Encryption::Open(*sealed, "headex", nullptr));
  EXPECT_FALSE(Encryption::Open(sealed->substr(0, sealed->size() - 1), "header", nullptr));
  // The untouched text still opens, so the failures above come from the changes.
  EXPECT_EQ(Encryption::Open(*sealed, "header", nullptr), "the record");

  // Another user's key store holds another key.
  Encryption::SetKeyStore(platform::MakeKeyFileStore((dir / "other").string()));
  std::string why;
  // Open does not make a key: the new store is still empty here, which gives a different reason
  // from the one after Seal has made its key.
  EXPECT_FALSE(Encryption::Open(*sealed, "header", &why));
  EXPECT_NE(why.find("no sign-in key"), std::string::npos) << why;
  ASSERT_TRUE(Encryption::Seal("x", "", nullptr));  // makes the other key
  EXPECT_FALSE(Encryption::Open(*sealed, "header", &why));
  EXPECT_NE(why.find("another key"), std::string::npos) << why;
}

TEST_F(EncryptionTest, WithoutAKeyStoreNothingIsProtected) {
  Encryption::SetKeyStore(nullptr);
  std::string why;
  EXPECT_FALSE(Encryption::Encrypt("pw", &why));
  EXPECT_EQ(why, "no key store");
}

TEST_F(EncryptionTest, LegacyKeyIsTheNamesFirst32CharactersPadded) {
  const std::string filler(1, Marblemoor::LocalDataUtil::kLegacyKeyFiller);
  struct Case {
    std::string name, key;
  };
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  // Length is counted in characters, not bytes: the name starting with é has 18 characters and
  // gets 14 fillers, although é takes two bytes in UTF-8.
  const std::vector<Case> cases = {
      {"", std::string(32, filler[0])},
      {"a@b.c", "a@b.c" + std::string(27, filler[0])},
      {forty.substr(0, 32), forty.substr(0, 32)},
      {forty, forty.substr(0, 32)},
      {"élodie@example.org", "élodie@example.org" + std::string(14, filler[0])},
  };
  for (const auto& c : cases) EXPECT_EQ(Marblemoor::LocalDataUtil::GenerateKey(c.name), c.key) << c.name;
}

TEST_F(EncryptionTest, LegacyPasswordTextsOfEarlierReleases) {
  const std::string forty = "a.very.long.parent.name.of.forty@mail.io";
  ASSERT_EQ(forty.size(), 40u);
  for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
           {"parent@example.org", "correct horse"},
           {forty, "pw"},
           {"p@x.y", "{braces} and 名前"},
           {"p@x.y", ""}}) {
    SCOPED_TRACE(name + " / " + password);
    const std::string text = testsupport::LegacyPasswordText(password, name);
    bool ok = false;
    // For the empty password the returned text alone could not prove success, so ok is checked as
    // well.
    EXPECT_EQ(Encryption::DecryptLegacy(text, Marblemoor::LocalDataUtil::GenerateKey(name), &ok), password);
    EXPECT_TRUE(ok);
  }
  // Only the first 32 characters of a long name count.
  const std::string text = testsupport::LegacyPasswordText("pw", forty);
  EXPECT_EQ(Encryption::DecryptLegacy(text, Marblemoor::LocalDataUtil::GenerateKey(forty.substr(0, 32) + "zzzzzzzz")),
            "pw");
  // Counts over the whole test, so a success that also logs the failure would be caught.
  EXPECT_EQ(ErrorLines("ERROR: could not decrypt properly"), 0);
}

TEST_F(EncryptionTest, LegacyTextsThatDoNotOpenAreReportedOnce) {
  const std::string key = Marblemoor::LocalDataUtil::GenerateKey("parent@example.org");
  // The plain text starts with 32 bytes that decryption drops; the last two cases get back just
  // what follows them.
  const std::string lead(32, 'L');
  struct Case {
    const char* name;
    std::string text;
    std::string key;
    std::string returned;
  };
  const std::vector<Case> cases = {
      {"not Base64", "%%%", key, ""},
      {"not whole blocks", Lumora::UI::Base64Encode("short"), key, ""},
      {"under another name's key", testsupport::LegacyPasswordText("pw", "parent@example.org"),
       Marblemoor::LocalDataUtil::GenerateKey("someone@else.org"), ""},
      {"a key that is not 32 bytes", testsupport::LegacyPasswordText("pw", "parent@example.org"), "short key", ""},
      {"no marker", testsupport::LegacyCipherText(lead + "just a password", "parent@example.org"), key,
       "just a password"},
      {"a marker without a length",
       testsupport::LegacyCipherText(lead + std::string(Encryption::kLegacyMarker) + "{x}pw", "parent@example.org"), key,
       std::string(Encryption::kLegacyMarker) + "{x}pw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so the count of one below belongs to this case alone.
    platform::Log::ClearRecent();
    // Starts as true so that the failure has to be written by the call.
    bool ok = true;
    const std::string got = Encryption::DecryptLegacy(c.text, c.key, &ok);
    EXPECT_FALSE(ok);
    // An empty entry means the returned text is left open, not that it has to be empty.
    if (!c.returned.empty()) {
      EXPECT_EQ(got, c.returned);
    }
    EXPECT_EQ(ErrorLines("ERROR: could not decrypt properly"), 1);
  }
}

// The number in braces after the marker is the salt length; with 0 nothing is taken from "secret".
TEST_F(EncryptionTest, SaltLengthZeroKeepsTheWholeTail) {
  const std::string text = testsupport::LegacyCipherText(
      std::string(32, 'L') + std::string(Encryption::kLegacyMarker) + "{0}secret", "p@x.y");
  bool ok = false;
  EXPECT_EQ(Encryption::DecryptLegacy(text, Marblemoor::LocalDataUtil::GenerateKey("p@x.y"), &ok), "secret");
  EXPECT_TRUE(ok);
}

}  // namespace
