#pragma once
// A child's finger on the world of a mini-game: taps and drags on world
// points, pushed as pointer events through the main camera, one frame
// (the caller's step) after each move.
#include <functional>
#include <utility>

#include "platform/camera.h"
#include "platform/input.h"

namespace testsupport {

class Finger {
 public:
  Finger(platform::InputQueue& input, std::function<void()> frame) : input_(input), frame_(std::move(frame)) {}

  static platform::Vec2 Screen(platform::Vec3 world) {
    const platform::Vec3 s = platform::Camera::main()->WorldToScreen(world);
    return {s.x, s.y};
  }
  void Tap(platform::Vec3 world) {
    Push(platform::InputEvent::Kind::PointerDown, world);
    Push(platform::InputEvent::Kind::PointerUp, world);
    frame_();
  }
  // Picks up what is at `from`, carries it over a few frames and lets go
  // at `to` (one frame more before the lift: overlaps are found once a frame).
  void Drag(platform::Vec3 from, platform::Vec3 to, int steps = 4) {
    Push(platform::InputEvent::Kind::PointerDown, from);
    frame_();
    for (int i = 1; i <= steps; ++i) {
      Push(platform::InputEvent::Kind::PointerMove, platform::Vec3::Lerp(from, to, static_cast<float>(i) / steps));
      frame_();
    }
    frame_();
    Push(platform::InputEvent::Kind::PointerUp, to);
    frame_();
  }
  void Push(platform::InputEvent::Kind kind, platform::Vec3 world) { input_.Push({kind, Screen(world), {}}); }

 private:
  platform::InputQueue& input_;
  std::function<void()> frame_;
};

}  // namespace testsupport
