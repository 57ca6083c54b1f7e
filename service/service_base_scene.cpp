#include "service/service_base_scene.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "service/api.h"

namespace Lumora::API {

void AddServiceToBaseScene(platform::Scene& scene) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("The service client needs a running engine");
    return;
  }
  engine->CreateObjectIn(scene, "API")->AddComponent<API>();
}

}  // namespace Lumora::API
