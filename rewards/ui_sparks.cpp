/*
 * Moves the dots one frame at a time: Play and Update both hand a count to Throw, which adds to
 * live_, and Paint only reads that list. Stopping ends new dots only; those in flight still age
 * out in Update, so IsPlaying can outlast emitting.
 */
#include "rewards/ui_sparks.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace Marblemoor {

using namespace platform;

void UiSparks::OnCloned(const CloneMap& map) {
  follow = map.Remap(follow);
  // A clone starts with no dots and not emitting, even when copied in mid-play.
  live_.clear();
  emitting_ = false;
}

Vec2 UiSparks::Source() const {
  const Object* from = follow ? follow.get() : &object();
  if (const RectTransform* rt = RectTransform::Of(*from)) return rt->CanvasRect().Center();
  return {kCanvasWidth / 2, kCanvasHeight / 2};
}

void UiSparks::Throw(int n) {
  const Vec2 at = Source();
  for (int i = 0; i < n; ++i) {
    const float angle = Random::Range(0.f, 6.2831853f);
    const float speed = Random::Range(speedMin, speedMax);
    live_.push_back({at, {std::cos(angle) * speed, std::sin(angle) * speed}, 0});
  }
}

void UiSparks::Play() {
  emitting_ = true;
  owed_ = 0;
  Throw(burst);
}

void UiSparks::StopEmitting() { emitting_ = false; }

void UiSparks::Update() {
  const float dt = engine().deltaTime();
  for (Spark& s : live_) {
    s.age += dt;
    s.velocity.y += gravity * dt;
    s.at = s.at + s.velocity * dt;
  }
  // Runs before the emitting check, so the last dots still expire after a stop.
  std::erase_if(live_, [this](const Spark& s) { return s.age >= lifetime; });
  if (!emitting_) return;
  // At rate 50 and a frame of 0.03 s, 1.5 is owed: one dot is thrown and 0.5 waits.
  owed_ += rate * dt;
  const int n = static_cast<int>(owed_);
  owed_ -= static_cast<float>(n);
  Throw(n);
}

void UiSparks::Paint(DrawList& out, const Rect&, Color tint) const {
  for (const Spark& s : live_) {
    const float t = std::clamp(s.age / lifetime, 0.f, 1.f);
    // With the default sizes, half a lifetime gives 26 + (6 - 26) * 0.5 = 16.
    const float size = startSize + (endSize - startSize) * t;
    DrawCmd cmd;
    cmd.kind = DrawCmd::Kind::Rect;
    cmd.dst = {s.at.x - size / 2, s.at.y - size / 2, size, size};
    cmd.radius = size / 2;
    cmd.color = {(startColor.r + (endColor.r - startColor.r) * t) * tint.r,
                 (startColor.g + (endColor.g - startColor.g) * t) * tint.g,
                 (startColor.b + (endColor.b - startColor.b) * t) * tint.b,
                 (startColor.a + (endColor.a - startColor.a) * t) * tint.a};
    cmd.object = object().name();
    out.cmds.push_back(std::move(cmd));
  }
}

}  // namespace Marblemoor
