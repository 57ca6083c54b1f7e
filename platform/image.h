#pragma once
// Pictures: decoded RGBA pixels, and sprites that show a part of one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
  std::string name;
};

struct Sprite {
  std::shared_ptr<const ImageData> image;
  Rect rect;                  // pixels of the image shown (x, y from top-left)
  Vec2 pivot{0.5f, 0.5f};
  std::string name;
};

// Decoding (SDL_image backend). Failures give null and no log line.
std::shared_ptr<ImageData> DecodeImage(std::string_view bytes, std::string name = {});
// Loads a PNG or SVG file; SVG is rasterised so that its longer side is at
// most maxSide pixels (0 keeps its own size).
std::shared_ptr<ImageData> LoadImageFile(const std::string& path, int maxSide = 0);
// A sprite covering the whole image.
std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<const ImageData> image, Vec2 pivot = {0.5f, 0.5f});
// A built-in picture by resource path ("Items/marble"), shared while
// anything holds it (rasterised again once nothing did); a missing one logs
// one line and gives null.
std::shared_ptr<Sprite> LoadSpriteResource(std::string_view path, int maxSide = 512);

}  // namespace platform
