#pragma once
// The whole game booted headless against a service root, stepped in real
// time while answers travel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "game/game_utils.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "rewards/completion_flags.h"
#include "service/player.h"
#include "service/progress_retry.h"
#include "tests/support/frame_steps.h"
#include "tests/support/temp_dir.h"
#include "world/world_bank.h"
#include "world/world_builder.h"
#include "world/world_select_state.h"

namespace maptest {

// The game's transport with a switch: while the line is down every request
// ends with no answer, as when the service cannot be reached.
class LineHttp : public platform::Http {
 public:
  explicit LineHttp(std::unique_ptr<platform::Http> real) : real_(std::move(real)) {}
  bool down = false;
  uint64_t Send(platform::HttpRequest request, platform::HttpCallback done) override {
    if (!down) return real_->Send(std::move(request), std::move(done));
    const uint64_t id = (uint64_t{1} << 62) + ++cut_;
    refused_.emplace_back(id, std::move(done));
    return id;
  }
  void Poll() override {
    real_->Poll();
    auto refused = std::move(refused_);
    refused_.clear();
    for (auto& [id, done] : refused) {
      platform::HttpResponse none;
      none.error = "Couldn't connect to server (line cut by the test)";
      done(none);
    }
  }
  size_t InFlight() const override { return real_->InFlight() + refused_.size(); }
  void Cancel(uint64_t id) override {
    std::erase_if(refused_, [id](const auto& r) { return r.first == id; });
    real_->Cancel(id);
  }

 private:
  std::unique_ptr<platform::Http> real_;
  std::vector<std::pair<uint64_t, platform::HttpCallback>> refused_;
  uint64_t cut_ = 0;
};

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
    auto line = std::make_unique<LineHttp>(platform::MakeCurlHttp());
    this->line = line.get();
    game->engine().SetHttp(std::move(line));
    ok = game->Boot();
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      // Frames run far ahead of the wall clock (about fifty times): a long
      // virtual timeout still gives up on a probe lost while the service
      // was stopped.
      settings.probeTimeout = 120;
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
    return testsupport::StepUntil(engine(), done, bound);
  }
  // Frames for a stretch of virtual time, answers arriving meanwhile.
  void Run(double seconds) { testsupport::StepFor(engine(), seconds); }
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
  LineHttp* line = nullptr;
  bool ok = false;
};

}  // namespace maptest
