#pragma once
// Matching: one item stands in a speech bubble (a word, a letter or a
// sound) and a grid of options below; the child drags the option that
// matches it onto the theme's receptacle. A wrong option is greyed and
// returns; from the second wrong option of a question on, every other wrong
// option is greyed too. Runs on the shared stage lifecycle.
#include <string>
#include <vector>

#include "audio/backgrounds/theme_scenery.h"
#include "content/art_picture.h"
#include "game/answer_bubble.h"
#include "game/option_template.h"
#include "game/stage_game.h"
#include "games/matching/matching_layout.h"

namespace Marblemoor {

class Answer;

class GameMatching : public platform::ComponentOf<GameMatching, StageGame> {
 public:
  // Scene settings.
  std::vector<platform::Ref<platform::Object>> optionTemplates;  // ordinary, then the "cave" one
  platform::Ref<platform::Object> skin;                          // the template of this stage
  platform::Ref<platform::SpriteRenderer> optionArt;             // the ordinary template's body
  platform::Ref<Answer> answer;
  platform::Ref<platform::SpriteRenderer> answerMonster, answerJar, answerOther;
  ArtPicture jarPicture;  // answerJar's picture, drawn when first shown
  std::vector<ArtPicture> answerSprites;  // for answerOther, drawn when first shown
  platform::Ref<platform::Object> target;  // the drop area; its animation takes "Accept"
  platform::Ref<LayeredQuad> background;  // the far layer takes the theme art's background
  float optionScale = 1;
  platform::Ref<platform::TouchArea2D> optionBounds;
  platform::Ref<platform::Renderer2D> optionSizeRenderer;
  OptionLook look, caveLook;   // what the two templates were built with
  AnswerBubbleLook bubbleLook;

  // State.
  std::vector<platform::Vec3> optionPositions;

  GameMatching() {
    delayBetweenQuestions = 1.5f;
    instructionDelay = 1.5f;
  }

  void SetQuestions(const nlohmann::json& items) override;
  // Why the level cannot be played (empty when it can); a level that
  // cannot is given up as SetQuestions ends.
  std::string Unplayable() const;
  void OnCloned(const platform::CloneMap& map) override;

  // Called by an option's drag behaviour when it is let go over the drop area.
  void SubmissionAttempt(Option& option);

 protected:
  void PrepareScene() override;
  void ComputeLayout() override { GetOptionPositions(); }
  void BuildQuestion() override;
  void PresentQuestion() override { CreateNewOptions(); }

 private:
  void SetAnswerVisuals(const std::string& theme);
  void SetOptionVisuals(const std::string& theme);
  void GetOptionPositions();
  void CreateNewOptions();
  void Correct();

  bool answered_ = false;  // the question's right option was dropped
};

}  // namespace Marblemoor
