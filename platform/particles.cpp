/*
 * Simulates and paints simple particles. Play starts a run with a burst, Step then emits at the
 * set rate, moves and ages the live particles and drops the expired ones, and PaintWorld turns the
 * rest into draw commands. Particles hold world positions, so those already emitted do not follow
 * the object.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/random.h"

namespace platform {

void ParticleEffect::Play() {
  live_.clear();
  emitting_ = true;
  emitTime_ = 0;
  owed_ = 0;
  Emit(burst);
}

// Live particles play out their time; OnDisable removes them at once.
void ParticleEffect::StopEmitting() { emitting_ = false; }

void ParticleEffect::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
  live_.clear();
  emitting_ = false;
}

void ParticleEffect::OnCloned(const CloneMap&) {
  live_.clear();
  emitting_ = false;
}

void ParticleEffect::Emit(int n) {
  Vec3 p = object().position();
  for (int i = 0; i < n; ++i) {
    // The spread is centred on the angle: angle 90 with spread 30 gives 75 to 105 degrees.
    float a = (angle + Random::Range(-spread / 2, spread / 2)) * 3.14159265f / 180.f;
    float v = Random::Range(speedMin, speedMax);
    Particle q;
    q.pos = {p.x, p.y};
    q.vel = {std::cos(a) * v, std::sin(a) * v};
    // The lower bound keeps age / life in PaintWorld from dividing by zero.
    q.life = std::max(0.01f, Random::Range(lifetimeMin, lifetimeMax));
    live_.push_back(q);
  }
}

void ParticleEffect::Step(float dt) {
  if (emitting_) {
    emitTime_ += dt;
    if (rate > 0) {
      // Carries the fraction over: rate 10 and dt 0.25 owe 2.5, so 2 are emitted now and 3 in the
      // next step.
      owed_ += rate * dt;
      int n = static_cast<int>(owed_);
      owed_ -= n;
      Emit(n);
    }
    if (!loop && emitTime_ >= duration) emitting_ = false;
  }
  for (auto& q : live_) {
    q.age += dt;
    q.vel.y += gravity * dt;
    q.pos = q.pos + q.vel * dt;
  }
  std::erase_if(live_, [](const Particle& q) { return q.age >= q.life; });
  if (destroyWhenFinished && !IsPlaying()) engine().Destroy(&object());
}

Rect ParticleEffect::Bounds() const {
  // Without this the start values would come out as a rectangle of negative size.
  if (live_.empty()) return BoxAround({0, 0}, {0.5f, 0.5f});
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (auto& q : live_) {
    x0 = std::min(x0, q.pos.x);
    y0 = std::min(y0, q.pos.y);
    x1 = std::max(x1, q.pos.x);
    y1 = std::max(y1, q.pos.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void ParticleEffect::PaintWorld(DrawList& out, const Camera& cam) const {
  float ppu = cam.pixelsPerUnit();
  for (auto& q : live_) {
    // At age 0.5 of life 2, t is 0.25, so a size going from 1 to 0 is 0.75, or 75 pixels at 100
    // per unit.
    float t = std::clamp(q.age / q.life, 0.f, 1.f);
    float size = startSize + (endSize - startSize) * t;
    Color c{startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
    c = {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a};
    Vec3 s = cam.WorldToScreen({q.pos.x, q.pos.y, 0});
    DrawCmd d;
    d.kind = sprite ? DrawCmd::Kind::Sprite : DrawCmd::Kind::Rect;
    d.dst = {s.x - size * ppu / 2, s.y - size * ppu / 2, size * ppu, size * ppu};
    d.color = c;
    d.radius = size * ppu / 2;
    d.sprite = sprite;
    d.object = object().name();
    out.cmds.push_back(std::move(d));
  }
}

}  // namespace platform
