#pragma once
// Slows down guessing. Each key (a player, a class, an address) may fail a
// few times freely; after that every further try must wait, twice as long
// after each failure, up to a cap. A success clears the key; failures are
// forgotten after a quiet while. A child who mistypes gets in at once, a
// script that tries every code is held to a handful of tries an hour.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/clock.h"

namespace server {

struct ThrottleRule {
  int freeFailures;      // failures before any wait
  int64_t firstWait;     // seconds after the first failure past the free ones
  int64_t longestWait;   // the cap
  int64_t forgetAfter;   // seconds without a failure that clear the count
};

class Throttle {
 public:
  Throttle(Clock clock, ThrottleRule rule);

  // Seconds until the key may try again; 0 when it may try now.
  int64_t WaitFor(const std::string& key);
  void Failed(const std::string& key);
  void Succeeded(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    int64_t lastFailure = 0;
  };
  int64_t WaitLocked(const Entry& entry, int64_t now) const;
  void PruneLocked(int64_t now);

  Clock clock_;
  ThrottleRule rule_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
