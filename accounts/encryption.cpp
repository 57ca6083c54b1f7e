/*
 * Protects the sign-in password and whole records under a key from the key store, and reads the
 * older password form. Encrypt and Decrypt wrap Seal and Open in Base64, and all four get their
 * key through one helper, so a key store must be set first. The legacy path uses no store: its
 * caller supplies the key text.
 */
#include "accounts/encryption.h"

#include "accounts/aes_cipher.h"
#include "accounts/utf8_text.h"
#include "platform/log.h"
#include "shell/base64.h"

namespace Marblemoor {

namespace {
// Bound into every protected password as associated data, so changing this text makes the existing
// ones fail to open.
constexpr std::string_view kPasswordAad = "marblemoor password v1";

std::string_view View(const platform::SecretBytes& key) {
  return {reinterpret_cast<const char*>(key.data()), key.size()};
}

void Say(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::optional<platform::SecretBytes> Key(bool create, std::string* error) {
  platform::KeyStore* store = Encryption::keyStore();
  if (!store) {
    Say(error, "no key store");
    return std::nullopt;
  }
  // Only sealing may create the key. Opening just looks it up, since a newly made key could not
  // open anything sealed earlier.
  platform::KeyLookup found = create ? store->FindOrCreate(Encryption::kKeyAlias) : store->Find(Encryption::kKeyAlias);
  if (!found.key) {
    Say(error, "the key store gives no sign-in key (" + found.error + ")");
    return std::nullopt;
  }
  return std::move(found.key);
}
}  // namespace

std::optional<std::string> Encryption::Seal(std::string_view plaintext, std::string_view aad, std::string* error) {
  auto key = Key(true, error);
  if (!key) return std::nullopt;
  auto sealed = Aes::SealGcm(View(*key), aad, plaintext);
  if (!sealed) Say(error, "encryption failed");
  return sealed;
}

std::optional<std::string> Encryption::Open(std::string_view sealed, std::string_view aad, std::string* error) {
  auto key = Key(false, error);
  if (!key) return std::nullopt;
  auto plain = Aes::OpenGcm(View(*key), aad, sealed);
  if (!plain) Say(error, "it was changed, or it was protected under another key");
  return plain;
}

std::optional<std::string> Encryption::Encrypt(std::string_view password, std::string* error) {
  auto sealed = Seal(password, kPasswordAad, error);
  if (!sealed) return std::nullopt;
  return Lumora::UI::Base64Encode(*sealed);
}

std::optional<std::string> Encryption::Decrypt(std::string_view protectedText, std::string* error) {
  auto sealed = Lumora::UI::Base64Decode(protectedText);
  if (!sealed) {
    Say(error, "the protected password is not Base64");
    return std::nullopt;
  }
  return Open(*sealed, kPasswordAad, error);
}

// Undoes Base64, then ECB, then drops the first 32 characters, counted as code points and not
// bytes. If what remains is "MarblemoorSaltedSecret{3}tigerabc", the last 3 characters are salt
// and the result is "tiger".
std::string Encryption::DecryptLegacy(std::string_view text, std::string_view key, bool* ok) {
  std::u32string rest;
  bool decrypted = false;
  if (auto bytes = Lumora::UI::Base64Decode(text)) {
    if (auto plain = Aes::DecryptEcb(key, *bytes)) {
      decrypted = true;
      std::u32string chars = DecodeUtf8(*plain);
      if (chars.size() > kLegacyLeadChars) rest = chars.substr(kLegacyLeadChars);
    }
  }
  const std::u32string marker = DecodeUtf8(kLegacyMarker);
  const size_t at = decrypted ? rest.find(marker) : std::u32string::npos;
  if (at == std::u32string::npos) {
    platform::Log::Error("ERROR: could not decrypt properly");
    if (ok) *ok = false;
    return EncodeUtf8(rest);
  }
  // The indicator runs to the first "}" and holds the salt length: "{N}".
  const size_t close = rest.find(U'}');
  // A "}" ahead of the marker makes close smaller than open, and the text is then rejected as
  // badly framed.
  const size_t open = rest.find(U'{', at + marker.size());
  size_t saltChars = 0;
  bool framed = close != std::u32string::npos && open != std::u32string::npos && open < close;
  if (framed) {
    for (size_t i = open + 1; i < close && framed; ++i) {
      // The limit is tested before multiplying, so a long run of digits is rejected long before
      // saltChars could overflow.
      if (rest[i] < U'0' || rest[i] > U'9' || saltChars > 100000) framed = false;
      else saltChars = saltChars * 10 + (rest[i] - U'0');
    }
    // "{}" would pass the digit loop without reading a digit, so it is refused here.
    if (close == open + 1) framed = false;
  }
  if (!framed) {
    platform::Log::Error("ERROR: could not decrypt properly");
    if (ok) *ok = false;
    return EncodeUtf8(rest);
  }
  std::u32string password = rest.substr(close + 1);
  // A salt length that reaches or exceeds the remaining text gives an empty password instead of an
  // underflowing length, and still counts as success.
  if (saltChars >= 1) password = saltChars >= password.size() ? std::u32string() : password.substr(0, password.size() - saltChars);
  if (ok) *ok = true;
  return EncodeUtf8(password);
}

}  // namespace Marblemoor
