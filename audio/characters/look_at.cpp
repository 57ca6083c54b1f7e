/*
 * Sets the eyes' override vector in Update, ahead of EyeControls::LateUpdate, which reads it. A
 * target wins over the held pointer; with neither, the vector goes back to zero.
 */
#include "audio/characters/look_at.h"

#include <algorithm>
#include <cmath>

#include "platform/world2d.h"

namespace Marblemoor {

using namespace platform;

void LookAt::Awake() {
  if (!eyes)
    if (auto* e = object().GetComponent<EyeControls>()) eyes = MakeRef(e);
}

void LookAt::Update() {
  EyeControls* e = eyes.get();
  if (!e) return;
  Vec3 to{};
  if (target) {
    to = target->position();
  } else if (World2D* w = World2D::Of(engine()); w && w->pointerHeld()) {
    to = view ? view->ToWorld(w->pointerScreen()) : w->PointerWorld();
  } else {
    e->overrideVector = {0, 0};
    return;
  }
  const Vec3 face = object().position() + Vec3{faceOffset.x, faceOffset.y, 0};
  Vec2 d{to.x - face.x, to.y - face.y};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // With a reach of 4 and a target 2 units to the right, k is 0.5 / 2, so d becomes (0.5, 0) times
  // lookRange. A target exactly on the face gives 0 instead of a division by zero.
  const float k = len > 0 ? std::min(len / std::max(reach, 1e-3f), 1.f) / len : 0.f;
  d = d * (k * e->lookRange);
  auto snap = [s = step](float v) { return s > 0 ? std::round(v / s) * s : v; };
  e->overrideVector = {snap(d.x), snap(d.y)};
}

}  // namespace Marblemoor
