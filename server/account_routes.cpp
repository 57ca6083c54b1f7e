// Registration of grown-ups and of students, and password resets by mail
// written to the outbox folder.
#include <sys/stat.h>

#include <fstream>

#include "server/demo_accounts.h"
#include "server/game_services.h"

namespace server {
namespace {

using nlohmann::json;

constexpr size_t kMinPasswordBytes = 8;
constexpr size_t kMaxRegisterAtOnce = 100;
// In seconds, added to the accounts clock: a code asked for at 1000 expires at 4600.
constexpr int64_t kResetLifetime = 3600;

// An absent key returns true and leaves `out` alone, so a default the caller put there beforehand
// survives. On false the callers return at once without a reply of their own, as TextField was
// given `res`.
bool OptionalText(const json& body, const char* key, std::string& out, Response& res, size_t maxBytes = 200) {
  if (!body.contains(key)) return true;
  std::optional<std::string> text = TextField(body, key, res, maxBytes);
  if (!text) return false;
  out = *text;
  return true;
}

void RegisterGrownUp(GameServices& game, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  UserRecord user;
  auto username = TextField(*body, "username", res, 200);
  if (!username) return;
  // The order matters: front() and back() need a non-empty string, and an empty one has already
  // stopped at the missing "@". "a@b" passes, while "@b" and "a@" are refused.
  if (username->find('@') == std::string::npos || username->front() == '@' || username->back() == '@') {
    ReplyError(res, 400, "\"username\" must be an e-mail address");
    return;
  }
  auto password = TextField(*body, "password", res, kMaxSecretBytes);
  if (!password) return;
  if (password->size() < kMinPasswordBytes) {
    ReplyError(res, 400, "the password needs at least 8 characters");
    return;
  }
  user.username = *username;
  // Defaults, set before the optional fields are read. A body with its own "email" replaces this
  // one, and Forgot then looks the account up by username but addresses the message to that
  // e-mail.
  user.email = *username;
  user.userType = "Parent";
  if (!OptionalText(*body, "email", user.email, res) || !OptionalText(*body, "firstName", user.firstName, res, 100) ||
      !OptionalText(*body, "lastName", user.lastName, res, 100) || !OptionalText(*body, "avatar", user.avatar, res, 50) ||
      !OptionalText(*body, "promoCode", user.promoCode, res, 100) ||
      !OptionalText(*body, "userType", user.userType, res, 20)) {
    return;
  }
  // Checked after the body may have replaced the default. "Player" is refused here, because
  // RegisterStudents takes every other type for a grown-up when it sets createdBy.
  if (user.userType != "Parent" && user.userType != "Teacher") {
    ReplyError(res, 400, "\"userType\" must be \"Parent\" or \"Teacher\"");
    return;
  }
  if (body->contains("receivePromotions")) {
    auto promotions = BoolField(*body, "receivePromotions", res);
    if (!promotions) return;
    user.receivePromotions = *promotions;
  }
  // CreateAccount fills in user.id, so the id in the reply exists only once this call has returned
  // kCreated.
  switch (game.accounts.CreateAccount(user, *password)) {
    case Accounts::Create::kCreated:
      ReplyJson(res, 201, {{"_id", user.id}, {"username", user.username}, {"userType", user.userType}});
      return;
    case Accounts::Create::kTaken: ReplyError(res, 409, "an account with this e-mail address exists already"); return;
    case Accounts::Create::kBusy: ReplyError(res, 503, "the service is busy; try again in a moment"); return;
  }
}

// Students typed into the class set-up form: accounts without a code, for
// a roster to take in.
void RegisterStudents(GameServices& game, const Request& req, Response& res) {
  std::optional<json> body = JsonBody(req, res);
  if (!body) return;
  // A single record is treated as a list of one; the reply is then an array of one as well.
  if (body->is_object()) body = json::array({*body});
  if (!body->is_array() || body->empty() || body->size() > kMaxRegisterAtOnce) {
    ReplyError(res, 400, "the body must be an array of 1 to 100 user records");
    return;
  }
  // A grown-up's token, when one comes, makes the accounts theirs.
  Accounts::TokenResult caller = game.accounts.Check(RequestToken(req));
  std::vector<UserRecord> users;
  for (const json& entry : *body) {
    if (!entry.is_object()) {
      ReplyError(res, 400, "each user record must be an object");
      return;
    }
    UserRecord user;
    auto username = TextField(entry, "username", res, 200);
    if (!username) return;
    if (username->empty()) {
      ReplyError(res, 400, "\"username\" must not be empty");
      return;
    }
    // Kept apart from user.userType, so "Student" and "Player" from the form both end up stored as
    // "Player".
    std::string type = "Player";
    if (!OptionalText(entry, "firstName", user.firstName, res, 100) ||
        !OptionalText(entry, "lastName", user.lastName, res, 100) || !OptionalText(entry, "grade", user.grade, res, 20) ||
        !OptionalText(entry, "avatar", user.avatar, res, 50) || !OptionalText(entry, "userType", type, res, 20)) {
      return;
    }
    // Rosters list students as "Player"; the form calls them "Student".
    if (type != "Student" && type != "Player") {
      ReplyError(res, 400, "only students (\"userType\": \"Student\") can be registered here");
      return;
    }
    user.username = *username;
    user.userType = "Player";
    user.id = RandomHex(12);
    user.passwordHash = kNoCodeYet;
    user.createdAt = game.accounts.Now();
    // A missing, unknown or expired token is no error here: caller.user is then empty and the
    // student is registered without a creator. The same goes for a token that belongs to a Player.
    if (caller.user && caller.user->userType != "Player") user.createdBy = caller.user->id;
    users.push_back(std::move(user));
  }
  // Reached only when every entry has passed, and the list goes to storage in one call. If the
  // 50th record is malformed, the 49 before it are not stored either.
  if (!game.storage.CreateUsers(users)) {
    ReplyError(res, 409, "a user name is taken already; nothing was registered");
    return;
  }
  json created = json::array();
  // Answers in the order of the request, so the form can match each new id to its row. The
  // password hash field is left out.
  for (const UserRecord& user : users) {
    created.push_back({{"_id", user.id},
                       {"username", user.username},
                       {"firstName", user.firstName},
                       {"lastName", user.lastName},
                       {"userType", user.userType}});
  }
  ReplyJson(res, 201, created);
}

// Returns false when the file could not be opened or written. An error from creating the folder is
// not looked at by itself, since a missing folder makes the open fail and leaves the stream in a
// failed state.
bool WriteOutbox(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // With this mask a new file gets mode 0600, so only the service's own user can read the reset
  // code in it. The old mask comes back after the write.
  const mode_t old = ::umask(077);
  std::ofstream out(folder / name, std::ios::trunc);
  out << text;
  // Pushes the text out now, so that a full disk shows in the stream state returned below and not
  // in the destructor, where nobody would see it.
  out.flush();
  ::umask(old);
  return static_cast<bool>(out);
}

void Forgot(GameServices& game, const Request& req, Response& res) {
  std::optional<json> body = JsonBody(req, res);
  if (!body) return;
  if (body->is_array() && body->size() == 1) body = (*body)[0];
  if (!body->is_object()) {
    ReplyError(res, 400, "the body must be [{\"username\": ...}]");
    return;
  }
  auto username = TextField(*body, "username", res, 200);
  if (!username) return;
  // The same answer whether or not the address has an account.
  const json answer = {{"message", "If this address has an account, a message with a reset code is on its way."}};
  std::optional<UserRecord> user = game.storage.FindUserByUsername(*username);
  Throttle& throttle = game.accounts.addressThrottle();
  const std::string key = "forgot:" + UsernameKey(*username);
  // The throttle counts messages sent, not wrong guesses: each one is recorded as a failure, and
  // while a wait lasts no further message is written. The caller gets the same answer in that case
  // too.
  if (user && !user->email.empty() && throttle.WaitFor(key) == 0) {
    throttle.Failed(key);  // a few messages an hour per account at most
    const std::string token = NewToken();
    // Storage gets only the digest; the token itself goes into the message alone. ResetPassword
    // digests the code it receives in the same way to find this entry.
    game.storage.CreatePasswordReset(TokenDigest(token), user->id, game.accounts.Now() + kResetLifetime);
    const std::string text = "To: " + user->email + "\nSubject: Your Marblemoor password\n\n" + "Hello " +
                             user->firstName + ",\n\nsomeone asked to reset the password of " + user->username +
                             ". If it was you, use this reset code within an hour:\n\n    " + token +
                             "\n\nIf it was not you, nothing changes and you can ignore this message.\n";
    // The random part keeps two messages of the same second from sharing a file name. A failed
    // write is told to stderr only, so the answer does not reveal that the account exists.
    if (!WriteOutbox(game.outboxDir, std::to_string(game.accounts.Now()) + "-" + RandomHex(4) + ".txt", text)) {
      std::fprintf(stderr, "marblemoor-service: cannot write to the outbox %s\n", game.outboxDir.c_str());
    }
  }
  ReplyJson(res, 200, answer);
}

void ResetPassword(GameServices& game, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto token = TextField(*body, "resetCode", res, 200);
  if (!token) return;
  auto password = TextField(*body, "password", res, kMaxSecretBytes);
  if (!password) return;
  // Tested before the reset code is looked up, so a password that is too short leaves the stored
  // code untouched and the user can try again with it.
  if (password->size() < kMinPasswordBytes) {
    ReplyError(res, 400, "the password needs at least 8 characters");
    return;
  }
  std::optional<std::string> userId = game.storage.TakePasswordReset(TokenDigest(*token), game.accounts.Now());
  if (!userId) {
    ReplyError(res, 400, "this reset code is not valid or has expired");
    return;
  }
  std::optional<std::string> hash = game.accounts.Hash(*password);
  if (!hash) {
    ReplyError(res, 503, "the service is busy; try again in a moment");
    return;
  }
  game.storage.SetPasswordHash(*userId, *hash);
  // Carries no session token: the user signs in with the new password afterwards.
  ReplyJson(res, 200, {{"message", "the password is changed"}});
}

}  // namespace

// The two routes that hash a password, directly or through CreateAccount, are marked kHashing. The
// handlers hold `game` by reference, so it must outlive the router.
void RegisterAccountRoutes(Router& router, GameServices& game) {
  router.Post("/user/registeruser", [&game](const Request& req, Response& res) { RegisterGrownUp(game, req, res); },
              Router::Work::kHashing);
  router.Post("/user/register", [&game](const Request& req, Response& res) { RegisterStudents(game, req, res); });
  router.Post("/user/forgot", [&game](const Request& req, Response& res) { Forgot(game, req, res); });
  router.Post("/user/resetpassword", [&game](const Request& req, Response& res) { ResetPassword(game, req, res); },
              Router::Work::kHashing);
}

}  // namespace server
