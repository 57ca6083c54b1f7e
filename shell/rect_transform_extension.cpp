#include "shell/rect_transform_extension.h"

namespace Lumora::UI {

using namespace platform;

Rect RectTransformExtension::GetScreenRect(const RectTransform& element, const Canvas*) {
  // Corners: bottom-left, top-left, top-right, bottom-right (y up).
  const std::vector<Vec2> corners = element.CanvasCorners();
  Vec2 topLeft = corners[1];
  Vec2 bottomRight = corners[3];
  // Overlay canvases map canvas points to screen points one to one.
  topLeft.y = kCanvasHeight - topLeft.y;
  bottomRight.y = kCanvasHeight - bottomRight.y;
  return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

}  // namespace Lumora::UI
