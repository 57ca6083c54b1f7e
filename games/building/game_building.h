#pragma once
// Building: a word stands in a speech bubble (its picture, word or sound),
// a row of empty slots below it, one for each of its letters, sounds or
// letter groups, and a grid of tiles with the pieces and a few others. The
// child drags tiles into the slots; a full row is judged. A wrong word gets
// one more try, and after a second wrong word the game builds it itself.
// Runs on the shared stage lifecycle.
#include <string>
#include <vector>

#include "game/answer_bubble.h"
#include "game/option_template.h"
#include "game/stage_game.h"
#include "games/building/building_layout.h"

namespace Marblemoor {

class Answer;

class GameBuilding : public platform::ComponentOf<GameBuilding, StageGame> {
 public:
  // Scene settings.
  std::vector<platform::Ref<platform::Object>> optionTemplates;  // the first carries the theme's tile art
  platform::Ref<Answer> answer;
  platform::Ref<platform::Object> target;                     // the slot template
  platform::Ref<platform::TouchArea2D> optionBounds;          // spans the tile area
  platform::Ref<platform::Renderer2D> optionRenderer;         // one tile's size
  platform::Ref<platform::TouchArea2D> targetBounds;          // the drop area over the slot row
  platform::Ref<platform::Renderer2D> targetRenderer;         // one slot's size
  float optionScale = 1;
  int32_t optionRows = 2;
  int32_t optionColumns = 5;
  float bufferSpace = 0.15f;
  OptionLook look;             // what the tile templates were built with
  AnswerBubbleLook bubbleLook;  // what the bubble was built with

  // State.
  std::vector<platform::Vec3> optionPositions;
  std::vector<std::string> rightOrder;
  std::vector<platform::Ref<Option>> submissionItems;
  std::vector<platform::Ref<platform::Object>> targetGOs;
  // The word is being sounded out or built by the game: no tile moves.
  bool busy() const { return busy_; }

  GameBuilding() {
    delayBetweenQuestions = 1.5f;
    instructionDelay = 1.75f;
  }

  void SetQuestions(const nlohmann::json& items) override;
  // Why the level cannot be played (empty when it can); a level that
  // cannot is given up as SetQuestions ends.
  std::string Unplayable() const;
  void OnCloned(const platform::CloneMap& map) override;

  // Called by a tile's drag behaviour when it is let go over the drop area.
  void SubmissionAttempt(Option& tile);
  // The pieces a word is built from under the stage's option type.
  static const std::vector<std::string>* PiecesOf(const Item& word, ItemType optionType);

 protected:
  void PrepareScene() override;
  void ComputeLayout() override { GetOptionPositions(); }
  void BuildQuestion() override;
  void PresentQuestion() override;

 private:
  void GetOptionPositions();
  void SetRightAnswer();
  void GetTargetPositions(int pieces);
  void CreateTargets();
  void CreateNewOptions();
  void SubmitAll();
  void Correct();
  void Incorrect();
  void LockAll();
  platform::Routine SoundBuildingAnswer();
  platform::Routine AutoComplete();
  platform::Routine PauseAndLoadNewWord();
  void ClearWord();

  std::vector<platform::Vec3> targetPositions_;
  bool busy_ = false;
};

}  // namespace Marblemoor
