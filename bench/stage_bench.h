/*
 * Builds a whole game in memory for a benchmark and drives it frame by frame. The constructor
 * resets the process-wide state, boots the game, swaps its HTTP for a fake host filled from the
 * item list and registers a bare ending scene. Open then loads a stage and steps until its
 * demonstration is showing, after which the input helpers play it and Completed tells when it has
 * ended. The resets and the current stage are static, so two benches alive at once would disturb
 * each other.
 */
#pragma once
// A booted game, headless on the virtual clock, with a level and its media
// served from memory (no network): what the mini-game benchmarks play on.
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.h"
#include "content/s3.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/ui.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/stage_attempt_api.h"
#include "tests/content/fake_content_host.h"
#include "tests/content/media_fixtures.h"
#include "tests/support/finger.h"

namespace stagebench {

struct StageBench {
  std::unique_ptr<Marblemoor::Game> game;
  contenttest::FakeContentHost* host = nullptr;

  explicit StageBench(const nlohmann::json& items) {
    platform::Log::SetEcho(false);
    Marblemoor::GameUtils::Reset();
    Lumora::API::Player::Reset();
    Lumora::API::StageAttemptAPI::questionsAsked.clear();
    Marblemoor::GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / "mm-bench-stage").string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 4;
    game = std::make_unique<Marblemoor::Game>(s);
    game->Boot();
    // The engine takes ownership of the fake, so the raw pointer is taken before the move and
    // holds only as long as the engine keeps that host.
    auto fake = std::make_unique<contenttest::FakeContentHost>();
    host = fake.get();
    game->engine().SetHttp(std::move(fake));
    Marblemoor::S3::AssetStoreCdnBaseUrl = "http://backend.test/";
    host->Serve("/item/levelId/7", items.dump());
    host->Serve("/stageAttempt", R"({"_id": "att"})");
    const std::string wav = mediatest::ToneWav(4410);
    const std::string png = mediatest::Png(64, 64, mediatest::Pattern(64, 64, 2));
    // Each item gets the same tone and the same 64 by 64 picture under its own address: an
    // audioFile of "cat" is served as /audio/cat.wav.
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
    // Completed looks only for a scene of this name, so one object is content enough.
    game->engine().RegisterScene("GameComplete", [](platform::Scene& scene) {
      platform::Engine::Current()->CreateObjectIn(scene, "completion");
    });
    game->engine().Advance(0.5);
  }
  platform::Engine& engine() { return game->engine(); }
  void Frame() { engine().Step(1.0 / 60); }
  // Tests before each frame, so a condition that already holds costs none. The limit of 20000
  // frames is about 333 virtual seconds. The condition is asked once more for the result, so it
  // must bear repeated calls.
  template <class F>
  bool StepUntil(F done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
  }
  bool Completed() { return engine().sceneByName("GameComplete") != nullptr; }
  // Opens the stage's scene as the router does, up to its demonstration.
  template <class G>
  G* Open(const Marblemoor::Stage& s, const std::string& scene) {
    // Set before the load starts, so the stage is in place when the scene's objects wake.
    Marblemoor::GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    G* g = nullptr;
    // The condition itself stores the object it finds; if the frames run out, g stays null and is
    // returned so.
    StepUntil([&] { return (g = engine().FindFirstOfType<G>()) != nullptr; });
    StepUntil([&] {
      platform::Object* d = engine().FindByName("demo");
      return d && d->activeInHierarchy();
    });
    return g;
  }
  void Push(platform::InputEvent::Kind kind, platform::Vec2 at) { game->ui().input().Push({kind, at, {}}); }
  // Down and up land in the same frame, at the centre of the object's rectangle. An unknown name
  // does nothing and steps no frame.
  void Press(const std::string& name) {
    platform::Object* o = engine().FindByName(name);
    if (!o) return;
    const platform::Vec2 p = platform::RectTransform::Of(*o)->CanvasRect().Center();
    Push(platform::InputEvent::Kind::PointerDown, p);
    Push(platform::InputEvent::Kind::PointerUp, p);
    Frame();
  }
  // The finger steps frames through this bench, so it must not outlive it.
  testsupport::Finger Finger() { return {game->ui().input(), [this] { Frame(); }}; }
  void TapWorld(platform::Vec3 w) { Finger().Tap(w); }
  void DragWorld(platform::Vec3 from, platform::Vec3 to) { Finger().Drag(from, to); }
};

// The level number 7 has to match the /item/levelId/7 address that StageBench serves.
inline Marblemoor::Stage MakeStage(Marblemoor::GameType type, Marblemoor::OptionContent options,
                                   Marblemoor::OptionContent answer, const std::string& instruction) {
  Marblemoor::Stage s;
  s.ID = "5";
  s.worldID = 1;
  s.levelID = 7;
  s.gameType = type;
  s.optionsOnScreen = 5;
  s.totalQuestions = 10;
  s.optionLifespan = 9;
  s.optionContents = options;
  s.answerContents = answer;
  s.instructionAudio = platform::LoadAudioResource("Feedback/Instruction/" + instruction);
  return s;
}

}  // namespace stagebench
