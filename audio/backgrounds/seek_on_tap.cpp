#include "audio/backgrounds/seek_on_tap.h"

#include "audio/backgrounds/background_controller.h"

namespace Marblemoor {

using Lumora::phonemes::BackgroundController;

void SeekOnTap::OnTouchPress() {
  BackgroundController* c = BackgroundController::instance;
  if (c && !c->Moving()) BackgroundController::MoveToNextCave();
}

}  // namespace Marblemoor
