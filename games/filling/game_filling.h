#pragma once
// Filling: a sentence or a word with gaps, laid out character by
// character, over a row of word or letter options that serves every
// question of the stage. The child drags an option into a gap: a right one
// is written there in orange, a wrong one goes back and costs a life; when
// every gap is filled the next sentence or word comes. Runs on the shared
// stage lifecycle.
#include <memory>
#include <string>
#include <vector>

#include "content/item.h"
#include "game/answer.h"
#include "game/option_template.h"
#include "game/stage_game.h"
#include "games/filling/fill_text.h"

namespace Marblemoor {

// How the text of one kind of question is set.
struct FillTextLook {
  float fontSize = 1;        // em height of a character, world units
  float maxLineWidth = 0;    // summed touch-area widths before a line wraps
  platform::Vec3 origin{};   // where the text's (0, 0) stands
};

class GameFilling : public platform::ComponentOf<GameFilling, StageGame> {
 public:
  static constexpr const char* kFilledName = "CORRECT";
  // The colour a right option is written in.
  static constexpr platform::Color kFilledColor{1, 0.34117f, 0.13333f, 1};

  // Scene settings.
  std::vector<platform::Ref<platform::Object>> optionTemplates;
  platform::Ref<Answer> paperAnswer;                  // shows the question item
  platform::Ref<platform::Object> characterTemplate;  // a "text" child and a touch area
  platform::Ref<platform::Object> textRoot;           // the characters' parent (the game object when unset)
  float optionScale = 1;
  OptionLook look;  // what the option templates were built with
  FillTextLook sentenceLook{1, 0, {}};
  FillTextLook wordLook{1.8f, 0, {}};

  // State.
  std::vector<std::shared_ptr<Item>> stageOptions;  // the option set of the whole stage
  std::vector<platform::Vec3> optionPositions;
  std::vector<std::vector<platform::Ref<platform::Object>>> questionTexts;
  std::vector<float> questionLineWidths;
  std::vector<platform::Ref<platform::Object>> answerTargets;  // open gaps, in reading order
  std::shared_ptr<FillWordItem> currentWord;
  std::shared_ptr<SentenceItem> currentSentence;

  GameFilling() {
    delayBetweenQuestions = 1.5f;
    instructionDelay = 1.5f;
  }

  // The drag behaviour's callback: an option released over a gap.
  void SubmissionAttempt(Option& option);
  // The question's text is laid out and waits for drops.
  bool awaitingDrop() const { return !answerTargets.empty() && !gameOver(); }

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void ComputeLayout() override;
  int32_t QuestionCount() const override;
  void BuildQuestion() override;

 private:
  FillTextKind Kind() const;
  const FillTextLook& Look() const;
  // Why the questions cannot be played, or empty.
  std::string Unplayable() const;
  void ShowQuestionItem(const Item& question);
  void BuildWordToFill(const Item& question);
  void CreateAllOptions();
  void WriteIntoGap(platform::Object& gap, const std::string& text);
  bool IsFirstCharacter(const platform::Object& gap) const;
  void RemoveTarget(const platform::Object& gap);
  void ClearQuestion();
  platform::Routine PauseThenNextQuestion();
};

}  // namespace Marblemoor
