#pragma once
// Bubble pop: the level's items cross the screen one by one in floating
// bubbles; the child pops the ones that carry real items and lets the
// nonsense ones float away. There are no rounds: every tap is judged on its
// own. A wrong tap costs a life, and some bubbles later a recovery-heart
// bubble flies past that gives one back. Runs on the shared stage
// lifecycle with its own start, play and end.
#include <memory>
#include <vector>

#include "content/item.h"
#include "game/option_template.h"
#include "game/stage_game.h"

namespace Marblemoor {

class GameBubblePop : public platform::ComponentOf<GameBubblePop, StageGame> {
 public:
  // Flight time of an item bubble when the stage names none.
  static constexpr float kDefaultLifespan = 9;

  // Scene settings.
  platform::Ref<platform::Object> correctEffect;  // made where a right bubble was popped
  // The first for item bubbles, the second for recovery-heart bubbles.
  std::vector<platform::Ref<platform::Object>> bubbleTemplates;
  platform::Vec3 startPosition{-8, 0, 1};  // x and z used; y is drawn per bubble
  platform::Vec3 endPosition{8, 0, 1};
  float minStartY = -2.5f;
  float maxStartY = 2.5f;
  float bubbleMinWait = 1.5f;
  float bubbleMaxWait = 3.f;
  float optionScale = 2;  // replaced when play starts, by optionsOnScreen
  int32_t bucketSize = 20;  // the rules' bucket until the items are known
  float recoverHeartSpeed = 5;
  int32_t waitTimeForHeart = 10;  // item bubbles between a wrong tap and the heart
  OptionLook look;                // what the item template was built with

  // State.
  std::vector<std::shared_ptr<Item>> optionItems;  // in the service's order
  int32_t untilNextHeart = 0;                      // 0: no heart pending
  int32_t totalHeartsCreated = 0;
  int32_t totalHeartsCollected = 0;
  int32_t itemBubblesLaunched = 0;

  // What a tap on a bubble does (the bubbles' tap callbacks).
  void IdentifySubmission(Option& bubble);
  void RecoverHeart(Option& bubble);

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

  // The bubble scale that fits optionsOnScreen bubbles across the path.
  static float ScaleFor(platform::Vec3 start, platform::Vec3 end, int32_t optionsOnScreen, float fallback);

 protected:
  void Awake() override;
  void ComputeLayout() override;
  platform::Routine WaitForInstructionAudio() override;
  void BeforeCompletion() override;

 private:
  platform::Routine CreateBubbles();
  void LaunchItemBubble(size_t index);
  void CreateRecoveryHeartBubble();
  Option* Launch(size_t templateIndex, float flightTime);
  platform::Routine AwaitFlight(platform::Ref<Option> bubble, platform::RoutineRef flight, bool heart);
  void Correct();
  void Incorrect();
  void MissedItem(Option& bubble);
  void DestroyOption(Option& bubble);
  void GameComplete() { GameOver(); }
};

}  // namespace Marblemoor
