#pragma once
// World-space renderers seen through the orthographic main camera: sprite
// pictures, plain shapes and text meshes. Each has a tint (`color`) that
// multiplies what it draws. The world is painted beneath every UI canvas,
// farthest first: larger z is farther, then lower sortingOrder first, then
// creation order.
#include <memory>
#include <string>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/image.h"

namespace platform {

class Camera;

// World units per picture pixel for sprites without a set size.
constexpr float kSpritePixelsPerUnit = 100;

class Renderer2D : public Component {
 public:
  Color color;  // tint
  int sortingOrder = 0;
  // World box of what it draws (x, y; lower-left corner and size).
  virtual Rect Bounds() const = 0;
  virtual void PaintWorld(DrawList& out, const Camera& cam) const = 0;

 protected:
  // The world box of a size centred by a pivot on the object.
  Rect BoxAround(Vec2 size, Vec2 pivot) const;
  // Sum of rotations up the hierarchy, in degrees.
  float WorldRotation() const;
};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer2D> {
 public:
  std::shared_ptr<const Sprite> sprite;
  // Box the picture is fitted into (keeping its aspect), in world units
  // before the object's scale. Zero: the picture's own size at 100 pixels
  // a unit.
  Vec2 size{0, 0};
  bool preserveAspect = true;
  bool flipX = false;
  Rect Bounds() const override;
  void PaintWorld(DrawList& out, const Camera& cam) const override;
};

// A filled rectangle, rounded rectangle or ellipse with an optional outline.
class ShapeRenderer : public ComponentOf<ShapeRenderer, Renderer2D> {
 public:
  enum class Shape { Rect, Ellipse };
  Shape shape = Shape::Rect;
  Vec2 size{1, 1};
  float cornerRadius = 0;   // world units (Rect)
  float outlineWidth = 0;   // world units
  Color outline{0, 0, 0, 0};
  Rect Bounds() const override;
  void PaintWorld(DrawList& out, const Camera& cam) const override;
};

// One line of text centred on its object.
class TextMesh : public ComponentOf<TextMesh, Renderer2D> {
 public:
  TextMesh() { color = {0.2f, 0.2f, 0.25f, 1}; }
  std::string text;
  float fontSize = 1;  // world units (em height) before the object's scale
  std::string font = "Fonts/Andika/AndikaNewBasicRegular";
  // Size of the text as laid out, in world units, with the object's scale.
  Vec2 LaidOutSize() const;
  // Box of the laid-out text; its half-extent on x is width / 2.
  Rect Bounds() const override;
  float HalfExtentX() const { return LaidOutSize().x / 2; }
  void PaintWorld(DrawList& out, const Camera& cam) const override;
};

}  // namespace platform
