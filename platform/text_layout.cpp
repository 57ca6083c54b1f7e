/*
 * Answers text size queries through one shared measurer, or by a per-character estimate while none
 * is set.
 */
#include "platform/text_layout.h"

namespace platform {

namespace {
TextMeasureFn& Measurer() {
  static TextMeasureFn fn;
  return fn;
}
}  // namespace

Vec2 TextLayout::Estimate(const std::string& text, float size) {
  size_t points = 0;
  // Continuation bytes (10xxxxxx) are skipped, so "é", two bytes, counts once: at size 10 it gives
  // {5, 12}.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++points;
  return {0.5f * size * static_cast<float>(points), text.empty() ? 0.f : 1.2f * size};
}

Vec2 TextLayout::Measure(const std::string& font, const std::string& text, float size) {
  if (text.empty()) return {0, 0};
  if (auto& fn = Measurer()) return fn(font, text, size);
  return Estimate(text, size);
}

void TextLayout::SetMeasurer(TextMeasureFn fn) { Measurer() = std::move(fn); }

}  // namespace platform
