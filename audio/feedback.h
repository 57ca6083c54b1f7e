#pragma once
// The user-feedback form, and two small scene helpers.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace Marblemoor {

struct QuestionAnswer {
  std::string question;
  std::string answer;
};

class Feedback : public platform::ComponentOf<Feedback> {
 public:
  platform::Ref<platform::InputField> emailInput;

  // The signed-in account's e-mail address (the player profile sets it).
  static inline std::function<std::string()> accountEmail;
  // Sends the pairs and the e-mail to the service (the service client sets it).
  static inline std::function<void(const std::vector<QuestionAnswer>&, const std::string& email)> uploadFeedback;

  // Every form field under the form in screen order, then the e-mail (lower
  // case when it is a valid address, empty otherwise); sends, goes back.
  void SubmitFeedback();
  // What SubmitFeedback sends.
  std::vector<QuestionAnswer> Answers() const;
  std::string Email() const;

  void OnCloned(const platform::CloneMap& map) override { emailInput = map.Remap(emailInput); }

 protected:
  void Awake() override;
  void Start() override;
};

// Hides a feedback panel placed in a scene until something opens it.
class EnableFeedback : public platform::ComponentOf<EnableFeedback> {
 public:
  platform::Ref<platform::Object> feedback;
  void OnCloned(const platform::CloneMap& map) override { feedback = map.Remap(feedback); }

 protected:
  void Start() override;
};

// An idle display that has not been made yet.
class GameIdle : public platform::ComponentOf<GameIdle> {
 public:
  void displayIdle();
};

}  // namespace Marblemoor
