#pragma once
// Keeps a sliding menu in place while its animation plays.
#include "platform/ui.h"

namespace Lumora::UI {

class MenuScript : public platform::ComponentOf<MenuScript> {
 public:
  platform::Ref<platform::Object> buttons;
  platform::Ref<platform::RectTransform> menuContent;
  bool animationPlaying = false;

  void AnimationStart() { animationPlaying = true; }
  void AnimationeEnd() { animationPlaying = false; }
  void OnAnimationExit();

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Lumora::UI
