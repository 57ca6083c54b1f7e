#pragma once
// The orthographic camera that maps world units onto the canvas
// (1920 x 1080 units, origin bottom-left, y up). Its object's position is
// the point seen at the centre of the screen; orthographicSize is half the
// height seen, in world units, so the default of 5 shows 10 units high and
// 17.8 wide.
#include "platform/engine.h"
#include "platform/math.h"

namespace platform {

class Camera : public ComponentOf<Camera> {
 public:
  float orthographicSize = 5;
  Color background{0, 0, 0, 0};  // painted under the world when opaque

  // The camera of the world layer: the first active one tagged
  // "MainCamera", else the first active camera, else null.
  static Camera* main();

  float aspect() const;
  // Canvas units per world unit.
  float pixelsPerUnit() const;
  // Canvas point (x, y; z ignored) to the world point at depth z of the input.
  Vec3 ScreenToWorld(Vec3 screen) const;
  // World point to canvas units; z keeps the world depth.
  Vec3 WorldToScreen(Vec3 world) const;
  // The world rectangle the camera sees.
  Rect ViewRect() const;
};

}  // namespace platform
