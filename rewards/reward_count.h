#pragma once
// The Marbles counter of the top bar: the real balance, the balance on
// screen, lifetime earnings, and the routines that count the shown balance
// up or down to the real one two Marbles at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_clip.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class RewardCount : public platform::ComponentOf<RewardCount> {
 public:
  static inline platform::Ref<RewardCount> instance;
  // Lifetime earnings at which the store opens after the next completion.
  static constexpr int64_t kStoreThreshold = 250;

  int64_t rewardAmount = 0;
  int64_t rewardAmountToShow = 0;
  int64_t amountEarned = 0;
  platform::Ref<platform::Text> amountText;
  std::shared_ptr<platform::AudioClip> marbleSound;
  // Stops the flying Marbles' particles (the completion screen's chest).
  static inline std::function<void()> stopMarbleParticles;

  // Balance and lifetime earnings from the player's profile, shown at once.
  static void SyncData();
  void AddMarbles(int64_t n);
  void ReduceMarbles(int64_t n);
  // Counts the shown balance up to the real one after a wait.
  void PlayAnimation(float secondsToWait);
  void PlayReduceAnimation();
  void RefreshLabel();
  // "1,234"; the counter never shows less than 0.
  static std::string Format(int64_t amount);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Routine CountUp(float wait);
  platform::Routine CountDown();
};

}  // namespace Marblemoor
