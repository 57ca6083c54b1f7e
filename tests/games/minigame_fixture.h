#pragma once
// A mini-game stage over the in-process backend: the level's items and
// their media, the attempt opening, a stand-in completion screen, and a
// child who taps and drags what is on screen. Games name their scene and
// component; the cases build their own levels.
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../game/stage_fixture.h"
#include "platform/ui.h"
#include "shell/event_manager.h"
#include "tests/support/finger.h"

namespace minigametest {

using Marblemoor::GameUtils;

// One item record; options are added by the caller.
inline nlohmann::json ItemRecord(const std::string& id, const std::string& type = "Word", bool media = true) {
  nlohmann::json j{{"id", id}, {"itemType", type}, {"text", id}};
  if (media) {
    j["audioFile"] = id;
    j["image"] = id;
  }
  return j;
}

class MiniGameFixture : public stagetest::StageFixture {
 protected:
  static constexpr float kInstruction = 1.0f;
  // One centimetre in world units on a 6-inch 16:9 phone: its screen is
  // 13.28 cm wide and shows the whole 17.78-unit-wide world.
  static constexpr float kOneCentimetre = 17.78f / 13.28f;

  void SetUp() override {
    StageFixture::SetUp();
    LeaveLanding();
    host->Serve("/stageAttempt", R"({"_id": "att-1"})");
    engine().RegisterScene("GameComplete", [](platform::Scene& s) {
      platform::Engine::Current()->CreateObjectIn(s, "completion");
    });
    engine().RegisterScene("StageSelect", [](platform::Scene& s) {
      platform::Engine::Current()->CreateObjectIn(s, "stageMap");
    });
    for (const char* e : {"questionCorrect", "questionIncorrect", "questionComplete", "questionCompleteImperfect"})
      Marblemoor::EventManager::StartListening(e, {this, "count", [this, e] { ++events[e]; }});
  }
  void TearDown() override {
    // A failed case shows what the game wrote.
    if (HasFailure())
      for (const auto& e : platform::Log::Recent()) std::cerr << "  log: " << e.text << "\n";
    for (const char* e : {"questionCorrect", "questionIncorrect", "questionComplete", "questionCompleteImperfect"})
      Marblemoor::EventManager::StopListening(e, {this, "count", nullptr});
    StageFixture::TearDown();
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
    if (!items.is_array()) return;
    for (const auto& e : items) {
      serve(e);
      if (e.is_object() && e.contains("options"))
        for (const auto& o : e["options"].is_array() ? e["options"] : nlohmann::json::array({e["options"]})) serve(o);
    }
  }
  Marblemoor::Stage MakeStage(Marblemoor::GameType type, Marblemoor::OptionContent options,
                              Marblemoor::OptionContent answer = {}) {
    Marblemoor::Stage s;
    s.ID = "57";
    s.worldID = 5;
    s.levelID = 7;
    s.gameType = type;
    s.optionsOnScreen = 5;
    s.totalQuestions = 10;
    s.optionLifespan = 9;
    s.optionContents = options;
    s.answerContents = answer;
    s.optionCase = Marblemoor::ItemCase::Lower;
    s.answerCase = Marblemoor::ItemCase::Lower;
    auto clip = std::make_shared<platform::AudioClip>();
    clip->sampleRate = 1000;
    clip->channels = 1;
    clip->samples.assign(static_cast<size_t>(kInstruction * 1000), 0);
    s.instructionAudio = clip;
    return s;
  }
  // Opens the scene as the router does.
  template <class G>
  G* Open(const Marblemoor::Stage& s, const std::string& scene) {
    GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    for (int i = 0; i < 10 && !engine().sceneByName(scene); ++i) Frame();
    return engine().FindFirstOfType<G>();
  }
  platform::Object* Named(const std::string& n) { return engine().FindByName(n); }
  bool DemoShown() {
    platform::Object* d = Named("demo");
    return d && d->activeInHierarchy();
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
    double end = engine().time() + seconds;
    while (!done() && engine().time() < end) Frame();
    return done();
  }
  void Press(const std::string& control) {
    platform::Object* o = Named(control);
    ASSERT_NE(o, nullptr) << control;
    Tap(platform::RectTransform::Of(*o)->CanvasRect().Center());
  }
  void CloseDemo() { Press("demoClose"); }
  bool CompletionOpened() { return engine().sceneByName("GameComplete") != nullptr; }
  bool MapOpened() { return engine().sceneByName("StageSelect") != nullptr; }

  testsupport::Finger Finger() { return {game->ui().input(), [this] { Frame(); }}; }
  // A finger on a point of the world: press and lift.
  void TapWorld(platform::Vec3 w) { Finger().Tap(w); }
  void DragWorld(platform::Vec3 from, platform::Vec3 to) { Finger().Drag(from, to); }
  int ErrorLines() {
    int n = 0;
    for (const auto& e : platform::Log::Recent())
      if (e.kind == platform::LogKind::Error) ++n;
    return n;
  }

  std::map<std::string, int> events;
};

}  // namespace minigametest
