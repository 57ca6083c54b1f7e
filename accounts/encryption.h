#pragma once
// The password of the remembered sign-in, in the protected form (AES-256-GCM
// under a key kept in the platform's key store) and in the legacy form of
// earlier releases (AES-256-ECB under a key made from the user name).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_store.h"

namespace Marblemoor {

class Encryption {
 public:
  // The alias of the sign-in key in the key store.
  static constexpr const char* kKeyAlias = "sign-in";
  // The marker text and the salt framing of the legacy password plaintext.
  static constexpr std::string_view kLegacyMarker = "MarblemoorSaltedSecret";
  static constexpr size_t kLegacyLeadChars = 32;

  // The key store of the protected form (the desktop store in the game).
  static void SetKeyStore(std::shared_ptr<platform::KeyStore> store) { store_ = std::move(store); }
  static platform::KeyStore* keyStore() { return store_.get(); }

  // The protected text of a password: Base64 of nonce, ciphertext and tag.
  // The sign-in key is made in the store on first use. None, with the
  // reason in error, when the store gives no key.
  static std::optional<std::string> Encrypt(std::string_view password, std::string* error = nullptr);
  // The password of a protected text; none when the store has no key, the
  // key is another one, or the text was changed.
  static std::optional<std::string> Decrypt(std::string_view protectedText, std::string* error = nullptr);

  // Whole records sealed under the sign-in key (the protected file's body):
  // nonce || ciphertext || tag, with aad bound to it.
  static std::optional<std::string> Seal(std::string_view plaintext, std::string_view aad, std::string* error);
  static std::optional<std::string> Open(std::string_view sealed, std::string_view aad, std::string* error);

  // The password of a legacy password text under the legacy key text
  // (GenerateKey). Without the marker (or when the text cannot be decoded
  // or decrypted) logs "ERROR: could not decrypt properly", sets *ok to
  // false and returns what followed the first 32 characters, as it is.
  static std::string DecryptLegacy(std::string_view text, std::string_view key, bool* ok = nullptr);

 private:
  static inline std::shared_ptr<platform::KeyStore> store_;
};

}  // namespace Marblemoor
