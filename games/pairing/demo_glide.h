#pragma once
// The demonstration's little show: a card on the demonstration panel
// glides onto its twin, rests there, and starts again, while the panel is
// shown.
#include "platform/engine.h"

namespace Marblemoor {

class DemoGlide : public platform::ComponentOf<DemoGlide> {
 public:
  static constexpr float kPeriod = 2.4f;  // seconds for one glide and rest

  platform::Ref<platform::Object> moving;
  platform::Vec2 from{};
  platform::Vec2 to{};

  // Where the moving card stands a given number of seconds into the show.
  platform::Vec2 PositionAt(float seconds) const;
  void OnCloned(const platform::CloneMap& map) override { moving = map.Remap(moving); }

 protected:
  void OnEnable() override { started_ = engine().time(); }
  void Update() override;

 private:
  double started_ = 0;
};

}  // namespace Marblemoor
