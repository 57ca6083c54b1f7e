#pragma once
// One named route per screen ("GoTo_" + screen), callable directly or
// requested by name, optionally after a delay, on a later frame.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "shell/class_singleton.h"

namespace Lumora::UI {

class UIController;

class UIRouteController : public ClassSingleton<UIRouteController> {
 public:
  platform::Ref<platform::Object> sharePopUp;          // template
  platform::Ref<platform::Object> skillQuestionPopUp;  // template

  // The controller, or none with an error line.
  static UIController* UI();
  // The route of a screen by scene name ("LogIn" -> "GoTo_Login").
  static std::string RouteForScreen(const std::string& screen);
  static const std::vector<std::string>& RouteNames();

  // Runs the named route on a later frame; an unknown name only warns.
  void RequestRoute(const std::string& route, float delay = 0);
  bool IsRoutePending(const std::string& route) const { return IsInvoking(route); }
  void CancelPendingRoutes() { CancelInvoke(); }
  // Runs a route at once.
  bool InvokeRoute(const std::string& route);

  void SetLoadingText(const std::string& text);
  void WebLaunch_PrivayLink();
  void WebLaunch_TermsLink();
  void CheckForSavedClassCodes();

 protected:
  void Awake() override;
};

}  // namespace Lumora::UI
