#pragma once
// AES-256 through OpenSSL's EVP interface: GCM for the protected form,
// ECB with PKCS#7 padding for reading legacy files.
#include <optional>
#include <string>
#include <string_view>

namespace Marblemoor::Aes {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// nonce || ciphertext || tag, under a fresh random 96-bit nonce. None when
// the key is not 32 bytes or no random nonce could be had.
std::optional<std::string> SealGcm(std::string_view key, std::string_view aad, std::string_view plaintext);
// The plaintext of a sealed text; none when anything (nonce, ciphertext,
// tag, associated data, key) differs from what was sealed.
std::optional<std::string> OpenGcm(std::string_view key, std::string_view aad, std::string_view sealed);

// None when the key is not 32 bytes, the text is not whole 16-byte blocks,
// or the padding is wrong.
std::optional<std::string> DecryptEcb(std::string_view key, std::string_view ciphertext);
std::optional<std::string> EncryptEcb(std::string_view key, std::string_view plaintext);

}  // namespace Marblemoor::Aes
