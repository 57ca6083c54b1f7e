#pragma once
// True or false: each question shows one item, or two that make a
// statement; the child answers with the "true" or the "false" control
// whether the statement is true. Runs on the shared stage lifecycle.
#include <vector>

#include "game/option_template.h"
#include "game/stage_game.h"

namespace Marblemoor {

class GameTrueOrFalse : public platform::ComponentOf<GameTrueOrFalse, StageGame> {
 public:
  // Scene settings.
  std::vector<platform::Ref<platform::Object>> optionTemplates;
  platform::Ref<platform::Object> buttons;  // holds trueButton and falseButton
  float optionScale = 1;
  OptionLook look;  // what the templates were built with

  std::vector<platform::Vec3> itemPosition;

  // The true control passes true, the false control false.
  void SubmitAnswer(bool response);
  // An answer is awaited (the controls are shown).
  bool awaitingAnswer() const;

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

  // Positions by optionsOnScreen: 2 -> (-3, 1.5) and (3, 1.5); 1 -> (0, 1.5).
  static std::vector<platform::Vec3> Positions(int32_t optionsOnScreen);

 protected:
  void Awake() override;
  void ComputeLayout() override { GetPositions(); }
  void BuildQuestion() override { CreateNewOptions(); }
  void PresentQuestion() override;

 private:
  void GetPositions() { itemPosition = Positions(stage.optionsOnScreen); }
  void CreateNewOptions();
  void CreateSingleItem(const std::shared_ptr<Item>& item, size_t position);
  platform::Routine ReadQuestion();
  platform::Routine IncorrectRoutine();
  void ShowButtons(bool on);
};

}  // namespace Marblemoor
