#pragma once
// What the service keeps between runs. Route groups talk to this interface
// only, so every query lives in an engine (SqliteStorage); each operation
// that writes several rows is one transaction inside the engine.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/records.h"

namespace server {

// Raised when the store cannot do what was asked; the HTTP layer answers
// such requests with 500.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database cannot be reached just now (a database server restarting);
// answered with 503, and the store reconnects by itself on a later request.
class StorageUnavailable : public StorageError {
 public:
  using StorageError::StorageError;
};

// What a purchase check decides, given the player's balance and items as
// they are inside the purchase's transaction.
struct PurchaseDecision {
  bool allowed = false;
  int64_t cost = 0;     // Marbles taken when allowed
  std::string refusal;  // why not, when not allowed
};
using PurchaseCheck = std::function<PurchaseDecision(int64_t balance, const std::vector<OwnedItem>& owned)>;

struct PurchaseResult {
  bool done = false;
  std::string refusal;  // from the check; "no such player" when the player is gone
  int64_t balance = 0;  // after the purchase
};

enum class UseItemsResult { kDone, kNotHeld };
enum class CloseAttemptResult { kDone, kNotFound, kAlreadyClosed };

// Failures counted against one key of the slowing down (see Throttle).
struct ThrottleCount {
  int64_t failures = 0;
  int64_t lastFailure = 0;
};

struct ProfileChange {
  std::optional<int> startingWorld;
  std::optional<bool> placementComplete;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Version of the schema the store is at (the last migration applied).
  virtual int SchemaVersion() const = 0;

  // Small named values about this installation ("created_at", ...).
  virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
  virtual void PutSetting(const std::string& key, const std::string& value) = 0;

  // Accounts. CreateUser is false when the user name (any letter case) is
  // taken.
  virtual bool CreateUser(const UserRecord& user) = 0;
  // All of them in one transaction, or none when a user name is taken.
  virtual bool CreateUsers(const std::vector<UserRecord>& users) = 0;
  virtual std::optional<UserRecord> FindUser(const std::string& id) = 0;
  virtual std::optional<UserRecord> FindUserByUsername(const std::string& username) = 0;

  virtual void SetPasswordHash(const std::string& userId, const std::string& hash) = 0;
  // A new hash of the same secret (made at another cost): stored only
  // while the stored hash is still `expected`; sessions and card keys
  // stay. False when the hash had changed.
  virtual bool ReplacePasswordHash(const std::string& userId, const std::string& expected,
                                   const std::string& hash) = 0;

  // Card keys: random sign-in secrets handed to a grown-up's device for the
  // children of their rosters, stored as digests. The newest 20 of a user
  // are kept.
  virtual void AddCardKey(const std::string& userId, const std::string& keyDigest, int64_t now,
                          int64_t expiresAt) = 0;
  virtual bool CardKeyValid(const std::string& userId, const std::string& keyDigest, int64_t now) = 0;

  // Password resets, keyed by a digest of the reset token. Taking one
  // removes it.
  virtual void CreatePasswordReset(const std::string& tokenDigest, const std::string& userId, int64_t expiresAt) = 0;
  virtual std::optional<std::string> TakePasswordReset(const std::string& tokenDigest, int64_t now) = 0;

  // The usage log; the oldest rows go once there are more than `maxRows`.
  virtual void LogUsage(const std::string& userId, const std::string& action, int64_t at, int64_t maxRows) = 0;

  // Sessions, keyed by a digest of the token (the token itself is never
  // stored).
  virtual void CreateSession(const std::string& tokenDigest, const std::string& userId, int64_t createdAt,
                             int64_t expiresAt) = 0;
  virtual std::optional<SessionRecord> FindSession(const std::string& tokenDigest) = 0;
  virtual void DeleteExpiredSessions(int64_t now) = 0;

  // Failure counts of the slowing down, kept in the store so that every
  // instance on it counts alike. A count is forgotten at
  // lastFailure + forgetAfter: CountFailure then starts again from 1.
  virtual std::optional<ThrottleCount> FindThrottle(const std::string& key) = 0;
  virtual ThrottleCount CountFailure(const std::string& key, int64_t now, int64_t forgetAfter) = 0;
  virtual void ClearThrottle(const std::string& key) = 0;
  // Removes the counts already forgotten at `now`.
  virtual void PruneThrottles(int64_t now) = 0;

  // Raises StorageUnavailable when the database cannot be reached.
  virtual void CheckReachable() = 0;

  // Per-player state.
  virtual std::vector<LevelProgress> ProgressOf(const std::string& userId) = 0;
  // Keeps the best of what was stored and what comes: mastery is never
  // lost and stars never go down.
  virtual void MergeProgress(const std::string& userId, const std::vector<LevelProgress>& progress) = 0;
  virtual void ChangeProfile(const std::string& userId, const ProfileChange& change) = 0;
  // Adds (or with a negative amount takes) Marbles; earned grows only by
  // gains. Nothing changes and the result is empty when the balance would
  // fall below 0.
  virtual std::optional<int64_t> AddMarbles(const std::string& userId, int64_t amount) = 0;
  virtual std::vector<OwnedItem> ItemsOf(const std::string& userId) = 0;
  virtual PurchaseResult Purchase(const std::string& userId, const std::string& itemId,
                                  const PurchaseCheck& check) = 0;
  // Takes one of each listed id (an id listed twice takes two); nothing
  // changes unless the player holds them all.
  virtual UseItemsResult UseItems(const std::string& userId, const std::vector<std::string>& itemIds) = 0;
  virtual void RecordWorldMastery(const std::string& userId, int world, const std::string& bookName,
                                  int64_t at) = 0;

  // Stage attempts: only the player who opened one can close or read it.
  virtual void OpenAttempt(const std::string& attemptId, const std::string& userId,
                           const AttemptOpening& opening) = 0;
  virtual CloseAttemptResult CloseAttempt(const std::string& attemptId, const std::string& userId,
                                          const AttemptClosing& closing) = 0;
  virtual std::optional<AttemptRecord> FindAttempt(const std::string& attemptId, const std::string& userId) = 0;

  // Groups: school classes and home accounts' children.
  virtual bool CreateGroup(const GroupRecord& group) = 0;  // false when the code is taken
  virtual void AddGroupMember(const std::string& groupId, const std::string& userId) = 0;
  virtual std::optional<GroupRecord> FindGroupByCode(const std::string& code) = 0;
  virtual std::optional<GroupRecord> FindGroup(const std::string& id) = 0;
  virtual std::vector<GroupRecord> GroupsOwnedBy(const std::string& ownerId) = 0;
  virtual std::vector<GroupRecord> GroupsWithMember(const std::string& userId) = 0;
  virtual std::vector<UserRecord> MembersOf(const std::string& groupId) = 0;
  // In one transaction: creates `newUsers` and makes `memberIds` (which may
  // name them) the group's members in this order. False, with nothing
  // changed, when a new user name is taken.
  // `newHashes` gives members their first code: (user id, hash).
  virtual bool SetRoster(const std::string& groupId, const std::vector<UserRecord>& newUsers,
                         const std::vector<std::string>& memberIds,
                         const std::vector<std::pair<std::string, std::string>>& newHashes = {}) = 0;
};

}  // namespace server
