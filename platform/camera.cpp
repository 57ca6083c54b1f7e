#include "platform/camera.h"

#include "platform/ui.h"

namespace platform {

Camera* Camera::main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : e->FindAllOfType<Camera>()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->object().tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::aspect() const { return kCanvasWidth / kCanvasHeight; }

float Camera::pixelsPerUnit() const {
  return kCanvasHeight / (2 * (orthographicSize > 0 ? orthographicSize : 5));
}

Vec3 Camera::ScreenToWorld(Vec3 s) const {
  Vec3 c = object().position();
  float ppu = pixelsPerUnit();
  return {c.x + (s.x - kCanvasWidth / 2) / ppu, c.y + (s.y - kCanvasHeight / 2) / ppu, s.z};
}

Vec3 Camera::WorldToScreen(Vec3 w) const {
  Vec3 c = object().position();
  float ppu = pixelsPerUnit();
  return {(w.x - c.x) * ppu + kCanvasWidth / 2, (w.y - c.y) * ppu + kCanvasHeight / 2, w.z};
}

Rect Camera::ViewRect() const {
  Vec3 c = object().position();
  float h = 2 * (orthographicSize > 0 ? orthographicSize : 5);
  float w = h * aspect();
  return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace platform
