/*
 * Runs a game of statements to be judged true or false. The question data becomes stageQuestions;
 * for each question one or two items are spawned, their sounds are played in turn, and only then
 * do the answer controls appear. Whether `buttons` is active doubles as the state "an answer is
 * awaited", so hiding the controls also closes the question. A right answer raises the events and
 * moves on, while a wrong one ends the game or plays the instruction before the next question.
 */
#include "games/true_or_false/game_true_or_false.h"

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;

void GameTrueOrFalse::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : optionTemplates) t = map.Remap(t);
  buttons = map.Remap(buttons);
}

// The controls are hidden before the base class wakes, so no answer counts until ReadQuestion
// shows them.
void GameTrueOrFalse::Awake() {
  ShowButtons(false);
  StageGame::Awake();
}

std::vector<Vec3> GameTrueOrFalse::Positions(int32_t optionsOnScreen) {
  if (optionsOnScreen == 2) return {{-3, 1.5f, 0}, {3, 1.5f, 0}};
  if (optionsOnScreen == 1) return {{0, 1.5f, 0}};
  return {};
}

// Clears the old list first, so a missing bank or a value that is not an array leaves no questions
// behind. With one item on screen, "options" only supplies isAnswer; otherwise its first entry is
// also the second item shown. Without options or the flag, the right response is false.
void GameTrueOrFalse::SetQuestions(const nlohmann::json& items) {
  stageQuestions.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array()) return;
  for (const nlohmann::json& element : items) {
    StageQuestion q;
    q.question = bank->ExtractThisItem(element);
    auto options = element.is_object() ? element.find("options") : element.end();
    if (element.is_object() && options != element.end()) {
      if (stage.optionsOnScreen != 1) {
        if (options->is_array() && !options->empty()) {
          const nlohmann::json& first = options->front();
          q.options.push_back(bank->ExtractThisItem(first));
          // value() throws on JSON that is not an object, hence the test before it.
          q.isRight = first.is_object() && first.value("isAnswer", false);
        } else if (options->is_object()) {
          q.options.push_back(bank->ExtractThisItem(*options));
          q.isRight = options->value("isAnswer", false);
        }
      } else if (options->is_object()) {
        q.isRight = options->value("isAnswer", false);
      } else if (options->is_array() && !options->empty() && options->front().is_object()) {
        // A one-element list stands for its element.
        q.isRight = options->front().value("isAnswer", false);
      }
    }
    stageQuestions.push_back(std::move(q));
  }
}

// questionNumber must be a valid index here. The question takes position 0 and its option position
// 1, so a layout of two puts them at x = -3 and x = 3. For a count other than 1 or 2 there are no
// positions and nothing is spawned.
void GameTrueOrFalse::CreateNewOptions() {
  const StageQuestion& q = stageQuestions[questionNumber];
  CreateSingleItem(q.question, 0);
  if (stage.optionsOnScreen != 1 && !q.options.empty()) CreateSingleItem(q.options.front(), 1);
}

void GameTrueOrFalse::CreateSingleItem(const std::shared_ptr<Item>& item, size_t position) {
  if (!item || position >= itemPosition.size() || optionTemplates.empty()) return;
  Ref<Object> pick = Lumora::UI::CollectionUtils::RandomMemberOfArray(optionTemplates);
  Object* tmpl = pick.get();
  if (!tmpl) return;
  Option* option =
      SpawnOption(*tmpl, itemPosition[position], optionScale, item, stage.optionContents, stage.optionCase, look);
  if (!option) return;
  activeOptions.push_back(MakeRef(option));
}

void GameTrueOrFalse::PresentQuestion() { StartRoutine(ReadQuestion()); }

Routine GameTrueOrFalse::ReadQuestion() {
  if (stage.optionContents.hasAudio) {
    // The routine sleeps between items, so it walks a copy that changes to activeOptions cannot
    // disturb.
    std::vector<Ref<Option>> shown = activeOptions;
    for (auto& ref : shown) {
      Option* option = ref.get();
      // An item without a sound has nothing to wait for.
      if (!option || !option->item || !option->item->audioFile) continue;
      const float length = option->item->audioFile->length();
      if (EffectsOnClick* click = option->onClick.get()) click->MouseDown();
      // A sound of 1.5 s holds the next one back for 1.6 s, which leaves a short gap.
      co_await WaitSeconds{length + 0.1f};
    }
  }
  ShowButtons(true);
}

void GameTrueOrFalse::ShowButtons(bool on) {
  if (Object* b = buttons.get()) b->SetActive(on);
}

bool GameTrueOrFalse::awaitingAnswer() const {
  const Object* b = buttons.get();
  return b && b->activeSelf();
}

void GameTrueOrFalse::SubmitAnswer(bool response) {
  if (GameUtils::gamePaused) return;
  // One question takes one answer: the controls are hidden until the next
  // question has been read aloud.
  if (!awaitingAnswer() || gameOver() || questionNumber >= QuestionCount()) return;
  ShowButtons(false);
  const StageQuestion& q = stageQuestions[questionNumber];
  // Answering "false" to an untrue statement is correct: the two flags only have to agree.
  const bool correct = q.isRight == response;
  RecordAnswer(q.isRight ? "true" : "false", {response ? "true" : "false"}, correct);
  if (correct) {
    EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
    EventManager::TriggerEvent(std::string(EventConstants::questionComplete));
    GameUtils::Correct(1);
    StartRoutine(PauseAndLoadNewQuestion(true));
  } else {
    StartRoutine(IncorrectRoutine());
  }
}

Routine GameTrueOrFalse::IncorrectRoutine() {
  GameUtils::Incorrect();
  // questionNumber counts from 0, so with 10 questions a wrong answer at 9 ends the game instead
  // of loading another.
  if (GameUtils::curLives <= 0 || questionNumber == stage.totalQuestions - 1) {
    GameOver();
    co_return;
  }
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  co_await WaitSeconds{InstructionLength()};
  co_await PauseAndLoadNewQuestion(false);
}

}  // namespace Marblemoor
