#pragma once
// Forwards error log entries and exceptions to the crash-report service
// while it is active.
#include <functional>
#include <memory>
#include <string>

#include "platform/crash.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Lumora::UI {

class ExceptionHandler : public platform::ComponentOf<ExceptionHandler> {
 public:
  std::shared_ptr<platform::CrashReporter> client;
  std::string error;  // text of the last error forwarded
  // Makes the client when the component becomes active (a setting: the
  // crash-report endpoint). Replaceable for tests.
  std::function<std::shared_ptr<platform::CrashReporter>()> makeClient;

  void HandleLog(const std::string& text, const std::string& stackTrace, platform::LogKind kind);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int subscription_ = 0;
};

}  // namespace Lumora::UI
