/*
 * Turns a draw list into SDL renderer calls, in list order, so later commands cover earlier ones.
 * Geometry stays in canvas units, flipped from y-up to y-down by ToScreen, while the pixel scale
 * decides text resolution and curve smoothness. Pictures and rendered text are kept as textures
 * between paints and stamped when drawn; each paint ends by evicting the stale ones. Fonts stay
 * open until Clear, which needs the renderer still alive because it destroys the textures.
 */
#include "platform/sdl/sdl_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace platform::sdl {

namespace {
SDL_Color ToSdl(Color c) {
  // Clamps, then rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
// One number for the text cache key: opaque red gives 0xFF0000FF. Colours that round to the same
// bytes share a texture.
uint32_t Pack(Color c) {
  SDL_Color s = ToSdl(c);
  return (uint32_t(s.r) << 24) | (uint32_t(s.g) << 16) | (uint32_t(s.b) << 8) | s.a;
}

// Outline of a rounded rectangle in canvas space, clockwise, with `seg`
// chords per quarter circle (a square corner repeats its point, so an inner
// and an outer edge always pair up).
std::vector<SDL_FPoint> RoundedPath(const SDL_FRect& r, float radius, int seg) {
  // No corner may pass the middle of the shorter side: a 100 x 40 rectangle with radius 30 gets
  // 20.
  radius = std::clamp(radius, 0.f, std::min(r.w, r.h) / 2);
  std::vector<SDL_FPoint> pts;
  struct Corner {
    float cx, cy, start;
  } corners[4] = {{r.x + r.w - radius, r.y + radius, -90},
                  {r.x + r.w - radius, r.y + r.h - radius, 0},
                  {r.x + radius, r.y + r.h - radius, 90},
                  {r.x + radius, r.y + radius, 180}};
  for (auto& c : corners) {
    // Both ends of the quarter circle are included, giving 4 * (seg + 1) points; the step from one
    // corner's last point to the next one's first is the straight side.
    for (int i = 0; i <= seg; ++i) {
      float a = (c.start + 90.f * i / seg) * 3.14159265f / 180.f;
      pts.push_back({c.cx + radius * std::cos(a), c.cy + radius * std::sin(a)});
    }
  }
  return pts;
}
}  // namespace

// Takes the radius in output pixels, not canvas units, so curves gain chords as the window grows.
// The early return also keeps a zero radius out of the division below.
int ArcSegments(float radiusPixels) {
  if (radiusPixels <= kArcTolerancePixels) return 1;
  // A chord of angle a across a circle of radius r strays r (1 - cos(a/2))
  // from the arc: keep that under the tolerance.
  const double a = 2 * std::acos(1.0 - kArcTolerancePixels / radiusPixels);
  // A quarter turn is about 1.571 radians, so an allowed chord angle of 0.25 gives 6.28, rounded
  // up to 7 chords.
  return std::clamp(static_cast<int>(std::ceil((3.14159265358979 / 2) / a)), 1, 256);
}

Painter::~Painter() { Clear(); }

void Painter::Clear() {
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
  texts_.clear();
  for (auto& [k, v] : images_) SDL_DestroyTexture(v.second.texture);
  images_.clear();
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
}

// A rectangle's y is its bottom edge, while SDL wants the top: y = 100 with height 50 puts the top
// 150 below the canvas's upper edge.
SDL_FRect Painter::ToScreen(const Rect& r) const {
  return {r.x, kCanvasHeight - (r.y + r.h), r.w, r.h};
}

void Painter::FillRounded(const Rect& rect, float radius, Color c) {
  if (c.a <= 0) return;
  SDL_FRect r = ToScreen(rect);
  SDL_Color col = ToSdl(c);
  if (radius <= 0.5f) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  auto path = RoundedPath(r, radius, ArcSegments(radius * pixelScale_));
  std::vector<SDL_Vertex> v;
  SDL_FPoint center{r.x + r.w / 2, r.y + r.h / 2};
  // A fan of triangles around the centre, which covers the shape exactly because it is convex. The
  // modulo joins the last point to the first.
  for (size_t i = 0; i < path.size(); ++i) {
    const SDL_FPoint& a = path[i];
    const SDL_FPoint& b = path[(i + 1) % path.size()];
    v.push_back({center, col, {0, 0}});
    v.push_back({a, col, {0, 0}});
    v.push_back({b, col, {0, 0}});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void Painter::Ring(const Rect& rect, float radius, float width, Color c) {
  if (c.a <= 0 || width <= 0) return;
  SDL_FRect outer = ToScreen(rect);
  // The ring lies wholly inside the rectangle. If its two sides meet, as with width 10 on a height
  // of 20, the whole shape is filled instead.
  SDL_FRect inner{outer.x + width, outer.y + width, outer.w - 2 * width, outer.h - 2 * width};
  if (inner.w <= 0 || inner.h <= 0) return FillRounded(rect, radius, c);
  // Both edges get the outer one's chords, so they pair up point by point.
  const int seg = ArcSegments(radius * pixelScale_);
  auto a = RoundedPath(outer, radius, seg);
  // Reducing the radius by the width keeps both arcs on the same centre, so the band is equally
  // thick around the corners.
  auto b = RoundedPath(inner, std::max(0.f, radius - width), seg);
  if (a.size() != b.size()) return;
  SDL_Color col = ToSdl(c);
  std::vector<SDL_Vertex> v;
  // Each pair of neighbouring points makes a four-sided piece between outer edge a and inner edge
  // b, drawn as two triangles.
  for (size_t i = 0; i < a.size(); ++i) {
    size_t j = (i + 1) % a.size();
    v.push_back({a[i], col, {0, 0}});
    v.push_back({a[j], col, {0, 0}});
    v.push_back({b[i], col, {0, 0}});
    v.push_back({b[i], col, {0, 0}});
    v.push_back({a[j], col, {0, 0}});
    v.push_back({b[j], col, {0, 0}});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

// Consumes the surface in every case, even when no texture could be made; callers test the texture
// for null.
Painter::CachedTexture Painter::Upload(SDL_Surface* s) {
  CachedTexture t;
  if (!s) return t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, s);
  t.w = s->w;
  t.h = s->h;
  SDL_FreeSurface(s);
  if (t.texture) {
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
  }
  return t;
}

void Painter::DrawSprite(const DrawCmd& c) {
  const ImageData* img = c.sprite->image.get();
  if (!img || img->width <= 0 || img->height <= 0) return;
  auto it = images_.find(img);
  // The key is a raw address, which a new image may reuse after the old one is freed. The expired
  // weak pointer reveals that, and the old texture is replaced.
  if (it == images_.end() || it->second.first.expired()) {
    if (it != images_.end()) {
      SDL_DestroyTexture(it->second.second.texture);
      images_.erase(it);
    }
    // The surface only borrows the image's pixels, so freeing it in Upload leaves them with the
    // ImageData.
    CachedTexture t = Upload(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img->rgba.data()), img->width,
                                                                img->height, 32, img->width * 4,
                                                                SDL_PIXELFORMAT_RGBA32));
    if (!t.texture) return;
    it = images_.emplace(img, std::make_pair(std::weak_ptr<const ImageData>(c.sprite->image), t)).first;
  }
  CachedTexture& t = it->second.second;
  t.lastUsed = frame_;
  t.lastUsedMs = SDL_GetTicks64();
  const Rect& sr = c.sprite->rect;
  // uv is a fraction of the sprite's rect: with a width of 200, uv.x 0.25 and uv.w 0.5 select 100
  // pixels starting at 50. At least one pixel is always taken.
  SDL_Rect src{static_cast<int>(sr.x + c.uv.x * sr.w), static_cast<int>(sr.y + c.uv.y * sr.h),
               std::max(1, static_cast<int>(c.uv.w * sr.w)), std::max(1, static_cast<int>(c.uv.h * sr.h))};
  SDL_FRect dst = ToScreen(c.dst);
  SDL_Color col = ToSdl(c.color);
  // The tint is stored on the texture, which sprites of the same image share, so it is set anew
  // for each draw.
  SDL_SetTextureColorMod(t.texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.texture, col.a);
  if (c.angle == 0 && !c.flipX) {
    SDL_RenderCopyF(renderer_, t.texture, &src, &dst);
  } else {
    // The canvas is y-up and the screen y-down, so the turn flips sign.
    SDL_RenderCopyExF(renderer_, t.texture, &src, &dst, -c.angle, nullptr,
                      c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

TTF_Font* Painter::Font(const std::string& resource, int px) {
  auto key = std::make_pair(resource, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto file = Resources::Find(resource.empty() ? "Fonts/Andika/AndikaNewBasicRegular" : resource, ResourceKind::Font);
  TTF_Font* f = file ? TTF_OpenFont(file->c_str(), px) : nullptr;
  if (!f) Log::Warning("Font not found: " + resource);
  // A failed open is cached as null too, so the warning appears once per font and size.
  fonts_[key] = f;
  return f;
}

void Painter::DrawText(const DrawCmd& c, float pixelScale) {
  // Size 24 at scale 1.5 is rendered at 36 pixels; nothing goes below 6.
  int px = std::max(6, static_cast<int>(std::lround(c.fontSize * pixelScale)));
  int wrap = std::max(1, static_cast<int>(c.dst.w * pixelScale));
  // Holds everything that affects the rendered pixels. Position is left out, so text that only
  // moves reuses its texture.
  TextKey key{c.font, c.text, px, wrap, static_cast<int>(c.align), Pack(c.color)};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TTF_Font* f = Font(c.font, px);
    if (!f) return;
    // The alignment is a setting of the shared font, so it is set before each rendering.
    TTF_SetFontWrappedAlign(f, c.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : c.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
    CachedTexture t = Upload(TTF_RenderUTF8_Blended_Wrapped(f, c.text.c_str(), ToSdl(c.color), wrap));
    if (!t.texture) return;
    it = texts_.emplace(key, t).first;
  }
  CachedTexture& t = it->second;
  t.lastUsed = frame_;
  SDL_FRect box = ToScreen(c.dst);
  // The texture is in output pixels and is brought back to canvas units: 360 pixels at scale 1.5
  // are 240 wide. Text taller than its box sticks out equally above and below.
  float w = t.w / pixelScale, h = t.h / pixelScale;
  float x = c.align == TextAlign::Left ? box.x : c.align == TextAlign::Right ? box.x + box.w - w : box.x + (box.w - w) / 2;
  SDL_FRect dst{x, box.y + (box.h - h) / 2, w, h};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void Painter::Paint(const DrawList& list, float pixelScale) {
  ++frame_;
  pixelScale_ = pixelScale > 0 ? pixelScale : 1.f;
  // Shapes drawn without a texture take the renderer's blend mode, so translucent fills depend on
  // this.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (auto& c : list.cmds) {
    switch (c.kind) {
      case DrawCmd::Kind::Rect:
        FillRounded(c.dst, c.radius, c.color);
        Ring(c.dst, c.radius, c.outlineWidth, c.outline);
        break;
      case DrawCmd::Kind::Sprite:
        if (c.sprite) DrawSprite(c);
        break;
      case DrawCmd::Kind::Text: DrawText(c, pixelScale); break;
    }
  }
  // Picture textures go when their picture is gone, or when they have not
  // been drawn for five seconds (a picture still held elsewhere keeps its
  // pixels, but not its texture: both would be in memory).
  const uint64_t now = SDL_GetTicks64();
  // Runs after drawing, so pictures used in this paint carry a fresh time and survive even a long
  // pause between paints.
  for (auto it = images_.begin(); it != images_.end();) {
    if (it->second.first.expired() || now - it->second.second.lastUsedMs > 5000) {
      SDL_DestroyTexture(it->second.second.texture);
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
  // Drop text textures not used for a while.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Counts paints, not time: the window skips unchanged lists, so text on a still screen does
    // not age.
    if (frame_ - it->second.lastUsed > 300) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::sdl
