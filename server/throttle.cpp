#include "server/throttle.h"

#include <algorithm>

namespace server {

Throttle::Throttle(Clock clock, ThrottleRule rule) : clock_(std::move(clock)), rule_(rule) {}

int64_t Throttle::WaitLocked(const Entry& entry, int64_t now) const {
  if (entry.failures <= rule_.freeFailures) return 0;
  if (now - entry.lastFailure >= rule_.forgetAfter) return 0;
  const int doublings = std::min(entry.failures - rule_.freeFailures - 1, 40);
  const int64_t wait = std::min(rule_.longestWait, rule_.firstWait << doublings);
  return std::max<int64_t>(0, entry.lastFailure + wait - now);
}

int64_t Throttle::WaitFor(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : WaitLocked(it->second, clock_());
}

void Throttle::Failed(const std::string& key) {
  const int64_t now = clock_();
  std::lock_guard lock(mutex_);
  PruneLocked(now);
  Entry& entry = entries_[key];
  if (now - entry.lastFailure >= rule_.forgetAfter) entry.failures = 0;
  ++entry.failures;
  entry.lastFailure = now;
}

void Throttle::Succeeded(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

void Throttle::PruneLocked(int64_t now) {
  // Bounded memory under a spray of keys: forget the quiet ones.
  if (entries_.size() < 100000) return;
  std::erase_if(entries_, [&](const auto& item) { return now - item.second.lastFailure >= rule_.forgetAfter; });
  if (entries_.size() < 200000) return;
  std::erase_if(entries_, [&](const auto& item) { return item.second.failures <= rule_.freeFailures; });
}

}  // namespace server
