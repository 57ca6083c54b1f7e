#pragma once
// "RegisterUser": a parent makes a home account.
#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace Marblemoor {

class RegisterParentScreen : public platform::ComponentOf<RegisterParentScreen> {
 public:
  platform::Ref<platform::InputField> firstNameInput, lastNameInput, emailAddressInput, passwordInput, promoInput;
  platform::Ref<platform::Button> marketingOptin;  // a toggle
  platform::Ref<platform::Text> marketingOptinMark;
  platform::Ref<platform::Button> submitButton;
  bool receivePromotions = false;

  void RegisterUser();
  // The registration record from the inputs, keys in the service's order.
  nlohmann::ordered_json Record() const;

 protected:
  void Awake() override;
  void LateUpdate() override;
};

void BuildRegisterParentScreen(platform::Scene& scene);

}  // namespace Marblemoor
