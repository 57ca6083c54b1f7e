#include "server/accounts.h"

#include <chrono>

namespace server {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Accounts::Accounts(Storage& storage, HashPool& pool, Clock clock, int64_t tokenLifetimeSeconds, HashCost cost)
    : storage_(storage),
      pool_(pool),
      clock_(std::move(clock)),
      lifetime_(tokenLifetimeSeconds),
      cost_(cost),
      decoyHash_(HashSecret(RandomHex(16), cost)) {}

Accounts::SignInResult Accounts::Authenticate(std::string_view username, std::string_view password) {
  if (password.size() > kMaxSecretBytes || username.size() > kMaxSecretBytes) return {};
  std::optional<UserRecord> user = storage_.FindUserByUsername(std::string(username));
  const std::string hash = user ? user->passwordHash : decoyHash_;
  std::optional<bool> matches = pool_.Run<bool>([&] { return VerifySecret(hash, password); });
  if (!matches) return {SignIn::kBusy, "", ""};
  if (!*matches || !user) return {};
  return {SignIn::kSignedIn, IssueToken(user->id), user->id};
}

std::string Accounts::IssueToken(const std::string& userId) {
  const int64_t now = clock_();
  storage_.DeleteExpiredSessions(now);
  std::string token = NewToken();
  storage_.CreateSession(TokenDigest(token), userId, now, now + lifetime_);
  return token;
}

Accounts::TokenResult Accounts::Check(std::string_view token) {
  if (token.empty()) return {Token::kMissing, std::nullopt};
  if (token.size() > 256) return {Token::kUnknown, std::nullopt};
  std::optional<SessionRecord> session = storage_.FindSession(TokenDigest(token));
  if (!session) return {Token::kUnknown, std::nullopt};
  if (session->expiresAt <= clock_()) return {Token::kExpired, std::nullopt};
  std::optional<UserRecord> user = storage_.FindUser(session->userId);
  if (!user) return {Token::kUnknown, std::nullopt};
  return {Token::kValid, std::move(user)};
}

Accounts::Create Accounts::CreateAccount(UserRecord& user, std::string_view password) {
  if (storage_.FindUserByUsername(user.username)) return Create::kTaken;
  std::optional<std::string> hash = pool_.Run<std::string>([&] { return HashSecret(password, cost_); });
  if (!hash) return Create::kBusy;
  user.id = RandomHex(12);
  user.passwordHash = std::move(*hash);
  user.createdAt = clock_();
  return storage_.CreateUser(user) ? Create::kCreated : Create::kTaken;
}

}  // namespace server
