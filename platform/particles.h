#pragma once
// A simple particle effect: round dots (or a sprite) thrown out from the
// object, falling under gravity, shrinking and fading over their life.
// It plays when it becomes active (so switching its object off and on
// restarts it); `StopEmitting` lets the live particles finish. Particles
// live in world space and step in the animation phase.
#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/renderer2d.h"

namespace platform {

class ParticleEffect : public ComponentOf<ParticleEffect, Renderer2D> {
 public:
  int burst = 12;            // particles at the start of a play
  float rate = 0;            // particles a second while emitting
  float duration = 0.5f;     // seconds of emission (rate)
  bool loop = false;
  bool playOnEnable = true;
  bool destroyWhenFinished = false;  // the object goes once the effect is over
  float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
  float speedMin = 2, speedMax = 4;  // world units a second
  float angle = 90, spread = 360;    // direction and cone, degrees
  float gravity = -6;                // world units a second squared (y)
  float startSize = 0.3f, endSize = 0.05f;
  Color startColor{1, 0.85f, 0.3f, 1}, endColor{1, 0.5f, 0.2f, 0};
  std::shared_ptr<const Sprite> sprite;  // null: round dots

  void Play();
  void StopEmitting();
  bool IsPlaying() const { return emitting_ || !live_.empty(); }
  bool emitting() const { return emitting_; }
  size_t particleCount() const { return live_.size(); }
  void Step(float dt);

  Rect Bounds() const override;
  void PaintWorld(DrawList& out, const Camera& cam) const override;
  void OnCloned(const CloneMap&) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1;
  };
  void Emit(int n);
  std::vector<Particle> live_;
  bool emitting_ = false;
  float emitTime_ = 0;
  float owed_ = 0;
};

}  // namespace platform
