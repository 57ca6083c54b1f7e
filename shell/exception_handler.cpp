/*
 * Passes error and exception log entries to a crash-report client made on first need. OnEnable
 * subscribes HandleLog to the log, Start sends the entries held while no client could be made, and
 * OnDisable ends the subscription. HandleLog and Start both go through MakeClient, so either may
 * create the client.
 */
#include "shell/exception_handler.h"

#include "shell/config.h"

namespace Lumora::UI {

namespace {
bool ConfigLoaded() {
  Config* c = Config::getInstance();
  return c && c->config.is_object();
}
}  // namespace

// An existing client is kept, and makeClient takes precedence over the configuration. A false
// result is not final: the next call tries again.
bool ExceptionHandler::MakeClient(bool configLoaded) {
  if (client) return true;
  if (makeClient) {
    client = makeClient();
  } else if (configLoaded) {
    std::string endpoint = Config::Get("crashReport").value_or("");
    client = platform::MakeHostedCrashClient(endpoint, engine().http());
  }
  return client != nullptr;
}

void ExceptionHandler::OnEnable() {
  subscription_ = platform::Log::Subscribe(
      [this](const std::string& text, const std::string& st, platform::LogKind kind) { HandleLog(text, st, kind); });
}

void ExceptionHandler::Start() {
  // Config starts first (start order -1000): its document is loaded now.
  if (!MakeClient(ConfigLoaded())) return;
  auto held = std::move(held_);
  held_.clear();
  for (auto& h : held) Forward(h.text, h.stackTrace, h.kind);
}

void ExceptionHandler::OnDisable() {
  platform::Log::Unsubscribe(subscription_);
  subscription_ = 0;
}

void ExceptionHandler::HandleLog(const std::string& text, const std::string& stackTrace, platform::LogKind kind) {
  if (kind != platform::LogKind::Error && kind != platform::LogKind::Exception) return;
  if (!MakeClient(ConfigLoaded())) {
    // At the limit new entries are dropped, so the earliest 50 are kept.
    if (held_.size() < kHeldLimit) held_.push_back({text, stackTrace, kind});
    return;
  }
  Forward(text, stackTrace, kind);
}

// Needs client to be set, which both callers ensure through MakeClient. An Error goes out as a
// message without its stack trace, an Exception with it.
void ExceptionHandler::Forward(const std::string& text, const std::string& stackTrace, platform::LogKind kind) {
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
