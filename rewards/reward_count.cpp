/*
 * Keeps the real balance apart from the shown one so that a change can be animated. AddMarbles and
 * ReduceMarbles change the real balance at once but leave the label at the old value;
 * PlayAnimation or PlayReduceAnimation has to follow to walk the label to the new one. SyncData
 * sets both from the player's profile, without a count.
 */
#include "rewards/reward_count.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "game/game_hooks.h"
#include "rewards/completion_flags.h"
#include "service/player.h"

namespace Marblemoor {

using namespace platform;

namespace {
void StopParticles() {
  if (RewardCount::stopMarbleParticles) RewardCount::stopMarbleParticles();
}
}  // namespace

void RewardCount::Awake() {
  // The first counter to wake becomes the shared instance, and that is the one SyncData fills.
  if (!instance) instance = MakeRef(this);
  SyncData();
}

void RewardCount::OnDestroy() {
  if (instance.get() == this) instance = {};
}

void RewardCount::SyncData() {
  RewardCount* c = instance.get();
  if (!c) return;
  c->rewardAmount = Lumora::API::Player::GetMarbles();
  c->amountEarned = Lumora::API::Player::GetMarblesEarned();
  c->rewardAmountToShow = c->rewardAmount;
  c->RefreshLabel();
}

std::string RewardCount::Format(int64_t amount) {
  std::string digits = std::to_string(std::max<int64_t>(0, amount));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: for 1234567 that is
    // at i = 1 and i = 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void RewardCount::RefreshLabel() {
  if (amountText) amountText->text = Format(rewardAmountToShow);
}

void RewardCount::AddMarbles(int64_t n) {
  // Only the addition that crosses the threshold sets the flag: 240 plus 15 does, 255 plus 15 does
  // not. The test needs the old amountEarned, so it comes before the sum.
  if (amountEarned < kStoreThreshold && amountEarned + n >= kStoreThreshold) CompletionFlags::showStoreNextStageSelect = true;
  // The label takes the balance from before the addition, which leaves exactly n for the count-up.
  rewardAmountToShow = rewardAmount;
  amountEarned += n;
  RefreshLabel();
  rewardAmount += n;
}

void RewardCount::ReduceMarbles(int64_t n) {
  rewardAmountToShow = rewardAmount;
  RefreshLabel();
  rewardAmount -= n;
}

void RewardCount::PlayAnimation(float secondsToWait) { StartRoutine(CountUp(secondsToWait)); }
void RewardCount::PlayReduceAnimation() { StartRoutine(CountDown()); }

Routine RewardCount::CountUp(float wait) {
  int64_t d = rewardAmount - rewardAmountToShow;
  co_await WaitSeconds{wait};
  if (marbleSound) AudioController::PlayEFX(marbleSound);
  while (d > 0) {
    co_await WaitSeconds{0.01f};
    // Something else, such as SyncData, may have closed the gap during a wait.
    if (rewardAmountToShow == rewardAmount) {
      d = 0;
      StopParticles();
    } else if (d > 2) {
      rewardAmountToShow += 2;
      d -= 2;
      // A gap of 25 shrinks to 23, 21 and 19, and the first stop comes at 19. Later steps call it
      // again, which MoneyMoveAnimation ignores once the sparkles are not emitting.
      if (d < 20) StopParticles();
    } else {
      rewardAmountToShow += d;
      d = 0;
      StopParticles();
    }
    RefreshLabel();
  }
  AudioController::StopEFX();
  // The gap was measured before the wait, so this catches a balance that changed during the count.
  rewardAmountToShow = rewardAmount;
  RefreshLabel();
}

Routine RewardCount::CountDown() {
  int64_t d = rewardAmountToShow - rewardAmount;
  if (marbleSound) AudioController::PlayEFX(marbleSound);
  while (d > 0) {
    co_await WaitSeconds{0.01f};
    // The smaller of the two lands an odd gap exactly: 5 goes down by 2, 2 and 1.
    const int64_t step = std::min<int64_t>(2, d);
    rewardAmountToShow -= step;
    d -= step;
    RefreshLabel();
  }
  AudioController::StopEFX();
  rewardAmountToShow = rewardAmount;
  RefreshLabel();
}

}  // namespace Marblemoor
