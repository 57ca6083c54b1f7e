#include "server/health_routes.h"

#include "server/json_reply.h"
#include "server/version.h"

namespace server {

void RegisterHealthRoutes(Router& router, Storage& storage) {
  router.Get("/health", [](const Request&, Response& res) {
    ReplyJson(res, 200, {{"version", kServiceVersion}});
  }, Router::Work::kQuick);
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
