/*
 * Pins menuContent to the origin on each update between AnimationStart and AnimationeEnd.
 */
#include "shell/menu_script.h"

namespace Lumora::UI {

void MenuScript::Awake() {
  RegisterMethod("AnimationStart", [this] { AnimationStart(); });
  RegisterMethod("AnimationeEnd", [this] { AnimationeEnd(); });
  RegisterMethod("OnAnimationExit", [this] { OnAnimationExit(); });
}

void MenuScript::Update() {
  if (animationPlaying && menuContent) menuContent->anchoredPosition = {0, 0};
}

void MenuScript::OnAnimationExit() {
  if (buttons) buttons->SetActive(true);
  // Switches off the object carrying this script, after buttons has been shown.
  object().SetActive(false);
}

}  // namespace Lumora::UI
