/*
 * Splits database work between one writing connection and a set of read-only ones. Methods that
 * change rows hold mutex_ and prepare their statements through cache_; methods that only read can
 * borrow a Reader through AnyReader, which returns the reader's lock and statement cache as one
 * object. Instances come from Open, since the constructor is private and merely wraps a handle
 * that is already open.
 */
#pragma once
// Storage in one SQLite file. One connection, serialised by a mutex, shared
// by the worker threads. Every statement is prepared with bound values.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "server/schema.h"
#include "server/sqlite_statement.h"
#include "server/storage.h"

namespace server {

class SqliteStorage final : public Storage {
 public:
  // Opens or creates the database file and brings its schema up to date.
  // On failure returns null and sets `error` to a sentence for the operator.
  static std::unique_ptr<SqliteStorage> Open(const std::filesystem::path& file, std::string& error,
                                             std::span<const Migration> migrations = SchemaMigrations());
  ~SqliteStorage() override;

  int SchemaVersion() const override { return schemaVersion_; }
  std::optional<std::string> GetSetting(const std::string& key) override;
  void PutSetting(const std::string& key, const std::string& value) override;

  bool CreateUser(const UserRecord& user) override;
  bool CreateUsers(const std::vector<UserRecord>& users) override;
  std::optional<UserRecord> FindUser(const std::string& id) override;
  std::optional<UserRecord> FindUserByUsername(const std::string& username) override;
  void SetPasswordHash(const std::string& userId, const std::string& hash) override;
  bool ReplacePasswordHash(const std::string& userId, const std::string& expected,
                           const std::string& hash) override;
  void AddCardKey(const std::string& userId, const std::string& keyDigest, int64_t now, int64_t expiresAt) override;
  bool CardKeyValid(const std::string& userId, const std::string& keyDigest, int64_t now) override;
  void CreatePasswordReset(const std::string& tokenDigest, const std::string& userId, int64_t expiresAt) override;
  std::optional<std::string> TakePasswordReset(const std::string& tokenDigest, int64_t now) override;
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
  bool SetRoster(const std::string& groupId, const std::vector<UserRecord>& newUsers,
                 const std::vector<std::string>& memberIds,
                 const std::vector<std::pair<std::string, std::string>>& newHashes = {}) override;

 private:
  // A read-only connection of its own: reads run side by side (WAL) and
  // never wait for the writer.
  struct Reader {
    // Null until a connection is opened. sqlite3_close_v2 ignores null, so a Reader that never got
    // a connection can still be destroyed.
    sqlite3* db = nullptr;
    // Held through a ReaderLock while a statement from this cache is in use, because the cache
    // serves a single connection.
    std::mutex mutex;
    // The destructor body runs while this cache still holds prepared statements. That is why it
    // calls sqlite3_close_v2, which puts off the real closing until they are finalised;
    // sqlite3_close would answer SQLITE_BUSY and leave the connection open.
    sqlite::StatementCache cache;
    // Closes once the cache (destroyed after this body) has finalised its
    // statements.
    ~Reader() { sqlite3_close_v2(db); }
  };
  // Keeps a reader's mutex locked for as long as its cache is in use. Declare it before the
  // Statement, as FindThrottle does: locals are destroyed in reverse order, so the statement is
  // gone before the mutex is released.
  class ReaderLock {
   public:
    // `lock` must already hold reader.mutex; nothing here locks or checks it.
    ReaderLock(Reader& reader, std::unique_lock<std::mutex> lock) : reader_(reader), lock_(std::move(lock)) {}
    sqlite::StatementCache& cache() { return reader_.cache; }

   private:
    Reader& reader_;
    std::unique_lock<std::mutex> lock_;
  };

  explicit SqliteStorage(sqlite3* db) : db_(db), cache_(db) {}
  std::string Migrate(std::span<const Migration> migrations);
  std::string OpenReaders(const std::filesystem::path& file, int count);
  // The lock travels inside the returned value, so the chosen reader stays reserved until the
  // caller's ReaderLock goes out of scope.
  ReaderLock AnyReader();
  std::vector<OwnedItem> ItemsOfLocked(const std::string& userId);
  bool InsertUserLocked(const UserRecord& user);

  sqlite3* db_;  // the one writer; also reads inside write transactions
  // Not recursive: code that already holds it must not call a method that locks it again, such as
  // CountFailure or ClearThrottle.
  std::mutex mutex_;
  // Tied to the db_ connection, so a Statement made from it is used under mutex_ from preparing to
  // its last step.
  sqlite::StatementCache cache_;
  // Held by pointer because a Reader contains a mutex and cannot be moved when the vector grows;
  // the references inside ReaderLock also stay valid.
  std::vector<std::unique_ptr<Reader>> readers_;
  // Atomic because callers of AnyReader hold no common lock when a reader is picked.
  std::atomic<size_t> nextReader_{0};
  // SchemaVersion() reads this without a lock, so it must be settled before other threads share
  // the object.
  int schemaVersion_ = 0;
};

}  // namespace server
