/*
 * Boots a headless engine for each test, with the base scene and the service client talking
 * through a replaceable transport. SetUp() clears the static state of the shell and the player
 * before the scene is built, because building it may install hooks again. A test then puts a
 * record in place, calls the player code, inspects the recorded requests and answers them, with a
 * frame delivering each answer. Log lines are collected throughout, so tests can check outcomes
 * that are only logged.
 */
#pragma once
// A headless engine with the full base scene "UI" (dialog, router, service
// client), a few screens, a transport the test answers by hand and a stored
// token; the player profile and its hooks start empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "endpoint_fixture.h"
#include "platform/ui_system.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "service/service_base_scene.h"
#include "shell/base_scene.h"
#include "shell/dialog_overlay.h"
#include "shell/page_visit.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "shell/widgets.h"

namespace svctest {

class PlayerFixture : public ::testing::Test {
 protected:
  static constexpr const char* kRoot = "http://127.0.0.1:9";

  // The service root and the transport the game talks through: by default
  // a transport the test answers by hand (`http`).
  virtual std::string ApiRoot() { return kRoot; }
  // The engine takes ownership and http is only a borrowed pointer, valid until TearDown()
  // destroys the engine. An override that does not set http leaves it null, and the helpers that
  // read sent requests must then not be used.
  virtual std::unique_ptr<platform::Http> MakeTransport() {
    auto manual = std::make_unique<ManualHttp>();
    http = manual.get();
    return manual;
  }

  void SetUp() override {
    platform::Log::SetEcho(false);
    logId_ = platform::Log::Subscribe([this](const std::string& text, const std::string&, platform::LogKind kind) {
      logLines.push_back({kind, text});
    });
    Lumora::UI::ShellHooks::Reset();
    Lumora::UI::UIController::ResetRunState();
    Lumora::API::Player::Reset();
    Lumora::API::PlayerHooks::Reset();
    Lumora::API::API::loggedInOutside = false;
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 7});
    ui = engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    // Asked once and kept, so the configuration given to the client and the addresses built by
    // Url() agree.
    root_ = ApiRoot();
    engine->SetHttp(MakeTransport());
    for (const char* name : {"Landing", "PlayerSelect", "WorldSelect", "ClassSelect"}) AddScreen(name);
    Lumora::UI::BaseSceneSettings settings;
    settings.developmentConfig = nlohmann::json{{"api", root_}}.dump();
    settings.releaseConfig = settings.developmentConfig;
    settings.extras.push_back([](platform::Scene& s) { Lumora::API::AddServiceToBaseScene(s); });
    engine->RegisterScene("UI", [settings](platform::Scene& s) { Lumora::UI::BuildBaseScene(s, settings); });
    engine->LoadSceneNow("UI");
    engine->Advance(0.5);
    Lumora::API::APIUtils::setCurrentAuthToken("tok-123");
  }
  void TearDown() override {
    // The engine goes first, while the log subscription still stands, so lines logged during its
    // destruction still land in logLines. Unsubscribing is needed because the callback holds this
    // fixture.
    engine.reset();
    Lumora::API::Player::Reset();
    Lumora::API::PlayerHooks::Reset();
    Lumora::UI::ShellHooks::Reset();
    Lumora::API::API::loggedInOutside = false;
    platform::Log::Unsubscribe(logId_);
    platform::Log::SetEcho(true);
  }

  void AddScreen(const std::string& name) {
    engine->RegisterScene(name, [](platform::Scene& s) {
      Lumora::UI::MakeCanvas(s, s.name() + "Canvas", 0)->AddComponent<Lumora::UI::PageVisit>();
    });
  }
  // A scene that is still present but on its way out counts as not loaded.
  bool Loaded(const std::string& name) const {
    auto* s = engine->sceneByName(name);
    return s && !s->isUnloading();
  }
  void Frame() { engine->Step(1.0 / 60); }
  void Run(double seconds) { engine->Advance(seconds); }

  // Replaces the record directly, without a request. The stored token and playerID stay as they
  // were.
  void SignIn(nlohmann::json record) { Lumora::API::Player::_json = std::move(record); }

  const platform::HttpRequest& Last() const { return http->sent().back().request; }
  uint64_t LastId() const { return http->sent().back().id; }
  size_t SentCount() const { return http->sent().size(); }
  static nlohmann::ordered_json Body(const platform::HttpRequest& request) {
    // A request without a body parses as JSON null instead of failing.
    return nlohmann::ordered_json::parse(request.body.value_or("null"));
  }
  std::string Url(const std::string& route) const { return root_ + route; }
  // The requests sent to a route, in order.
  std::vector<platform::HttpRequest> SentTo(const std::string& route) const {
    std::vector<platform::HttpRequest> out;
    for (const auto& sent : http->sent())
      if (sent.request.url == Url(route)) out.push_back(sent.request);
    return out;
  }
  // Answers the last request and delivers the answer.
  void AnswerLast(long status, const std::string& body = "{}") {
    // Finish() only queues the answer; the frame after it makes the transport deliver it. Only the
    // newest request is answered, and older ones stay open.
    http->Finish(LastId(), status, body);
    Frame();
  }

  bool Logged(const std::string& text) const {
    for (const auto& line : logLines)
      if (line.text == text) return true;
    return false;
  }
  Lumora::UI::DialogOverlay* Dialog() { return Lumora::UI::DialogOverlay::getInstance(); }
  platform::Preferences& Prefs() { return engine->prefs(); }

  struct LogLine {
    platform::LogKind kind;
    std::string text;
  };
  std::vector<LogLine> logLines;
  std::unique_ptr<platform::Engine> engine;
  platform::UISystem* ui = nullptr;
  ManualHttp* http = nullptr;

 private:
  std::string root_;
  int logId_ = 0;
};

}  // namespace svctest
