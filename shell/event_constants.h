#pragma once
// Names of the game-wide events carried by the EventManager bus.
#include <string_view>

namespace Marblemoor {

struct EventConstants {
  static constexpr std::string_view startStage = "startStage";
  static constexpr std::string_view newQuestion = "newQuestion";
  static constexpr std::string_view updateMeter = "updateMeter";
  // Raised by a mini-game for each correct answer.
  static constexpr std::string_view questionCorrect = "questionCorrect";
  // Raised by the stage rules for each wrong answer.
  static constexpr std::string_view questionIncorrect = "questionIncorrect";
  // A question ended without any wrong answer to it.
  static constexpr std::string_view questionComplete = "questionComplete";
  // A question ended after at least one wrong answer to it.
  static constexpr std::string_view questionCompleteImperfect = "questionCompleteImperfect";
  static constexpr std::string_view hint = "hint";
  // Raised by the stage's game-complete routine.
  static constexpr std::string_view gameOver = "gameOver";
};

}  // namespace Marblemoor
