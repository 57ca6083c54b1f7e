/*
 * Turns route names into screen changes. Awake registers one method per row of a table, plus a few
 * with their own logic, and other code reaches them by name through RequestRoute or InvokeRoute.
 * The methods end in UIController, which does the loading, so a missing controller is logged and
 * the move is skipped. Registration has to come first: a name that is not registered only produces
 * a warning.
 */
#include "shell/ui_route_controller.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/usage.h"
#include "shell/config.h"
#include "shell/debug_logging.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"

namespace Lumora::UI {

using namespace platform;

namespace {
struct RouteSpec {
  const char* route;
  // Scene name passed to switchView. Its spelling can differ from the route's: GoTo_Login opens
  // "LogIn" and GoTo_VolumeScreen opens "volumeScreen".
  const char* screen;
  const char* loadingText;  // null: no loading screen
  const char* usageEvent;
};
const RouteSpec kRoutes[] = {
    {"GoTo_Landing", "Landing", nullptr, nullptr},
    {"GoTo_HomeSchool", "HomeSchool", nullptr, nullptr},
    {"GoTo_ChildSelect", "ChildSelect", nullptr, nullptr},
    {"GoTo_RegisterUser", "RegisterUser", nullptr, nullptr},
    {"GoTo_AddChild", "AddChild", nullptr, nullptr},
    {"GoTo_ClassCode", "ClassCode", nullptr, nullptr},
    {"GoTo_ClassSelect", "ClassSelect", nullptr, nullptr},
    {"GoTo_PlayerSelect", "PlayerSelect", nullptr, nullptr},
    {"GoTo_PlayerCode", "PlayerCode", nullptr, nullptr},
    {"GoTo_VolumeScreen", "volumeScreen", nullptr, nullptr},
    {"GoTo_Login", "LogIn", nullptr, "title.teacherLogin"},
    {"GoTo_WorldSelect", "WorldSelect", "Getting the monsters together...", nullptr},
    {"GoTo_StageSelect", "StageSelect", "Checking the map...", nullptr},
    {"GoTo_GameComplete", "GameComplete", nullptr, nullptr},
    {"GoTo_EndScene", "EndScene", "Loading animation...", nullptr},
    // Reginald's caves, opened from the jar on a cave world's stage map.
    {"GoTo_Caves", "Caves", nullptr, nullptr},
};
}  // namespace

// Built once from the table, so a new row appears here by itself; a route registered by hand in
// Awake must be added by hand. The two WebLaunch methods are not listed.
const std::vector<std::string>& UIRouteController::RouteNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& r : kRoutes) n.push_back(r.route);
    n.push_back("GoTo_Game");
    n.push_back("CheckForSavedClassCodes");
    return n;
  }();
  return names;
}

// Can return null after logging, so callers test the result.
UIController* UIRouteController::UI() {
  UIController* ui = UIController::getInstance();
  if (!ui) DebugLogging::Error("UIController does not exist", ObjectMissing);
  return ui;
}

// The table is searched first because the prefix alone can miss: "LogIn" must give "GoTo_Login",
// not "GoTo_LogIn". A screen without a row, such as "Building", yields "GoTo_Building", which
// Awake does not register.
std::string UIRouteController::RouteForScreen(const std::string& screen) {
  for (auto& r : kRoutes)
    if (screen == r.screen) return r.route;
  return "GoTo_" + screen;
}

void UIRouteController::Awake() {
  if (!Register()) return;
  for (const RouteSpec& spec : kRoutes) {
    RegisterMethod(spec.route, [this, spec] {
      UIController* ui = UI();
      // Sent before the null test, so the event is counted even when no controller can carry out
      // the move.
      if (spec.usageEvent) engine().usage().Send(spec.usageEvent);
      if (!ui) return;
      if (spec.loadingText) ui->ShowLoadingScreen(spec.loadingText);
      ui->switchView(spec.screen);
    });
  }
  RegisterMethod("GoTo_Game", [] {
    if (UIController* ui = UI()) ui->playGame();
  });
  RegisterMethod("CheckForSavedClassCodes", [this] { CheckForSavedClassCodes(); });
  RegisterMethod("WebLaunch_PrivayLink", [this] { WebLaunch_PrivayLink(); });
  RegisterMethod("WebLaunch_TermsLink", [this] { WebLaunch_TermsLink(); });
}

// Goes through Invoke with a delay, so the route can be pending for a while; GoBack relies on this
// to detect or cancel it.
void UIRouteController::RequestRoute(const std::string& route, float delay) {
  if (!HasMethod(route)) {
    Log::Warning("No route named \"" + route + "\"");
    return;
  }
  Invoke(route, delay);
}

// Calls the method directly instead of queueing it. False for an unknown name, otherwise whatever
// CallMethod reports.
bool UIRouteController::InvokeRoute(const std::string& route) {
  if (!HasMethod(route)) {
    Log::Warning("No route named \"" + route + "\"");
    return false;
  }
  return CallMethod(route);
}

void UIRouteController::SetLoadingText(const std::string& text) {
  if (UIController* ui = UI())
    if (ui->loadingText) ui->loadingText->text = text;
}

void UIRouteController::WebLaunch_PrivayLink() {
  Device::OpenUrl(Config::Get("webSite").value_or("") + "/privacy-policy/");
}

void UIRouteController::WebLaunch_TermsLink() {
  Device::OpenUrl(Config::Get("webSite").value_or("") + "/terms-and-conditions/");
}

// The first match wins: saved class codes come before a signed-in parent, and that before the
// "HomePlayer" key. A player with both codes and a parent therefore lands on ClassSelect. An unset
// hook counts as no.
void UIRouteController::CheckForSavedClassCodes() {
  engine().usage().Send("title.play");
  UIController* ui = UI();
  if (!ui) return;
  if (ShellHooks::hasSavedClassCodes && ShellHooks::hasSavedClassCodes()) {
    ui->switchView("ClassSelect");
  } else if (ShellHooks::parentSignedIn && ShellHooks::parentSignedIn()) {
    ui->switchView("ChildSelect");
  } else if (engine().prefs().HasKey("HomePlayer")) {
    ui->switchView("ClassCode");
  } else {
    ui->switchView("HomeSchool");
  }
}

}  // namespace Lumora::UI
