#include "shell/input_field_listener.h"

namespace Lumora::UI {

using namespace platform;

void InputFieldListener::Awake() {
  if (!rectTransform) rectTransform = MakeRef(object().GetComponent<RectTransform>());
  if (!inputField) inputField = MakeRef(object().GetComponent<InputField>());
  if (!slideScreen) slideScreen = MakeRef(object().GetComponentInParent<SlideScreenOnKeyboard>());
  // A touch device would be asked here to hide the separate text-entry box
  // above its keyboard; the desktop fields are typed into in place.
}

void InputFieldListener::Update() {
  if (!inputField || !slideScreen || !inputField->focused()) return;
  slideScreen->InputFieldActive = true;
  slideScreen->childRectTransform = rectTransform;
}

void InputFieldListener::OnCloned(const CloneMap& map) {
  rectTransform = map.Remap(rectTransform);
  slideScreen = map.Remap(slideScreen);
  inputField = map.Remap(inputField);
}

}  // namespace Lumora::UI
