#pragma once
// A headless engine with a small base scene "UI" holding the configuration
// and the service client, and a log recorder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "service/api.h"
#include "service/service_base_scene.h"
#include "shell/config.h"

namespace svctest {

// One answer as a callback saw it.
struct Answer {
  Lumora::API::HttpStatusCode status{};
  nlohmann::json body;
  uint64_t frame = 0;
};

class ApiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    logId_ = platform::Log::Subscribe([this](const std::string& text, const std::string& stack, platform::LogKind kind) {
      logLines.push_back({kind, stack.empty() ? text : text + "\n" + stack});
    });
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 7});
  }
  void TearDown() override {
    engine.reset();
    platform::Log::Unsubscribe(logId_);
    platform::Log::SetEcho(true);
  }

  // Loads the base scene with the configuration {"api": root} and the
  // service client, over the given transport (none: no transport at all),
  // and runs the first frame so the configuration is read.
  void Boot(const std::string& root, std::unique_ptr<platform::Http> http) {
    if (http) engine->SetHttp(std::move(http));
    const std::string doc = nlohmann::json{{"api", root}}.dump();
    engine->RegisterScene("UI", [doc](platform::Scene& scene) {
      auto* config = platform::Engine::Current()->CreateObjectIn(scene, "Config")->AddComponent<Lumora::UI::Config>();
      config->iOS_Development = doc;
      config->iOS_Production = doc;
      Lumora::API::AddServiceToBaseScene(scene);
    });
    engine->LoadSceneNow("UI");
    Frame();
  }

  void Frame() { engine->Step(1.0 / 60); }

  // Steps frames until done() holds or the wall-clock bound runs out.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }

  // A callback that records its answer into out.
  Lumora::API::ResponseCallback Into(std::vector<Answer>& out) {
    return [this, &out](Lumora::API::HttpStatusCode status, nlohmann::json body) {
      out.push_back({status, std::move(body), engine->frameCount()});
    };
  }

  bool LogMentions(std::string_view fragment) const {
    for (const auto& line : logLines)
      if (line.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  int LogCount(std::string_view text, platform::LogKind kind) const {
    int n = 0;
    for (const auto& line : logLines)
      if (line.text == text && line.kind == kind) ++n;
    return n;
  }

  Lumora::API::API* Api() const { return Lumora::API::API::getInstance(); }
  platform::Preferences& Prefs() { return engine->prefs(); }

  std::unique_ptr<platform::Engine> engine;
  struct LogLine {
    platform::LogKind kind;
    std::string text;  // with the stack trace, if any
  };
  std::vector<LogLine> logLines;

 private:
  int logId_ = 0;
};

}  // namespace svctest
