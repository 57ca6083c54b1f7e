#pragma once
// A mini-game's stage over the in-process backend: the level's items, their
// sounds and pictures, the attempt opening, a stand-in completion screen,
// and a child who presses controls and drags options on the board.
#include <functional>
#include <string>

#include "../game/stage_fixture.h"
#include "platform/camera.h"
#include "platform/ui.h"

namespace minigametest {

using Marblemoor::GameUtils;

// A clip of silence of the given length.
inline std::shared_ptr<platform::AudioClip> Silence(float seconds) {
  auto clip = std::make_shared<platform::AudioClip>();
  clip->sampleRate = 1000;
  clip->channels = 1;
  clip->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return clip;
}

class MiniGameFixture : public stagetest::StageFixture {
 protected:
  static constexpr float kInstruction = 1.0f;

  void SetUp() override {
    StageFixture::SetUp();
    LeaveLanding();
    host->Serve("/stageAttempt", R"({"_id": "att-1"})");
    // A stand-in completion screen: these tests end where the stage hands over.
    engine().RegisterScene("GameComplete", [](platform::Scene& s) {
      platform::Engine::Current()->CreateObjectIn(s, "completion");
    });
  }
  // Serves a level, and the media every item of it names.
  void ServeLevel(const nlohmann::json& items, int level = 7) {
    host->Serve("/item/levelId/" + std::to_string(level), items.dump());
    auto serve = [&](const nlohmann::json& item) {
      if (!item.is_object()) return;
      if (item.contains("audioFile"))
        host->Serve("/audio/" + item["audioFile"].get<std::string>() + ".wav", mediatest::ToneWav(4410));
      if (item.contains("image"))
        host->Serve("/sprites/" + item["image"].get<std::string>() + ".png",
                    mediatest::Png(8, 8, mediatest::Pattern(8, 8, 3)));
    };
    for (const auto& e : items) {
      serve(e);
      if (e.is_object() && e.contains("options"))
        for (const auto& o : e["options"].is_array() ? e["options"] : nlohmann::json::array({e["options"]})) serve(o);
    }
  }
  // Opens a game's scene as the router does and returns its component.
  template <class Game>
  Game* OpenScene(const Marblemoor::Stage& s, const std::string& scene) {
    GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    for (int i = 0; i < 10 && !engine().sceneByName(scene); ++i) Frame();
    return engine().FindFirstOfType<Game>();
  }
  platform::Object* Named(const std::string& n) { return engine().FindByName(n); }
  bool DemoShown() {
    platform::Object* d = Named("demo");
    return d && d->activeInHierarchy();
  }
  // Steps until the condition holds or the virtual seconds run out.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    double end = engine().time() + seconds;
    while (!done() && engine().time() < end) Frame();
    return done();
  }
  // Presses a control in the middle of its rectangle, as a finger would.
  void Press(const std::string& control) {
    platform::Object* o = Named(control);
    ASSERT_NE(o, nullptr) << control;
    Tap(platform::RectTransform::Of(*o)->CanvasRect().Center());
  }
  bool CompletionOpened() { return engine().sceneByName("GameComplete") != nullptr; }
  // Closes the demonstration with its button.
  void CloseDemo() { Press("demoClose"); }

  // A finger on the board, in world coordinates.
  platform::Vec2 Screen(platform::Vec3 w) {
    platform::Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  void Pointer(platform::InputEvent::Kind kind, platform::Vec3 w) {
    game->ui().input().Push({kind, Screen(w), {}});
    Frame();
  }
  // Picks up what lies at `from`, carries it to `to` and lets go there,
  // a frame for each step so overlaps are seen.
  void Drag(platform::Vec3 from, platform::Vec3 to) {
    using K = platform::InputEvent::Kind;
    Pointer(K::PointerDown, from);
    for (int i = 1; i <= 4; ++i) Pointer(K::PointerMove, platform::Vec3::Lerp(from, to, i / 4.f));
    Frame();
    Pointer(K::PointerUp, to);
  }
};

}  // namespace minigametest
