#pragma once
// What one frame shows: a list of drawing commands in canvas units
// (1920 x 1080, origin bottom-left, y up), in painting order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/math.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

struct DrawCmd {
  enum class Kind { Rect, Sprite, Text } kind = Kind::Rect;
  Rect dst;
  Color color;
  // Rect
  float radius = 0;
  float outlineWidth = 0;
  Color outline;
  // Sprite: the part of the sprite's rect shown, as fractions (fill amount)
  std::shared_ptr<const Sprite> sprite;
  Rect uv{0, 0, 1, 1};
  float angle = 0;  // degrees counter-clockwise about the centre
  bool flipX = false;
  // Text
  std::string text;
  float fontSize = 48;
  TextAlign align = TextAlign::Center;
  std::string font;  // resource path of the font
  std::string object;  // name of the object that drew it (for tests and scenarios)
};

struct DrawList {
  std::vector<DrawCmd> cmds;
  uint64_t Hash() const;
};

// Shows draw lists: a window, an offscreen surface, or nothing.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Present(const DrawList& list) = 0;
  // Paints the list offscreen at the canvas size and writes a PNG.
  virtual bool SaveScreenshot(const DrawList& list, const std::string& pngPath) = 0;
  // Paints the list at a chosen size (the canvas scaled to fit, as a screen
  // of that size shows it) and writes a PNG. Presenters that paint only at
  // one size use that.
  virtual bool SaveScreenshotAt(const DrawList& list, const std::string& pngPath, int width, int height) {
    (void)width;
    (void)height;
    return SaveScreenshot(list, pngPath);
  }
};

}  // namespace platform
