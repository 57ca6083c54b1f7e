/*
 * Starting the screen hides the loading screen, plays the tune and runs a routine that shows the
 * exit button after 5 seconds and leaves 15 seconds after that.
 */
#include "rewards/completion/end_screen.h"

#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

using namespace platform;

void EndScreen::Start() {
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->HideLoadingScreen();
  if (clip) AudioController::PlayQuickBackground(clip);
  StartRoutine(Run());
}

Routine EndScreen::Run() {
  co_await WaitSeconds{5};
  if (exitButton) exitButton->SetActive(true);
  co_await WaitSeconds{15};
  LeaveToWorldSelect();
}

void EndScreen::LeaveToWorldSelect() {
  // The routine gets here even when an earlier call has already left, so only the first call
  // invokes the route.
  if (left_) return;
  left_ = true;
  if (exitButton) exitButton->SetActive(false);
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->InvokeRoute("GoTo_WorldSelect");
}

}  // namespace Marblemoor
