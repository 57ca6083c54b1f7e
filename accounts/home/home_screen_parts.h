#pragma once
// What the home road's screens share: the screen canvas with its page visit
// (and the parent gate on grown-ups' screens), the backdrop, a title, the
// back button, the error dialog and the option stepper used for lists.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Marblemoor {

// A screen's canvas, tagged "UIScreen", with a page visit; guarded screens
// also carry the parent gate.
platform::Object* MakeHomeCanvas(platform::Scene& scene, const std::string& name, bool guarded);
platform::Text* MakeTitle(platform::Object* canvas, const std::string& text, float y = -110);
// "Back" in the top-left corner: the router's back step.
platform::Button* MakeBackButton(platform::Object* canvas);
// The cream card a form sits on, centred at (0, y).
platform::Object* MakeFormCard(platform::Object* canvas, platform::Vec2 size, float y);
// A string field of a service record; empty when absent or not a string.
std::string TextOf(const nlohmann::json& record, const char* key);
// A small caption above a form field.
void MakeCaption(platform::Object* parent, const std::string& text, platform::Vec2 position, float width = 600);
// The error dialog: one "OK" that closes it, icon "ERROR".
void ShowErrorDialog(const std::string& title, const std::string& message);
// Asks the router for a screen.
void GoTo(const std::string& route);
void PlayPhrase(const std::string& key);

// A list to choose one option from, shown as the chosen text between two
// arrows (a drop-down list on a touch screen that a child cannot open by
// accident).
class OptionStepper : public platform::ComponentOf<OptionStepper> {
 public:
  std::vector<std::string> options;
  int value = 0;
  platform::Ref<platform::Text> shown;
  platform::Ref<platform::Button> previous, next;
  std::function<void(int)> onValueChanged;

  void SetValue(int v);  // clamped; tells onValueChanged when it changes
  const std::string& Current() const;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void LateUpdate() override;
};

OptionStepper* MakeOptionStepper(platform::Object* parent, const std::string& name, platform::Vec2 position,
                                 float width);

}  // namespace Marblemoor
