/*
 * Gives each test its own engine, and lets the test decide when the base scene is built and over
 * which transport. SetUp prepares the log capture, the run-wide state and the resource roots but
 * boots nothing, so a test can still change roots or configuration before it calls Boot or
 * BootWithFakeHost. After that the test moves time with Frame, Run or StepUntil and reads results
 * through the service accessors and the captured log lines. State held in statics is reset both
 * before and after a test, because it outlives the engine.
 */
#pragma once
// A headless engine with the base scene "UI" (configuration, loading screen,
// network check) and the learning-content services (S3 on "TopBar", the
// item bank, the asset manager), over a transport the test chooses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/asset_manager.h"
#include "content/content_base_scene.h"
#include "content/item_bank.h"
#include "content/s3.h"
#include "fake_content_host.h"
#include "platform/crash.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui_system.h"
#include "shell/base_scene.h"
#include "shell/reachability_setup.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"

namespace contenttest {

class ContentFixture : public ::testing::Test {
 protected:
  static constexpr const char* kHost = "http://content.test";

  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    // Subscribing before the engine exists means lines logged while it is built and booted are
    // captured too. The callback holds this, so TearDown must unsubscribe before the fixture goes
    // away.
    logId_ = platform::Log::Subscribe([this](const std::string& text, const std::string&, platform::LogKind kind) {
      logLines.push_back({kind, text});
    });
    ResetRunState();
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 11});
    engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    savedRoots_ = platform::Resources::Roots();
    platform::Resources::SetRoots({std::string(MM_SOURCE_DIR) + "/assets/art", std::string(MM_SOURCE_DIR) + "/assets"});
  }
  void TearDown() override {
    // The engine goes first, while the log subscription and the test's resource roots are still in
    // place for whatever runs during its destruction. The statics are reset only once no scene
    // object can write to them again.
    engine.reset();
    platform::Log::Unsubscribe(logId_);
    platform::Log::SetEcho(true);
    platform::Resources::SetRoots(savedRoots_);
    ResetRunState();
  }
  // These are statics, so without this a base URL, built-in media or a loading count from one test
  // would leak into the next one in the same process.
  static void ResetRunState() {
    Marblemoor::S3::AssetStoreCdnBaseUrl.clear();
    Marblemoor::ItemBank::ResetBuiltInMedia();
    Marblemoor::AssetManager::worldCurrenltyLoading = 0;
    Marblemoor::AssetManager::monsterIconsLoaded = nullptr;
    Lumora::UI::UIController::ResetRunState();
    Lumora::UI::ShellHooks::Reset();
  }

  // The base scene over an in-process content host at kHost.
  FakeContentHost* BootWithFakeHost(const nlohmann::json& extraConfig = nlohmann::json::object()) {
    auto host = std::make_unique<FakeContentHost>();
    // Ownership moves to the engine in Boot. The raw pointer lets the test script answers and is
    // valid only as long as the engine keeps this transport.
    FakeContentHost* raw = host.get();
    nlohmann::json config{{"api", kHost}, {"contentHost", std::string(kHost) + "/"}};
    // Keys in extraConfig replace the defaults, so a test can point "api" elsewhere and keep the
    // default "contentHost".
    config.update(extraConfig);
    Boot(std::move(host), config);
    return raw;
  }

  // The base scene with this configuration over this transport (none: no
  // transport at all), and its first frame.
  void Boot(std::unique_ptr<platform::Http> http, const nlohmann::json& config) {
    // The transport is set before the scene loads, so services that send requests as they start
    // already go through it.
    if (http) engine->SetHttp(std::move(http));
    Lumora::UI::BaseSceneSettings base;
    // Both configurations are the same, so a test behaves alike whichever one the build selects.
    base.developmentConfig = base.releaseConfig = config.dump();
    base.makeCrashClient = [] { return std::make_shared<platform::RecordingCrashReporter>(); };
    base.extras.push_back([](platform::Scene& s) { Lumora::UI::AddReachabilityToBaseScene(s); });
    base.extras.push_back([](platform::Scene& s) { Marblemoor::AddContentToBaseScene(s); });
    // The settings are captured by value because the engine keeps this builder after Boot returns.
    engine->RegisterScene("UI", [base](platform::Scene& s) { Lumora::UI::BuildBaseScene(s, base); });
    engine->RegisterScene("Landing", [](platform::Scene&) {});
    engine->LoadSceneNow("UI");
    Frame();
  }

  void Frame() { engine->Step(1.0 / 60); }
  void Run(double seconds) { engine->Advance(seconds); }
  // Steps frames until done() holds or the wall-clock bound runs out.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    // The limit is real time while each frame moves the engine's clock by 1/60 second, so long
    // virtual waits pass quickly. The condition is tested before the first frame, so one that
    // already holds steps nothing.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  bool NetworkVerified() const {
    return Lumora::UI::CurrentNetworkStatus() == platform::ReachabilityStatus::NetVerified;
  }

  Marblemoor::S3* Cache() const { return Marblemoor::S3::GetInstance(); }
  Marblemoor::ItemBank* Bank() const { return Marblemoor::ItemBank::GetInstance(); }
  Marblemoor::AssetManager* Manager() const { return Marblemoor::AssetManager::GetInstance(); }
  Lumora::UI::UIController* Controller() const { return Lumora::UI::UIController::getInstance(); }

  // Matches whole lines; Mentions below matches a fragment and can also filter by kind. Both cover
  // everything since SetUp unless the test clears logLines.
  int Count(std::string_view text) const {
    int n = 0;
    for (const auto& line : logLines) n += line.text == text ? 1 : 0;
    return n;
  }
  int CountKind(platform::LogKind kind) const {
    int n = 0;
    for (const auto& line : logLines) n += line.kind == kind ? 1 : 0;
    return n;
  }
  int Mentions(std::string_view fragment, std::optional<platform::LogKind> kind = std::nullopt) const {
    int n = 0;
    for (const auto& line : logLines)
      if (line.text.find(fragment) != std::string::npos && (!kind || line.kind == *kind)) ++n;
    return n;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& line : logLines) out.push_back(line.text);
    return out;
  }

  struct LogLine {
    platform::LogKind kind;
    std::string text;
  };
  std::unique_ptr<platform::Engine> engine;
  std::vector<LogLine> logLines;

 private:
  int logId_ = 0;
  std::vector<std::string> savedRoots_;
};

}  // namespace contenttest
