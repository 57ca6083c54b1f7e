#include "shell/exception_handler.h"

#include "shell/config.h"

namespace Lumora::UI {

void ExceptionHandler::OnEnable() {
  if (makeClient) {
    client = makeClient();
  } else {
    std::string endpoint = Config::Get("crashReport").value_or("");
    client = platform::MakeHostedCrashClient(endpoint, engine().http());
  }
  subscription_ = platform::Log::Subscribe(
      [this](const std::string& text, const std::string& st, platform::LogKind kind) { HandleLog(text, st, kind); });
}

void ExceptionHandler::OnDisable() {
  platform::Log::Unsubscribe(subscription_);
  subscription_ = 0;
}

void ExceptionHandler::HandleLog(const std::string& text, const std::string& stackTrace, platform::LogKind kind) {
  if (!client) return;
  switch (kind) {
    case platform::LogKind::Error:
      error = text;
      client->ReportMessage(text, platform::Severity::Log);
      break;
    case platform::LogKind::Exception: client->ReportException(text, stackTrace); break;
    default: break;  // asserts, warnings and plain entries stay local
  }
}

}  // namespace Lumora::UI
