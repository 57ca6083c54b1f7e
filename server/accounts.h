#pragma once
// Sign-in, tokens and new accounts over the store. Password work runs on
// the hash pool; a token is checked (and its expiry) on every route that
// needs one.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/clock.h"
#include "server/hash_pool.h"
#include "server/records.h"
#include "server/secrets.h"
#include "server/storage.h"
#include "server/throttle_rules.h"

namespace server {


// Passwords and codes longer than this are refused before hashing.
constexpr size_t kMaxSecretBytes = 1024;

class Accounts {
 public:
  // Passwords are hashed at `cost`, player codes at `codeCost`.
  Accounts(Storage& storage, HashPool& pool, Clock clock, int64_t tokenLifetimeSeconds,
           HashCost cost = DefaultHashCost(), HashCost codeCost = PictureCodeHashCost());

  enum class SignIn { kSignedIn, kRefused, kBusy, kSlowedDown };
  struct SignInResult {
    SignIn status = SignIn::kRefused;
    std::string token;  // when signed in
    std::string userId;
    int64_t retryAfter = 0;  // seconds, when slowed down
  };
  // A wrong password and an unknown user are refused alike and cost the
  // same hash. Repeated failures for one user, or for the members of one
  // class, are slowed down (no check runs while a wait lasts). A card key
  // of the user (see IssueCardKey) signs in like the password. A right
  // secret whose stored hash was made at another cost than its kind's
  // now is hashed anew and stored.
  SignInResult Authenticate(std::string_view username, std::string_view password);
  // The same for a user already found (group sign-in): `user` may be empty
  // for a roster entry that names nobody.
  SignInResult Authenticate(const std::optional<UserRecord>& user, std::string_view password,
                            const std::vector<std::string>& extraKeys = {});

  // A new card key for a child of a grown-up's roster: 32 random bytes as
  // hex, good for `cardKeyLifetime` seconds; only its digest is stored.
  std::string IssueCardKey(const std::string& userId);
  // Hashes a password or player code on the pool, each at its cost; empty
  // when the pool is full.
  std::optional<std::string> Hash(std::string_view secret);
  // The cost a secret of this shape is hashed at.
  HashCost CostFor(std::string_view secret) const;
  // A new token for a user whose secret was checked some other way.
  std::string IssueToken(const std::string& userId);

  enum class Token { kValid, kMissing, kUnknown, kExpired };
  struct TokenResult {
    Token status = Token::kMissing;
    std::optional<UserRecord> user;
  };
  TokenResult Check(std::string_view token);

  enum class Create { kCreated, kTaken, kBusy };
  // Stores the user with the password hashed; `user.id` and `createdAt`
  // are filled in.
  Create CreateAccount(UserRecord& user, std::string_view password);

  int64_t Now() const { return clock_(); }
  HashPool& pool() { return pool_; }
  Storage& storage() { return storage_; }
  Throttle& addressThrottle() { return addresses_; }

 private:
  Storage& storage_;
  HashPool& pool_;
  Clock clock_;
  int64_t lifetime_;
  HashCost cost_;
  HashCost codeCost_;
  // Verified for unknown users, one per cost, so that an unknown name
  // costs as long as a known one with the same kind of secret.
  std::string decoyHash_;
  std::string decoyCodeHash_;
  int64_t sessionsPrunedAt_ = 0;  // a clock reading; guarded by pruneMutex_
  std::mutex pruneMutex_;
  Throttle users_;
  Throttle classes_;
  Throttle addresses_;
};

constexpr int64_t kCardKeyLifetime = 90 * 24 * 3600;
// Seconds between two removals of expired sessions (at a sign-in).
constexpr int64_t kSessionPruneEvery = 60;

}  // namespace server
