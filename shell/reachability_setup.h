#pragma once
// Points the engine's reachability checker at the service: a base-scene
// component whose start step (right after the configuration is read) installs
// the checker with the probe address Config "api" + healthPath.
#include <string>

#include "platform/engine.h"
#include "platform/reachability.h"

namespace Lumora::UI {

class ReachabilitySetup : public platform::ComponentOf<ReachabilitySetup> {
 public:
  std::string healthPath = "/health";
  float verifiedPeriod = 5;    // seconds between checks while verified
  float unverifiedPeriod = 2;  // seconds between checks otherwise
  float probeTimeout = 10;     // seconds without an answer that count as offline

  int StartOrder() const override { return -900; }  // after Config (-1000)
  void Start() override;
};

// Adds the setup object "Reachability" to the base scene.
void AddReachabilityToBaseScene(platform::Scene& scene);

// The checker's status; PendingVerification while no checker is installed.
platform::ReachabilityStatus CurrentNetworkStatus();

}  // namespace Lumora::UI
