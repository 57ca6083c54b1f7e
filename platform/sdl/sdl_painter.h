#pragma once
// Paints draw lists with an SDL renderer whose logical size is the canvas.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/draw.h"

namespace platform::sdl {

// Rounded corners are drawn as chords that stay within this distance of
// the true arc on screen, however large the window.
inline constexpr float kArcTolerancePixels = 0.25f;
// Chords per quarter circle for a corner of this radius in output pixels.
int ArcSegments(float radiusPixels);

class Painter {
 public:
  // pixelScale: output pixels per canvas unit (sharp text at any size).
  explicit Painter(SDL_Renderer* r) : renderer_(r) {}
  ~Painter();
  void Paint(const DrawList& list, float pixelScale);
  // Forget every cached texture (the renderer is about to go away).
  void Clear();

 private:
  struct TextKey {
    std::string font, text;
    int px, wrap, align;
    uint32_t rgba;
    auto Tie() const { return std::tie(font, text, px, wrap, align, rgba); }
    bool operator<(const TextKey& o) const { return Tie() < o.Tie(); }
  };
  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;    // painted frame
    uint64_t lastUsedMs = 0;  // milliseconds since SDL started
  };
  void FillRounded(const Rect& r, float radius, Color c);
  void Ring(const Rect& r, float radius, float width, Color c);
  // Makes a texture of a surface and frees the surface (null gives none).
  CachedTexture Upload(SDL_Surface* s);
  void DrawSprite(const DrawCmd& c);
  void DrawText(const DrawCmd& c, float pixelScale);
  TTF_Font* Font(const std::string& resource, int px);
  SDL_FRect ToScreen(const Rect& r) const;

  SDL_Renderer* renderer_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<TextKey, CachedTexture> texts_;
  std::unordered_map<const ImageData*, std::pair<std::weak_ptr<const ImageData>, CachedTexture>> images_;
  uint64_t frame_ = 0;
  float pixelScale_ = 1;  // output pixels per canvas unit of the frame being painted
};

}  // namespace platform::sdl
