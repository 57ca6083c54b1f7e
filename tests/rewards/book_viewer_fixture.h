#pragma once
// A headless engine with the base scene "UI" (configuration only) over the
// real transport, a book panel as the store builds it (backdrop, close
// button "closeBook") held by an ItemScreenController, and the book viewer
// installed behind the store's seam. Frames step while answers travel; the viewer's worker is
// waited for with bounded blocking waits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/crash.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui_system.h"
#include "rewards/books/book_viewer.h"
#include "rewards/store/book_viewer_seam.h"
#include "rewards/store/item_screen_controller.h"
#include "shell/base_scene.h"
#include "shell/ui_controller.h"
#include "shell/widgets.h"
#include "tests/support/frame_steps.h"

namespace rewardstest {

class BookViewerFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    engine.reset();
    Marblemoor::BookViewerSeam::Reset();
    platform::Log::Unsubscribe(logId_);
    Lumora::UI::UIController::ResetRunState();
  }

  // The base scene with "api" and "booksHost" at root, and the hidden panel.
  void Boot(const std::string& root) {
    platform::Log::SetEcho(false);
    logId_ = platform::Log::Subscribe([this](const std::string& text, const std::string&, platform::LogKind kind) {
      if (kind == platform::LogKind::Exception) exceptions.push_back(text);
      log.push_back(text);
    });
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 5});
    ui = engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    engine->SetHttp(platform::MakeCurlHttp());
    Lumora::UI::BaseSceneSettings base;
    base.developmentConfig = base.releaseConfig = nlohmann::json{{"api", root}, {"booksHost", root}}.dump();
    base.makeCrashClient = [] { return std::make_shared<platform::RecordingCrashReporter>(); };
    engine->RegisterScene("UI", [base](platform::Scene& s) { Lumora::UI::BuildBaseScene(s, base); });
    engine->RegisterScene("Landing", [](platform::Scene&) {});
    platform::Scene* scene = engine->LoadSceneNow("UI");
    platform::Object* canvas = Lumora::UI::MakeCanvas(*scene, "StoreCanvas", 40);
    controller = canvas->AddComponent<Marblemoor::ItemScreenController>();
    panel = Lumora::UI::MakeFill(canvas, "bookViewer");
    Lumora::UI::AddPanel(Lumora::UI::MakeFill(panel, "bookBackdrop"), Lumora::UI::Palette::Ink.WithAlpha(0.85f));
    platform::Button* close = Lumora::UI::MakeButton(panel, "closeBook", "X", {1, 1}, {-90, -220}, {120, 120},
                                                     Lumora::UI::Palette::Red, 64);
    close->AddListener([this] { controller->CloseBookViewer(); });
    controller->bookViewer = panel->SelfRef();
    panel->SetActive(false);
    Marblemoor::InstallBookViewer();
    engine->Step(1.0 / 60);
  }

  // The store's operation, as a book cell's tap calls it.
  void ShowBook(const std::string& name) {
    controller->ShowBookViewer(true, name);
    ASSERT_NE(viewer(), nullptr);
  }

  void Frame() {
    testsupport::StepWithTransport(*engine);
    if (viewer()) viewer()->WaitForWorker(std::chrono::seconds(5));
  }
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  bool Settled() {
    auto s = viewer()->state();
    return s == platform::PdfViewer::State::Failed || (s == platform::PdfViewer::State::Showing && viewer()->pageShown());
  }

  // A press and release at a canvas point (y up), a frame each.
  void Tap(platform::Vec2 at) { Drag(at, at); }
  void Drag(platform::Vec2 from, platform::Vec2 to) {
    ui->input().Push({platform::InputEvent::Kind::PointerDown, from, ""});
    Frame();
    ui->input().Push({platform::InputEvent::Kind::PointerMove, to, ""});
    ui->input().Push({platform::InputEvent::Kind::PointerUp, to, ""});
    Frame();
  }
  platform::Vec2 CenterOf(const char* name) const {
    platform::Object* o = panel->FindDescendant(name);
    return platform::RectTransform::Of(*o)->CanvasRect().Center();
  }
  std::string TextOf(const char* name) const {
    platform::Object* o = panel->FindDescendant(name);
    auto* t = o ? o->GetComponent<platform::Text>() : nullptr;
    return t ? t->text : "<none>";
  }

  platform::PdfViewer* viewer() const { return panel ? Marblemoor::FindBookViewer(*panel) : nullptr; }

  std::unique_ptr<platform::Engine> engine;
  platform::UISystem* ui = nullptr;
  Marblemoor::ItemScreenController* controller = nullptr;
  platform::Object* panel = nullptr;
  std::vector<std::string> exceptions, log;

 private:
  int logId_ = 0;
};

}  // namespace rewardstest
