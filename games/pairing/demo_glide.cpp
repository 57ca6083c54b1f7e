#include "games/pairing/demo_glide.h"

#include <algorithm>
#include <cmath>

#include "platform/tween.h"
#include "platform/ui.h"

namespace Marblemoor {

using namespace platform;

// A rest at the start, the glide, a rest on the twin.
Vec2 DemoGlide::PositionAt(float seconds) const {
  const float phase = std::fmod(std::max(seconds, 0.f), kPeriod) / kPeriod;
  constexpr float kStart = 0.25f, kEnd = 0.7f;
  float t = (phase - kStart) / (kEnd - kStart);
  t = Evaluate(Ease::InOutSine, std::clamp(t, 0.f, 1.f));
  return from + (to - from) * t;
}

void DemoGlide::Update() {
  Object* m = moving.get();
  if (!m) return;
  if (auto* rt = RectTransform::Of(*m)) rt->anchoredPosition = PositionAt(static_cast<float>(engine().time() - started_));
}

}  // namespace Marblemoor
