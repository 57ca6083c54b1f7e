#pragma once
// Forwards error log entries and exceptions to the crash-report service
// while it is active. The client is made from the configuration (setting
// "crashReport") once `Config` has loaded it: entries written before that
// (the base scene's own build and start steps) wait, up to a limit, and go
// out when the handler starts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/crash.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Lumora::UI {

class ExceptionHandler : public platform::ComponentOf<ExceptionHandler> {
 public:
  std::shared_ptr<platform::CrashReporter> client;
  std::string error;  // text of the last error forwarded
  // Makes the client (by default from the crash-report endpoint setting).
  // Replaceable for tests; a replacement needs no configuration, so it is
  // used from the first entry on.
  std::function<std::shared_ptr<platform::CrashReporter>()> makeClient;
  static constexpr size_t kHeldLimit = 50;  // entries kept until the client exists

  void HandleLog(const std::string& text, const std::string& stackTrace, platform::LogKind kind);

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  struct Held {
    std::string text, stackTrace;
    platform::LogKind kind;
  };
  bool MakeClient(bool configLoaded);
  void Forward(const std::string& text, const std::string& stackTrace, platform::LogKind kind);
  int subscription_ = 0;
  std::vector<Held> held_;
};

}  // namespace Lumora::UI
