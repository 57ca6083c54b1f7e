#pragma once
// A True-or-false stage over the in-process backend: the level's items,
// their sounds and pictures, the attempt opening, and a child who presses
// the controls on screen.
#include <string>
#include <vector>

#include "minigame_fixture.h"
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

class TrueOrFalseFixture : public minigametest::MiniGameFixture {
 protected:
  Marblemoor::Stage MakeStage(int questions, int onScreen = 2, bool audio = true) {
    Marblemoor::Stage s = MiniGameFixture::MakeStage(Marblemoor::GameType::TrueOrFalse, {audio, true, true, false});
    s.ID = "21";
    s.worldID = 2;
    s.optionsOnScreen = onScreen;
    s.totalQuestions = questions;
    return s;
  }
  // Opens the scene as the router does.
  GameTrueOrFalse* Open(const Marblemoor::Stage& s) { return MiniGameFixture::Open<GameTrueOrFalse>(s, "TrueOrFalse"); }
  GameTrueOrFalse* Game() { return engine().FindFirstOfType<GameTrueOrFalse>(); }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return MiniGameFixture::RunUntil(done, seconds);
  }
  bool Awaiting() {
    GameTrueOrFalse* g = Game();
    return g && g->awaitingAnswer();
  }
};

}  // namespace tftest
