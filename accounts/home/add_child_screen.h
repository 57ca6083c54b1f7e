#pragma once
// "AddChild": a parent adds a child (name, grade, starting world) to the
// roster of the home account's group.
#include <nlohmann/json.hpp>

#include "accounts/home/home_screen_parts.h"

namespace Marblemoor {

class AddChildScreen : public platform::ComponentOf<AddChildScreen> {
 public:
  platform::Ref<platform::InputField> playerFirstName, playerLastName;
  platform::Ref<platform::Object> firstNamePrompt, lastNamePrompt;
  platform::Ref<OptionStepper> playerGrade, playerStartingWorld;
  platform::Ref<platform::Button> submitButton;

  // The starting-world option for a grade option.
  static int StartingWorldOption(int gradeOption);
  void GradeChanged(int gradeOption);
  void AddPlayerButton();
  // The new child's roster entry, keys in the service's order.
  nlohmann::ordered_json ChildEntry() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void UpdateRoster(const std::string& groupId);
};

void BuildAddChildScreen(platform::Scene& scene);

}  // namespace Marblemoor
