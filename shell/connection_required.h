#pragma once
// Guards a screen's main control: while the network is not verified the
// control is hidden and the dialog offers "TRY AGAIN", which watches the
// network for five seconds. The disconnection is announced by voice once.
// Each screen that carries one has its own: it never registers.
#include <string>

#include "platform/engine.h"
#include "shell/class_singleton.h"

namespace Lumora::UI {

class ConnectionRequired : public ClassSingleton<ConnectionRequired> {
 public:
  static constexpr const char* kTitle = "Unable to connect";
  static constexpr const char* kMessage = "An internet connection is required to play Marblemoor";
  static constexpr const char* kRetry = "TRY AGAIN";
  static constexpr const char* kWarningLine = "heywhoturnedoff";
  static constexpr float kRetrySeconds = 5;

  platform::Ref<platform::Object> button;  // shown only while connected
  platform::RoutineRef testing;            // the retry window in progress
  bool bAlreadyDisconnected = false;       // the voice line has been played

  bool TestConnection();
  void StartTesting();
  platform::Routine KeepTesting(float seconds);

 protected:
  void Awake() override;  // replaces the singleton registration
};

}  // namespace Lumora::UI
