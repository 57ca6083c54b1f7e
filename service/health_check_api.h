#pragma once
// The version check: on start and on each return from the background the
// service's "/health" is read; a major version newer than this program
// supports shows the out-of-date warning (progress would not be stored).
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace Lumora::API {

class HealthCheckAPI : public platform::ComponentOf<HealthCheckAPI> {
 public:
  static constexpr int SupportedMajorVersion = 3;
  static constexpr const char* kWarningText =
      "This app is out of date. Until you update to the latest version, player progress will not be stored!\n\n"
      "Please visit the app store / school admin to update this app.";

  static void Health();
  // The major number of the answer's "version" (the part before the first
  // "."), none when it is missing or does not read as a whole number.
  static std::optional<int> MajorVersion(const nlohmann::json& answer);
  // Reacts to an answer: logs a version that does not read; warns when the
  // major number is above SupportedMajorVersion.
  static void OnAnswer(const nlohmann::json& answer);

 protected:
  void Start() override;
};

// Adds the version check to a scene loaded at start-up.
void AddHealthCheck(platform::Scene& scene);

}  // namespace Lumora::API
