/*
 * Moves an animator's object while a state runs: one hook adds a displacement on each move call,
 * the other sets the height outright. Entry stores a record per animator, move calls read it and
 * exit erases it, so a move with no entry before it does nothing.
 */
#include "audio/backgrounds/movement_hooks.h"

#include <cmath>

#include "platform/random.h"

namespace Marblemoor {

using namespace platform;

float Curve::Evaluate(float t) const {
  if (keys.empty()) return 1;
  AnimTrack track{"", AnimProperty::PositionX, keys};
  return track.Evaluate(t);
}

void TranslateOnMove::OnStateEnter(Animator& anim, const StateInfo&, int) {
  Run run{direction, speed, anim.engine().time()};
  if (randomDirection) {
    float x = Random::Range(-1.f, 1.f), y = Random::Range(-1.f, 1.f);
    const float len = std::sqrt(x * x + y * y);
    // Dividing by the length keeps the speed independent of the pick: (0.3, 0.4) has length 0.5
    // and becomes (0.6, 0.8). A zero pick falls back to the right.
    run.direction = len > 0 ? Vec3{x / len, y / len, 0} : Vec3{1, 0, 0};
    direction = run.direction;
  }
  if (useParameter) run.speed = anim.GetFloat(speedParameter);
  runs_[&anim] = run;
}

void TranslateOnMove::OnStateMove(Animator& anim, const StateInfo&, int) {
  auto it = runs_.find(&anim);
  if (it == runs_.end()) return;
  const Run& r = it->second;
  const float dt = anim.engine().deltaTime();
  const float since = static_cast<float>(anim.engine().time() - r.startTime);
  Object& o = anim.object();
  o.SetLocalPosition(o.localPosition() + r.direction * (r.speed * dt * curve.Evaluate(since)));
}

void TranslateOnMove::OnStateExit(Animator& anim, const StateInfo&, int) { runs_.erase(&anim); }

void MatchYPlane::OnStateEnter(Animator& anim, const StateInfo&, int) {
  runs_[&anim] = {anim.object().localPosition().y, anim.engine().time()};
}

void MatchYPlane::OnStateMove(Animator& anim, const StateInfo& state, int) {
  auto it = runs_.find(&anim);
  if (it == runs_.end()) return;
  const float since = static_cast<float>(anim.engine().time() - it->second.startTime);
  // Half a second into a 2 s state gives 0.25; a state without length counts as finished, which
  // avoids dividing by zero.
  const float f = state.length > 0 ? since / state.length : 1.f;
  const float k = movement.Evaluate(f);
  Object& o = anim.object();
  Vec3 p = o.localPosition();
  // From 3 down to ground 1, k = 0.25 gives 2.5.
  p.y = it->second.startHeight + (groundHeight - it->second.startHeight) * k;
  o.SetLocalPosition(p);
}

void MatchYPlane::OnStateExit(Animator& anim, const StateInfo&, int) { runs_.erase(&anim); }

}  // namespace Marblemoor
