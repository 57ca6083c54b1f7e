#pragma once
// GET "/health" and GET "/mm/version".
#include <atomic>
#include <cstdint>

#include "server/router.h"
#include "server/storage.h"

namespace server {

// Whether the database answered lately, for "/health". A check is good
// for a second; a request that found the database away ends that at once,
// so the next "/health" asks the database again.
class DatabaseHealth {
 public:
  explicit DatabaseHealth(Storage& storage) : storage_(storage) {}
  // Reachable at a check within the last second, and no request found it
  // away since: "/health" answers without asking.
  bool Fresh() const;
  // Asks the database now.
  bool Check();
  // A request found the database away.
  void Away() { goodUntil_ = 0; }

 private:
  Storage& storage_;
  std::atomic<int64_t> goodUntil_{0};  // steady clock, nanoseconds
};

// "/health" answers 200 while the database is reachable, else 503 with a
// JSON "message", so that a load balancer takes the instance out.
void RegisterHealthRoutes(Router& router, Storage& storage, DatabaseHealth& health);

}  // namespace server
