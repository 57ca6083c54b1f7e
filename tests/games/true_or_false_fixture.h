#pragma once
// A True-or-false stage over the in-process backend: the level's items,
// their sounds and pictures, the attempt opening, and a child who presses
// the controls on screen.
#include <string>
#include <vector>

#include "../game/stage_fixture.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/ui.h"
#include "shell/ui_route_controller.h"

namespace tftest {

using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;

// One statement: two items, and whether it is true.
inline nlohmann::json Statement(const std::string& a, const std::string& b, bool isTrue) {
  return {{"_id", a},
          {"itemType", "Word"},
          {"text", a},
          {"audioFile", a},
          {"image", a},
          {"options", nlohmann::json::array({{{"_id", b},
                                              {"itemType", "Word"},
                                              {"text", b},
                                              {"audioFile", b},
                                              {"image", b},
                                              {"isAnswer", isTrue}}})}};
}

class TrueOrFalseFixture : public stagetest::StageFixture {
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
  Marblemoor::Stage MakeStage(int questions, int onScreen = 2, bool audio = true) {
    Marblemoor::Stage s;
    s.ID = "21";
    s.worldID = 2;
    s.levelID = 7;
    s.gameType = Marblemoor::GameType::TrueOrFalse;
    s.optionsOnScreen = onScreen;
    s.totalQuestions = questions;
    s.optionContents = {audio, true, true, false};
    s.optionCase = Marblemoor::ItemCase::Lower;
    auto clip = std::make_shared<platform::AudioClip>();
    clip->sampleRate = 1000;
    clip->channels = 1;
    clip->samples.assign(static_cast<size_t>(kInstruction * 1000), 0);
    s.instructionAudio = clip;
    return s;
  }
  // Opens the scene as the router does.
  GameTrueOrFalse* Open(const Marblemoor::Stage& s) {
    GameUtils::stage = s;
    engine().LoadSceneAsync("TrueOrFalse");
    for (int i = 0; i < 10 && !engine().sceneByName("TrueOrFalse"); ++i) Frame();
    return engine().FindFirstOfType<GameTrueOrFalse>();
  }
  GameTrueOrFalse* Game() { return engine().FindFirstOfType<GameTrueOrFalse>(); }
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
  bool Awaiting() {
    GameTrueOrFalse* g = Game();
    return g && g->awaitingAnswer();
  }
  bool CompletionOpened() { return engine().sceneByName("GameComplete") != nullptr; }
  // Closes the demonstration with its button.
  void CloseDemo() { Press("demoClose"); }
};

}  // namespace tftest
