#pragma once
// Laid-out text sizes. The SDL backend measures with the real font; without
// it (headless tests) a fixed estimate is used, so sizes are deterministic.
#include <functional>
#include <string>

#include "platform/math.h"

namespace platform {

// Width and height of one line of text at a font size, in the units of
// the size (a size of 1 world unit gives world units).
using TextMeasureFn = std::function<Vec2(const std::string& font, const std::string& text, float size)>;

class TextLayout {
 public:
  static Vec2 Measure(const std::string& font, const std::string& text, float size);
  // Replaces the measurer (null restores the estimate).
  static void SetMeasurer(TextMeasureFn fn);
  // Half an em for each character (code point), 1.2 ems high.
  static Vec2 Estimate(const std::string& text, float size);
};

}  // namespace platform
