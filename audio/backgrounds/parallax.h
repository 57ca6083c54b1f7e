#pragma once
// Scrolls the texture layers of a layered background at different rates,
// so a sideways movement looks deep: the first layer moves with the
// scroll, the last with the scroll × parallaxDamp, the others in between.
// Animated layers also drift by themselves (clouds).
#include <string>
#include <vector>

#include "audio/backgrounds/layered_material.h"

namespace Marblemoor {

struct ParallaxLayer {
  std::string name;              // the material's texture property of this layer
  platform::Vec2 offset{0, 0};   // the layer's own drift so far
  bool animated = false;
  platform::Vec2 animation{0, 0};  // drift per second
};

class Parallax : public platform::ComponentOf<Parallax> {
 public:
  platform::Ref<platform::Component> rend;  // a LayeredSurface; defaults to the one on its own object
  float parallaxDamp = 0.5f;
  std::vector<ParallaxLayer> layers;

  // Every layer's texture offset from one scroll value.
  void SetParallax(float x, float y);
  // The material drawn, or null.
  LayeredMaterial* Material() const;
  void OnCloned(const platform::CloneMap& map) override { rend = map.Remap(rend); }

 protected:
  void Awake() override;
  void LateUpdate() override;
};

}  // namespace Marblemoor
