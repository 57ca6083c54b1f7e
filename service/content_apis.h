#pragma once
// The endpoint groups that fetch what the child plays: the worlds, the
// stages of a world and the learning items of a level. Each request carries
// the JSON content type and the current token; the caller's callback gets
// the answer as it came.
#include <string>

#include "service/api.h"

namespace Lumora::API {

class WorldAPI {
 public:
  // GET "/world", or "/world/teacher" while API::loggedInOutside is set.
  // Sets that flag for the rest of the run when the stored preference
  // "playerName" is not empty at the time of the call.
  static void GetWorlds(ResponseCallback callback);
};

class StageAPI {
 public:
  // GET "/stage/world/{worldId}", or ".../teacher" while
  // API::loggedInOutside is set.
  static void GetStagesForWorld(const std::string& worldId, ResponseCallback callback);
};

class ItemAPI {
 public:
  // GET "/item/levelId/{levelId}".
  static void GetItemsForLevelId(const std::string& levelId, ResponseCallback callback);
};

}  // namespace Lumora::API
