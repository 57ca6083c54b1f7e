/*
 * Drives the heart icons and the meter's fill. StartMeter sets both at once when a stage starts;
 * afterwards UpdateHearts swaps one icon's sprite, while UpdateMeter starts a routine that waits,
 * tints the fill, moves it and restores the colour saved in OnEnable.
 */
#include "game/meter_update.h"

#include <algorithm>

namespace Marblemoor {

using namespace platform;

void MeterUpdate::OnCloned(const CloneMap& map) {
  for (auto& l : lives) l = map.Remap(l);
  foreground = map.Remap(foreground);
}

void MeterUpdate::OnEnable() {
  if (foreground) idleColor = foreground->color;
}

void MeterUpdate::OnDisable() {
  for (auto& l : lives)
    if (Image* i = l.get()) i->object().SetActive(false);
}

void MeterUpdate::Show(int index, bool filled) {
  // A life without an icon is ignored: with five icons, index 5 changes nothing.
  if (index < 0 || index >= static_cast<int>(lives.size())) return;
  Image* icon = lives[index].get();
  if (!icon) return;
  icon->sprite = filled ? heartFull : heartOutline;
}

void MeterUpdate::StartMeter(int32_t livesAtStart) {
  livesLeft = livesAtStart;
  for (size_t i = 0; i < lives.size(); ++i) {
    Image* icon = lives[i].get();
    if (!icon) continue;
    icon->object().SetActive(static_cast<int32_t>(i) < livesLeft);
    icon->sprite = heartFull;
  }
  if (foreground) foreground->fillAmount = 0;
}

void MeterUpdate::UpdateMeter(float value) {
  if (!foreground) return;
  StartRoutine(SlowFill(value));
}

void MeterUpdate::UpdateHearts(int32_t livesRemaining, bool refill) {
  if (refill) {
    Show(livesRemaining, true);
    return;
  }
  if (livesRemaining >= 1 && livesLeft >= 0 && livesLeft < static_cast<int32_t>(lives.size()) && lives[livesLeft])
    Show(livesRemaining, false);
}

Routine MeterUpdate::SlowFill(float target) {
  co_await WaitSeconds{kFillDelay};
  Image* fill = foreground.get();
  if (!fill) co_return;
  fill->color = kMovingColor;
  // Read after the delay, so the move starts from where the fill stands by then.
  const float from = fill->fillAmount;
  const double start = engine().time();
  while (true) {
    // Looked up again after each frame, as the image may be gone by then.
    fill = foreground.get();
    if (!fill) co_return;
    float t = static_cast<float>((engine().time() - start) / kFillDuration);
    if (t >= 1) break;
    // Going from 0.2 to 0.4, 0.25 s into the 0.5 s gives 0.3.
    fill->fillAmount = from + (target - from) * std::clamp(t, 0.f, 1.f);
    co_await NextFrame{};
  }
  // The loop ends without drawing the last step, so the exact target is set here.
  fill->fillAmount = target;
  fill->color = idleColor;
}

}  // namespace Marblemoor
