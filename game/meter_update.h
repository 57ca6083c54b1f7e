#pragma once
// The in-stage display of the stage rules: the progress meter and one
// heart per life. A singleton placed in each mini-game's interface.
#include <memory>
#include <vector>

#include "platform/routine.h"
#include "platform/ui.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

class MeterUpdate : public Lumora::UI::ClassSingleton<MeterUpdate> {
 public:
  static constexpr float kFillDelay = 0.75f;
  static constexpr float kFillDuration = 0.5f;
  static constexpr platform::Color kMovingColor{1, 0.341f, 0.129f, 1};

  // Icon i stands for life i (from 0).
  std::vector<platform::Ref<platform::Image>> lives;
  int32_t livesLeft = 0;
  platform::Ref<platform::Image> foreground;  // the meter's fill, 0 to 1
  platform::Color idleColor;
  // The filled and outlined hearts of the interface's icon set.
  std::shared_ptr<const platform::Sprite> heartFull;
  std::shared_ptr<const platform::Sprite> heartOutline;

  static MeterUpdate* instance() { return getInstance(); }

  // Shows icons 0 to livesAtStart - 1, all filled, and empties the meter.
  void StartMeter(int32_t livesAtStart);
  // Starts the slow fill towards value (after 0.75 s, over 0.5 s).
  void UpdateMeter(float value);
  // refill: icon livesRemaining fills. Otherwise, when livesRemaining is 1
  // or more and there is an icon at index livesLeft, icon livesRemaining
  // empties.
  void UpdateHearts(int32_t livesRemaining, bool refill);

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::Routine SlowFill(float target);
  void Show(int index, bool filled);
};

}  // namespace Marblemoor
