#include "games/bubble_pop/game_bubble_pop.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "game/option.h"
#include "platform/random.h"
#include "platform/usage.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;

void GameBubblePop::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  correctEffect = map.Remap(correctEffect);
  for (auto& t : bubbleTemplates) t = map.Remap(t);
}

// Scene creation: the rules' bucket waits at bucketSize until the items
// are known.
void GameBubblePop::Awake() {
  StageGame::Awake();
  GameUtils::bucketSize = bucketSize;
}

void GameBubblePop::SetQuestions(const nlohmann::json& items) {
  optionItems.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array() || items.empty()) {
    GiveUp("the level has no items");
    return;
  }
  for (const nlohmann::json& element : items) {
    std::shared_ptr<Item> item = bank->ExtractThisItem(element);
    if (!item) {
      GiveUp("an item of the level could not be read");
      return;
    }
    if (std::string lack = WhatItemLacks(*item, stage.optionContents); !lack.empty()) {
      GiveUp(lack);
      return;
    }
    optionItems.push_back(std::move(item));
  }
  bucketSize = static_cast<int32_t>(
      std::count_if(optionItems.begin(), optionItems.end(), [](const auto& item) { return item->isReal; }));
  GameUtils::bucketSize = bucketSize;
}

float GameBubblePop::ScaleFor(Vec3 start, Vec3 end, int32_t optionsOnScreen, float fallback) {
  if (optionsOnScreen <= 0) return fallback;
  return (end.x - start.x - 3) / static_cast<float>(optionsOnScreen);
}

void GameBubblePop::ComputeLayout() { optionScale = ScaleFor(startPosition, endPosition, stage.optionsOnScreen, optionScale); }

// The start: the instruction plays as soon as the demonstration shows, and
// the bubbles start once it is closed.
Routine GameBubblePop::WaitForInstructionAudio() {
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  co_await WaitForDemoClosed();
  StartRoutine(CreateBubbles());
}

Routine GameBubblePop::CreateBubbles() {
  GameUtils::StartQuestionTimer();
  if (optionItems.empty()) {
    GameComplete();
    co_return;
  }
  LaunchItemBubble(0);
  for (size_t i = 1; i < optionItems.size(); ++i) {
    co_await WaitSeconds{Random::Range(bubbleMinWait, bubbleMaxWait)};
    if (gameOver()) co_return;
    // An item whose turn falls in a pause is skipped for good.
    if (GameUtils::gamePaused) continue;
    LaunchItemBubble(i);
    if (untilNextHeart == 1) {
      CreateRecoveryHeartBubble();
      untilNextHeart = 0;
    } else if (untilNextHeart > 1) {
      --untilNextHeart;
    }
  }
  // The last bubble: every bubble, hearts too, popped or gone.
  auto allGone = [this] { return activeOptions.empty(); };
  co_await WaitUntil{allGone};
  GameComplete();
}

Option* GameBubblePop::Launch(size_t templateIndex, float flightTime) {
  if (templateIndex >= bubbleTemplates.size()) return nullptr;
  Object* tmpl = bubbleTemplates[templateIndex].get();
  if (!tmpl) return nullptr;
  const float y = Random::Range(minStartY, maxStartY);
  Object* copy = engine().Spawn(*tmpl, Vec3{startPosition.x, y, startPosition.z});
  copy->SetLocalRotation(0);
  copy->SetLocalScale({optionScale, optionScale, 1});
  Option* bubble = copy->GetComponent<Option>();
  if (!bubble) {
    engine().Destroy(copy);
    return nullptr;
  }
  copy->SetActive(true);
  const Vec3 end{endPosition.x, y, endPosition.z};
  bubble->currLerp = bubble->LocalLerpPosition(copy, end, flightTime);
  return bubble;
}

void GameBubblePop::LaunchItemBubble(size_t index) {
  // A stage without a lifespan would pop its bubbles out of sight at once.
  const float flight = stage.optionLifespan > 0 ? stage.optionLifespan : kDefaultLifespan;
  Option* bubble = Launch(0, flight);
  if (!bubble) return;
  bubble->item = optionItems[index];
  const OptionContent& c = stage.optionContents;
  bubble->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
  ArrangeFace(*bubble, look);
  Ref<GameBubblePop> self = MakeRef(this);
  if (EffectsOnClick* click = bubble->onClick.get())
    click->gameCallback.Add([self](Option& o) {
      if (GameBubblePop* g = self.get()) g->IdentifySubmission(o);
    });
  ++itemBubblesLaunched;
  activeOptions.push_back(MakeRef(bubble));
  StartRoutine(AwaitFlight(MakeRef(bubble), bubble->currLerp, false));
}

void GameBubblePop::CreateRecoveryHeartBubble() {
  Option* bubble = Launch(1, recoverHeartSpeed);
  if (!bubble) return;
  Ref<GameBubblePop> self = MakeRef(this);
  if (EffectsOnClick* click = bubble->onClick.get())
    click->gameCallback.Add([self](Option& o) {
      if (GameBubblePop* g = self.get()) g->RecoverHeart(o);
    });
  ++totalHeartsCreated;
  activeOptions.push_back(MakeRef(bubble));
  StartRoutine(AwaitFlight(MakeRef(bubble), bubble->currLerp, true));
}

// Ends with the bubble's flight; a bubble still there was not popped.
Routine GameBubblePop::AwaitFlight(Ref<Option> bubble, RoutineRef flight, bool heart) {
  co_await flight;
  Option* b = bubble.get();
  if (!b) co_return;  // popped: the tap already removed it
  if (heart) DestroyOption(*b);
  else MissedItem(*b);
}

void GameBubblePop::IdentifySubmission(Option& bubble) {
  if (gameOver() || !bubble.item) return;
  const bool correct = bubble.item->isReal;
  RecordAnswer("real", {bubble.item->ID}, correct);
  GameUtils::StartQuestionTimer();  // each tap is timed from the one before
  const Vec3 at = bubble.object().position();
  if (correct) {
    Correct();
    if (Object* fx = correctEffect.get()) engine().Spawn(*fx, at);
  } else {
    Incorrect();
  }
  DestroyOption(bubble);
}

void GameBubblePop::Correct() {
  GameUtils::NextQuestion();
  EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
  GameUtils::Correct(1);
  if (GameUtils::bucketRatio > 0.99f) GameComplete();
}

void GameBubblePop::Incorrect() {
  GameUtils::NextQuestion();
  GameUtils::Incorrect();
  if (GameUtils::curLives <= 0) {
    GameComplete();
    return;
  }
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  if (untilNextHeart == 0) untilNextHeart = waitTimeForHeart;
}

void GameBubblePop::RecoverHeart(Option& bubble) {
  if (gameOver()) return;
  // A heart is only ever launched after a wrong tap, so there is room for
  // it; the check keeps lives at the most a stage holds all the same.
  if (GameUtils::CanAddHeart()) GameUtils::AddHeart();
  DestroyOption(bubble);
  ++totalHeartsCollected;
  EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
}

void GameBubblePop::MissedItem(Option& bubble) {
  if (bubble.item && bubble.item->isReal && !gameOver()) {
    GameUtils::SendGameEvent("itemMissed");
    RecordAnswer("real", {bubble.item->ID}, false);
  }
  DestroyOption(bubble);
}

void GameBubblePop::DestroyOption(Option& bubble) {
  if (EffectsOnClick* click = bubble.onClick.get()) click->gameCallback.Clear();
  std::erase_if(activeOptions, [&](const Ref<Option>& o) { return !o || o.get() == &bubble; });
  bubble.StopRoutine(bubble.currLerp);
  engine().Destroy(&bubble.object());
}

// The end: how many hearts flew and how many were caught, then completion.
void GameBubblePop::BeforeCompletion() {
  UsageData data{{"world", static_cast<int32_t>(stage.worldID)},
                 {"stage", stage.ID},
                 {"heartsEarned", totalHeartsCollected},
                 {"heartsCreated", totalHeartsCreated}};
  engine().usage().Send("game" + std::string(GameTypeName(stage.gameType)) + ".heartsEarned", data);
}

}  // namespace Marblemoor
