#include "server/health_routes.h"

#include <time.h>

#include <chrono>

#include "server/json_reply.h"
#include "server/version.h"

namespace server {
namespace {

// The coarse monotonic clock (a few ms fine): read on every "/health", and
// cheaper than the steady clock; the check holds for a whole second.
int64_t SteadyNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

constexpr int64_t kCheckGoodFor = 1'000'000'000;

}  // namespace

bool DatabaseHealth::Fresh() const { return SteadyNanos() < goodUntil_.load(std::memory_order_relaxed); }

bool DatabaseHealth::Check() {
  try {
    storage_.CheckReachable();
  } catch (const StorageError&) {
    goodUntil_ = 0;
    return false;
  }
  goodUntil_ = SteadyNanos() + kCheckGoodFor;
  return true;
}

void RegisterHealthRoutes(Router& router, Storage& storage, DatabaseHealth& health) {
  // The most asked route (reachability checks): its answer is made once,
  // and while a recent check holds it is given without asking the database.
  router.Get("/health", [body = nlohmann::json{{"version", kServiceVersion}}.dump(), &health](const Request&,
                                                                                             Response& res) {
    if (health.Fresh() || health.Check()) {
      res.status = 200;
      res.SetContent(body, "application/json");
      return;
    }
    ReplyJson(res, 503,
              {{"message", "the service cannot reach its database; try again in a moment"},
               {"version", kServiceVersion}});
    res.SetHeader("Retry-After", "1");
  }, [&health] { return health.Fresh(); });
  router.Get("/mm/version", [&storage](const Request&, Response& res) {
    ReplyJson(res, 200,
              {{"name", kServiceName},
               {"version", kServiceVersion},
               {"major", kVersionMajor},
               {"minor", kVersionMinor},
               {"patch", kVersionPatch},
               {"schemaVersion", storage.SchemaVersion()}});
  });
}

}  // namespace server
