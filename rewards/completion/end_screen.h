#pragma once
// The closing screen: a tune, an exit button after a while, and back to
// world select by itself.
#include "audio/audio_controller.h"
#include "platform/engine.h"
#include "shell/page_visit.h"

namespace Marblemoor {

class EndScreen : public platform::ComponentOf<EndScreen, Lumora::UI::PageVisit> {
 public:
  Clip clip;
  platform::Ref<platform::Object> exitButton;
  void LeaveToWorldSelect();

 protected:
  // Not a recorded visit: the screen is left out of the back history.
  void Start() override;

 private:
  platform::Routine Run();
  bool left_ = false;
};

// Registers "GameComplete" and "EndScene".
void RegisterCompletionScenes(platform::Engine& engine);

}  // namespace Marblemoor
