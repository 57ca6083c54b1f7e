/*
 * Logs the name of the scene it sits in, asks for the other loaded scenes except "UI" to be
 * unloaded, and loads "UI" if it is absent. Two routines then run on their own: one writes the
 * static state of UIController, the other waits for the top bar and passes it the prefs.
 */
#include "shell/page_visit.h"

#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"

namespace Lumora::UI {

using namespace platform;

void PageVisit::Start() {
  Scene* own = object().scene();
  const std::string name = own ? own->name() : std::string();
  ShellHooks::Call(ShellHooks::logAction, "Orvex@" + name);
  Engine& e = engine();
  // Gathered before unloading starts, because an unload may change the list that the index runs
  // over.
  std::vector<Scene*> others;
  for (size_t i = 0; i < e.loadedSceneCount(); ++i) {
    Scene* s = e.sceneAt(i);
    if (s != own && s->name() != "UI") others.push_back(s);
  }
  for (Scene* s : others) e.UnloadSceneAsync(s);
  if (!e.sceneByName("UI")) {
    if (auto op = e.LoadSceneAsync("UI", true))
      op->OnCompleted([&e] { e.SetActiveScene(e.sceneByName("UI")); });
  }
  StartRoutine(History());
  StartRoutine(updateTopBar());
}

Routine PageVisit::History() {
  Scene* own = object().scene();
  const std::string name = own ? own->name() : std::string();
  // Set even for screens that stay out of the history, since UIController::Back chooses its action
  // by this name.
  UIController::current = name;
  if (!prefs.pushMeToHistory) co_return;
  auto& h = UIController::history;
  if (h && !h->empty() && h->back() == name) co_return;
  co_await WaitUntil{[] { return UIController::history.has_value(); }};
  // Checked again because the stack may have changed during the wait.
  if (!h->empty() && h->back() == name) co_return;
  h->push_back(name);
}

Routine PageVisit::updateTopBar() {
  // Without a top bar in the game there is nothing to configure.
  if (!ShellHooks::topBarExists) co_return;
  co_await WaitUntil{[] { return ShellHooks::topBarExists(); }};
  ShellHooks::Call(ShellHooks::applyTopBarPrefs, prefs);
}

}  // namespace Lumora::UI
