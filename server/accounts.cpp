/*
 * Turns a name and a secret into a session token, and a token back into its user. Both
 * Authenticate overloads share one path: look at the throttles, try a card key or verify the hash
 * on the pool, then count a failure or issue a token. Storage is given digests of tokens and card
 * keys, so Check has to digest what it receives before the lookup. Hash work can come back empty,
 * which callers report as busy.
 */
#include "server/accounts.h"

#include <algorithm>
#include <chrono>

namespace server {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Hashes two random secrets, one at each cost, before it returns. The throttles take clock_ and
// not `clock`, which has been moved from by then; this relies on clock_ being declared before
// them.
Accounts::Accounts(Storage& storage, HashPool& pool, Clock clock, int64_t tokenLifetimeSeconds, HashCost cost,
                   HashCost codeCost)
    : storage_(storage),
      pool_(pool),
      clock_(std::move(clock)),
      lifetime_(tokenLifetimeSeconds),
      cost_(cost),
      codeCost_(codeCost),
      decoyHash_(HashSecret(RandomHex(16), cost)),
      decoyCodeHash_(HashSecret(RandomHex(16), codeCost)),
      users_(storage, clock_, kUserThrottle, "user"),
      classes_(storage, clock_, kClassThrottle, "class"),
      addresses_(storage, clock_, kAddressThrottle, "address") {}

namespace {

// Matches the form of 32 bytes in lowercase hex. One uppercase letter is enough to send the secret
// down the password path.
bool LooksLikeCardKey(std::string_view secret) {
  return secret.size() == 64 && secret.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

Accounts::SignInResult Accounts::Authenticate(std::string_view username, std::string_view password) {
  if (password.size() > kMaxSecretBytes || username.size() > kMaxSecretBytes) return {};
  std::optional<UserRecord> user = storage_.FindUserByUsername(std::string(username));
  if (!user) {
    // Unknown names are slowed down under their own key like known ones.
    return Authenticate(user, password, {"u:" + UsernameKey(username)});
  }
  return Authenticate(user, password);
}

Accounts::SignInResult Accounts::Authenticate(const std::optional<UserRecord>& user, std::string_view password,
                                              const std::vector<std::string>& extraKeys) {
  if (password.size() > kMaxSecretBytes) return {};
  std::vector<std::string> userKeys = extraKeys, classKeys;
  if (user) {
    userKeys.push_back("u:" + UsernameKey(user->username));
    for (const GroupRecord& group : storage_.GroupsWithMember(user->id)) {
      if (!group.code.empty()) classKeys.push_back("g:" + group.id);
    }
  }
  int64_t wait = 0;
  // Which user keys have a count to clear after a success (most have none).
  std::vector<bool> counted;
  for (const std::string& key : userKeys) {
    const Throttle::State state = users_.Look(key);
    counted.push_back(state.counted);
    wait = std::max(wait, state.wait);
  }
  for (const std::string& key : classKeys) wait = std::max(wait, classes_.WaitFor(key));
  // The longest wait wins: 5 s for the user and 30 s for a class give 30. Returning here counts no
  // new failure.
  if (wait > 0) return {SignIn::kSlowedDown, "", "", wait};

  bool matches = false;
  // A secret of this form that is no valid card key falls through to the hash check, so a real
  // password that looks like one still works.
  if (user && LooksLikeCardKey(password) && storage_.CardKeyValid(user->id, TokenDigest(password), clock_())) {
    matches = true;
  } else {
    const bool code = LooksLikePictureCode(password);
    // Without a user the decoy is picked by the form of the secret, so the pool does the same kind
    // of work as for a known name.
    const std::string hash = user ? user->passwordHash : code ? decoyCodeHash_ : decoyHash_;
    const HashCost cost = CostFor(password);
    std::optional<std::string> rehashed;
    std::optional<bool> verified = pool_.Run<bool>([&] {
      if (!VerifySecret(hash, password)) return false;
      if (user && NeedsRehash(hash, cost)) {
        // The secret has already been verified here, so a failed rehash must not turn the sign-in
        // into an error.
        try {
          rehashed = HashSecret(password, cost);
        } catch (const std::exception&) {  // out of memory: keep the old hash
        }
      }
      return true;
    });
    // A full pool proves nothing about the secret, so no failure is counted.
    if (!verified) return {SignIn::kBusy, "", "", 0};
    // A match against a decoy must not sign anyone in, hence the test for a user.
    matches = *verified && user;
    // Two sign-ins of one child at once both store a hash of the same
    // code; one that finds a new code stored meanwhile changes nothing.
    if (matches && rehashed) storage_.ReplacePasswordHash(user->id, hash, *rehashed);
  }
  if (!matches) {
    for (const std::string& key : userKeys) users_.Failed(key);
    for (const std::string& key : classKeys) classes_.Failed(key);
    return {};
  }
  // Clears only the user's own counts; those of the classes stay as they are after a success.
  for (size_t i = 0; i < userKeys.size(); ++i) {
    if (counted[i]) users_.Succeeded(userKeys[i]);
  }
  return {SignIn::kSignedIn, IssueToken(user->id), user->id, 0};
}

HashCost Accounts::CostFor(std::string_view secret) const {
  return LooksLikePictureCode(secret) ? codeCost_ : cost_;
}

std::string Accounts::IssueCardKey(const std::string& userId) {
  const int64_t now = clock_();
  std::string key = NewToken();
  storage_.AddCardKey(userId, TokenDigest(key), now, now + kCardKeyLifetime);
  return key;
}

std::optional<std::string> Accounts::Hash(std::string_view secret) {
  const HashCost cost = CostFor(secret);
  return pool_.Run<std::string>([&] { return HashSecret(secret, cost); });
}

std::string Accounts::IssueToken(const std::string& userId) {
  const int64_t now = clock_();
  // Expired sessions go at most once a minute, not at every sign-in of a
  // class signing in together.
  bool prune = false;
  {
    std::lock_guard lock(pruneMutex_);
    // The second test covers a clock that was set back: with the last removal at 1000 and now 900,
    // the difference would stay below 60 until the clock had caught up.
    if (now - sessionsPrunedAt_ >= kSessionPruneEvery || now < sessionsPrunedAt_) {
      sessionsPrunedAt_ = now;
      prune = true;
    }
  }
  // Done outside the lock, so other sign-ins don't wait for the delete. The time was stored under
  // the lock, so they skip it as well.
  if (prune) storage_.DeleteExpiredSessions(now);
  std::string token = NewToken();
  storage_.CreateSession(TokenDigest(token), userId, now, now + lifetime_);
  return token;
}

Accounts::TokenResult Accounts::Check(std::string_view token) {
  if (token.empty()) return {Token::kMissing, std::nullopt};
  if (token.size() > 256) return {Token::kUnknown, std::nullopt};
  std::optional<SessionRecord> session = storage_.FindSession(TokenDigest(token));
  if (!session) return {Token::kUnknown, std::nullopt};
  // A session ends at its very second: expiresAt 1000 is expired when the clock reads 1000.
  if (session->expiresAt <= clock_()) return {Token::kExpired, std::nullopt};
  std::optional<UserRecord> user = storage_.FindUser(session->userId);
  if (!user) return {Token::kUnknown, std::nullopt};
  return {Token::kValid, std::move(user)};
}

Accounts::Create Accounts::CreateAccount(UserRecord& user, std::string_view password) {
  // Spares the hash for a name that is plainly taken. It does not settle a race: of two requests
  // for one name, CreateUser below decides.
  if (storage_.FindUserByUsername(user.username)) return Create::kTaken;
  std::optional<std::string> hash = Hash(password);
  if (!hash) return Create::kBusy;
  user.id = RandomHex(12);
  user.passwordHash = std::move(*hash);
  user.createdAt = clock_();
  return storage_.CreateUser(user) ? Create::kCreated : Create::kTaken;
}

}  // namespace server
