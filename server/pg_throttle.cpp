// PgStorage: failure counts of the slowing down, and the reachability
// check.
#include "server/pg_storage.h"

namespace server {

using pg::Result;

// Returns nothing when the key has no row. It does not look at forget_at, so an outdated row that
// has not been pruned is still returned.
std::optional<ThrottleCount> PgStorage::FindThrottle(const std::string& key) {
  Lease c = Acquire();
  Result r = c->Exec("SELECT failures, last_failure FROM throttle_counts WHERE key = $1", {key});
  if (r.Rows() == 0) return std::nullopt;
  return ThrottleCount{r.Int64(0, 0), r.Int64(0, 1)};
}

// A new key starts at 1. With forgetAfter 600, a failure at 1000 stores forget_at 1600; another at
// 1599 counts 2 and moves it to 2199, while one at 1600 would start again at 1.
ThrottleCount PgStorage::CountFailure(const std::string& key, int64_t now, int64_t forgetAfter) {
  Lease c = Acquire();
  // One statement: instances counting failures of one key at once all count.
  Result r = c->Exec(
      "INSERT INTO throttle_counts (key, failures, last_failure, forget_at) VALUES ($1, 1, $2, $3) "
      "ON CONFLICT (key) DO UPDATE SET failures = CASE WHEN throttle_counts.forget_at <= EXCLUDED.last_failure "
      "THEN 1 ELSE throttle_counts.failures + 1 END, last_failure = EXCLUDED.last_failure, "
      "forget_at = EXCLUDED.forget_at RETURNING failures, last_failure",
      {key, now, now + forgetAfter});
  return ThrottleCount{r.Int64(0, 0), r.Int64(0, 1)};
}

void PgStorage::ClearThrottle(const std::string& key) {
  Lease c = Acquire();
  c->Exec("DELETE FROM throttle_counts WHERE key = $1", {key});
}

// Uses the same "<=" as CountFailure, so a pruned row and an outdated one both lead to a next
// count of 1.
void PgStorage::PruneThrottles(int64_t now) {
  Lease c = Acquire();
  c->Exec("DELETE FROM throttle_counts WHERE forget_at <= $1", {now});
}

void PgStorage::CheckReachable() {
  Lease c = Acquire();
  c->Exec("SELECT 1");
}

}  // namespace server
