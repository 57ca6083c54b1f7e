/*
 * Keeps the score of the stage being played and passes it to the meter, the event bus, the player
 * profile and the router. StartGame resets the shared static state; each answer then goes through
 * Correct or Incorrect, which rely on NextQuestion having counted the question. GetStars works the
 * stars out from that state whenever it is asked. A placement test takes the same path with extra
 * counters, some of which last across stages until WipePlacementTest. GameCompleteRoutine
 * announces the result and GameDestroy saves it.
 */
#include "game/game_utils.h"

#include <algorithm>
#include <cctype>

#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "audio/feedback_bank.h"
#include "game/game_hooks.h"
#include "game/meter_update.h"
#include "game/option.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/reachability.h"
#include "platform/resources.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "service/stage_attempt_api.h"
#include "shell/dialog_overlay.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"
#include "shell/reachability_setup.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;
using Lumora::API::Player;
using Lumora::API::StageAttemptAPI;
using Lumora::API::StageProgress;

namespace {
MeterUpdate* Meter() { return MeterUpdate::instance(); }

void Route(const std::string& route) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->RequestRoute(route);
}
}  // namespace

void GameUtils::SendGameEvent(const std::string& suffix, bool withStars) {
  Engine* e = Engine::Current();
  if (!e || !stage) return;
  UsageData data{{"world", static_cast<int32_t>(stage->worldID)}, {"stage", stage->ID}};
  if (withStars) data["stars"] = static_cast<int64_t>(GetStars());
  e->usage().Send("game" + std::string(GameTypeName(stage->gameType)) + suffix, data);
}

void GameUtils::LoadResources() {
  // A slot that is still empty is tried again on the next call; a filled one is kept.
  if (!heartSound) heartSound = FeedbackBank::GetFeedback("Rewards", "gain_heart");
  if (!buySound) buySound = FeedbackBank::GetFeedback("Rewards", "buy_sound");
  if (defaultFont.empty() && Resources::Find(kDefaultFont, ResourceKind::Font)) defaultFont = kDefaultFont;
}

void GameUtils::StartGame() {
  LoadResources();
  SendGameEvent(".start");
  backedOut = false;
  // A new stage has no attempt yet: an attempt whose opening is refused
  // must not close the previous stage's attempt.
  stageAttemptID.clear();
  const Stage s = stage.value_or(Stage{});
  StageProgress old(s.levelID, s.isMastered, s.starsEarned);
  old.playerID.clear();
  // Progress not yet sent may be ahead of the stage's own record, so the better of the two counts
  // as the old result: 1 star on record and 2 unsent give 2.
  if (auto it = Player::unsentProgress.find(s.levelID); it != Player::unsentProgress.end()) {
    if (it->second.starsEarned > old.starsEarned) old.starsEarned = it->second.starsEarned;
    if (it->second.isMastered) old.isMastered = true;
  }
  oldStageProgress = old;
  curLives = maxLives;
  questionNumber = 0;
  incorrect = 0;
  correct = 0;
  accuracy = 0;
  bucketRatio = 0;
  placementQuestions = 0;
  questionsAsked = 0;
  bucketPosition = 0;
  bucketSize = 10;
  // Replaces the maxLives set above, and must come before StartMeter, which shows one heart per
  // life.
  if (isPlacementTest) curLives = placementLives;
  if (MeterUpdate* m = Meter()) m->StartMeter(curLives);
  stageStartTime = StageAttemptAPI::Now();
  oldStarsEarned = old.starsEarned;
}

void GameUtils::StartQuestionTimer() { questionStartTime = StageAttemptAPI::Now(); }

void GameUtils::Correct(float toAdd) {
  SendGameEvent(".rightAnswer");
  float value;
  if (isPlacementTest) {
    CheckPlacementTest();
    // CheckPlacementTest has already counted this answer, so the third answer of the test gives 3
    // / 12 = 0.25.
    value = static_cast<float>(placementQuestionsTotal) / 12.f;
  } else {
    // A right answer moves the bucket two steps and a wrong one takes one back: right, wrong,
    // right leaves 3 of 10, a meter value of 0.3. A size of 0 counts as full.
    bucketPosition += 2;
    bucketRatio = bucketSize != 0 ? static_cast<float>(bucketPosition) / static_cast<float>(bucketSize) : 1.f;
    value = bucketRatio;
  }
  if (MeterUpdate* m = Meter()) m->UpdateMeter(value);
  correct += toAdd;
  // Accuracy is credit per question asked, and toAdd may be a fraction: 3.5 correct of 4 asked
  // gives 0.875. With none asked it is 0.
  accuracy = questionsAsked > 0 ? correct / static_cast<float>(questionsAsked) : 0.f;
}

void GameUtils::Incorrect() {
  SendGameEvent(".wrongAnswer");
  ++incorrect;
  if (isPlacementTest) {
    ++placementQuestionsWrong;
    --placementLives;
    // Must follow the two changes above, as the check reads placementQuestionsWrong. It may end
    // the test and reset the placement counters, but curLives is separate and still drops below.
    CheckPlacementTest();
  }
  accuracy = questionsAsked > 0 ? correct / static_cast<float>(questionsAsked) : 0.f;
  bucketPosition = std::max(0, bucketPosition - 1);
  --curLives;
  // After the decrement curLives is the index of the heart just lost: 5 lives become 4, and icon 4
  // is the fifth.
  if (MeterUpdate* m = Meter()) m->UpdateHearts(curLives, false);
  EventManager::TriggerEvent(std::string(EventConstants::questionIncorrect));
}

// Tests run from best to worst. With 8 correct of 10 asked and 2 wrong, accuracy 0.8 passes the
// default goal of 0.75 and gives 2; a third wrong answer leaves 1 while a life remains. Backing
// out overrides the rest.
int GameUtils::GetStars() {
  if (backedOut) return 0;
  if (incorrect == 0 && accuracy > 0.99f) return 3;
  if (incorrect <= 2 && accuracy >= accuracyMidGoal) return 2;
  return curLives > 0 ? 1 : 0;
}

void GameUtils::AddHeart() {
  LoadResources();
  if (heartSound) AudioController::PlayEFX2(heartSound);
  // Passed before the increment because icons count from 0: with 3 lives, icon 3 is the fourth
  // heart and fills.
  if (MeterUpdate* m = Meter()) m->UpdateHearts(curLives, true);
  ++curLives;
}

void GameUtils::BuyItem(const std::string& itemId) {
  LoadResources();
  if (buySound) AudioController::PlayEFX2(buySound);
  Player::BuyItem(itemId);
}

void GameUtils::AddBook(const nlohmann::json& storeItem) {
  if (GameHooks::addBookToBackpack) {
    GameHooks::addBookToBackpack(storeItem);
  } else {
    Log::Warning("A book was granted but there is no backpack to put it in");
  }
}

void GameUtils::CheckPlacementTest() {
  ++placementQuestionsTotal;
  ++placementQuestions;
  // The second wrong answer ends the whole test; short of that, the third answer in a stage leads
  // back to the stage map. StartGame clears placementQuestions but not the wrong count, so
  // mistakes add up across stages.
  if (placementQuestionsWrong > 1) {
    Lumora::UI::ShellHooks::Call(GameHooks::disablePlacement);
    WipePlacementTest();
    Player::CompletePlacementTest();
  } else if (placementQuestions > 2) {
    Route("GoTo_StageSelect");
  }
}

void GameUtils::WipePlacementTest() {
  isPlacementTest = false;
  placementQuestionsTotal = 0;
  placementQuestions = 0;
  placementQuestionsWrong = 0;
  placementLives = 2;
}

std::string GameUtils::MonsterOfWorld(int world) {
  if (const World* w = WorldBank::GetWorld(world); w && !w->monster.empty()) return w->monster;
  return WorldBuilder::monster;
}

std::string GameUtils::GetCase(const std::string& input, ItemCase caseSettings) {
  auto mapped = [&](int (*fn)(int)) {
    std::string out = input;
    // Only ASCII bytes change. The bytes of a multi-byte UTF-8 letter are 0x80 or above and stay
    // whole, so "é" keeps its case.
    for (char& c : out)
      if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(fn(static_cast<unsigned char>(c)));
    return out;
  };
  switch (caseSettings) {
    case ItemCase::Upper: return mapped(::toupper);
    case ItemCase::Lower: return mapped(::tolower);
    case ItemCase::AsIs: return input;
    case ItemCase::Random: return Random::Value() > 0.5f ? mapped(::toupper) : mapped(::tolower);
  }
  return input;
}

Routine GameUtils::GameCompleteRoutine() {
  if (isPlacementTest) co_return;
  SendGameEvent(".end", true);
  EventManager::TriggerEvent(std::string(EventConstants::gameOver));
  const int stars = GetStars();
  Lumora::UI::ShellHooks::Call(GameHooks::setCompletedStars, stars);
  // Passes the change against the old result, not the total: 3 stars now and 1 before gives 2.
  if (stage) WorldBank::UpdateWorldStars(stage->worldID, stars - oldStarsEarned);
  co_await WaitSeconds{pauseGameComplete};
  Route("GoTo_GameComplete");
}

void GameUtils::GameDestroy() {
  Log::Info("Destroying Game");
  if (!isPlacementTest) {
    if (stage) Player::SaveStageProgress(stage->levelID, GetStars());
    Player::UseItems(itemsUsed);
    // Emptied so that the next stage does not report the same items again.
    itemsUsed = {};
  }
  // The dereference below needs a value, which is missing if StartGame has not run.
  if (!stageStartTime) stageStartTime = StageAttemptAPI::Now();
  StageAttemptAPI::UpdateStageAttempt(stageAttemptID, *stageStartTime, accuracy);
}

// Sets what GetStars reads rather than the stars themselves: accuracy 0 with a life left gives 1,
// and with no lives 0.
void GameUtils::CheatWin(int stars) {
  switch (stars) {
    case 3: accuracy = 1; break;
    case 2: accuracy = 0.9f; break;
    case 1: accuracy = 0; break;
    default:
      accuracy = 0;
      curLives = 0;
      break;
  }
}

bool GameUtils::TestConnection() {
  if (Lumora::UI::CurrentNetworkStatus() == ReachabilityStatus::NetVerified) {
    // Only the dialog this check showed is taken down; another screen's
    // dialog stays.
    if (retryInternet)
      if (auto* dialog = Lumora::UI::DialogOverlay::getInstance()) dialog->HideDialog();
    retryInternet = false;
    return true;
  }
  // NoConnection sets the flag, so repeated failed checks raise the dialog and the voice once
  // until the connection returns.
  if (!retryInternet) NoConnection();
  return false;
}

void GameUtils::NoConnection() {
  retryInternet = true;
  if (auto clip = FeedbackBank::GetWarning("heywhoturnedoff")) AudioController::PlayVoice(clip);
  if (auto* dialog = Lumora::UI::DialogOverlay::getInstance())
    dialog->ShowDialog("Unable to connect",
                       "An internet connection is required to play Marblemoor. We're trying to reconnect.", false, "",
                       false, "", "INFO");
}

void GameUtils::BackOut() {
  backedOut = true;
  WipePlacementTest();
}

void GameUtils::ToggleOption(Option& option, bool locked) {
  option.locked = locked;
  if (TouchArea2D* area = option.objectCollider.get()) area->SetEnabled(!locked);
  for (auto& r : option.renderers)
    if (Renderer2D* renderer = r.get()) renderer->color = locked ? Option::kLockedTint : Color{1, 1, 1, 1};
}

// The hooks read the static state when they are called instead of capturing it, so one
// installation serves later stages too.
void GameUtils::InstallHooks() {
  using Lumora::UI::ShellHooks;
  ShellHooks::currentGameType = [] { return stage ? std::string(GameTypeName(stage->gameType)) : std::string(); };
  ShellHooks::stageBackUsage = [] {
    UsageData data;
    if (stage) {
      data["world"] = static_cast<int32_t>(stage->worldID);
      data["stage"] = stage->ID;
    }
    data["questions answered"] = questionsAsked;
    data["lives left"] = curLives;
    return data;
  };
  ShellHooks::backOutOfStage = [] { BackOut(); };
  ShellHooks::isPlacementStage = [] { return isPlacementTest; };
  AudioHooks::stageInstruction = []() -> std::shared_ptr<AudioClip> { return stage ? stage->instructionAudio : nullptr; };
  Lumora::API::PlayerHooks::oldStageProgress = [] { return oldStageProgress; };
  Lumora::API::PlayerHooks::buyItem = [](const std::string& id) { BuyItem(id); };
  Lumora::API::PlayerHooks::addBook = [](const nlohmann::json& item) { AddBook(item); };
}

// The loaded sounds, the found font and the installed hooks stay as they are.
void GameUtils::Reset() {
  stage.reset();
  stageAttemptID.clear();
  stageStartTime.reset();
  questionStartTime = {};
  pauseGameComplete = 0.25f;
  accuracy = bucketRatio = correct = 0;
  accuracyMidGoal = 0.75f;
  maxLives = 5;
  curLives = incorrect = questionNumber = bucketPosition = questionsAsked = 0;
  bucketSize = 10;
  itemsUsed.clear();
  retryInternet = isLastStage = backedOut = gamePaused = isPlacementTest = false;
  oldStageProgress.reset();
  oldStarsEarned = 0;
  placementQuestionsTotal = placementQuestions = placementQuestionsWrong = 0;
  placementLives = 2;
}

}  // namespace Marblemoor
