#include "service/service_base_scene.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "service/api.h"
#include "service/player.h"
#include "shell/shell_hooks.h"

namespace Lumora::API {

void AddServiceToBaseScene(platform::Scene& scene) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("The service client needs a running engine");
    return;
  }
  engine->CreateObjectIn(scene, "API")->AddComponent<API>();
  // The router signs the player out and asks who is playing through these.
  UI::ShellHooks::playerLogout = [] { Player::Logout(); };
  UI::ShellHooks::userType = [] { return Player::GetUserType(); };
}

}  // namespace Lumora::API
