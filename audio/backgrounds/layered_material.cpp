#include "audio/backgrounds/layered_material.h"

#include <cmath>

#include "platform/camera.h"

namespace Marblemoor {

using namespace platform;

namespace {
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The pieces of one axis: texture span [start, start + span) cut at whole
// tiles; each piece is (texture from, texture to, quad from, quad to) with
// the quad in fractions of its side.
struct Piece {
  float t0, t1, q0, q1;
};
std::vector<Piece> Cut(float start, float span) {
  std::vector<Piece> out;
  if (span <= 0) return out;
  float a = start;
  const float end = start + span;
  for (int guard = 0; a < end - 1e-6f && guard < 64; ++guard) {
    const float tile = std::floor(a);
    const float b = std::min(end, tile + 1);
    out.push_back({a - tile, b - tile, (a - start) / span, (b - start) / span});
    a = b;
  }
  return out;
}

// Rounds a texture offset to whole canvas units of a quad `side` units long.
float Snap(float offset, float scale, float side) {
  if (side <= 0 || scale <= 0) return offset;
  const float unitsPerTexture = side / scale;
  return std::round(offset * unitsPerTexture) / unitsPerTexture;
}
}  // namespace

TextureLayer* LayeredMaterial::Layer(const std::string& name) {
  for (auto& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

Color LayeredMaterial::GetColor(const std::string& name) const {
  auto it = colors.find(name);
  return it == colors.end() ? Color{} : it->second;
}

void LayeredMaterial::Paint(DrawList& out, const Rect& dst, Color tint, const std::string& object) const {
  const Color color = Mul(GetColor("_Tint"), tint);
  if (color.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  for (const TextureLayer& l : layers) {
    if (!l.sprite || !l.sprite->image) continue;
    const float ox = Snap(l.offset.x, l.scale.x, dst.w);
    const float oy = Snap(l.offset.y, l.scale.y, dst.h);
    for (const Piece& px : Cut(ox, l.scale.x)) {
      for (const Piece& py : Cut(oy, l.scale.y)) {
        DrawCmd c;
        c.kind = DrawCmd::Kind::Sprite;
        c.sprite = l.sprite;
        c.color = color;
        c.object = object;
        c.dst = {dst.x + px.q0 * dst.w, dst.y + py.q0 * dst.h, (px.q1 - px.q0) * dst.w, (py.q1 - py.q0) * dst.h};
        // Texture v runs up; the picture's rows run down.
        c.uv = {px.t0, 1 - py.t1, px.t1 - px.t0, py.t1 - py.t0};
        out.cmds.push_back(std::move(c));
      }
    }
  }
}

Rect LayeredQuad::Bounds() const { return BoxAround(size, {0.5f, 0.5f}); }

void LayeredQuad::PaintWorld(DrawList& out, const Camera& cam) const {
  const Rect w = Bounds();
  const Vec3 a = cam.WorldToScreen({w.x, w.y, 0});
  const float ppu = cam.pixelsPerUnit();
  material.Paint(out, {a.x, a.y, w.w * ppu, w.h * ppu}, color, object().name());
}

void LayeredImage::Paint(DrawList& out, const Rect& r, Color tint) const {
  material.Paint(out, r, Mul(color, tint), object().name());
}

}  // namespace Marblemoor
