// SqliteStorage: failure counts of the slowing down, and the reachability
// check.
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"

namespace server {

using sqlite::Statement;

namespace {

// One statement, so that two failures counted at once both count.
constexpr const char* kCountFailure =
    "INSERT INTO throttle_counts (key, failures, last_failure, forget_at) VALUES (?1, 1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET failures = CASE WHEN throttle_counts.forget_at <= excluded.last_failure THEN 1 "
    "ELSE throttle_counts.failures + 1 END, last_failure = excluded.last_failure, forget_at = excluded.forget_at "
    "RETURNING failures, last_failure";

}  // namespace

// Does not look at forget_at, so a count that has run out but is not yet pruned is still returned.
// Throttle::Wait compares lastFailure with the rule and gives 0 for it.
std::optional<ThrottleCount> SqliteStorage::FindThrottle(const std::string& key) {
  ReaderLock reader = AnyReader();
  Statement find(reader.cache(), "SELECT failures, last_failure FROM throttle_counts WHERE key = ?1");
  find.Bind(1, key);
  if (!find.Step()) return std::nullopt;
  return ThrottleCount{find.Int64(0), find.Int64(1)};
}

// With forgetAfter 3600, a first failure at 1000 stores forget_at 4600. A second at 4599 gives 2
// and moves forget_at to 8199; had it come at 4600, the count would have started again from 1.
ThrottleCount SqliteStorage::CountFailure(const std::string& key, int64_t now, int64_t forgetAfter) {
  std::lock_guard lock(mutex_);
  Statement count(cache_, kCountFailure);
  count.Bind(1, key).Bind(2, now).Bind(3, now + forgetAfter);
  if (!count.Step()) throw StorageError("database error: a failure count was not returned");
  // Copied out before the statement moves on, since SQLite offers the columns only while it stands
  // on the returned row.
  ThrottleCount result{count.Int64(0), count.Int64(1)};
  count.Run();
  return result;
}

void SqliteStorage::ClearThrottle(const std::string& key) {
  std::lock_guard lock(mutex_);
  Statement clear(cache_, "DELETE FROM throttle_counts WHERE key = ?1");
  clear.Bind(1, key);
  clear.Run();
}

// Uses the same `<=` as kCountFailure, so a later failure of a removed key would have started from
// 1 anyway.
void SqliteStorage::PruneThrottles(int64_t now) {
  std::lock_guard lock(mutex_);
  Statement prune(cache_, "DELETE FROM throttle_counts WHERE forget_at <= ?1");
  prune.Bind(1, now);
  prune.Run();
}

void SqliteStorage::CheckReachable() {
  // The file is local: when it opened, it is there.
  ReaderLock reader = AnyReader();
  Statement ping(reader.cache(), "SELECT 1");
  ping.Step();
}

}  // namespace server
