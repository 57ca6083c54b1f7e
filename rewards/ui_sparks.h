#pragma once
// Sparkles on a canvas: round dots thrown from a point that an object
// carries (or the graphic's own centre), falling and fading, painted in
// canvas units above what the canvas drew before them. The world layer's
// particles paint under every canvas, so a screen made of canvases uses
// these instead.
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class UiSparks : public platform::ComponentOf<UiSparks, platform::Graphic> {
 public:
  int burst = 16;           // thrown at once when play starts
  float rate = 50;          // a second while emitting
  float lifetime = 0.8f;    // seconds
  float speedMin = 180, speedMax = 420;  // canvas units a second
  float gravity = -600;     // canvas units a second squared (y)
  float startSize = 26, endSize = 6;
  platform::Color startColor = platform::Color::Rgb(255, 214, 64);
  platform::Color endColor = platform::Color::Rgb(255, 150, 40, 0);
  platform::Ref<platform::Object> follow;  // where the dots come from; the own rect's centre when unset

  UiSparks() { raycastTarget = false; }

  void Play();
  void StopEmitting();
  bool emitting() const { return emitting_; }
  bool IsPlaying() const { return emitting_ || !live_.empty(); }
  size_t particleCount() const { return live_.size(); }

  void Paint(platform::DrawList& out, const platform::Rect& r, platform::Color tint) const override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Update() override;

 private:
  struct Spark {
    platform::Vec2 at, velocity;
    float age = 0;
  };
  platform::Vec2 Source() const;
  void Throw(int n);

  std::vector<Spark> live_;
  bool emitting_ = false;
  float owed_ = 0;  // fractions of a spark carried to the next frame
};

}  // namespace Marblemoor
