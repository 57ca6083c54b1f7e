#pragma once
// The parent gate's question pop-up: "What is a * b?" with factors a young
// child cannot multiply. A right answer opens the guarded screen through
// its route; the close button leaves it closed.
#include <string>
#include <vector>

#include "platform/ui.h"

namespace Marblemoor {

class SkillTestingQuestion : public platform::ComponentOf<SkillTestingQuestion> {
 public:
  int one = 0, two = 0;
  int min = 4, max = 12;  // factors are drawn from min to max - 1
  platform::Ref<platform::Text> question;  // its parent object is the whole pop-up
  platform::Ref<platform::InputField> answer;
  platform::Ref<platform::Panel> answerShadow;  // marks a wrong answer
  platform::Ref<platform::Object> error;
  std::string destinationRoute;  // "GoTo_..." of the guarded screen, or empty
  platform::Ref<platform::Button> confirmButton, closeButton, keypadDelete;
  std::vector<platform::Ref<platform::Button>> keypad;  // digits 0 to 9

  void validateAnswer();
  void closeBtn();
  bool wrongShown() const { return answerShadow && answerShadow->enabled(); }

  void OnCloned(const platform::CloneMap& map) override;
  // Builds the pop-up template (outside every scene) for the route controller.
  static platform::Object* BuildTemplate(platform::Engine& engine);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ShowWrong(bool on);
};

}  // namespace Marblemoor
