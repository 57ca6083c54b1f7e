/*
 * Asks the service for its health answer and compares the major version in it with the one
 * supported here. Start sends the first request and registers a listener that sends another on
 * each resume. Each answer goes to OnAnswer, which has MajorVersion read the number and then logs,
 * stays silent or shows the dialog.
 */
#include "service/health_check_api.h"

#include <charconv>

#include "platform/engine.h"
#include "platform/log.h"
#include "service/api.h"
#include "service/api_utils.h"
#include "service/endpoint_url.h"
#include "shell/dialog_overlay.h"
#include "shell/shell_hooks.h"

namespace Lumora::API {

namespace {
const EndpointUrl kHealth("/health");
}

void HealthCheckAPI::Health() {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  // The status is not consulted and a failed request is ignored.
  API::send(kHealth, HttpMethod::GET, headers, [](HttpStatusCode, nlohmann::json answer) { OnAnswer(answer); });
}

std::optional<int> HealthCheckAPI::MajorVersion(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("version");
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  const std::string& text = it->get_ref<const std::string&>();
  // Without a "." find gives npos and substr takes the whole text, so "4" and "4.2.1" both give
  // "4".
  const std::string major = text.substr(0, text.find('.'));
  int value = 0;
  const char* end = major.data() + major.size();
  auto [ptr, ec] = std::from_chars(major.data(), end, value);
  // from_chars stops at the first character that is not a digit: "3a" reads as 3 but leaves ptr
  // short of end, so it is refused.
  if (major.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

void HealthCheckAPI::OnAnswer(const nlohmann::json& answer) {
  const auto major = MajorVersion(answer);
  if (!major) {
    platform::Log::Error("Cannot parse int from API health route version");
    return;
  }
  // With 3 supported, "3.9" ends here and "4.0" warns.
  if (*major <= SupportedMajorVersion) return;
  if (auto* dialog = UI::DialogOverlay::getInstance()) {
    dialog->ShowDialog("WARNING", kWarningText, true, "OK", false, "", "WARNING", [] {
      if (auto* d = UI::DialogOverlay::getInstance()) d->HideDialog();
    });
  }
  UI::ShellHooks::Call(UI::ShellHooks::playWarning, std::string("ohno"));
}

void HealthCheckAPI::Start() {
  Health();
  platform::Ref<HealthCheckAPI> self = platform::MakeRef(this);
  engine().AddResumeListener([self] {
    if (self) Health();
  });
}

void AddHealthCheck(platform::Scene& scene) {
  if (auto* engine = platform::Engine::Current()) engine->CreateObjectIn(scene, "HealthCheck")->AddComponent<HealthCheckAPI>();
}

}  // namespace Lumora::API
