/*
 * Turns sprites, shapes and text meshes into draw commands. Each PaintWorld first leaves if
 * nothing would be visible, then takes its world box from Bounds, converts it with ToCanvas and
 * appends one command to the list. The boxes are built by BoxAround, which applies the object's
 * position and scale, so callers pass sizes before scaling.
 */
#include "platform/renderer2d.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/text_layout.h"

namespace platform {

namespace {
// A world box to canvas units.
Rect ToCanvas(const Camera& cam, const Rect& world) {
  // Only the corner goes through the camera; the extents are just multiplied. A box 2 units wide
  // at 50 pixels per unit becomes 100 wide.
  Vec3 a = cam.WorldToScreen({world.x, world.y, 0});
  float ppu = cam.pixelsPerUnit();
  return {a.x, a.y, world.w * ppu, world.h * ppu};
}
}  // namespace

Rect Renderer2D::BoxAround(Vec2 size, Vec2 pivot) const {
  Vec3 p = object().position();
  Vec3 s = object().lossyScale();
  // The absolute value keeps extents positive under a mirroring scale. Width 2 with scale -3 gives
  // 6, so with pivot 0.5 and the object at x = 10 the left edge is 7. Rotation does not enter the
  // box.
  float w = std::abs(size.x * s.x), h = std::abs(size.y * s.y);
  return {p.x - w * pivot.x, p.y - h * pivot.y, w, h};
}

float Renderer2D::WorldRotation() const {
  float r = 0;
  for (const Object* o = &object(); o; o = o->parent()) r += o->localRotation();
  return r;
}

// --- Sprites ---------------------------------------------------------------

Rect SpriteRenderer::Bounds() const {
  // Without a sprite the box has no extent and sits at the object's position.
  if (!sprite) return BoxAround({0, 0}, {0.5f, 0.5f});
  Vec2 natural{sprite->rect.w / kSpritePixelsPerUnit, sprite->rect.h / kSpritePixelsPerUnit};
  Vec2 box = size.x > 0 && size.y > 0 ? size : natural;
  if (size.x > 0 && size.y > 0 && preserveAspect && natural.x > 0 && natural.y > 0) {
    // The smaller ratio makes both sides fit. A 400 x 200 pixel picture is 4 x 2 units; in a 2 x 2
    // box the ratios are 0.5 and 1, so it is drawn 2 x 1.
    float k = std::min(size.x / natural.x, size.y / natural.y);
    box = {natural.x * k, natural.y * k};
  }
  return BoxAround(box, sprite->pivot);
}

void SpriteRenderer::PaintWorld(DrawList& out, const Camera& cam) const {
  if (!sprite || !sprite->image || color.a <= 0) return;
  DrawCmd c;
  c.kind = DrawCmd::Kind::Sprite;
  c.dst = ToCanvas(cam, Bounds());
  c.color = color;
  c.sprite = sprite;
  c.angle = WorldRotation();
  c.flipX = flipX;
  c.object = object().name();
  out.cmds.push_back(std::move(c));
}

// --- Shapes ----------------------------------------------------------------

Rect ShapeRenderer::Bounds() const { return BoxAround(size, {0.5f, 0.5f}); }

void ShapeRenderer::PaintWorld(DrawList& out, const Camera& cam) const {
  // A transparent fill alone is no reason to skip, since a visible outline may remain.
  if (color.a <= 0 && (outline.a <= 0 || outlineWidth <= 0)) return;
  DrawCmd c;
  c.kind = DrawCmd::Kind::Rect;
  c.dst = ToCanvas(cam, Bounds());
  c.color = color;
  float ppu = cam.pixelsPerUnit();
  // Half the shorter side rounds the ends fully: an 80 x 40 box gets radius 20.
  c.radius = shape == Shape::Ellipse ? std::min(c.dst.w, c.dst.h) / 2 : cornerRadius * ppu;
  c.outlineWidth = outlineWidth * ppu;
  c.outline = outline;
  c.object = object().name();
  out.cmds.push_back(std::move(c));
}

// --- Text ------------------------------------------------------------------

Vec2 TextMesh::LaidOutSize() const {
  Vec3 s = object().lossyScale();
  Vec2 m = TextLayout::Measure(font, text, fontSize);
  return {std::abs(m.x * s.x), std::abs(m.y * s.y)};
}

Rect TextMesh::Bounds() const {
  Vec2 m = TextLayout::Measure(font, text, fontSize);
  // Takes the unscaled measure because BoxAround applies the scale; passing LaidOutSize() would
  // apply it twice.
  return BoxAround(m, {0.5f, 0.5f});
}

void TextMesh::PaintWorld(DrawList& out, const Camera& cam) const {
  if (text.empty() || color.a <= 0) return;
  Rect box = Bounds();
  float scaleY = std::abs(object().lossyScale().y);
  DrawCmd c;
  c.kind = DrawCmd::Kind::Text;
  // A little wider than the laid-out line, so the painter never wraps it.
  float pad = 0.25f * fontSize * scaleY;
  // The padding goes into the command only, so Bounds() stays tight. Font size 1 at vertical scale
  // 2 adds 0.5 units on each side.
  c.dst = ToCanvas(cam, {box.x - pad, box.y - pad, box.w + 2 * pad, box.h + 2 * pad});
  c.color = color;
  c.text = text;
  c.fontSize = fontSize * scaleY * cam.pixelsPerUnit();
  c.font = font;
  c.align = TextAlign::Center;
  c.object = object().name();
  out.cmds.push_back(std::move(c));
}

}  // namespace platform
