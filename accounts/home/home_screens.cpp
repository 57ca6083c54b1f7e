/*
 * Connects five scene names to the functions that build them, and gives the shell its way of
 * playing a phrase.
 */
#include "accounts/home/home_screens.h"

#include "accounts/home/add_child_screen.h"
#include "accounts/home/child_select_screen.h"
#include "accounts/home/home_school_screen.h"
#include "accounts/home/home_screen_parts.h"
#include "accounts/home/login_screen.h"
#include "accounts/home/register_parent_screen.h"
#include "shell/shell_hooks.h"

namespace Marblemoor {

void RegisterHomeScreens(platform::Engine& e) {
  // The roster is static and outlives an engine, so without this a second run in the same process
  // would start with the children of the previous one.
  ChildSelectScreen::roster.reset();  // a new run
  Lumora::UI::ShellHooks::playPhrase = [](const std::string& key) { PlayPhrase(key); };
  e.RegisterScene("HomeSchool", [](platform::Scene& s) { BuildHomeSchoolScreen(s); });
  e.RegisterScene("LogIn", [](platform::Scene& s) { BuildLoginScreen(s); });
  e.RegisterScene("RegisterUser", [](platform::Scene& s) { BuildRegisterParentScreen(s); });
  e.RegisterScene("AddChild", [](platform::Scene& s) { BuildAddChildScreen(s); });
  e.RegisterScene("ChildSelect", [](platform::Scene& s) { BuildChildSelectScreen(s); });
}

}  // namespace Marblemoor
