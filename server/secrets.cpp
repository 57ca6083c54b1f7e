/*
 * Wraps libsodium for random values, token digests and password hashes. Tokens get a fast digest
 * without salt, because they are looked up by it; passwords get a slow salted hash, which can only
 * be checked against a given secret. InitSecrets has to succeed before the other functions are
 * used.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace server {

// sodium_init returns 1 when it has already run, so calling this again also succeeds.
bool InitSecrets() { return sodium_init() >= 0; }

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a closing NUL, which needs the extra character and is removed again
  // by pop_back.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  sodium_memzero(raw.data(), raw.size());
  return hex;
}

uint32_t RandomBelow(uint32_t below) { return randombytes_uniform(below); }

std::string NewToken() { return RandomHex(32); }

std::string TokenDigest(std::string_view token) {
  unsigned char digest[32];
  // No key is passed, so the same token gives the same digest each time.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  std::string hex(sizeof digest * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
  hex.pop_back();
  return hex;
}

HashCost DefaultHashCost() { return {3, 32u * 1024 * 1024}; }

HashCost PictureCodeHashCost() { return {1, 1024u * 1024}; }

bool LooksLikePictureCode(std::string_view secret) {
  // Seven characters are four digits at the even positions and three commas at the odd ones.
  if (secret.size() != 7) return false;
  for (size_t i = 0; i < secret.size(); ++i) {
    const bool ok = i % 2 ? secret[i] == ',' : secret[i] >= '0' && secret[i] <= '5';
    if (!ok) return false;
  }
  return true;
}

std::string HashSecret(std::string_view secret, HashCost cost) {
  char out[crypto_pwhash_STRBYTES];
  // A new random salt goes into each hash, so equal secrets give different texts and must be
  // compared through VerifySecret.
  if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), cost.opsLimit, cost.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out;
}

bool VerifySecret(const std::string& hash, std::string_view secret) {
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

bool NeedsRehash(const std::string& hash, HashCost cost) {
  // Also 1 for a hash of another algorithm, -1 for no valid hash at all.
  return crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), cost.opsLimit, cost.memLimit) != 0;
}

}  // namespace server
