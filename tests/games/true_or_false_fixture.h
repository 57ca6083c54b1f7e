#pragma once
// A True-or-false stage over the in-process backend: the level's items,
// their sounds and pictures, the attempt opening, and a child who presses
// the controls on screen.
#include <string>
#include <vector>

#include "games/true_or_false/game_true_or_false.h"
#include "mini_game_fixture.h"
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
    Marblemoor::Stage s;
    s.ID = "21";
    s.worldID = 2;
    s.levelID = 7;
    s.gameType = Marblemoor::GameType::TrueOrFalse;
    s.optionsOnScreen = onScreen;
    s.totalQuestions = questions;
    s.optionContents = {audio, true, true, false};
    s.optionCase = Marblemoor::ItemCase::Lower;
    s.instructionAudio = minigametest::Silence(kInstruction);
    return s;
  }
  GameTrueOrFalse* Open(const Marblemoor::Stage& s) { return OpenScene<GameTrueOrFalse>(s, "TrueOrFalse"); }
  GameTrueOrFalse* Game() { return engine().FindFirstOfType<GameTrueOrFalse>(); }
  bool Awaiting() {
    GameTrueOrFalse* g = Game();
    return g && g->awaitingAnswer();
  }
};

}  // namespace tftest
