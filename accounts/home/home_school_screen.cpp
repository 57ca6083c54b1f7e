/*
 * Offers two ways into play, home or school, as two large buttons on a canvas without the parent
 * gate. Both handlers read the stored "PlayerType" preference to tell whether this device has a
 * sign-in or class codes to go back to, and pick the next screen from that.
 */
#include "accounts/home/home_school_screen.h"

#include "accounts/home/home_screen_parts.h"
#include "accounts/local_data_util.h"
#include "platform/prefs.h"
#include "shell/shell_hooks.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

void HomeSchoolScreen::HomeAccount() {
  engine().usage().Send("homeSchool.home");
  if (engine().prefs().GetString("PlayerType") == "Home") {
    // No route is asked for here: Load() signs in with the remembered record and requests the next
    // screen itself once the service has answered.
    if (auto* util = LocalDataUtil::getInstance()) util->Load();
  } else {
    GoTo("GoTo_RegisterUser");
  }
}

void HomeSchoolScreen::SchoolAccount() {
  engine().usage().Send("homeSchool.school");
  const bool student = engine().prefs().GetString("PlayerType") == "Student";
  // The hook may be unset, and calling an empty function would throw, so an unset hook counts as
  // no saved classes and leads to the class code screen.
  const bool classes = ShellHooks::hasSavedClassCodes && ShellHooks::hasSavedClassCodes();
  GoTo(student && classes ? "GoTo_ClassSelect" : "GoTo_ClassCode");
}

void BuildHomeSchoolScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "HomeSchoolCanvas", false);
  auto* screen = canvas->AddComponent<HomeSchoolScreen>();
  MakeTitle(canvas, "Where are you playing?");
  MakeBackButton(canvas);
  Button* home = MakeButton(canvas, "homeButton", "At home", {0.5f, 0.5f}, {-380, 40}, {620, 300}, Palette::Berry, 96);
  home->AddListener([screen] { screen->HomeAccount(); });
  Button* school = MakeButton(canvas, "schoolButton", "At school", {0.5f, 0.5f}, {380, 40}, {620, 300}, Palette::Blue, 96);
  school->AddListener([screen] { screen->SchoolAccount(); });
}

}  // namespace Marblemoor
