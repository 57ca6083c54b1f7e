/*
 * Picks the route for worlds, stages or items, fills in the id and hands the request to API::send
 * with JSON and token headers. The worlds call may switch API::loggedInOutside on, and the stages
 * call only reads it, so worlds should be asked for first.
 */
#include "service/content_apis.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {

const EndpointUrl kWorlds("/world");
const EndpointUrl kTeacherWorlds("/world/teacher");
const EndpointUrl kStagesOfWorld("/stage/world/{worldId}");
const EndpointUrl kTeacherStagesOfWorld("/stage/world/{worldId}/teacher");
const EndpointUrl kItemsOfLevel("/item/levelId/{levelId}");

bool PlayerNameStored() {
  platform::Engine* engine = platform::Engine::Current();
  return engine && !engine->prefs().GetString("playerName", "").empty();
}

}  // namespace

void WorldAPI::GetWorlds(ResponseCallback callback) {
  // This comes before the route is chosen, so the very call that finds a stored name already uses
  // the teacher route. Nothing here sets the flag back.
  if (PlayerNameStored()) API::loggedInOutside = true;
  const std::string& url = API::loggedInOutside ? kTeacherWorlds.get() : kWorlds.get();
  API::send(url, HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

void StageAPI::GetStagesForWorld(const std::string& worldId, ResponseCallback callback) {
  const EndpointUrl& route = API::loggedInOutside ? kTeacherStagesOfWorld : kStagesOfWorld;
  API::send(route.with("{worldId}", worldId), HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

void ItemAPI::GetItemsForLevelId(const std::string& levelId, ResponseCallback callback) {
  API::send(kItemsOfLevel.with("{levelId}", levelId), HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

}  // namespace Lumora::API
