#pragma once
// GET "/health" and GET "/mm/version".
#include "server/router.h"
#include "server/storage.h"

namespace server {

void RegisterHealthRoutes(Router& router, Storage& storage);

}  // namespace server
