// SqliteStorage: accounts, sessions, card keys, password resets and the
// usage log.
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"
#include "server/sqlite_users.h"

namespace server {

using sqlite::Statement;
using sqlite::Transaction;

namespace sqlite {

// Reads 17 columns by position, starting at first, so a query may put other columns before them.
// The order must stay the same as in sqlite::kUserColumns: a column added or moved in one place
// alone would shift values into the wrong fields without an error from the SQL.
UserRecord ReadUser(const Statement& row, int first) {
  UserRecord user;
  user.id = row.Text(first + 0);
  user.username = row.Text(first + 1);
  user.passwordHash = row.Text(first + 2);
  user.userType = row.Text(first + 3);
  user.firstName = row.Text(first + 4);
  user.lastName = row.Text(first + 5);
  user.email = row.Text(first + 6);
  user.avatar = row.Text(first + 7);
  user.grade = row.Text(first + 8);
  user.marblesAvailable = row.Int64(first + 9);
  user.marblesEarned = row.Int64(first + 10);
  user.placementComplete = row.Int(first + 11) != 0;
  user.startingWorld = row.Int(first + 12);
  user.createdAt = row.Int64(first + 13);
  user.createdBy = row.Text(first + 14);
  user.receivePromotions = row.Int(first + 15) != 0;
  user.promoCode = row.Text(first + 16);
  return user;
}

}  // namespace sqlite

namespace {

// The where text becomes part of the SQL, so it must be a column name fixed in the code, as in
// both callers; only value may come from outside, and it is bound as a parameter.
std::optional<UserRecord> OneUser(sqlite::StatementCache& cache, const std::string& where, const std::string& value) {
  const std::string sql = std::string("SELECT ") + sqlite::kUserColumns + " FROM users u WHERE " + where + " = ?1";
  Statement statement(cache, sql);
  statement.Bind(1, value);
  if (!statement.Step()) return std::nullopt;
  return sqlite::ReadUser(statement);
}

}  // namespace

// The caller must already hold mutex_. That keeps another writer of this object from adding the
// same name between the check and the insert. False means that the name is taken.
bool SqliteStorage::InsertUserLocked(const UserRecord& user) {
  // The comparison uses the key from UsernameKey, not the name as typed, so two spellings with the
  // same key count as one name.
  Statement taken(cache_, "SELECT 1 FROM users WHERE username_key = ?1");
  taken.Bind(1, UsernameKey(user.username));
  if (taken.Step()) return false;
  Statement insert(cache_,
                   "INSERT INTO users (id, username, username_key, password_hash, user_type, first_name, "
                   "last_name, email, avatar, grade, marbles_available, marbles_earned, placement_complete, "
                   "starting_world, created_at, created_by, receive_promotions, promo_code) VALUES (?1, ?2, ?3, ?4, "
                   "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)");
  // Parameter 3 is the same key that was checked above, while parameter 2 keeps the name as the
  // user wrote it. The numbers follow the column list of the statement, so a new column means
  // changing both.
  insert.Bind(1, user.id).Bind(2, user.username).Bind(3, UsernameKey(user.username)).Bind(4, user.passwordHash);
  insert.Bind(5, user.userType).Bind(6, user.firstName).Bind(7, user.lastName).Bind(8, user.email);
  insert.Bind(9, user.avatar).Bind(10, user.grade).Bind(11, user.marblesAvailable).Bind(12, user.marblesEarned);
  insert.Bind(13, user.placementComplete).Bind(14, user.startingWorld).Bind(15, user.createdAt);
  insert.Bind(16, user.createdBy).Bind(17, user.receivePromotions).Bind(18, user.promoCode);
  insert.Run();
  return true;
}

bool SqliteStorage::CreateUser(const UserRecord& user) {
  std::lock_guard lock(mutex_);
  return InsertUserLocked(user);
}

// Adds all the users or none. If the third of three names is taken, the return skips Commit and
// the first two are not kept either. A name that occurs twice in the list fails too, because the
// second check sees the first insert inside the same transaction. An empty list succeeds.
bool SqliteStorage::CreateUsers(const std::vector<UserRecord>& users) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  for (const UserRecord& user : users) {
    if (!InsertUserLocked(user)) return false;
  }
  transaction.Commit();
  return true;
}

std::optional<UserRecord> SqliteStorage::FindUser(const std::string& id) {
  // Lookups borrow a reader and use its statement cache, while writes take mutex_ and use cache_.
  // The two must not be mixed: cache_ belongs to the code that holds mutex_.
  ReaderLock reader = AnyReader();
  return OneUser(reader.cache(), "id", id);
}

std::optional<UserRecord> SqliteStorage::FindUserByUsername(const std::string& username) {
  ReaderLock reader = AnyReader();
  return OneUser(reader.cache(), "username_key", UsernameKey(username));
}

void SqliteStorage::SetPasswordHash(const std::string& userId, const std::string& hash) {
  std::lock_guard lock(mutex_);
  // The three changes are committed together, so a failure in between cannot leave the new
  // password in place with the old sessions still valid.
  Transaction transaction(db_);
  Statement update(cache_, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
  update.Bind(1, userId).Bind(2, hash);
  update.Run();
  // A new password ends every session and card key of the old one.
  Statement sessions(cache_, "DELETE FROM sessions WHERE user_id = ?1");
  sessions.Bind(1, userId);
  sessions.Run();
  Statement cards(cache_, "DELETE FROM card_keys WHERE user_id = ?1");
  cards.Bind(1, userId);
  cards.Run();
  transaction.Commit();
}

// Replaces the hash only if it is still the expected one, so a password changed in the meantime is
// not overwritten by a hash of the old one. Unlike SetPasswordHash it leaves sessions and card
// keys alone, which suits storing the same password at another cost.
bool SqliteStorage::ReplacePasswordHash(const std::string& userId, const std::string& expected,
                                        const std::string& hash) {
  std::lock_guard lock(mutex_);
  Statement update(cache_, "UPDATE users SET password_hash = ?3 WHERE id = ?1 AND password_hash = ?2");
  update.Bind(1, userId).Bind(2, expected).Bind(3, hash);
  update.Run();
  // The count belongs to the connection's latest change, so it has to be read before mutex_ is
  // released. It is 0 when the user is gone or the hash was a different one.
  return sqlite3_changes(db_) == 1;
}

void SqliteStorage::AddCardKey(const std::string& userId, const std::string& keyDigest, int64_t now,
                               int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  Statement insert(cache_, "INSERT INTO card_keys (key_digest, user_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, keyDigest).Bind(2, userId).Bind(3, now).Bind(4, expiresAt);
  insert.Run();
  // Runs after the insert, so the new key counts among the 20 newest: a user with 20 unexpired
  // keys who gets another loses the oldest. The rowid settles the order of keys made at the same
  // time. Expired keys of this user go as well.
  Statement prune(cache_,
                  "DELETE FROM card_keys WHERE user_id = ?1 AND (expires_at <= ?2 OR key_digest NOT IN "
                  "(SELECT key_digest FROM card_keys WHERE user_id = ?1 ORDER BY created_at DESC, rowid DESC LIMIT 20))");
  prune.Bind(1, userId).Bind(2, now);
  prune.Run();
  transaction.Commit();
}

bool SqliteStorage::CardKeyValid(const std::string& userId, const std::string& keyDigest, int64_t now) {
  ReaderLock reader = AnyReader();
  // The user is part of the condition, so a key does not work for another account. A key whose
  // expiry equals now is already invalid, in line with the "<=" used for pruning.
  Statement find(reader.cache(), "SELECT 1 FROM card_keys WHERE key_digest = ?1 AND user_id = ?2 AND expires_at > ?3");
  find.Bind(1, keyDigest).Bind(2, userId).Bind(3, now);
  return find.Step();
}

void SqliteStorage::CreatePasswordReset(const std::string& tokenDigest, const std::string& userId,
                                        int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement insert(cache_, "INSERT INTO password_resets (token_digest, user_id, expires_at) VALUES (?1, ?2, ?3)");
  insert.Bind(1, tokenDigest).Bind(2, userId).Bind(3, expiresAt);
  insert.Run();
}

std::optional<std::string> SqliteStorage::TakePasswordReset(const std::string& tokenDigest, int64_t now) {
  std::lock_guard lock(mutex_);
  // Finding and deleting are one statement, so a token can be taken only once, even if two
  // requests bring it at the same time.
  Statement take(cache_, "DELETE FROM password_resets WHERE token_digest = ?1 RETURNING user_id, expires_at");
  take.Bind(1, tokenDigest);
  if (!take.Step()) return std::nullopt;
  // Both columns are read before the statement goes on, because the row is only available until
  // then.
  std::string userId = take.Text(0);
  const int64_t expires = take.Int64(1);
  // Lets the statement finish; outside an explicit transaction SQLite commits the delete only when
  // the statement ends.
  take.Run();
  // An expired token has been deleted by now as well, so trying it again finds nothing. With an
  // expiry of 100 it still works at 99 but not at 100.
  if (expires <= now) return std::nullopt;
  return userId;
}

void SqliteStorage::LogUsage(const std::string& userId, const std::string& action, int64_t at, int64_t maxRows) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  Statement insert(cache_, "INSERT INTO usage_log (user_id, action, at) VALUES (?1, ?2, ?3)");
  insert.Bind(1, userId).Bind(2, action).Bind(3, at);
  insert.Run();
  // Trims by id instead of counting rows: with a highest id of 1500 and maxRows of 1000, ids up to
  // 500 go and 501 to 1500 stay. Gaps in the ids mean that fewer rows remain. While the highest id
  // is below maxRows the bound is negative, and no row with a positive id is deleted.
  Statement trim(cache_, "DELETE FROM usage_log WHERE id <= (SELECT MAX(id) FROM usage_log) - ?1");
  trim.Bind(1, maxRows);
  trim.Run();
  transaction.Commit();
}

void SqliteStorage::CreateSession(const std::string& tokenDigest, const std::string& userId, int64_t createdAt,
                                  int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement insert(cache_, "INSERT INTO sessions (token_digest, user_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, tokenDigest).Bind(2, userId).Bind(3, createdAt).Bind(4, expiresAt);
  insert.Run();
}

// The expiry is returned but not checked, so an expired session is still found until it is
// deleted; the caller has to compare the time.
std::optional<SessionRecord> SqliteStorage::FindSession(const std::string& tokenDigest) {
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(), "SELECT user_id, expires_at FROM sessions WHERE token_digest = ?1");
  statement.Bind(1, tokenDigest);
  if (!statement.Step()) return std::nullopt;
  return SessionRecord{statement.Text(0), statement.Int64(1)};
}

void SqliteStorage::DeleteExpiredSessions(int64_t now) {
  std::lock_guard lock(mutex_);
  // A session that expires exactly at now is removed too.
  Statement statement(cache_, "DELETE FROM sessions WHERE expires_at <= ?1");
  statement.Bind(1, now);
  statement.Run();
}

}  // namespace server
