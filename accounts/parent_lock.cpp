#include "accounts/parent_lock.h"

#include "accounts/skill_testing_question.h"
#include "platform/log.h"
#include "shell/page_visit.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

using namespace platform;
using Lumora::UI::UIController;
using Lumora::UI::UIRouteController;

namespace {
const char* kScreenTag = "UIScreen";

std::string SceneName(const Object& o) { return o.scene() ? o.scene()->name() : std::string(); }

// Loads a screen scene as the router would, without touching the history
// (its page visit finds itself on top already). Counts as the router's one
// load in flight, so a route asked for meanwhile waits or is dropped as usual.
Routine RestoreScreen(std::string name) {
  if (UIController::curAsync) co_return;  // another screen is on its way anyway
  auto op = Engine::Current()->LoadSceneAsync(name, true);
  if (!op) co_return;
  UIController::curAsync = op;
  auto done = [op] { return op->isDone(); };
  co_await WaitUntil{done};
  if (UIController::curAsync == op) UIController::curAsync.reset();
}
}  // namespace

void ParentLock::Start() {
  Engine& e = engine();
  Object& self = object();
  // Other open screens: every tagged object but this one.
  self.SetTag("");
  bool passed = false;
  for (Object* screen : e.FindAllWithTag(kScreenTag))
    if (screen != &self && screen->GetComponent<ParentLock>()) passed = true;
  self.SetTag(kScreenTag);
  // The admitted screen this one replaces went away in the same switch.
  const int64_t sinceAdmittedClosed = static_cast<int64_t>(e.frameCount()) - admittedClosedFrame_;
  if (sinceAdmittedClosed >= 0 && sinceAdmittedClosed <= 1) passed = true;

  const std::string ownScene = SceneName(self);
  if (skillQuestionAsked || passed) {
    skillQuestionAsked = false;
    passed_ = true;
    if (auto* visit = self.GetComponent<Lumora::UI::PageVisit>())
      Lumora::UI::ShellHooks::Call(Lumora::UI::ShellHooks::applyTopBarPrefs, visit->prefs);
    if (!isPopUp) {
      std::vector<Scene*> others;
      for (size_t i = 0; i < e.loadedSceneCount(); ++i) {
        Scene* s = e.sceneAt(i);
        if (s->name() != "UI" && s->name() != ownScene) others.push_back(s);
      }
      for (Scene* s : others) e.UnloadSceneAsync(s);
    }
    return;
  }

  std::string route;
  if (isPopUp) {
    const std::string& name = self.name();
    route = "GoTo_" + name.substr(0, name.find('('));
  } else {
    route = UIRouteController::RouteForScreen(ownScene);
  }
  UIRouteController* routes = UIRouteController::getInstance();
  Object* tmpl = routes ? routes->skillQuestionPopUp.get() : nullptr;
  if (!tmpl) {
    // Without the question the screen stays shut: it is not for children.
    Log::Error("ParentLock: no question pop-up to guard " + (isPopUp ? self.name() : ownScene) + " with");
  } else if (Object* popUp = e.Spawn(*tmpl)) {
    if (auto* q = popUp->GetComponent<SkillTestingQuestion>()) q->destinationRoute = route;
  }
  if (e.loadedSceneCount() < 2 && tmpl) return;  // the only scene stays behind the pop-up

  const bool popUp = isPopUp;
  Scene* own = self.scene();
  e.Destroy(&self);
  if (popUp) return;
  auto& history = UIController::history;
  if (history && !history->empty() && history->back() == ownScene) history->pop_back();
  if (own) e.UnloadSceneAsync(own);
  // The switch to this screen took the previous one away: bring it back
  // behind the question, so that closing the question leaves the child
  // where they were. The history already ends with it.
  if (history && !history->empty() && !e.sceneByName(history->back()) && routes)
    routes->StartRoutine(RestoreScreen(history->back()));
}

void ParentLock::OnDestroy() {
  if (passed_) admittedClosedFrame_ = static_cast<int64_t>(engine().frameCount());
}

}  // namespace Marblemoor
