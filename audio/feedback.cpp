/*
 * Collects a feedback form's answers and passes them to a sender supplied from elsewhere. The
 * address is filled in at start through accountEmail, and submitting reads the form, sends, then
 * goes back. Both callbacks are static, so one setting serves every form, and an unset one is
 * skipped.
 */
#include "audio/feedback.h"

#include <algorithm>
#include <cctype>

#include "platform/engine.h"
#include "platform/log.h"
#include "shell/form_field.h"
#include "shell/regex_utils.h"
#include "shell/ui_controller.h"

namespace Marblemoor {

void Feedback::Awake() {
  RegisterMethod("SubmitFeedback", [this] { SubmitFeedback(); });
}

void Feedback::Start() {
  if (emailInput && accountEmail) emailInput->SetText(accountEmail());
}

std::vector<QuestionAnswer> Feedback::Answers() const {
  std::vector<QuestionAnswer> out;
  for (auto* field : object().GetComponentsInChildren<Lumora::UI::FormField>()) {
    auto [q, a] = field->Entry();
    out.push_back({std::move(q), std::move(a)});
  }
  return out;
}

std::string Feedback::Email() const {
  std::string email = emailInput ? emailInput->text : std::string();
  // A bad address does not block sending; the answers go out with an empty one.
  if (!Lumora::UI::RegexUtils::isValidEmail(email)) return {};
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
  return email;
}

void Feedback::SubmitFeedback() {
  const auto answers = Answers();
  const auto email = Email();
  if (uploadFeedback) uploadFeedback(answers, email);
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->Back();
}

void EnableFeedback::Start() {
  if (feedback) feedback->SetActive(false);
}

void GameIdle::displayIdle() { platform::Log::Error("displayIdle() has not been implemented!"); }

}  // namespace Marblemoor
