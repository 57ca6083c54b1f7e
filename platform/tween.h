#pragma once
// Timed moves for routines, stepped once per fixed tick, that end by
// setting exactly the final value.
//
//   co_await Tween({.duration = 0.5f}, [&](float t) { obj->SetPosition(Vec3::Lerp(a, b, t)); });
//
// Two clocks: by default the fraction is (now - start) / duration, so a
// pause (`paused` answering true) holds the value while the clock runs on,
// and the move jumps ahead afterwards; with `accumulate` the elapsed time
// grows by the tick only while not paused, so a pause freezes the move and
// it resumes where it stopped.
#include <functional>

#include "platform/math.h"
#include "platform/routine.h"

namespace platform {

class Object;

enum class Ease { Linear, InOutSine, OutQuad, OutBack };

float Evaluate(Ease ease, float t);

struct TweenOptions {
  float duration = 0.5f;
  Ease ease = Ease::Linear;
  bool accumulate = false;
  std::function<bool()> paused;  // empty: never paused
};

// Calls apply(eased fraction) once per fixed tick, and apply(1) at the end.
Routine Tween(TweenOptions options, std::function<void(float)> apply);

// Moves an object's world position from where it is to `to`.
Routine TweenPosition(Object* target, Vec3 to, TweenOptions options);

}  // namespace platform
