#pragma once
// Holder on a form screen that records which input field is being edited,
// so the screen can make room for an on-screen keyboard. The desktop build
// has no on-screen keyboard, so nothing moves; the recording is kept so a
// touch backend can slide the screen. Nothing clears InputFieldActive.
#include "platform/ui.h"

namespace Lumora::UI {

class SlideScreenOnKeyboard : public platform::ComponentOf<SlideScreenOnKeyboard> {
 public:
  platform::Ref<platform::Canvas> canvas;
  platform::Ref<platform::RectTransform> rectTransform;
  bool InputFieldActive = false;
  platform::Ref<platform::RectTransform> childRectTransform;  // the field being edited

  void OnCloned(const platform::CloneMap& map) override {
    canvas = map.Remap(canvas);
    rectTransform = map.Remap(rectTransform);
    childRectTransform = map.Remap(childRectTransform);
  }
};

}  // namespace Lumora::UI
