#include "server/health_routes.h"

#include "server/json_reply.h"
#include "server/version.h"

namespace server {

void RegisterHealthRoutes(Router& router, Storage& storage) {
  // The most asked route (reachability checks): its answer is made once.
  router.Get("/health", [body = nlohmann::json{{"version", kServiceVersion}}.dump()](const Request&, Response& res) {
    res.status = 200;
    res.SetContent(body, "application/json");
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
