#pragma once
// Where the player profile reaches the screens and rules built above the
// service client: the top bar, the stage rules, the world select screen and
// the remembered sign-in. Each subsystem sets its hooks when it is loaded;
// an unset hook does nothing (a query answers "nothing").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/stage_progress.h"

namespace Lumora::API {

struct PlayerHooks {
  // The top bar resynchronises the shown Marbles and the backpack.
  static inline std::function<void()> forceSync;
  // The shown Marbles change at once by the amount.
  static inline std::function<void(int64_t)> addMarbles;
  // The remembered home sign-in is marked as not to be used on start.
  static inline std::function<void()> forgetRememberedSignIn;
  // World select's most recently played world goes back to 1.
  static inline std::function<void()> resetMostRecentlyPlayedWorld;
  // The level's progress before the stage being finished was played.
  static inline std::function<std::optional<StageProgress>()> oldStageProgress;
  // The stage rules' purchase (its sound, then Player::BuyItem). Unset, the
  // purchase goes to Player::BuyItem directly.
  static inline std::function<void(const std::string& itemId)> buyItem;
  // A granted book joins the backpack; the top bar shows its book marker.
  static inline std::function<void(const nlohmann::json& storeItem)> addBook;
  static inline std::function<void()> showBookMarker;
  // The service answered a purchase (the store keeps the record in step).
  static inline std::function<void(const std::string& itemId, int status, const nlohmann::json& body)> purchaseAnswered;
  // World select's retry flags: a send succeeded (no send under way any
  // more) or failed (no longer waiting for an answer, so it tries again).
  static inline std::function<void()> progressSent;
  static inline std::function<void()> progressNotSent;

  static void Reset() {
    forceSync = nullptr;
    addMarbles = nullptr;
    forgetRememberedSignIn = nullptr;
    resetMostRecentlyPlayedWorld = nullptr;
    oldStageProgress = nullptr;
    buyItem = nullptr;
    addBook = nullptr;
    showBookMarker = nullptr;
    purchaseAnswered = nullptr;
    progressSent = nullptr;
    progressNotSent = nullptr;
  }
};

}  // namespace Lumora::API
