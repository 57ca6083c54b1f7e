#pragma once
// Pairing: all the cards of the stage lie on one shuffled board, two for
// each question; the child drags a card onto its partner. A matched pair
// vanishes; a wrong pair costs a life and both cards glide back. The stage
// ends when the board is empty or no life is left. There are no rounds:
// the whole stage is one board, dealt in place of the first question.
#include <vector>

#include "game/option_template.h"
#include "game/stage_game.h"

namespace Marblemoor {

class GamePairing : public platform::ComponentOf<GamePairing, StageGame> {
 public:
  // How long a matched pair takes to fly together and shrink away.
  static constexpr float kVanishSeconds = 0.3f;

  // Scene settings.
  platform::Ref<platform::Object> cardTemplate;
  platform::Ref<platform::Object> sparkles;  // a particle template thrown where a pair vanishes
  float optionScale = 1;
  OptionLook look;  // what the card template was built with
  // The screen the card places are spread for (the canvas is always 16:9).
  float screenWidth = 1920;
  float screenHeight = 1080;

  // The card places, computed and shuffled once the questions exist.
  std::vector<platform::Vec3> optionPositions;

  GamePairing() { instructionDelay = 0.5f; }

  // The scale cards are dealt at: optionScale on a board whose rows stand
  // 2 apart, larger where the rows stand further apart.
  float CardScale() const;
  // The release check, as the drag behaviour reports a dropped card.
  void ReleaseCard(Option& card);
  // True while the board is dealt and a card can be picked up.
  bool boardDealt() const { return dealt_; }

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void ComputeLayout() override;
  // Deals the whole board.
  void NewQuestion() override;

 private:
  Option* CreateSingleOption(const std::shared_ptr<Item>& item, platform::Vec3 place, const OptionContent& contents,
                             ItemCase itemCase);
  void FitFace(Option& card) const;
  Option* NearestOtherCard(const Option& card) const;
  void SubmissionAttempt(Option& a, Option& b);
  void TakeOffBoard(Option& card);
  void LockBoard();
  platform::Routine VanishPair(platform::Ref<Option> moved, platform::Ref<Option> partner);

  float rowSpacing_ = 2;
  bool dealt_ = false;
};

}  // namespace Marblemoor
