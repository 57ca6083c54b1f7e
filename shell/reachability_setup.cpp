/*
 * Copies the timing fields of the component into a settings record, adds the probe address and
 * installs the checker on the engine. The configuration must have been read by then, which the
 * start order takes care of. CurrentNetworkStatus can be called before that.
 */
#include "shell/reachability_setup.h"

#include "platform/log.h"
#include "shell/config.h"

namespace Lumora::UI {

using namespace platform;

void ReachabilitySetup::Start() {
  ReachabilitySettings settings;
  settings.verifiedPeriod = verifiedPeriod;
  settings.unverifiedPeriod = unverifiedPeriod;
  settings.probeTimeout = probeTimeout;
  if (auto api = Config::Get("api"); api && !api->empty()) {
    // Plain concatenation: no slash is added, so healthPath must bring its own.
    settings.probeUrl = *api + healthPath;
  } else {
    // Only logged: the checker is still installed, with probeUrl left at its default.
    Log::Error("The network check has no address: the configuration has no \"api\"");
  }
  Reachability::Install(engine(), std::move(settings));
}

void AddReachabilityToBaseScene(Scene& scene) {
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("The network check needs a running engine");
    return;
  }
  engine->CreateObjectIn(scene, "Reachability")->AddComponent<ReachabilitySetup>();
}

ReachabilityStatus CurrentNetworkStatus() {
  Reachability* r = Reachability::Current();
  return r ? r->status() : ReachabilityStatus::PendingVerification;
}

}  // namespace Lumora::UI
