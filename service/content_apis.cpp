#include "service/content_apis.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {

const EndpointUrl& Worlds() {
  static const EndpointUrl url("/world");
  return url;
}
const EndpointUrl& TeacherWorlds() {
  static const EndpointUrl url("/world/teacher");
  return url;
}
const EndpointUrl& StagesOfWorld() {
  static const EndpointUrl url("/stage/world/{worldId}");
  return url;
}
const EndpointUrl& TeacherStagesOfWorld() {
  static const EndpointUrl url("/stage/world/{worldId}/teacher");
  return url;
}
const EndpointUrl& ItemsOfLevel() {
  static const EndpointUrl url("/item/levelId/{levelId}");
  return url;
}

bool PlayerNameStored() {
  platform::Engine* engine = platform::Engine::Current();
  return engine && !engine->prefs().GetString("playerName", "").empty();
}

}  // namespace

void WorldAPI::GetWorlds(ResponseCallback callback) {
  if (PlayerNameStored()) API::loggedInOutside = true;
  const std::string& url = API::loggedInOutside ? TeacherWorlds().get() : Worlds().get();
  API::send(url, HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

void StageAPI::GetStagesForWorld(const std::string& worldId, ResponseCallback callback) {
  const EndpointUrl& route = API::loggedInOutside ? TeacherStagesOfWorld() : StagesOfWorld();
  API::send(route.with("{worldId}", worldId), HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

void ItemAPI::GetItemsForLevelId(const std::string& levelId, ResponseCallback callback) {
  API::send(ItemsOfLevel().with("{levelId}", levelId), HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

}  // namespace Lumora::API
