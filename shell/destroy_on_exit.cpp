/*
 * Reaches the engine through the animated object, then hands it that same object to destroy.
 */
#include "shell/destroy_on_exit.h"

namespace Lumora::UI {

void DestroyOnExit::OnStateExit(AnimatorControl& animator) {
  platform::Object& o = animator.animatedObject();
  o.engine().Destroy(&o);
}

}  // namespace Lumora::UI
