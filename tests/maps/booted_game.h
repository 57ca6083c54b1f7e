#pragma once
// The whole game booted headless against a service root, stepped in real
// time while answers travel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "rewards/completion_flags.h"
#include "service/player.h"
#include "service/progress_retry.h"
#include "tests/support/temp_dir.h"
#include "world/world_bank.h"
#include "world/world_builder.h"
#include "world/world_select_state.h"

namespace maptest {

inline void ResetRunState() {
  Marblemoor::GameUtils::Reset();
  Marblemoor::WorldBank::Clear();
  Marblemoor::WorldBuilder::ResetRunState();
  Marblemoor::WorldSelectState::Reset();
  Marblemoor::CompletionFlags::Reset();
  Lumora::API::Player::Reset();
  Lumora::API::ProgressRetry::Reset();
}

class BootedGame {
 public:
  // memoryPrefs false keeps the preferences in dataDir across boots.
  BootedGame(const std::string& root, const std::string& dataDir, const std::string& configPath, bool memoryPrefs) {
    Marblemoor::GameSettings s;
    s.dataDir = dataDir;
    s.configFile = configPath;
    s.headless = true;
    s.memoryPrefs = memoryPrefs;
    s.seed = 11;
    game = std::make_unique<Marblemoor::Game>(s);
    ok = game->Boot();
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;  // frames run far ahead of the wall clock
      platform::Reachability::Install(game->engine(), settings);
    }
    (void)root;
  }
  static std::string Config(testsupport::TempDir& dir, const std::string& root) {
    const std::string text = nlohmann::json{{"api", root}, {"contentHost", root + "/"}, {"booksHost", root},
                                            {"webSite", root + "/site"}, {"crashReport", ""}}
                                 .dump();
    return dir.Write("config.json", text).string();
  }
  platform::Engine& engine() { return game->engine(); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine().Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Frames for a stretch of virtual time, answers arriving meanwhile.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      engine().Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  bool Loaded(const std::string& scene) {
    platform::Scene* s = engine().sceneByName(scene);
    return s && !s->isUnloading();
  }
  // A press and release at the centre of the named object, as a finger would.
  bool Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    if (!o) return false;
    auto* r = platform::RectTransform::Of(*o);
    if (!r) return false;
    const platform::Vec2 p = r->CanvasRect().Center();
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    engine().Step(1.0 / 60);
    return true;
  }
  std::unique_ptr<Marblemoor::Game> game;
  bool ok = false;
};

}  // namespace maptest
