/*
 * Writes texture offsets into a layered surface's material, from a scroll value in SetParallax and
 * from timed drift in LateUpdate. Layers are matched by name, and names the material lacks are
 * skipped. The drift is also kept in each layer, so a new scroll value does not lose it.
 */
#include "audio/backgrounds/parallax.h"

#include <cmath>

namespace Marblemoor {

using namespace platform;

void Parallax::Awake() {
  if (rend) return;
  for (auto& c : object().components())
    if (dynamic_cast<LayeredSurface*>(c.get())) {
      rend = MakeRef(c.get());
      return;
    }
}

LayeredMaterial* Parallax::Material() const {
  auto* surface = dynamic_cast<LayeredSurface*>(rend.get());
  return surface ? &surface->material : nullptr;
}

void Parallax::SetParallax(float x, float y) {
  LayeredMaterial* m = Material();
  if (!m) return;
  const Vec2 v{x, y};
  const Vec2 d = v * parallaxDamp;
  const size_t n = layers.size();
  for (size_t i = 0; i < n; ++i) {
    const float f = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.f;
    // Three layers with damp 0.5 and a scroll of 1 move by 1, 0.75 and 0.5.
    if (TextureLayer* t = m->Layer(layers[i].name)) t->offset = layers[i].offset + (v + (d - v) * f);
  }
}

void Parallax::LateUpdate() {
  LayeredMaterial* m = Material();
  if (!m) return;
  const float dt = engine().deltaTime();
  for (auto& l : layers) {
    if (!l.animated) continue;
    const Vec2 step = l.animation * dt;
    // The texture repeats every whole unit: a drift is kept within one turn
    // (moving the layer's own drift and its texture offset alike).
    Vec2 next = l.offset + step;
    // Floor also wraps negative drift: -0.1 has -1 turns and becomes 0.9.
    const Vec2 turns{std::floor(next.x), std::floor(next.y)};
    l.offset = next - turns;
    if (TextureLayer* t = m->Layer(l.name)) t->offset = t->offset + step - turns;
  }
}

}  // namespace Marblemoor
