#pragma once
// A material of several texture layers painted over one another onto one
// quad (far hills, near trees ...), each with its own texture offset and
// scale, wrapping around like a repeating texture; plus named colours
// ("_Tint") that tint every layer. LayeredQuad draws it in the world,
// LayeredImage on a canvas.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/renderer2d.h"
#include "platform/ui.h"

namespace Marblemoor {

struct TextureLayer {
  std::string name;  // the material's texture property ("_FarTex")
  std::shared_ptr<const platform::Sprite> sprite;
  platform::Vec2 offset{0, 0};  // texture offset: the visible part starts here
  platform::Vec2 scale{1, 1};   // repeats across the quad
};

struct LayeredMaterial {
  std::vector<TextureLayer> layers;
  std::map<std::string, platform::Color> colors{{"_Tint", platform::Color{}}};

  TextureLayer* Layer(const std::string& name);
  platform::Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, platform::Color c) { colors[name] = c; }
  // Paints every layer into dst (canvas units). Offsets are taken to whole
  // canvas units, so a slow drift changes the picture only when it has
  // moved by one unit.
  void Paint(platform::DrawList& out, const platform::Rect& dst, platform::Color tint, const std::string& object) const;
};

// Something that shows a layered material (the parallax's renderer).
class LayeredSurface {
 public:
  virtual ~LayeredSurface() = default;
  LayeredMaterial material;
};

class LayeredQuad : public platform::ComponentOf<LayeredQuad, platform::Renderer2D>, public LayeredSurface {
 public:
  platform::Vec2 size{17.78f, 10};  // world units before the object's scale
  platform::Rect Bounds() const override;
  void PaintWorld(platform::DrawList& out, const platform::Camera& cam) const override;
};

class LayeredImage : public platform::ComponentOf<LayeredImage, platform::Graphic>, public LayeredSurface {
 public:
  void Paint(platform::DrawList& out, const platform::Rect& r, platform::Color tint) const override;
};

}  // namespace Marblemoor
