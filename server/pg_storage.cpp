// PgStorage: opening, migrations, settings, accounts, sessions, card keys,
// resets and the usage log.
#include "server/pg_storage.h"

#include "server/pg_rows.h"

namespace server {

using pg::Connection;
using pg::Result;
using pg::Transaction;

// Rewrites by plain, case-sensitive text search, so "stars INTEGER NOT NULL" becomes "stars BIGINT
// NOT NULL", and matching words inside a string literal would change too. The autoincrement phrase
// must go first: after the general INTEGER rule it would no longer be found.
std::string PostgresDialect(std::string_view sqliteSql) {
  std::string sql(sqliteSql);
  auto replaceAll = [&sql](std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is never scanned again.
    for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size())) {
      sql.replace(at, from.size(), to);
    }
  };
  replaceAll("INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY");
  replaceAll(" INTEGER", " BIGINT");
  replaceAll(" REAL", " DOUBLE PRECISION");
  return sql;
}

// On any failure handled here the caller gets null and a text in error, and the connections made
// so far are released with the half-built storage.
std::unique_ptr<PgStorage> PgStorage::Open(const std::string& url, std::string& error, int connections,
                                           std::span<const Migration> migrations) {
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<PgStorage> storage(new PgStorage());
  for (int i = 0; i < connections; ++i) {
    auto connection = std::make_unique<Connection>(url);
    if (std::string problem = connection->Open(); !problem.empty()) {
      error = "cannot connect to the database: " + problem;
      return nullptr;
    }
    storage->connections_.push_back(std::move(connection));
  }
  // Migrate returns a text for the problems it recognises but lets StorageError escape from its
  // lock and version queries; both end up in error.
  try {
    if (std::string problem = storage->Migrate(migrations); !problem.empty()) {
      error = "database: " + problem;
      return nullptr;
    }
  } catch (const StorageError& e) {
    error = std::string("database: ") + e.what();
    return nullptr;
  }
  return storage;
}

// Starts at the next connection in turn and takes the first free one. With 8 connections and a
// start of 13 it tries 5, 6, 7, 0 and so on. The pool must not be empty, since the index is taken
// modulo its size.
PgStorage::Lease PgStorage::Acquire() {
  const size_t start = next_.fetch_add(1);
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& connection = *connections_[(start + i) % connections_.size()];
    std::unique_lock lock(connection.mutex(), std::try_to_lock);
    if (lock.owns_lock()) return Lease(connection, std::move(lock));
  }
  // All were busy, so this waits for the starting connection, even if another one becomes free
  // sooner.
  return Lease(*connections_[start % connections_.size()]);
}

// Brings the schema up to the last listed version, returning an empty text on success. The version
// is read only after the lock is held, so an instance that waited sees what the previous one
// applied.
std::string PgStorage::Migrate(std::span<const Migration> migrations) {
  for (size_t i = 0; i < migrations.size(); ++i) {
    // Versions must run 1, 2, 3 without gaps, because the stored version is used below as the
    // number of steps to skip.
    if (migrations[i].version != static_cast<int>(i) + 1) {
      return "migration list is out of order at version " + std::to_string(migrations[i].version);
    }
  }
  Lease connection = Acquire();
  // Instances starting together migrate one after the other.
  connection->Exec("SELECT pg_advisory_lock(4231)");
  // The advisory lock belongs to the database session and not to a transaction, so it would stay
  // with the pooled connection after an early return. This releases it on every way out, before
  // the lease ends, and swallows errors because a destructor must not throw.
  struct Unlock {
    Connection& c;
    ~Unlock() {
      try {
        c.Exec("SELECT pg_advisory_unlock(4231)");
      } catch (const StorageError&) {
      }
    }
  } unlock{*connection};
  connection->Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  // An empty table counts as version 0, so a new database gets every step.
  Result row = connection->Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  int current = static_cast<int>(row.Int64(0, 0));
  const int latest = static_cast<int>(migrations.size());
  if (current > latest) {
    return "schema version " + std::to_string(current) + " is newer than this service knows (" +
           std::to_string(latest) + "); use a newer marblemoor-service";
  }
  // A stored version 3 of 5 skips three entries and runs 4 and 5. Each step commits together with
  // its version number, so a failure in 5 leaves the database at 4 and the next start resumes
  // there.
  for (const Migration& step : migrations.subspan(static_cast<size_t>(current))) {
    try {
      Transaction transaction(*connection);
      connection->ExecScript(PostgresDialect(step.sql));
      // Delete and insert keep a single row in the table, holding the current version.
      connection->Exec("DELETE FROM schema_version");
      connection->Exec("INSERT INTO schema_version (version) VALUES ($1)", {step.version});
      transaction.Commit();
    } catch (const StorageError& e) {
      return "migration to schema version " + std::to_string(step.version) + " (" + std::string(step.summary) +
             ") failed: " + e.what();
    }
    current = step.version;
  }
  schemaVersion_ = current;
  return {};
}

std::optional<std::string> PgStorage::GetSetting(const std::string& key) {
  Lease c = Acquire();
  Result r = c->Exec("SELECT value FROM service_settings WHERE key = $1", {key});
  if (r.Rows() == 0) return std::nullopt;
  return r.Text(0, 0);
}

void PgStorage::PutSetting(const std::string& key, const std::string& value) {
  Lease c = Acquire();
  c->Exec("INSERT INTO service_settings (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = "
          "EXCLUDED.value",
          {key, value});
}

// False means the username key is taken; other failures raise StorageError. It works on the
// caller's connection so that CreateUsers and SetRoster can include it in their transactions.
bool PgStorage::InsertUser(Connection& c, const UserRecord& user) {
  Result r = c.Exec(
      "INSERT INTO users (id, username, username_key, password_hash, user_type, first_name, last_name, email, avatar, "
      "grade, marbles_available, marbles_earned, placement_complete, starting_world, created_at, created_by, "
      "receive_promotions, promo_code) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
      "$16, $17, $18) ON CONFLICT (username_key) DO NOTHING",
      {user.id, user.username, UsernameKey(user.username), user.passwordHash, user.userType, user.firstName,
       user.lastName, user.email, user.avatar, user.grade, user.marblesAvailable, user.marblesEarned,
       user.placementComplete, user.startingWorld, user.createdAt, user.createdBy, user.receivePromotions,
       user.promoCode});
  return r.Changed() == 1;
}

bool PgStorage::CreateUser(const UserRecord& user) {
  Lease c = Acquire();
  return InsertUser(*c, user);
}

// All or none: a name already taken, or two users in the list with the same key, rolls back the
// whole batch.
bool PgStorage::CreateUsers(const std::vector<UserRecord>& users) {
  Lease c = Acquire();
  Transaction transaction(*c);
  for (const UserRecord& user : users) {
    if (!InsertUser(*c, user)) return false;
  }
  transaction.Commit();
  return true;
}

std::optional<UserRecord> PgStorage::FindUser(const std::string& id) {
  Lease c = Acquire();
  Result r = c->Exec((std::string("SELECT ") + pg::kUserColumns + " FROM users u WHERE u.id = $1"), {Param(id)});
  if (r.Rows() == 0) return std::nullopt;
  return pg::ReadUser(r, 0);
}

// The name passes through UsernameKey just as InsertUser does when storing it; a change to that
// function would have to cover the stored keys as well.
std::optional<UserRecord> PgStorage::FindUserByUsername(const std::string& username) {
  Lease c = Acquire();
  Result r = c->Exec((std::string("SELECT ") + pg::kUserColumns + " FROM users u WHERE u.username_key = $1"),
                     {Param(UsernameKey(username))});
  if (r.Rows() == 0) return std::nullopt;
  return pg::ReadUser(r, 0);
}

// The new hash and the removal of the user's sessions and card keys take effect together, so no
// old login outlives the change.
void PgStorage::SetPasswordHash(const std::string& userId, const std::string& hash) {
  Lease c = Acquire();
  Transaction transaction(*c);
  c->Exec("UPDATE users SET password_hash = $2 WHERE id = $1", {userId, hash});
  c->Exec("DELETE FROM sessions WHERE user_id = $1", {userId});
  c->Exec("DELETE FROM card_keys WHERE user_id = $1", {userId});
  transaction.Commit();
}

// Writes only while the stored hash still equals the expected one, so a password changed in the
// meantime is not overwritten. Sessions and card keys stay valid.
bool PgStorage::ReplacePasswordHash(const std::string& userId, const std::string& expected,
                                    const std::string& hash) {
  Lease c = Acquire();
  return c->Exec("UPDATE users SET password_hash = $3 WHERE id = $1 AND password_hash = $2", {userId, expected, hash})
             .Changed() == 1;
}

void PgStorage::AddCardKey(const std::string& userId, const std::string& keyDigest, int64_t now, int64_t expiresAt) {
  Lease c = Acquire();
  Transaction transaction(*c);
  c->Exec("INSERT INTO card_keys (key_digest, user_id, created_at, expires_at) VALUES ($1, $2, $3, $4)",
          {keyDigest, userId, now, expiresAt});
  // Runs after the insert so the new key counts towards the limit: with 20 unexpired keys before,
  // the oldest of the 21 goes. The digest breaks ties in creation time, and a key expiring exactly
  // now is already expired, as in CardKeyValid.
  c->Exec("DELETE FROM card_keys WHERE user_id = $1 AND (expires_at <= $2 OR key_digest NOT IN (SELECT key_digest "
          "FROM card_keys WHERE user_id = $1 ORDER BY created_at DESC, key_digest LIMIT 20))",
          {userId, now});
  transaction.Commit();
}

bool PgStorage::CardKeyValid(const std::string& userId, const std::string& keyDigest, int64_t now) {
  Lease c = Acquire();
  return c->Exec("SELECT 1 FROM card_keys WHERE key_digest = $1 AND user_id = $2 AND expires_at > $3",
                 {keyDigest, userId, now})
             .Rows() > 0;
}

void PgStorage::CreatePasswordReset(const std::string& tokenDigest, const std::string& userId, int64_t expiresAt) {
  Lease c = Acquire();
  c->Exec("INSERT INTO password_resets (token_digest, user_id, expires_at) VALUES ($1, $2, $3)",
          {tokenDigest, userId, expiresAt});
}

// Deleting and reading in one statement means that of two simultaneous calls only one gets the
// user. An expired token is removed as well, but yields nothing.
std::optional<std::string> PgStorage::TakePasswordReset(const std::string& tokenDigest, int64_t now) {
  Lease c = Acquire();
  Result r = c->Exec("DELETE FROM password_resets WHERE token_digest = $1 RETURNING user_id, expires_at", {tokenDigest});
  if (r.Rows() == 0 || r.Int64(0, 1) <= now) return std::nullopt;
  return r.Text(0, 0);
}

void PgStorage::LogUsage(const std::string& userId, const std::string& action, int64_t at, int64_t maxRows) {
  Lease c = Acquire();
  Transaction transaction(*c);
  c->Exec("INSERT INTO usage_log (user_id, action, at) VALUES ($1, $2, $3)", {userId, action, at});
  // With a highest id of 1000 and maxRows of 100, ids up to 900 go. Gaps in the ids can leave
  // fewer rows than maxRows, not more.
  c->Exec("DELETE FROM usage_log WHERE id <= (SELECT MAX(id) FROM usage_log) - $1", {maxRows});
  transaction.Commit();
}

void PgStorage::CreateSession(const std::string& tokenDigest, const std::string& userId, int64_t createdAt,
                              int64_t expiresAt) {
  Lease c = Acquire();
  c->Exec("INSERT INTO sessions (token_digest, user_id, created_at, expires_at) VALUES ($1, $2, $3, $4)",
          {tokenDigest, userId, createdAt, expiresAt});
}

// An expired session is still returned while its row exists, so the caller must compare the expiry
// with the time.
std::optional<SessionRecord> PgStorage::FindSession(const std::string& tokenDigest) {
  Lease c = Acquire();
  Result r = c->Exec("SELECT user_id, expires_at FROM sessions WHERE token_digest = $1", {tokenDigest});
  if (r.Rows() == 0) return std::nullopt;
  return SessionRecord{r.Text(0, 0), r.Int64(0, 1)};
}

// A session whose expiry equals now is removed too.
void PgStorage::DeleteExpiredSessions(int64_t now) {
  Lease c = Acquire();
  c->Exec("DELETE FROM sessions WHERE expires_at <= $1", {now});
}

}  // namespace server
