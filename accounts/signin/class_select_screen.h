#pragma once
// "ClassSelect": one button per class remembered on this device; a tap
// asks the service for the class again and opens its player cards.
#include <string>

#include "platform/ui.h"

namespace Marblemoor {

class ClassSelectScreen : public platform::ComponentOf<ClassSelectScreen> {
 public:
  platform::Ref<platform::Object> buttonContainer;
  platform::Ref<platform::Object> buttonTemplate;  // carries a ClassButton
  void GoToClassCode();
  void ClearAllClassCodes();
  // A saved class name without the double quotes around it.
  static std::string ShownName(const std::string& saved);

 protected:
  void Start() override;
};

class ClassButton : public platform::ComponentOf<ClassButton> {
 public:
  std::string classCode;
  platform::Ref<platform::Text> classNameText;
  platform::Ref<platform::Image> avatarImage;
  bool submitStoredCode = false, wrongCode = false;

  void SelectClass();
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Update() override;

 private:
  void Send();
};

void BuildClassSelectScreen(platform::Scene& scene);

}  // namespace Marblemoor
