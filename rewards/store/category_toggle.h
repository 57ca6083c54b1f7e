#pragma once
// A category switch of the backpack (books, hearts, bigger backpacks):
// grey while on, white while off.
#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class CategoryToggle : public platform::ComponentOf<CategoryToggle> {
 public:
  static inline const platform::Color kOnColor = platform::Color::Rgb(190, 190, 190);
  static inline const platform::Color kOffColor = platform::Color::Rgb(255, 255, 255);
  platform::Ref<platform::Panel> toggle;
  bool isOn = false;

  void OnToggleValueChanged(bool on);
};

}  // namespace Marblemoor
