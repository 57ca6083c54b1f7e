/*
 * Ties a screen's button to the network state. TestConnection makes one check and updates the
 * button and dialog to match; KeepTesting repeats it every frame until it succeeds or the window
 * ends. After a failed window the dialog stays up, and pressing its button opens another.
 */
#include "shell/connection_required.h"

#include "platform/log.h"
#include "shell/dialog_overlay.h"
#include "shell/reachability_setup.h"
#include "shell/shell_hooks.h"

namespace Lumora::UI {

using namespace platform;

void ConnectionRequired::Awake() {
  if (!TestConnection()) StartTesting();
}

bool ConnectionRequired::TestConnection() {
  DialogOverlay* dialog = DialogOverlay::getInstance();
  if (CurrentNetworkStatus() == ReachabilityStatus::NetVerified) {
    if (button) button->SetActive(true);
    if (dialog) dialog->HideDialog();
    // Clearing the flag lets the next loss of connection be announced again.
    bAlreadyDisconnected = false;
    return true;
  }
  if (button) button->SetActive(false);
  if (dialog) {
    // The dialog outlives the screen; a press after this component has gone
    // just closes it, since nothing is guarded any more.
    Ref<ConnectionRequired> self = SelfRef();
    dialog->ShowDialog(kTitle, kMessage, true, kRetry, false, "", "INFO", [self] {
      if (ConnectionRequired* c = self.get()) {
        c->StartTesting();
      } else if (DialogOverlay* d = DialogOverlay::getInstance()) {
        d->HideDialog();
      }
    });
  }
  if (!bAlreadyDisconnected) {
    bAlreadyDisconnected = true;
    if (ShellHooks::playWarning) {
      ShellHooks::playWarning(kWarningLine);
    } else {
      Log::Info(std::string("No audio to play the warning line \"") + kWarningLine + "\"");
    }
  }
  return false;
}

void ConnectionRequired::StartTesting() {
  // Stops the earlier window, so repeated presses restart the five seconds rather than run several
  // checks side by side.
  if (testing) StopRoutine(testing);
  testing = StartRoutine(KeepTesting(kRetrySeconds));
}

Routine ConnectionRequired::KeepTesting(float seconds) {
  const double end = engine().time() + seconds;
  for (;;) {
    // The time is tested first, so no check is made once the window has passed.
    if (engine().time() > end || TestConnection()) co_return;
    co_await NextFrame{};
  }
}

}  // namespace Lumora::UI
