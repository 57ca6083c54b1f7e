#pragma once
// Watches one input field: each frame while it has the focus (it takes
// typing), it tells the screen's SlideScreenOnKeyboard that a field is
// active and which rectangle it is.
#include "platform/ui.h"
#include "shell/slide_screen_on_keyboard.h"

namespace Lumora::UI {

class InputFieldListener : public platform::ComponentOf<InputFieldListener> {
 public:
  platform::Ref<platform::RectTransform> rectTransform;  // default: this object's rectangle
  platform::Ref<SlideScreenOnKeyboard> slideScreen;      // default: the nearest one above
  platform::Ref<platform::InputField> inputField;        // default: this object's field

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Lumora::UI
