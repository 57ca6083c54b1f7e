// Feeds arbitrary bytes to the AES paths of the remembered sign-in: opening
// sealed (AES-256-GCM) texts and whole protected files, reading legacy
// password texts (Base64, AES-256-ECB, PKCS#7, the salt framing), and the
// seal-then-open round trip. The first byte picks the path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/aes_cipher.h"
#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"
#include "platform/key_store.h"
#include "platform/log.h"
#include "shell/base64.h"

namespace {
// One fixed key, so that inputs can be replayed.
class FixedKeyStore : public platform::KeyStore {
 public:
  std::string Describe() const override { return "fixed"; }
  platform::KeyLookup Find(const std::string&) override {
    platform::KeyLookup k;
    k.key = platform::SecretBytes(std::vector<uint8_t>(kKeySize, 0x5a));
    return k;
  }
  platform::KeyLookup FindOrCreate(const std::string& alias) override { return Find(alias); }
};
const std::string kKey(32, '\x5a');
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::Log::SetEcho(false);
  Marblemoor::Encryption::SetKeyStore(std::make_shared<FixedKeyStore>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Marblemoor;
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {  // a sealed text, opened
      auto plain = Aes::OpenGcm(kKey, "aad", in);
      if (plain && plain->size() + Aes::kNonceSize + Aes::kTagSize != in.size()) __builtin_trap();
      break;
    }
    case 1: {  // seal then open gives the input back; one changed byte does not open
      auto sealed = Aes::SealGcm(kKey, "aad", in);
      if (!sealed) __builtin_trap();
      auto plain = Aes::OpenGcm(kKey, "aad", *sealed);
      if (!plain || *plain != in) __builtin_trap();
      std::string bad = *sealed;
      bad[in.size() % bad.size()] ^= 0x01;
      if (Aes::OpenGcm(kKey, "aad", bad)) __builtin_trap();
      break;
    }
    case 2: {  // ECB with padding; a successful decryption re-encrypts to the input
      auto plain = Aes::DecryptEcb(kKey, in);
      if (plain) {
        auto again = Aes::EncryptEcb(kKey, *plain);
        if (!again || *again != in) __builtin_trap();
      }
      break;
    }
    case 3:  // a legacy password text under a legacy key
      Encryption::DecryptLegacy(in, kKey);
      break;
    case 4: {  // a legacy plaintext, as if it had decrypted
      auto sealed = Aes::EncryptEcb(kKey, in);
      if (!sealed) __builtin_trap();
      bool ok = false;
      Encryption::DecryptLegacy(Lumora::UI::Base64Encode(*sealed), kKey, &ok);
      break;
    }
    case 5: {  // a whole protected file around a record of any content
      std::string file = "MMSIGNIN\x01";
      auto sealed = Encryption::Seal(in, file, nullptr);
      if (!sealed) __builtin_trap();
      SignInFile::Parse(file + *sealed);
      SignInFile::Parse(in);
      break;
    }
  }
  return 0;
}
