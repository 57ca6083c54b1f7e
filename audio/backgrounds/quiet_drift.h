#pragma once
// Lets a parallax's drifting layers drift only while the screen is in use:
// after `quietSeconds` without a touch or pointer move they stop, so a
// screen left alone goes still and costs no frames; the next touch starts
// them again where they stopped. With `onlyWhileWorldMoves` they also
// drift only while something else in the world moves (an animator or an
// effect, World2D::Animating), so a screen the idle rule calls still stays
// still, and the drift never costs frames of its own there.
#include <vector>

#include "audio/backgrounds/parallax.h"

namespace Marblemoor {

class QuietDrift : public platform::ComponentOf<QuietDrift> {
 public:
  platform::Ref<Parallax> parallax;  // defaults to the one on its own object
  float quietSeconds = 30;
  bool onlyWhileWorldMoves = false;
  bool drifting() const { return drifting_; }
  void OnCloned(const platform::CloneMap& map) override { parallax = map.Remap(parallax); }

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetDrift(bool on);
  std::vector<bool> animated_;  // which layers drift when the screen is in use
  platform::Vec2 lastPointer_{-1, -1};
  double lastInput_ = 0;
  bool drifting_ = true;
};

}  // namespace Marblemoor
