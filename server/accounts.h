#pragma once
// Sign-in, tokens and new accounts over the store. Password work runs on
// the hash pool; a token is checked (and its expiry) on every route that
// needs one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/hash_pool.h"
#include "server/records.h"
#include "server/secrets.h"
#include "server/storage.h"

namespace server {

// Seconds since the Unix epoch; tests pass their own.
using Clock = std::function<int64_t()>;
int64_t SystemSeconds();

// Passwords and codes longer than this are refused before hashing.
constexpr size_t kMaxSecretBytes = 1024;

class Accounts {
 public:
  Accounts(Storage& storage, HashPool& pool, Clock clock, int64_t tokenLifetimeSeconds,
           HashCost cost = DefaultHashCost());

  enum class SignIn { kSignedIn, kRefused, kBusy };
  struct SignInResult {
    SignIn status = SignIn::kRefused;
    std::string token;  // when signed in
    std::string userId;
  };
  // A wrong password and an unknown user are refused alike and cost the
  // same hash.
  SignInResult Authenticate(std::string_view username, std::string_view password);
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

 private:
  Storage& storage_;
  HashPool& pool_;
  Clock clock_;
  int64_t lifetime_;
  HashCost cost_;
  std::string decoyHash_;  // verified for unknown users
};

}  // namespace server
