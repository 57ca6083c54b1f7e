#pragma once
// A mini-game's stage booted headless on the virtual clock over an
// in-process backend (no network), with a scripted child's presses and
// drags, for the stage benchmarks.
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.h"
#include "content/s3.h"
#include "game/game_utils.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "tests/content/fake_content_host.h"
#include "tests/content/media_fixtures.h"

namespace stagebench {

struct StageBench {
  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;

  explicit StageBench(const nlohmann::json& items) {
    platform::Log::SetEcho(false);
    Marblemoor::GameUtils::Reset();
    Lumora::API::Player::Reset();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / "mm-bench-stage").string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 4;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    game->engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = "http://backend.test/";
    host->Serve("/item/levelId/7", items.dump());
    host->Serve("/stageAttempt", R"({"_id": "att"})");
    const std::string wav = mediatest::ToneWav(4410);
    const std::string png = mediatest::Png(64, 64, mediatest::Pattern(64, 64, 2));
    auto serve = [&](const nlohmann::json& item) {
      if (item.contains("audioFile")) host->Serve("/audio/" + item["audioFile"].get<std::string>() + ".wav", wav);
      if (item.contains("image")) host->Serve("/sprites/" + item["image"].get<std::string>() + ".png", png);
    };
    for (const auto& e : items) {
      serve(e);
      if (e.contains("options"))
        for (const auto& o : e["options"]) serve(o);
    }
    if (auto* r = platform::Reachability::Current()) {
      auto settings = r->settings();
      settings.probeTimeout = 0;
      platform::Reachability::Install(game->engine(), settings);
    }
    Lumora::API::APIUtils::setCurrentAuthToken("token");
    game->engine().RegisterScene("GameComplete", [](platform::Scene& scene) {
      platform::Engine::Current()->CreateObjectIn(scene, "completion");
    });
    game->engine().Advance(0.5);
  }
  platform::Engine& engine() { return game->engine(); }
  template <class F>
  bool StepUntil(F done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) engine().Step(1.0 / 60);
    return done();
  }
  // Opens the stage's scene and closes its demonstration.
  template <class Game>
  Game* Open(const Marblemoor::Stage& s, const std::string& scene) {
    Marblemoor::GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    Game* g = nullptr;
    StepUntil([&] { return (g = engine().FindFirstOfType<Game>()) != nullptr; });
    StepUntil([&] {
      platform::Object* d = engine().FindByName("demo");
      return d && d->activeInHierarchy();
    });
    if (platform::Object* close = engine().FindByName("demoClose")) {
      platform::Vec2 p = platform::RectTransform::Of(*close)->CanvasRect().Center();
      game->ui().input().Push({platform::InputEvent::Kind::PointerDown, p, {}});
      game->ui().input().Push({platform::InputEvent::Kind::PointerUp, p, {}});
      engine().Step(1.0 / 60);
    }
    return g;
  }
  bool Completed() { return engine().sceneByName("GameComplete") != nullptr; }
  // A finger carrying what lies at `from` to `to`, a frame a step.
  void Drag(platform::Vec3 from, platform::Vec3 to) {
    using K = platform::InputEvent::Kind;
    auto at = [](platform::Vec3 w) {
      platform::Vec3 s = platform::Camera::main()->WorldToScreen(w);
      return platform::Vec2{s.x, s.y};
    };
    game->ui().input().Push({K::PointerDown, at(from), {}});
    engine().Step(1.0 / 60);
    for (int i = 1; i <= 4; ++i) {
      game->ui().input().Push({K::PointerMove, at(platform::Vec3::Lerp(from, to, i / 4.f)), {}});
      engine().Step(1.0 / 60);
    }
    game->ui().input().Push({K::PointerUp, at(to), {}});
    engine().Step(1.0 / 60);
  }
};

}  // namespace stagebench
