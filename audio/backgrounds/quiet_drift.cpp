/*
 * Turns a parallax's animated flags on and off by how recently the pointer was held or moved.
 * Start records which layers were animated; Update then decides and hands the result to SetDrift,
 * which acts only on a change.
 */
#include "audio/backgrounds/quiet_drift.h"

#include "platform/world2d.h"

namespace Marblemoor {

using namespace platform;

void QuietDrift::Start() {
  if (!parallax)
    if (auto* p = object().GetComponent<Parallax>()) parallax = MakeRef(p);
  if (Parallax* p = parallax.get())
    for (auto& l : p->layers) animated_.push_back(l.animated);
  lastInput_ = engine().time();
  if (World2D* w = World2D::Of(engine())) lastPointer_ = w->pointerScreen();
}

void QuietDrift::SetDrift(bool on) {
  Parallax* p = parallax.get();
  if (!p || on == drifting_) return;
  drifting_ = on;
  // A layer that was still at Start stays still, and layers added after it are left alone.
  for (size_t i = 0; i < p->layers.size() && i < animated_.size(); ++i) p->layers[i].animated = on && animated_[i];
}

void QuietDrift::Update() {
  World2D* w = World2D::Of(engine());
  if (w) {
    const Vec2 now = w->pointerScreen();
    if (w->pointerHeld() || now.x != lastPointer_.x || now.y != lastPointer_.y) lastInput_ = engine().time();
    lastPointer_ = now;
  }
  bool on = engine().time() - lastInput_ < quietSeconds;
  if (onlyWhileWorldMoves) on = on && w && w->Animating();
  SetDrift(on);
}

}  // namespace Marblemoor
