/*
 * Swaps screen scenes and decides where "back" leads. Forward moves come from UIRouteController
 * into switchView, which starts LoadScreen; mini-games take the shorter path through playGame. The
 * static history, current and curAsync tie the parts together: PageVisit in the arriving scene
 * sets current and pushes the name, while GoBack pops it. Back looks at current first and falls
 * back on the history for screens without a rule of their own.
 */
#include "shell/ui_controller.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/ui_system.h"
#include "platform/usage.h"
#include "shell/debug_logging.h"
#include "shell/dialog_overlay.h"
#include "shell/overlay_screen.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"

namespace Lumora::UI {

using namespace platform;

void UIController::ResetRunState() {
  // Left without a value rather than empty: PageVisit::History waits until a controller creates
  // the stack again.
  history.reset();
  current.clear();
  curAsync.reset();
}

const std::vector<std::string>& UIController::MiniGameScenes() {
  static const std::vector<std::string> names{"Building",   "Matching", "Collection", "BubblePop",
                                              "TrueOrFalse", "Sorting",  "Pairing",    "Filling"};
  return names;
}

bool UIController::IsMiniGameScene(const std::string& name) {
  const auto& m = MiniGameScenes();
  return std::find(m.begin(), m.end(), name) != m.end();
}

void UIController::Awake() {
  if (!Register()) return;
  RegisterMethod("Back", [this] { Back(); });
  RegisterMethod("AndroidBackBackButton", [this] { AndroidBackBackButton(); });
}

void UIController::Start() {
  HideLoadingScreen();
  Preferences& prefs = engine().prefs();
  // Drawn once; later starts find the key and keep the value.
  if (!prefs.HasKey(Constants::abVersionKey)) prefs.SetInt(Constants::abVersionKey, Random::Range(1, 3));
  // Releases the PageVisit::History routines that wait for the stack. A stack that already exists
  // is kept.
  if (!history) history.emplace();
  // A single loaded scene means no screen is open beside this one, so the first screen is
  // requested.
  if (engine().loadedSceneCount() == 1)
    if (auto* routes = UIRouteController::getInstance()) routes->RequestRoute("GoTo_Landing");
}

void UIController::Update() {
  // The device's back key (Android's, or SDL's AC_Back on a desktop).
  if (auto* ui = engine().GetSystem<UISystem>(); ui && ui->KeyPressedThisFrame("Back")) AndroidBackBackButton();
}

void UIController::ShowLoadingScreen(const std::string& text) {
  if (loadingText) loadingText->text = text;
  if (loadingScreen) loadingScreen->SetActive(true);
}

void UIController::HideLoadingScreen() {
  if (loadingScreen) loadingScreen->SetActive(false);
}

void UIController::switchView(const std::string& name) {
  Log::Info("SWITCH VIEW: " + name);
  if (!history) history.emplace();
  // Compares with the top of the history, not with current, so a screen that was never pushed
  // passes. GameSelect and StageSelect may be reloaded on purpose; LoadScreen has a branch for
  // that.
  if (!history->empty() && history->back() == name && name != "GameSelect" && name != "StageSelect") {
    Log::Info("Error - Did you attempt to enter the same page you're on?");
    return;
  }
  StartRoutine(LoadScreen(name));
}

// The name is taken by value because the routine outlives the call that started it, and a
// reference could dangle across the waits.
Routine UIController::LoadScreen(std::string name) {
  // Copied now, because the arriving screen's PageVisit overwrites current before the old scene is
  // unloaded below.
  std::string previous = current;
  if (curAsync) co_return;  // one screen load at a time; this request is dropped
  auto op = engine().LoadSceneAsync(name, false);
  if (!op) {
    HideLoadingScreen();  // the screen does not exist: stay where we are
    co_return;
  }
  curAsync = op;
  UISystem* ui = engine().GetSystem<UISystem>();
  // Activation is held back by the false passed above, so the loop waits for 0.9 and not for
  // completion. Touches do not act as clicks meanwhile, which keeps the old screen from being
  // tapped.
  while (op->progress() < 0.9f) {
    if (ui) ui->SetTouchAsPointerClicks(false);
    co_await EndOfFrame{};
  }
  if (ui) ui->SetTouchAsPointerClicks(true);
  if (name == previous) {
    // The same screen again: the old copy goes first, so the new one's
    // singletons do not meet the old instances and give way to them.
    auto unload = engine().UnloadSceneAsync(previous);
    while (unload && !unload->isDone()) co_await NextFrame{};
  }
  op->SetAllowSceneActivation(true);
  // From here new requests are accepted, even though the old screen may still be unloading.
  curAsync.reset();
  // On the first load previous is empty and there is nothing to remove; a reloaded screen's old
  // copy is already gone.
  if (!previous.empty() && name != previous) engine().UnloadSceneAsync(previous);
  auto release = engine().ReleaseUnusedAssetsAsync();
  while (!release->isDone()) co_await NextFrame{};
  Log::Info("Unloading: " + previous);
}

void UIController::playGame() {
  static const std::vector<std::pair<std::string, std::string>> scenes{
      {"Build", "Building"},  {"Match", "Matching"},       {"Collect", "Collection"}, {"Identify", "BubblePop"},
      {"TrueOrFalse", "TrueOrFalse"}, {"Sorting", "Sorting"}, {"Pair", "Pairing"},       {"Fill", "Filling"}};
  // An unset hook gives an empty type, which matches no entry, so the player stays on the present
  // screen. "Collect", for example, leads to the scene "Collection".
  std::string type = ShellHooks::currentGameType ? ShellHooks::currentGameType() : std::string();
  for (auto& [t, scene] : scenes)
    if (t == type) return playGame(scene);
  Log::Info("No valid game scene indicated.");
}

void UIController::playGame(const std::string& scene) {
  ShellHooks::Call(ShellHooks::playWorldTheme);
  ShowLoadingScreen("Get ready to play!");
  std::string name = scene == "notagame" ? "WorldSelect" : scene;
  // Activates as soon as it is loaded and bypasses LoadScreen, so curAsync is not set; the
  // PageVisit of the new scene removes the old one.
  if (!engine().LoadSceneAsync(name, true)) HideLoadingScreen();
}

void UIController::goToStageSelect() {
  if (auto* routes = UIRouteController::getInstance()) routes->InvokeRoute("GoTo_StageSelect");
}

void UIController::UpdateLoadingBar(float fill) {
  // The remaining-time text doubles as the switch: while it is empty the bar is hidden and fill is
  // ignored.
  bool waiting = remainingText && !remainingText->text.empty();
  if (loadingBar) loadingBar->SetActive(waiting);
  if (waiting && foreground) foreground->fillAmount = fill;
}

// Quits the application; it does not go through Back.
void UIController::AndroidBackBackButton() { engine().RequestQuit(); }

namespace {
void Route(const std::string& name) {
  if (auto* routes = UIRouteController::getInstance()) routes->InvokeRoute(name);
}
void Hide() {
  if (auto* d = DialogOverlay::getInstance()) d->HideDialog();
}
void SendUsage(const std::string& name, const UsageData& data = {}) { Engine::Current()->usage().Send(name, data); }
// The actions used with this capture nothing and look up their targets when pressed, so they do
// not depend on the controller that opened the dialog.
void SwitchUsersDialog(const std::string& body, DialogAction yes, DialogAction no) {
  if (auto* d = DialogOverlay::getInstance()) d->ShowDialog("Switch Users?", body, true, "YES", true, "NO", "INFO", yes, no);
}
}  // namespace

// ShowDialog does not hold up this method: where a question is asked, the move happens later in
// the YES action, or not at all.
void UIController::Back() {
  OverlayScreen::HideAllOverlays();
  const std::string r = "GoTo_" + current;
  if (r == "GoTo_ChildSelect") {
    SwitchUsersDialog(
        "Do you want to switch users?",
        [] {
          SendUsage("playerSelect.exit");
          ShellHooks::Call(ShellHooks::clearTopBarPlayer);
          ShellHooks::Call(ShellHooks::playerLogout);
          Route("GoTo_Landing");
          Hide();
        },
        [] {
          SendUsage("playerSelect.stay");
          Hide();
        });
  } else if (r == "GoTo_PlayerSelect") {
    SwitchUsersDialog(
        "Do you want to leave the moor?",
        [] {
          SendUsage("playerSelect.exit");
          Route("GoTo_ClassSelect");
          ShellHooks::Call(ShellHooks::playerLogout);
          Hide();
        },
        [] {
          SendUsage("playerSelect.stay");
          Hide();
        });
  } else if (r == "GoTo_WorldSelect") {
    ShellHooks::Call(ShellHooks::removeTopBarAlert);
    std::string type = ShellHooks::userType ? ShellHooks::userType() : std::string();
    if (type == "Teacher") {
      SwitchUsersDialog(
          "Go to landing page?",
          [] {
            ShellHooks::Call(ShellHooks::logAction, std::string("USER_LOGOUT"));
            ShellHooks::Call(ShellHooks::playerLogout);
            Route("GoTo_PlayerSelect");
            Hide();
          },
          [] { Hide(); });
    } else if (type == "Teacher Play") {
      ShellHooks::Call(ShellHooks::logAction, std::string("USER_LOGOUT"));
      ShellHooks::Call(ShellHooks::playerLogout);
      Route("GoTo_Landing");
    } else {
      SwitchUsersDialog(
          "Go to player select?",
          [] {
            SendUsage("worldSelect.exit");
            ShellHooks::Call(ShellHooks::logAction, std::string("USER_LOGOUT"));
            ShellHooks::Call(ShellHooks::playerLogout);
            // No route is named here; what follows the logout is left to this hook.
            ShellHooks::Call(ShellHooks::resumeRememberedSignIn);
            Hide();
          },
          [] {
            SendUsage("worldSelect.stay");
            Hide();
          });
    }
  } else if (r == "GoTo_ClassSelect") {
    Route("GoTo_Landing");
  } else if (IsMiniGameScene(current)) {
    // The usage data is fetched before backOutOfStage runs, so it describes the stage still being
    // played.
    SendUsage("game.back", ShellHooks::stageBackUsage ? ShellHooks::stageBackUsage() : UsageData{});
    ShellHooks::Call(ShellHooks::backOutOfStage);
    if (ShellHooks::isPlacementStage && ShellHooks::isPlacementStage()) {
      Route("GoTo_WorldSelect");
    } else {
      GoBack();
    }
  } else {
    GoBack();
  }
  // r was fixed on entry, so the event names the screen being left. It is sent when back is
  // pressed, even if the player then answers NO.
  if (r != "GoTo_Game") SendUsage("all.back", {{"scene", r}});
}

// With Landing, WorldSelect, StageSelect stacked and StageSelect current, StageSelect is dropped,
// WorldSelect is taken off as the destination and Landing remains.
void UIController::GoBack() {
  auto* routes = UIRouteController::getInstance();
  if (!history) history.emplace();
  if (history->size() < 2) {
    if (routes) routes->RequestRoute("GoTo_Landing");
    return;
  }
  while (!history->empty() && history->back() == current) history->pop_back();
  if (history->empty()) {  // nothing but this screen was remembered
    if (routes) routes->RequestRoute("GoTo_Landing");
    return;
  }
  std::string destination = history->back();
  // The destination must come off too: switchView refuses a screen that is already on top, and its
  // PageVisit pushes it again on arrival.
  history->pop_back();
  if (!routes) return;
  std::string route = UIRouteController::RouteForScreen(destination);
  // A repeated press leaves the pending move alone; a different pending move is cancelled so that
  // only this one runs.
  if (routes->IsRoutePending(route)) return;
  routes->CancelPendingRoutes();
  routes->RequestRoute(route);
}

}  // namespace Lumora::UI
