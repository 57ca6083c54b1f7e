/*
 * Turns the two flags into a retry loop: one step loads the stored queue, a later one sends it,
 * and the hooks set by Install move the loop on. Until Install has run, an answer clears neither
 * flag.
 */
#include "service/progress_retry.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reachability.h"
#include "service/player.h"
#include "service/player_hooks.h"

namespace Lumora::API {

namespace {

bool NetworkVerified() {
  platform::Reachability* check = platform::Reachability::Current();
  return check && check->status() == platform::ReachabilityStatus::NetVerified;
}

}  // namespace

void ProgressRetry::Install() {
  PlayerHooks::progressSent = [] { sendingStageProgress = false; };
  PlayerHooks::progressNotSent = [] { waitingForSendResponse = false; };
}

bool ProgressRetry::Step() {
  platform::Engine* engine = platform::Engine::Current();
  // Results that only other players of this device left wait for them.
  if (engine && !sendingStageProgress && Player::HasStoredProgressToSend()) {
    Player::LoadUnsentProgress();
    sendingStageProgress = true;
    waitingForSendResponse = false;
    return true;
  }
  if (sendingStageProgress && !waitingForSendResponse && NetworkVerified()) {
    // Set before the send, so an answer that arrives within the call has its cleared flag kept.
    waitingForSendResponse = true;
    platform::Log::Info("Doing It");
    Player::SendStageProgress();
  }
  return sendingStageProgress;
}

}  // namespace Lumora::API
