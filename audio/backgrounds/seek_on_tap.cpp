/*
 * Starts the move to the next cave on a press and keeps the jar's glow matched to the controller
 * being idle. Without a controller, presses do nothing and the glow is off.
 */
#include "audio/backgrounds/seek_on_tap.h"

#include "audio/backgrounds/background_controller.h"
#include "platform/animator.h"

namespace Marblemoor {

using namespace platform;
using Lumora::phonemes::BackgroundController;

void SeekOnTap::OnTouchPress() {
  BackgroundController* c = BackgroundController::instance;
  if (c && !c->Moving()) BackgroundController::MoveToNextCave();
}

void SeekOnTap::Update() {
  BackgroundController* c = BackgroundController::instance;
  const int glow = c && !c->Moving() ? 1 : 0;
  // The initial -1 matches neither value, so the first Update gets past this.
  if (glow == glowing_) return;
  if (auto* a = object().GetComponent<Animator>()) a->SetBool("Glow", glow == 1);
  glowing_ = glow;
}

}  // namespace Marblemoor
