/*
 * Turns a key's stored failures into seconds to wait. Callers ask WaitFor or Look before a try and
 * report its outcome to Failed or Succeeded; asking alone counts nothing.
 */
#include "server/throttle.h"

#include <algorithm>

namespace server {

namespace {
// Every this many failures an instance removes the forgotten counts.
constexpr uint32_t kPruneEvery = 512;
}  // namespace

Throttle::Throttle(Storage& storage, Clock clock, ThrottleRule rule, std::string scope)
    : storage_(storage), clock_(std::move(clock)), rule_(rule), scope_(std::move(scope)) {}

int64_t Throttle::Wait(const ThrottleRule& rule, const ThrottleCount& count, int64_t now) {
  if (count.failures <= rule.freeFailures) return 0;
  if (now - count.lastFailure >= rule.forgetAfter) return 0;
  // With kUserThrottle the sixth failure gives 0 doublings and 2 s, the eighth 2 doublings and 8
  // s, and the fifteenth 1,024 s, cut to 600. The limit of 40 keeps the shift within 64 bits for
  // small first waits however high the count climbs.
  const int64_t doublings = std::min<int64_t>(count.failures - rule.freeFailures - 1, 40);
  const int64_t wait = std::min(rule.longestWait, rule.firstWait << doublings);
  return std::max<int64_t>(0, count.lastFailure + wait - now);
}

int64_t Throttle::WaitFor(const std::string& key) { return Look(key).wait; }

Throttle::State Throttle::Look(const std::string& key) {
  std::optional<ThrottleCount> count = storage_.FindThrottle(StoredKey(key));
  if (!count) return {};
  return {Wait(rule_, *count, clock_()), true};
}

void Throttle::Failed(const std::string& key) {
  const int64_t now = clock_();
  storage_.CountFailure(StoredKey(key), now, rule_.forgetAfter);
  // Bounded storage under a spray of keys: the quiet ones go.
  if (failures_.fetch_add(1) % kPruneEvery == kPruneEvery - 1) storage_.PruneThrottles(now);
}

void Throttle::Succeeded(const std::string& key) { storage_.ClearThrottle(StoredKey(key)); }

}  // namespace server
