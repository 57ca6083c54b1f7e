/*
 * Gives each test a fresh engine and clears the static state that outlives one. SetUp registers
 * small screens but does not load the base scene; Boot does that, so a test can first set hooks,
 * change the settings or register a screen again. Run then moves simulated time, which is what
 * lets requested loads finish.
 */
#pragma once
// A headless engine with the base scene "UI" and a few test screens.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_system.h"
#include "platform/usage.h"
#include "shell/base_scene.h"
#include "shell/dialog_overlay.h"
#include "shell/page_visit.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    Lumora::UI::ShellHooks::Reset();
    Lumora::UI::UIController::ResetRunState();
    // The fixed seed makes random choices the same on every run.
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 42});
    ui = engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    base.developmentConfig = R"({"api": "http://127.0.0.1:9", "webSite": "http://site.test"})";
    base.releaseConfig = base.developmentConfig;
    for (const char* name : {"Landing", "ClassSelect", "PlayerSelect", "StageSelect", "WorldSelect", "HomeSchool",
                             "ChildSelect", "ClassCode", "Building"})
      AddScreen(name);
  }
  void TearDown() override {
    // The engine goes first, while the hooks are still in place for whatever its teardown calls.
    engine.reset();
    Lumora::UI::ShellHooks::Reset();
  }
  void AddScreen(const std::string& name, bool push = true) {
    engine->RegisterScene(name, [push](platform::Scene& s) {
      platform::Object* c = Lumora::UI::MakeCanvas(s, name_of(s), 0);
      c->AddComponent<Lumora::UI::PageVisit>()->prefs.pushMeToHistory = push;
    });
  }
  static std::string name_of(platform::Scene& s) { return s.name() + "Canvas"; }
  void Boot() {
    // The scene builder keeps its own copy, so changes to base after Boot have no effect on it.
    auto settings = base;
    engine->RegisterScene("UI", [settings](platform::Scene& s) { Lumora::UI::BuildBaseScene(s, settings); });
    engine->LoadSceneNow("UI");
  }
  void Run(double seconds) { engine->Advance(seconds); }
  bool Loaded(const std::string& name) const {
    auto* s = engine->sceneByName(name);
    // A scene on its way out can still be found by name, so it is counted as gone already.
    return s && !s->isUnloading();
  }
  std::vector<std::string> History() const {
    // A history that has not been set reads as an empty one.
    return Lumora::UI::UIController::history.value_or(std::vector<std::string>{});
  }
  Lumora::UI::UIController* Controller() { return Lumora::UI::UIController::getInstance(); }
  Lumora::UI::UIRouteController* Routes() { return Lumora::UI::UIRouteController::getInstance(); }
  Lumora::UI::DialogOverlay* Dialog() { return Lumora::UI::DialogOverlay::getInstance(); }

  Lumora::UI::BaseSceneSettings base;
  std::unique_ptr<platform::Engine> engine;
  platform::UISystem* ui = nullptr;
};
