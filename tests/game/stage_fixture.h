#pragma once
// The whole game booted headless over an in-process backend and content
// host (answers on the next frame, virtual clock only), with a signed-in
// token and the stage rules at their start values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../content/fake_content_host.h"
#include "../content/media_fixtures.h"
#include "app/game.h"
#include "audio/audio_controller.h"
#include "content/s3.h"
#include "game/game_hooks.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/world2d.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/stage_attempt_api.h"
#include "world/world_bank.h"

namespace stagetest {

inline void ResetStageState() {
  Marblemoor::GameUtils::Reset();
  Marblemoor::GameHooks::Reset();
  Lumora::API::Player::Reset();
  Lumora::API::StageAttemptAPI::questionsAsked.clear();
  Marblemoor::WorldBank::Clear();
  Marblemoor::S3::AssetStoreCdnBaseUrl.clear();
}

class StageFixture : public ::testing::Test {
 protected:
  static constexpr const char* kHost = "http://backend.test/";

  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    ResetStageState();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / ("mm-stage-" + std::to_string(getpid()))).string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 5;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = kHost;
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;
      platform::Reachability::Install(engine(), settings);
    }
    Lumora::API::APIUtils::setCurrentAuthToken("token-1");
    engine().Advance(0.3);
  }
  void TearDown() override {
    game.reset();
    ResetStageState();
    platform::Log::SetEcho(true);
  }

  platform::Engine& engine() { return game->engine(); }
  // Takes the landing screen away, so nothing of it covers the board, and
  // stops its welcome line, so the voice channel is the stage's.
  void LeaveLanding() {
    engine().UnloadSceneAsync("Landing");
    if (auto* audio = Marblemoor::AudioController::getInstance(); audio && audio->soundVoices)
      audio->soundVoices->SetClip(nullptr);
    Run(0.1);
  }
  void Frame() { engine().Step(1.0 / 60); }
  void Run(double seconds) { engine().Advance(seconds); }
  bool Verified() const {
    auto* r = platform::Reachability::Current();
    return r && r->status() == platform::ReachabilityStatus::NetVerified;
  }
  // Pushes a press and release at a canvas point.
  void Tap(platform::Vec2 p) {
    game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
    game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
    Frame();
  }

  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;
};

}  // namespace stagetest
