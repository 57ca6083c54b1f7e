#pragma once
// Random values, token digests and slow password hashes (argon2id through
// libsodium). Passwords and player codes are stored only as the hash text
// crypto_pwhash_str makes; tokens only as their digest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// Prepares libsodium; false when the system's random source is unusable.
bool InitSecrets();

// `bytes` bytes from the system's random source, as lower-case hex.
std::string RandomHex(size_t bytes);
// A uniformly random number from 0 to below-1.
uint32_t RandomBelow(uint32_t below);
// A new sign-in token: 32 random bytes, 64 hex digits.
std::string NewToken();
// The form a token is stored and looked up in: a BLAKE2b digest, hex.
std::string TokenDigest(std::string_view token);

// Cost of one hash: about 40-70 ms of one core on current machines, and
// 32 MiB of memory while it runs. The parameters are written into the
// hash text, so a hash made at another cost still verifies.
struct HashCost {
  unsigned long long opsLimit;
  size_t memLimit;
};
HashCost DefaultHashCost();
// The cost for player codes: one pass over 1 MiB, about a millisecond. A
// code is one of 1,296, so whoever holds a hash finds its code at any cost
// in moments; a high cost would only slow a class's sign-in down. What
// keeps codes from being guessed is the slowing down of repeated failures.
HashCost PictureCodeHashCost();
// A player code as the service hands them out: four picture numbers 0-5
// with commas between ("3,0,5,1"). Passwords are at least 8 characters,
// so none looks like one.
bool LooksLikePictureCode(std::string_view secret);

std::string HashSecret(std::string_view secret, HashCost cost = DefaultHashCost());
bool VerifySecret(const std::string& hash, std::string_view secret);
// True when `hash` is not an argon2id hash made at `cost` (so a sign-in
// that just verified it should store a new one).
bool NeedsRehash(const std::string& hash, HashCost cost);

}  // namespace server
