#pragma once
// "LogIn": a parent's or a teacher's sign-in with e-mail and password.
#include <string>

#include "platform/ui.h"

namespace Marblemoor {

class LoginScreen : public platform::ComponentOf<LoginScreen> {
 public:
  platform::Ref<platform::InputField> emailInput, passwordInput;
  platform::Ref<platform::Object> wrongPasswordDialog;
  platform::Ref<platform::Button> loginButton;
  std::string email, password;

  void SetEmail(const std::string& text) { email = text; }
  void SetPassword(const std::string& text) { password = text; }
  void Login();
  void ClosePopup();

 protected:
  void Awake() override;
  void Start() override;
};

void BuildLoginScreen(platform::Scene& scene);

}  // namespace Marblemoor
