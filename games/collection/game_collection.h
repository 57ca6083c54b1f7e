#pragma once
// Collection: the world's monster shows an item in its speech bubble, and
// the child feeds it every option that matches by dragging each onto it.
// The monster eats each right option; the question ends when no right
// option is left. A wrong option turns grey and goes back; from the second
// wrong option of a question on, every remaining wrong option turns grey.
// Runs on the shared stage lifecycle.
#include <array>
#include <vector>

#include "audio/backgrounds/theme_scenery.h"
#include "game/answer.h"
#include "game/option_template.h"
#include "game/stage_game.h"
#include "platform/animator.h"
#include "platform/renderer2d.h"
#include "platform/ui.h"

namespace Marblemoor {

class GameCollection : public platform::ComponentOf<GameCollection, StageGame> {
 public:
  static constexpr int kPlaces = 6;
  // The six option places, in order: two rows of three left of the monster.
  static constexpr std::array<platform::Vec3, kPlaces> kOptionPositions{{{-4.44f, -0.79f, 1},
                                                                         {-1.54f, -0.79f, 1},
                                                                         {1.36f, -0.79f, 1},
                                                                         {-4.44f, -3.59f, 1},
                                                                         {-1.54f, -3.59f, 1},
                                                                         {1.36f, -3.59f, 1}}};

  // Scene settings.
  std::vector<platform::Ref<platform::Object>> optionTemplates;
  platform::Ref<platform::SpriteRenderer> optionArt;  // takes the world's treat
  platform::Ref<platform::Animator> monsterWM;         // takes "eat"
  platform::Ref<platform::Object> monsterRig;          // the world monster's rig: its faces
  platform::Ref<Answer> monsterAnswer;
  platform::Ref<platform::Object> target;              // the drop area: the monster
  std::vector<platform::Ref<platform::Image>> demoOptions;
  platform::Ref<platform::Image> demoMonster;
  platform::Ref<LayeredQuad> background;  // the far layer takes the theme art's background
  OptionLook look;

  // State.
  std::vector<platform::Vec3> optionPositions;

  GameCollection() {
    delayBetweenQuestions = 1.5f;
    instructionDelay = 1.75f;
  }

  // An option dropped on the monster (the options' drag callback).
  void SubmissionAttempt(Option& option);

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void PrepareScene() override;
  void ComputeLayout() override;
  void BuildQuestion() override;
  void PresentQuestion() override;

 private:
  void CorrectComplete();
  void SetMonsterArt();
  void ClearAnswerMarker();
};

}  // namespace Marblemoor
