#pragma once
// The completion screen: the stars one by one, the monster's reaction, a
// spoken line and a tune that fit the result, the Marbles earned and the
// chest, then Replay and Next. Next returns to the stage map, or to world
// select when the world has just been mastered.
#include <array>
#include <memory>
#include <optional>

#include "audio/audio_controller.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/usage.h"
#include "rewards/completion/result_rules.h"
#include "rewards/completion_flags.h"
#include "shell/page_visit.h"
#include "world/world.h"

namespace Marblemoor {

class CompletedGame : public platform::ComponentOf<CompletedGame, Lumora::UI::PageVisit> {
 public:
  // Class-wide: written before the screen opens (see CompletionFlags).
  static inline int& stars = CompletionFlags::stars;
  static inline bool& showStoreNextStageSelect = CompletionFlags::showStoreNextStageSelect;

  std::array<Clip, 6> masteredMusic, tryAgainMusic;
  platform::Ref<platform::Text> info, rewardText;
  platform::Ref<platform::Object> firstStar, secondStar, thirdStar, rewardPopup, chestAnimation, replay, next;
  // The world monster's rig (shown on the card): takes the world's poses
  // and the result's trigger ("happy" or "sad").
  platform::Ref<platform::Animator> worldMonster;

  World world;
  std::optional<World> nextWorld;
  float startTime = 0;
  int64_t marblesEarned = 0;
  bool watchForClick = false;
  bool rewardCollected = false;
  bool actionTaken = false;
  bool rewardAnimationPlayed = false;
  platform::RoutineRef leaveWait;

  void GoToStageSelect();
  void GoToStageReplay();
  void Mastered();
  // The Marbles of this completion (grants the world's book when it is
  // mastered for the first time).
  int64_t CalculateReward();

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Routine Stars();
  void ShowReward();
  void OpenReward();
  platform::Routine RewardAnimation();
  platform::Routine RewardThenAction(bool leave);
  platform::Routine LeaveAfter(float seconds);
  void Leave();
  void Replay();
  platform::UsageData Usage() const;
};

}  // namespace Marblemoor
