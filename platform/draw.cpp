/*
 * Folds the commands of a frame, in painting order, into one 64-bit FNV-style number, so that two
 * frames can be compared cheaply.
 */
#include "platform/draw.h"

#include <cstring>

namespace platform {

namespace {
inline void Mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; }
// Hashes the bit pattern, so 0.0 and -0.0 give different results although they compare equal.
inline void MixF(uint64_t& h, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  Mix(h, bits);
}
void MixRect(uint64_t& h, const Rect& r) {
  MixF(h, r.x);
  MixF(h, r.y);
  MixF(h, r.w);
  MixF(h, r.h);
}
void MixColor(uint64_t& h, const Color& c) {
  MixF(h, c.r);
  MixF(h, c.g);
  MixF(h, c.b);
  MixF(h, c.a);
}
}  // namespace

uint64_t DrawList::Hash() const {
  uint64_t h = 1469598103934665603ull;
  for (auto& c : cmds) {
    Mix(h, static_cast<uint64_t>(c.kind));
    MixRect(h, c.dst);
    MixColor(h, c.color);
    MixF(h, c.radius);
    MixF(h, c.outlineWidth);
    MixColor(h, c.outline);
    // The sprite counts by address, so hashes compare only within one run.
    Mix(h, reinterpret_cast<uintptr_t>(c.sprite.get()));
    MixRect(h, c.uv);
    MixF(h, c.angle);
    Mix(h, c.flipX);
    for (char ch : c.text) Mix(h, static_cast<unsigned char>(ch));
    MixF(h, c.fontSize);
    Mix(h, static_cast<uint64_t>(c.align));
  }
  return h;
}

}  // namespace platform
