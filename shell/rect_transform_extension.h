#pragma once
// The screen rectangle of a UI element, with the origin at the top-left
// corner of the screen and y growing downwards.
#include "platform/ui.h"

namespace Lumora::UI {

struct RectTransformExtension {
  // x, y: the element's top-left corner; w, h: its size. The screen is the
  // canvas space that pointer positions use (1920 x 1080, letter-boxed into
  // the window by the presenter). Every canvas of this runtime is a screen
  // overlay without a camera, so canvas may be null.
  static platform::Rect GetScreenRect(const platform::RectTransform& element, const platform::Canvas* canvas = nullptr);
};

}  // namespace Lumora::UI
