#pragma once
// The 2-D world layer: paints world renderers beneath the UI through the
// main camera, routes pointer presses to touch areas, reports overlaps
// between touch areas, and steps animators and particle effects in the
// animation phase. One per engine, installed beside the UI system.
//
// Idle rule: when nothing animates, moves or emits, two frames paint the
// same draw list, so the window shows nothing new and slows down.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui_system.h"

namespace platform {

class TouchArea2D;

class World2D : public System, public WorldLayer {
 public:
  // Adds the layer to the engine and hangs it under the UI system.
  static World2D* Install(Engine& engine, UISystem& ui);
  static World2D* Of(Engine& engine) { return engine.GetSystem<World2D>(); }

  explicit World2D(Engine& e) : engine_(e) {}

  // The pointer in canvas units, and in the world at depth z.
  Vec2 pointerScreen() const { return pointer_; }
  bool pointerHeld() const { return held_; }
  Vec3 PointerWorld(float z = 0) const;
  // The nearest live touch area under a canvas point, or null.
  TouchArea2D* HitTest(Vec2 screen) const;
  TouchArea2D* pressed() const { return pressed_.get(); }
  // True while an animator or a particle effect is changing what is shown.
  bool Animating() const;

  void PaintWorld(DrawList& out) const override;
  void Pointer(const InputEvent& e, bool overUi) override;
  void Animate() override;

 private:
  struct Side {
    Ref<TouchArea2D> area;
    const TouchArea2D* raw;
    std::string tag;
    bool trigger;
  };
  struct Overlap {
    Side a, b;
  };
  void UpdateOverlaps();
  Engine& engine_;
  Vec2 pointer_{};
  bool held_ = false;
  Ref<TouchArea2D> pressed_;
  std::vector<Overlap> overlaps_;
};

}  // namespace platform
