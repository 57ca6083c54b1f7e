/*
 * Carries a stage from scene creation to its end. Until gameStarted is set, Update polls
 * PreparationCheck, which requests the items, launches their download and starts the game once
 * CheckDownloadsComplete has built the questions. The start routine opens the attempt and launches
 * the instruction routine, which leads to NewQuestion; PauseAndLoadNewQuestion comes back there
 * after a question. Play ends through GameOver, while GiveUp leaves a level that cannot be played,
 * and a stage given up on no longer completes.
 */
#include "game/stage_game.h"

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "service/content_apis.h"
#include "service/stage_attempt_api.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

using namespace platform;
using Lumora::API::HttpStatusCode;
using Lumora::API::StageAttemptAPI;

namespace {
void ForceReverification() {
  if (Reachability* r = Reachability::Current()) r->forceReverification();
}
}  // namespace

void StageGame::OnCloned(const CloneMap& map) { demo = map.Remap(demo); }

// A. Scene creation.
void StageGame::Awake() {
  if (Object* d = demo.get()) d->SetActive(false);
  // Runs before the stage member is filled in, so an override must not read stage here.
  PrepareScene();
  if (!GameUtils::stage) Log::Warning("A mini-game started without a stage chosen; it plays an empty stage");
  stage = GameUtils::stage.value_or(Stage{});
  GameUtils::StartGame();
  if (Scene* s = object().scene()) engine().SetActiveScene(s);
  callItemAPI = true;
  ForceReverification();
}

// B. Per-frame preparation check, until the start routine is launched.
void StageGame::Update() {
  if (!gameStarted) PreparationCheck();
}

// Tests the steps from last to first and returns after the one that applies, so a frame launches
// at most one of them. Requests go out only on a verified connection; otherwise the connection is
// tested.
void StageGame::PreparationCheck() {
  const ReachabilityStatus status = Lumora::UI::CurrentNetworkStatus();
  const bool pending = status == ReachabilityStatus::PendingVerification;
  const bool verified = status == ReachabilityStatus::NetVerified;
  if (finishedCallingS3) {
    gameStarted = true;
    StartRoutine(StartRoutineSteps());
    return;
  }
  if (!itemJSON && callItemAPI && !pending) {
    if (verified) {
      // Cleared before the request goes out, so later frames do not send it again while the answer
      // is awaited. ItemsAnswered sets it again after a failure.
      callItemAPI = false;
      // The answer may arrive after the scene is gone. The Ref tells whether this object still
      // exists, and the raw pointer is used only after that test.
      Ref<Component> self = MakeRef<Component>(this);
      Lumora::API::ItemAPI::GetItemsForLevelId(std::to_string(stage.levelID),
                                               [self, this](HttpStatusCode code, nlohmann::json body) {
                                                 if (self) ItemsAnswered(code, std::move(body));
                                               });
    } else {
      GameUtils::TestConnection();
    }
    return;
  }
  if (callS3 && !pending) {
    if (verified) {
      // "Not finished" is this level's own flag: the item bank reports an
      // empty request list as complete, so asking it before the level's
      // files were requested would never start the download.
      if (!finishedCallingS3 && itemJSON) {
        // Left set, it would launch the same download again on the next verified frame.
        callS3 = false;
        if (ItemBank* bank = ItemBank::GetInstance()) bank->DownloadLevelAssets(*itemJSON);
        StartRoutine(CheckDownloadsComplete(*itemJSON));
      }
    } else {
      GameUtils::TestConnection();
    }
    return;
  }
  if (pending) {
    callS3 = true;
    return;
  }
  GameUtils::TestConnection();
}

void StageGame::ItemsAnswered(HttpStatusCode code, nlohmann::json body) {
  if (static_cast<int>(code) == 200) {
    itemJSON = std::move(body);
  } else {
    Log::Warning("The level's items could not be fetched (status " + std::to_string(static_cast<int>(code)) +
                 "); asking again once the connection is verified");
    callItemAPI = true;
  }
  // Set after a failure too: the items step is tested first and the download step needs itemJSON,
  // so nothing is downloaded until a later answer brings the items.
  callS3 = true;
  ForceReverification();
}

// C. Download check.
Routine StageGame::CheckDownloadsComplete(nlohmann::json items) {
  while (true) {
    ItemBank* bank = ItemBank::GetInstance();
    if (!bank || bank->DownloadsComplete()) break;
    co_await WaitSeconds{kDownloadPollSeconds};
  }
  // Must come before finishedCallingS3 is set, since the start routine's layout relies on the
  // questions. It is also where a game may call GiveUp, hence the test below.
  SetQuestions(items);
  callS3 = false;
  // A level the game gave up on is never started.
  if (gaveUp_) {
    // Stops the polling in Update without launching the start routine.
    gameStarted = true;
    co_return;
  }
  finishedCallingS3 = true;
}

// D. Start routine.
Routine StageGame::StartRoutineSteps() {
  SendAttemptStart();
  // The layout is settled while the loading screen still covers the scene.
  ComputeLayout();
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->HideLoadingScreen();
  if (Object* d = demo.get()) d->SetActive(true);
  StartRoutine(WaitForInstructionAudio());
  // With nothing awaited above, this is what makes the function a coroutine.
  co_return;
}

void StageGame::SendAttemptStart() {
  ++attemptStarts_;
  // Opening an attempt empties the answers recorded so far; a retry sent
  // after the child has answered must not lose them.
  auto kept = StageAttemptAPI::questionsAsked;
  Ref<Component> self = MakeRef<Component>(this);
  StageAttemptAPI::StartStageAttempt(stage, [self, this](HttpStatusCode code, nlohmann::json body) {
    if (self) AttemptAnswered(code, body);
  });
  // The first start keeps the emptied list; only retries put the saved answers back.
  if (attemptStarts_ > 1) StageAttemptAPI::questionsAsked = std::move(kept);
}

void StageGame::AttemptAnswered(HttpStatusCode code, const nlohmann::json& body) {
  const int status = static_cast<int>(code);
  // A status of 0 or below counts as a failure. A success without a text "_id" leaves the attempt
  // ID empty.
  if (status > 0 && status < 300) {
    auto id = body.find("_id");
    GameUtils::stageAttemptID = id != body.end() && id->is_string() ? id->get<std::string>() : std::string();
    return;
  }
  Log::Error("Cannot start the stage attempt\n" + body.dump());
  // The stage goes on; only the request is sent again, a few times.
  if (attemptStarts_ <= kAttemptStartRetries) StartRoutine(RetryAttemptStart());
}

Routine StageGame::RetryAttemptStart() {
  co_await WaitSeconds{kAttemptStartRetryDelay};
  // An ID that has arrived during the wait makes the retry needless.
  if (GameUtils::stageAttemptID.empty()) SendAttemptStart();
}

float StageGame::InstructionLength() const { return stage.instructionAudio ? stage.instructionAudio->length() : 0.f; }

// E. Instruction routine.
Routine StageGame::WaitForInstructionAudio() {
  co_await WaitSeconds{instructionDelay};
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  // With the default delay of 0.8 and a 3 second clip, this waits 3.8 seconds, so the demo check
  // begins 4.6 seconds after the routine started.
  co_await WaitSeconds{InstructionLength() + instructionDelay};
  co_await WaitForDemoClosed();
  BeforeFirstQuestion();
  NewQuestion();
}

Routine StageGame::WaitForDemoClosed() {
  Object* d = demo.get();
  // The Ref is tested first, so the raw pointer is not touched when there is no demo or it has
  // been destroyed.
  auto demoHidden = [d, this] { return !demo || !d->activeSelf(); };
  co_await WaitUntil{demoHidden};
}

// F. Question loop.
void StageGame::NewQuestion() {
  GameUtils::StartQuestionTimer();
  // Checked before BuildQuestion, so a game can use questionNumber as an index. With 5 questions,
  // number 4 is the last one built and 5 ends the stage; an empty list ends it at once.
  if (GameUtils::bucketRatio > 0.99f || questionNumber >= QuestionCount()) {
    GameOver();
    return;
  }
  BuildQuestion();
  GameUtils::NextQuestion();
  PresentQuestion();
}

Option* StageGame::SpawnOption(Object& tmpl, Vec3 place, float scale, std::shared_ptr<Item> item,
                               const OptionContent& contents, ItemCase itemCase, const OptionLook& look) {
  Object* copy = engine().Spawn(tmpl, place);
  copy->SetLocalRotation(0);
  // Set before SetItemProperties, which divides by this scale to size the plate behind the word.
  copy->SetLocalScale({scale, scale, 1});
  Option* option = copy->GetComponent<Option>();
  if (!option) {
    engine().Destroy(copy);
    return nullptr;
  }
  option->item = std::move(item);
  option->SetItemProperties(contents.hasAudio || contents.hasPhoneme, contents.hasImage, contents.hasText, itemCase);
  ArrangeFace(*option, look);
  // Switched on last, so the option appears with its face already arranged.
  copy->SetActive(true);
  return option;
}

void StageGame::RecordAnswer(const std::string& question, const std::vector<std::string>& attempts, bool correct) {
  StageAttemptAPI::RecordAttempt(question, attempts, GameUtils::questionStartTime, correct);
}

void StageGame::DestroyActiveOptions() {
  // An option destroyed elsewhere has an empty Ref and is passed over.
  for (auto& o : activeOptions)
    if (Option* option = o.get()) engine().Destroy(&option->object());
  activeOptions.clear();
}

Routine StageGame::PauseAndLoadNewQuestion(bool pause) {
  DestroyActiveOptions();
  // Counted before the pause, so code reading questionNumber during the wait already sees the next
  // question.
  ++questionNumber;
  if (pause) co_await WaitSeconds{delayBetweenQuestions};
  NewQuestion();
}

void StageGame::WrongOptionDropped(Option& option) {
  GameUtils::ToggleOption(option, true);
  if (DragFunctionality* drag = option.dragFunc.get()) drag->Release();
  GameUtils::Incorrect();
  ++wrongThisQuestion;
  // Read after Incorrect, which settles the lives. On the last life the stage ends here, with no
  // instruction or hint after it.
  if (GameUtils::curLives <= 0) {
    GameOver();
    return;
  }
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  // The first wrong option gives no hint; the second and each later one launch the greying again.
  if (wrongThisQuestion >= 2) StartRoutine(GreyWrongOptions(kHintDelay));
}

void StageGame::ScoreQuestion() {
  // Relies on the game setting wrongThisQuestion back to 0 for each question; otherwise one
  // mistake would halve the score of all that follow.
  const bool clean = wrongThisQuestion == 0;
  EventManager::TriggerEvent(
      std::string(clean ? EventConstants::questionComplete : EventConstants::questionCompleteImperfect));
  GameUtils::Correct(clean ? 1.f : 0.5f);
}

Routine StageGame::GreyWrongOptions(float delay) {
  ++hints_;
  co_await WaitSeconds{delay};
  // The list is read after the wait, so options removed in the meantime are not touched. An option
  // without an item is left as it is.
  for (auto& ref : activeOptions)
    if (Option* o = ref.get(); o && o->item && !o->item->isAnswer) GameUtils::ToggleOption(*o, true);
  GameUtils::SendGameEvent(".optionsDisabled");
}

// G. Completion.
void StageGame::GameOver() {
  if (gameOver_ || gaveUp_) return;
  // Set before BeforeCompletion, so an override that ends up calling GameOver again does not
  // launch completion twice.
  gameOver_ = true;
  BeforeCompletion();
  StartRoutine(GameUtils::GameCompleteRoutine());
}

void StageGame::GiveUp(const std::string& why) {
  if (gaveUp_) return;
  gaveUp_ = true;
  Log::Error("The stage " + stage.ID + " of world " + std::to_string(stage.worldID) + " cannot be played: " + why +
             "; back to the stage map");
  // The start routine normally hides the loading screen, but it does not run for a level given up
  // on from SetQuestions.
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->HideLoadingScreen();
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->RequestRoute("GoTo_StageSelect");
}

// Without a bank, or with items that are not an array, the list comes back empty. An element
// without "options" still adds a question, so positions match those of the items: three elements
// give three questions.
std::vector<StageQuestion> StageGame::QuestionsWithOptions(const nlohmann::json& items) {
  std::vector<StageQuestion> out;
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array()) return out;
  for (const nlohmann::json& element : items) {
    StageQuestion q;
    q.question = bank->ExtractThisItem(element);
    auto it = element.is_object() ? element.find("options") : element.end();
    if (element.is_object() && it != element.end()) {
      if (it->is_array()) {
        for (const nlohmann::json& o : *it) q.options.push_back(bank->ExtractThisItem(o));
      } else if (it->is_object()) {
        q.options.push_back(bank->ExtractThisItem(*it));
      }
    }
    out.push_back(std::move(q));
  }
  return out;
}

void StageGame::EndDemo() {
  if (Object* d = demo.get()) d->SetActive(false);
}

void StageGame::Cheat(int stars) {
  GameUtils::CheatWin(stars);
  // Takes the normal way out, so BeforeCompletion and the completion routine run as after a played
  // stage.
  GameOver();
}

// H. Scene end.
void StageGame::OnDestroy() {
  // A stage given up on was never played: nothing to report.
  if (!gaveUp_) GameUtils::GameDestroy();
}

}  // namespace Marblemoor
