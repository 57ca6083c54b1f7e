/*
 * Drives a callback with an eased fraction from a coroutine that waits one fixed tick between
 * steps.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace platform {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * 3.14159265f);
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      // Overshoots before settling: t = 0.5 gives about 1.09, so callers must accept values above
      // 1.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Routine Tween(TweenOptions o, std::function<void(float)> apply) {
  Engine* e = Engine::Current();
  const double start = e ? e->time() : 0;
  float elapsed = 0;
  while (true) {
    bool paused = o.paused && o.paused();
    float fraction;
    if (o.accumulate) {
      if (!paused) elapsed += Engine::fixedDeltaTime();
      fraction = o.duration > 0 ? elapsed / o.duration : 1.f;
    } else {
      fraction = o.duration > 0 ? static_cast<float>((e->time() - start) / o.duration) : 1.f;
    }
    // Tested before the pause, so a default-clock move that runs out while paused still ends. A
    // duration of 0 ends here without waiting a tick.
    if (fraction >= 1) break;
    if (!paused) apply(Evaluate(o.ease, fraction));
    co_await FixedTick{};
  }
  apply(1.f);
}

Routine TweenPosition(Object* target, Vec3 to, TweenOptions o) {
  // The object is looked up through the Ref at each step, and a step that finds none moves
  // nothing.
  Ref<Object> ref = target ? target->SelfRef() : Ref<Object>();
  Vec3 from = target ? target->position() : Vec3{};
  auto apply = [ref, from, to](float t) {
    if (Object* obj = ref.get()) obj->SetPosition(Vec3::Lerp(from, to, t));
  };
  Routine move = Tween(std::move(o), std::function<void(float)>(apply));
  co_await std::move(move);
}

}  // namespace platform
