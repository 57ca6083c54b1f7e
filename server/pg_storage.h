/*
 * Runs a storage interface over a small pool of connections. Open fills the pool and migrates the
 * schema before it hands the object out. After that a method borrows a connection through Acquire,
 * runs its statements and gives it back when its Lease goes out of scope. Helpers working inside
 * another method's transaction take that method's connection, because acquiring again would land
 * on a different one or wait.
 */
#pragma once
// Storage in PostgreSQL (15 or later) through libpq, for a service of many
// instances on one database: chosen with --database postgresql://...
// A few connections, each used by one request at a time; the same schema
// versions as SqliteStorage (the same migration texts in PostgreSQL's
// words), recorded in the table schema_version. Every multi-row write is
// one transaction; purchases lock the player's row, so two devices of one
// child never spend the same Marbles twice.
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "server/pg_connection.h"
#include "server/schema.h"
#include "server/storage.h"

namespace server {

class PgStorage final : public Storage {
 public:
  // Returns null and fills error when a connection or migration fails. The number of connections
  // must be at least 1, and it also bounds how many requests can work on the database at once.
  static std::unique_ptr<PgStorage> Open(const std::string& url, std::string& error, int connections = 8,
                                         std::span<const Migration> migrations = SchemaMigrations());

  // The version reached when Open migrated; it is not read again from the database.
  int SchemaVersion() const override { return schemaVersion_; }
  std::optional<std::string> GetSetting(const std::string& key) override;
  void PutSetting(const std::string& key, const std::string& value) override;

  // False when the username key is already taken.
  bool CreateUser(const UserRecord& user) override;
  bool CreateUsers(const std::vector<UserRecord>& users) override;
  std::optional<UserRecord> FindUser(const std::string& id) override;
  std::optional<UserRecord> FindUserByUsername(const std::string& username) override;
  // Also ends the user's sessions and card keys, which ReplacePasswordHash leaves alone.
  void SetPasswordHash(const std::string& userId, const std::string& hash) override;
  bool ReplacePasswordHash(const std::string& userId, const std::string& expected,
                           const std::string& hash) override;
  void AddCardKey(const std::string& userId, const std::string& keyDigest, int64_t now, int64_t expiresAt) override;
  bool CardKeyValid(const std::string& userId, const std::string& keyDigest, int64_t now) override;
  void CreatePasswordReset(const std::string& tokenDigest, const std::string& userId, int64_t expiresAt) override;
  // Uses the token up: a second call with the same digest finds nothing.
  std::optional<std::string> TakePasswordReset(const std::string& tokenDigest, int64_t now) override;
  // Trims the log on each call, so it needs no separate clean-up.
  void LogUsage(const std::string& userId, const std::string& action, int64_t at, int64_t maxRows) override;
  void CreateSession(const std::string& tokenDigest, const std::string& userId, int64_t createdAt,
                     int64_t expiresAt) override;
  std::optional<SessionRecord> FindSession(const std::string& tokenDigest) override;
  void DeleteExpiredSessions(int64_t now) override;

  std::optional<ThrottleCount> FindThrottle(const std::string& key) override;
  ThrottleCount CountFailure(const std::string& key, int64_t now, int64_t forgetAfter) override;
  void ClearThrottle(const std::string& key) override;
  void PruneThrottles(int64_t now) override;
  void CheckReachable() override;

  std::vector<LevelProgress> ProgressOf(const std::string& userId) override;
  void MergeProgress(const std::string& userId, const std::vector<LevelProgress>& progress) override;
  void ChangeProfile(const std::string& userId, const ProfileChange& change) override;
  // The new balance, or nothing when no change was made.
  std::optional<int64_t> AddMarbles(const std::string& userId, int64_t amount) override;
  std::vector<OwnedItem> ItemsOf(const std::string& userId) override;
  PurchaseResult Purchase(const std::string& userId, const std::string& itemId, const PurchaseCheck& check) override;
  UseItemsResult UseItems(const std::string& userId, const std::vector<std::string>& itemIds) override;
  void RecordWorldMastery(const std::string& userId, int world, const std::string& bookName, int64_t at) override;

  void OpenAttempt(const std::string& attemptId, const std::string& userId, const AttemptOpening& opening) override;
  CloseAttemptResult CloseAttempt(const std::string& attemptId, const std::string& userId,
                                  const AttemptClosing& closing) override;
  std::optional<AttemptRecord> FindAttempt(const std::string& attemptId, const std::string& userId) override;

  bool CreateGroup(const GroupRecord& group) override;
  void AddGroupMember(const std::string& groupId, const std::string& userId) override;
  std::optional<GroupRecord> FindGroupByCode(const std::string& code) override;
  std::optional<GroupRecord> FindGroup(const std::string& id) override;
  std::vector<GroupRecord> GroupsOwnedBy(const std::string& ownerId) override;
  std::vector<GroupRecord> GroupsWithMember(const std::string& userId) override;
  std::vector<UserRecord> MembersOf(const std::string& groupId) override;
  // The order of memberIds becomes the roster order. False means a new user's name was taken and
  // nothing changed.
  bool SetRoster(const std::string& groupId, const std::vector<UserRecord>& newUsers,
                 const std::vector<std::string>& memberIds,
                 const std::vector<std::pair<std::string, std::string>>& newHashes = {}) override;

 private:
  // Exclusive use of one connection for as long as the object lives. It must outlive a Transaction
  // on that connection, or another thread could run statements inside it before the commit or
  // rollback.
  class Lease {
   public:
    // Blocks until the connection is free.
    Lease(pg::Connection& connection) : connection_(connection), lock_(connection.mutex()) {}
    // Takes over a lock already held, as Acquire gets from its try; it must be the lock of this
    // same connection.
    Lease(pg::Connection& connection, std::unique_lock<std::mutex> lock)
        : connection_(connection), lock_(std::move(lock)) {}
    pg::Connection* operator->() { return &connection_; }
    pg::Connection& operator*() { return connection_; }

   private:
    pg::Connection& connection_;
    std::unique_lock<std::mutex> lock_;
  };
  PgStorage() = default;
  Lease Acquire();
  std::string Migrate(std::span<const Migration> migrations);
  // Static, since it needs only the connection passed in and no lease of its own.
  static bool InsertUser(pg::Connection& connection, const UserRecord& user);

  // Held by pointer because a Connection contains a mutex and cannot be moved; its address stays
  // fixed while the vector grows.
  std::vector<std::unique_ptr<pg::Connection>> connections_;
  // Only spreads the starting points over the pool, so wrapping around does no harm; the
  // connection mutexes provide the exclusion.
  std::atomic<size_t> next_{0};
  int schemaVersion_ = 0;
};

// A migration text of the SQLite schema in PostgreSQL's words.
std::string PostgresDialect(std::string_view sqliteSql);

}  // namespace server
