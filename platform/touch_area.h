#pragma once
// 2-D touch areas in world space. A press on an area (through the main
// camera) goes to the nearest one under the pointer (smallest z; a UI
// target in front blocks it), and the release goes to the area that was
// pressed, wherever the pointer is then. Two areas that overlap, at least
// one of them a trigger, report enter and exit to both; an area that is
// disabled, hidden or destroyed while overlapping reports the exit.
// Notifications go to every enabled TouchHandler component on the area's
// object.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace platform {

class TouchArea2D;

// The other side of an overlap. `area` is null when it has been destroyed;
// its tag and trigger flag are kept from when the overlap began.
struct Contact {
  TouchArea2D* area = nullptr;
  std::string tag;
  bool isTrigger = false;
};

class TouchHandler {
 public:
  virtual ~TouchHandler() = default;
  virtual void OnTouchPress() {}
  virtual void OnTouchRelease() {}
  virtual void OnOverlapEnter(const Contact& /*other*/) {}
  virtual void OnOverlapExit(const Contact& /*other*/) {}
};

class TouchArea2D : public ComponentOf<TouchArea2D> {
 public:
  Vec2 size{1, 1};    // world units before the object's scale
  Vec2 offset{0, 0};  // centre relative to the object, before scale
  bool isTrigger = false;

  // World box (lower-left corner and size).
  Rect Bounds() const;
  bool Contains(Vec2 world) const;
  // Both areas live, enabled and active, and their boxes overlap.
  bool IsTouching(const TouchArea2D& other) const;
  bool Live() const;
};

}  // namespace platform
