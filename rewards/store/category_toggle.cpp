/*
 * Records the switch's state and recolours its panel when one is set.
 */
#include "rewards/store/category_toggle.h"

namespace Marblemoor {

void CategoryToggle::OnToggleValueChanged(bool on) {
  isOn = on;
  if (toggle) toggle->color = on ? kOnColor : kOffColor;
}

}  // namespace Marblemoor
