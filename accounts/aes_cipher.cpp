/*
 * Seals and opens byte strings with AES-256 through OpenSSL's EVP calls. Sealing writes nonce,
 * ciphertext and tag into one string, and opening cuts such a string apart by the same fixed
 * sizes, so the two must agree on the layout. The ECB pair shares one helper that takes the
 * direction as a flag. No state is kept between calls: each builds its own cipher context and
 * reports any failure as an empty optional.
 */
#include "accounts/aes_cipher.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Marblemoor::Aes {

namespace {
// Frees the context on every early return, so the failure paths need no clean-up of their own.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
int Len(size_t n) { return static_cast<int>(n); }
constexpr size_t kMaxText = 1 << 24;  // far beyond any record; keeps int lengths safe

std::optional<std::string> Ecb(std::string_view key, std::string_view in, bool encrypt) {
  if (key.size() != kKeySize || in.size() > kMaxText) return std::nullopt;
  // Padded ciphertext has at least one whole block, so empty or partial input is refused here.
  // Plaintext may have any length up to the limit, even none.
  if (!encrypt && (in.empty() || in.size() % 16)) return std::nullopt;
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, U(key), nullptr, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Leaves room for a full extra block: padding adds 1 to 16 bytes, so 16 bytes of plaintext
  // become 32. The resize below trims to what was really written.
  std::string out(in.size() + 16, '\0');
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), U(out), &n, U(in), Len(in.size())) != 1) return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), U(out) + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(n + tail));
  return out;
}
}  // namespace

std::optional<std::string> SealGcm(std::string_view key, std::string_view aad, std::string_view plaintext) {
  if (key.size() != kKeySize || plaintext.size() > kMaxText || aad.size() > kMaxText) return std::nullopt;
  std::string out(kNonceSize + plaintext.size() + kTagSize, '\0');
  // The nonce is drawn straight into the front of the output, where the init call below reads it
  // as the IV.
  if (RAND_bytes(U(out), Len(kNonceSize)) != 1) return std::nullopt;
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  // The order matters: the cipher is chosen first, then the IV length, and only then are key and
  // nonce given.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Len(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(out)) != 1)
    return std::nullopt;
  // With a null output the bytes are authenticated but not encrypted. This has to come before the
  // text.
  if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &n, U(aad), Len(aad.size())) != 1) return std::nullopt;
  unsigned char* body = U(out) + kNonceSize;
  if (!plaintext.empty() && EVP_EncryptUpdate(ctx.get(), body, &n, U(plaintext), Len(plaintext.size())) != 1)
    return std::nullopt;
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), body + plaintext.size(), &tail) != 1) return std::nullopt;
  // The tag exists only once the final call has run.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, Len(kTagSize), body + plaintext.size()) != 1)
    return std::nullopt;
  return out;
}

// The shortest sealed text is 12 + 16 = 28 bytes, which opens to an empty string; 33 bytes hold 5
// bytes of ciphertext.
std::optional<std::string> OpenGcm(std::string_view key, std::string_view aad, std::string_view sealed) {
  if (key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize || sealed.size() > kMaxText ||
      aad.size() > kMaxText)
    return std::nullopt;
  const std::string_view nonce = sealed.substr(0, kNonceSize);
  const std::string_view body = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Len(kNonceSize), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(nonce)) != 1)
    return std::nullopt;
  if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &n, U(aad), Len(aad.size())) != 1) return std::nullopt;
  std::string out(body.size(), '\0');
  if (!body.empty() && EVP_DecryptUpdate(ctx.get(), U(out), &n, U(body), Len(body.size())) != 1) return std::nullopt;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, Len(kTagSize), U(tag)) != 1) return std::nullopt;
  int tail = 0;
  // The tag is compared here. Until this succeeds, out holds unverified text and must not be
  // returned.
  if (EVP_DecryptFinal_ex(ctx.get(), U(out) + body.size(), &tail) != 1) return std::nullopt;
  return out;
}

std::optional<std::string> DecryptEcb(std::string_view key, std::string_view ciphertext) {
  return Ecb(key, ciphertext, false);
}
std::optional<std::string> EncryptEcb(std::string_view key, std::string_view plaintext) {
  return Ecb(key, plaintext, true);
}

}  // namespace Marblemoor::Aes
