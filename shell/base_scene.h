#pragma once
// The base scene "UI": the long-lived singletons, the loading screen, the
// dialog and the overlays. It stays loaded for the whole run.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/crash.h"
#include "platform/scene.h"

namespace Lumora::UI {

struct BaseSceneSettings {
  std::string developmentConfig;  // document texts
  std::string releaseConfig;
  std::map<std::string, std::string> configOverrides;
  std::function<std::shared_ptr<platform::CrashReporter>()> makeCrashClient;  // default: the hosted client
  // Further base-scene parts added by other modules (audio, service, top bar).
  std::vector<std::function<void(platform::Scene&)>> extras;
};

void BuildBaseScene(platform::Scene& scene, const BaseSceneSettings& settings);
void BuildLandingScreen(platform::Scene& scene);

}  // namespace Lumora::UI
