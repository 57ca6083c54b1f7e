#pragma once
// The whole game booted headless over a data folder and a key file store
// that outlive a restart, with the log recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/key_store.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reachability.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "service/api.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "shell/ui_controller.h"
#include "tests/support/temp_dir.h"

namespace accountstest {

class GameFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  void SetUp() override {
    platform::Log::SetEcho(getenv("MM_ECHO") != nullptr);
    logId_ = platform::Log::Subscribe([this](const std::string& text, const std::string&, platform::LogKind kind) {
      lines.push_back({kind, text});
    });
  }
  void TearDown() override {
    game.reset();
    Lumora::API::PlayerHooks::Reset();
    platform::Log::Unsubscribe(logId_);
    platform::Log::SetEcho(true);
  }

  // Boots the game (again) over the same data folder and key store.
  void Start(const std::string& api) {
    game.reset();
    api_ = api;
    Marblemoor::GameSettings s;
    s.dataDir = dataDir().string();
    s.headless = true;
    s.api = api;
    s.seed = 11;
    s.keyStore = platform::MakeKeyFileStore((tmp / "keys").string());
    Lumora::API::Player::Reset();
    game = std::make_unique<Marblemoor::Game>(s);
    if (beforeBoot) beforeBoot(*game);
    game->Boot();
    Frames(2);
  }
  void Restart() { Start(api_); }
  // Start over a live service: the network check takes its first answer
  // at once (frames run far ahead of the wall clock).
  void StartOnService(const std::string& api) {
    Start(api);
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;
      platform::Reachability::Install(game->engine(), settings);
    }
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game->engine().Step(1.0 / 60);
  }
  // Steps frames until done() holds; false when the wall-clock bound ran out.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      game->engine().Step(1.0 / 60);
    }
    return true;
  }
  platform::Preferences& Prefs() { return game->engine().prefs(); }

  // The screen is loaded and has run its start steps.
  bool ScreenUp(const std::string& name) {
    const bool up = StepUntil([&] {
      platform::Scene* s = game->engine().sceneByName(name);
      return s && !s->isUnloading() && !Lumora::UI::UIController::curAsync;
    });
    Frames(2);
    return up;
  }
  // A tap on the object's middle, as a finger would make it; fails when
  // something else covers it there.
  void Tap(const std::string& name) {
    platform::Object* target = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (target = game->engine().FindByName(name)) && target->activeInHierarchy(); }))
        << "no " << name;
    platform::Vec2 at = platform::RectTransform::Of(*target)->CanvasRect().Center();
    platform::Object* hit = game->ui().HitTest(at);
    bool within = false;
    for (platform::Object* o = hit; o; o = o->parent()) within = within || o == target;
    ASSERT_TRUE(within) << name << " is covered by " << (hit ? hit->name() : "nothing");
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, at, {}});
    Frames(1);
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, at, {}});
    Frames(2);
  }
  // Waits for every request to be answered.
  void SettleRequests() {
    ASSERT_TRUE(StepUntil([] { return Lumora::API::API::getInstance()->pendingCount() == 0; }));
    Frames(3);
  }
  std::filesystem::path dataDir() const { return tmp / "data"; }
  std::filesystem::path signInFile() const { return dataDir() / "playerInfo.dat"; }

  // Log lines of the game itself from index from on (the network check's
  // own lines left out).
  std::vector<std::string> LinesSince(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].text.rfind("Network check", 0) != 0) out.push_back(lines[i].text);
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : lines)
      if (l.text == text) return true;
    return false;
  }

  struct Line {
    platform::LogKind kind;
    std::string text;
  };
  std::vector<Line> lines;
  testsupport::TempDir tmp;
  std::unique_ptr<Marblemoor::Game> game;
  std::function<void(Marblemoor::Game&)> beforeBoot;

 private:
  int logId_ = 0;
  std::string api_;
};

}  // namespace accountstest
