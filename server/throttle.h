#pragma once
// Slows down guessing. Each key (a player, a class, an address) may fail a
// few times freely; after that every further try must wait, twice as long
// after each failure, up to a cap. A success clears the key; failures are
// forgotten after a quiet while. A child who mistypes gets in at once, a
// script that tries every code is held to a handful of tries an hour.
// The counts live in the store, so every instance of the service on one
// database slows a key down alike, and a restart forgets nothing.
#include <atomic>
#include <cstdint>
#include <string>

#include "server/clock.h"
#include "server/storage.h"

namespace server {

struct ThrottleRule {
  int freeFailures;      // failures before any wait
  int64_t firstWait;     // seconds after the first failure past the free ones
  int64_t longestWait;   // the cap
  int64_t forgetAfter;   // seconds without a failure that clear the count
};

class Throttle {
 public:
  // `scope` keeps the keys of different rules apart in the store.
  Throttle(Storage& storage, Clock clock, ThrottleRule rule, std::string scope);

  // Seconds until the key may try again; 0 when it may try now.
  int64_t WaitFor(const std::string& key);
  struct State {
    int64_t wait = 0;      // as WaitFor
    bool counted = false;  // failures of the key are stored
  };
  State Look(const std::string& key);
  void Failed(const std::string& key);
  void Succeeded(const std::string& key);

  // The wait a count asks for at `now`.
  static int64_t Wait(const ThrottleRule& rule, const ThrottleCount& count, int64_t now);

 private:
  std::string StoredKey(const std::string& key) const { return scope_ + "/" + key; }

  Storage& storage_;
  Clock clock_;
  ThrottleRule rule_;
  std::string scope_;
  std::atomic<uint32_t> failures_{0};  // counted by this process, to prune now and then
};

}  // namespace server
