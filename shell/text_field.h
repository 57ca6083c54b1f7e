#pragma once
// A text entry box with the game's look: a rounded frame, the typed text
// (or a hint while it is empty), a caret while it has focus, and dots for a
// password.
#include <string>

#include "platform/ui.h"

namespace Lumora::UI {

class TextFieldView : public platform::ComponentOf<TextFieldView> {
 public:
  platform::Ref<platform::InputField> field;
  platform::Ref<platform::Text> shown;
  platform::Ref<platform::Panel> frame;
  std::string hint;
  bool secret = false;

  // What the box shows now.
  std::string Shown() const;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void LateUpdate() override;
};

platform::InputField* MakeTextField(platform::Object* parent, const std::string& name, const std::string& hint,
                                    platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size,
                                    float fontSize = 52, bool secret = false);

}  // namespace Lumora::UI
