/*
 * Derives a world box from the object's position and scale on each call, so nothing needs
 * refreshing after a move.
 */
#include "platform/touch_area.h"

#include <cmath>

namespace platform {

Rect TouchArea2D::Bounds() const {
  Vec3 p = object().position();
  Vec3 s = object().lossyScale();
  float w = std::abs(size.x * s.x), h = std::abs(size.y * s.y);
  // The offset keeps the sign of the scale, so a mirrored object mirrors it too.
  return {p.x + offset.x * s.x - w / 2, p.y + offset.y * s.y - h / 2, w, h};
}

bool TouchArea2D::Contains(Vec2 p) const { return Bounds().Contains(p); }

bool TouchArea2D::Live() const { return !destroyed() && IsActiveAndEnabled(); }

bool TouchArea2D::IsTouching(const TouchArea2D& o) const {
  if (!Live() || !o.Live()) return false;
  Rect a = Bounds(), b = o.Bounds();
  // Boxes that only share an edge do not touch.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace platform
