#pragma once
// The stage game lifecycle every mini-game shares (docs/games.md): scene
// creation, the per-frame preparation check (items request, downloads),
// the download check, the start routine with the stage attempt, the
// instruction routine, the question loop, completion and scene end.
//
// A mini-game derives from StageGame and writes only what differs: its
// scene preparation, SetQuestions, its layout, and how a question is built,
// presented and judged. Games with rounds of questions override
// BuildQuestion / PresentQuestion and use PauseAndLoadNewQuestion; others
// override NewQuestion itself.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/option.h"
#include "game/option_template.h"
#include "game/stage_question.h"
#include "platform/engine.h"
#include "service/http_status_code.h"
#include "world/stage.h"

namespace Marblemoor {

class StageGame : public platform::Component {
 public:
  // How often a refused attempt start is sent again, and how far apart.
  static constexpr int kAttemptStartRetries = 3;
  static constexpr float kAttemptStartRetryDelay = 2.f;
  static constexpr float kDownloadPollSeconds = 0.1f;
  // From a question's second wrong option on, the other wrong options turn
  // grey this long after it (WrongOptionDropped).
  static constexpr float kHintDelay = 0.75f;

  // Scene settings.
  platform::Ref<platform::Object> demo;
  float delayBetweenQuestions = 1.75f;
  float instructionDelay = 0.8f;

  // State.
  Stage stage;
  int32_t questionNumber = 0;
  std::vector<StageQuestion> stageQuestions;
  std::vector<platform::Ref<Option>> activeOptions;
  int32_t wrongThisQuestion = 0;  // wrong answers to this question; a game resets it as it builds one
  bool callItemAPI = false;
  bool callS3 = false;
  bool finishedCallingS3 = false;
  bool gameStarted = false;
  std::optional<nlohmann::json> itemJSON;

  // Scene bindings, the same in every mini-game.
  void EndDemo();
  void Cheat(int stars);

  // True once completion has been launched.
  bool gameOver() const { return gameOver_; }
  // True once the game gave up on its level (GiveUp).
  bool gaveUp() const { return gaveUp_; }
  // Attempt starts sent (the first and the retries).
  int attemptStartsSent() const { return attemptStarts_; }
  // Hints launched by WrongOptionDropped (the greying of the wrong options).
  int hintsLaunched() const { return hints_; }

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  // --- What each game writes ---------------------------------------------
  // Theme art, hidden answer markers (scene creation, step 2).
  virtual void PrepareScene() {}
  // Builds stageQuestions from the level's items array.
  virtual void SetQuestions(const nlohmann::json& items) = 0;
  // Positions and sizes computed once the questions exist (start step 2).
  virtual void ComputeLayout() {}
  // The question loop's frame (see the .cpp). Games with their own loop
  // override it.
  virtual void NewQuestion();
  virtual int32_t QuestionCount() const { return static_cast<int32_t>(stageQuestions.size()); }
  virtual void BuildQuestion() {}
  virtual void PresentQuestion() {}
  // Step E, launched by the start routine. The default plays the
  // instruction after instructionDelay, waits for it, then for the demo to
  // close, then starts the first question. A game with its own start and
  // play (no rounds of questions) overrides it.
  virtual platform::Routine WaitForInstructionAudio();
  // A game's own end, run once just before the rules' completion routine.
  virtual void BeforeCompletion() {}
  // Once, after the instruction and the demonstration, right before the
  // first question (objects that stay for the whole stage).
  virtual void BeforeFirstQuestion() {}

  // --- Shared steps a game calls --------------------------------------------
  // A copy of an option template at a place, unrotated and scaled
  // (scale, scale, 1), active, showing its item by the given contents and
  // case (a phoneme counts as the item's sound), its face arranged so it
  // never looks empty. Null when the template holds no Option.
  Option* SpawnOption(platform::Object& tmpl, platform::Vec3 place, float scale, std::shared_ptr<Item> item,
                      const OptionContent& contents, ItemCase itemCase, const OptionLook& look);
  // Records one judged answer against the question's start time.
  void RecordAnswer(const std::string& question, const std::vector<std::string>& attempts, bool correct);
  // Removes the question's objects, moves on, waits when asked, next question.
  platform::Routine PauseAndLoadNewQuestion(bool pause);
  void DestroyActiveOptions();
  // The wrong-option rule of the games whose options are dropped on one
  // target: the option turns grey and goes home, a life is lost, and with
  // lives left the instruction plays again; from the question's second
  // wrong option on, every wrong option still shown turns grey kHintDelay
  // later (the usage event "<game>.optionsDisabled"). Out of lives, the
  // stage completes.
  void WrongOptionDropped(Option& option);
  // A question answered in full: "questionComplete" and a whole score, or
  // "questionCompleteImperfect" and half of one after a wrong answer to it.
  void ScoreQuestion();
  // Completion: launches the stage rules' game-complete routine once.
  void GameOver();
  // The stage's instruction clip's length in seconds (0 without one).
  float InstructionLength() const;
  // Ends once the demonstration is closed (at once when there is none).
  platform::Routine WaitForDemoClosed();
  // Bad input (a level the game cannot play): writes one log line and
  // returns to the stage map. The stage is not started and nothing is
  // recorded, neither progress nor an attempt. Call it from SetQuestions.
  void GiveUp(const std::string& why);
  // One question per element of the items: the element's item, and the
  // items of its "options" in the order sent (a single object counts as a
  // one-element list).
  static std::vector<StageQuestion> QuestionsWithOptions(const nlohmann::json& items);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PreparationCheck();
  void ItemsAnswered(Lumora::API::HttpStatusCode status, nlohmann::json body);
  void AttemptAnswered(Lumora::API::HttpStatusCode status, const nlohmann::json& body);
  void SendAttemptStart();
  platform::Routine CheckDownloadsComplete(nlohmann::json items);
  platform::Routine StartRoutineSteps();
  platform::Routine RetryAttemptStart();
  platform::Routine GreyWrongOptions(float delay);

  bool gameOver_ = false;
  bool gaveUp_ = false;
  int attemptStarts_ = 0;
  int hints_ = 0;
};

}  // namespace Marblemoor
