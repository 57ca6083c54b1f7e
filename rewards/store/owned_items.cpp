/*
 * Edits the player's JSON record in place, ahead of the service. Bought and Used do nothing unless
 * a record is loaded as a JSON object, and they repair or tolerate fields of the wrong kind.
 * PurchaseAnswered then settles each purchase by its status: 200 adopts the answer, 0 leaves the
 * local change standing, and other codes reload the profile.
 */
#include "rewards/store/owned_items.h"

#include "platform/log.h"
#include "rewards/reward_count.h"
#include "service/player.h"

namespace Marblemoor {

using Lumora::API::Player;
using nlohmann::json;

void OwnedItems::Bought(const std::string& itemId, int64_t cost) {
  if (!Player::_json || !Player::_json->is_object()) return;
  json& record = *Player::_json;
  // Indexing creates a missing key as null, and the check below turns null or another kind into an
  // object, so the writes that follow have something to write into.
  json& bits = record["marbleBits"];
  if (!bits.is_object()) bits = json::object();
  // A balance that is not an integer counts as 0. With 100 available and a cost of 30, 70 is
  // stored.
  const int64_t available = bits.value("available", json(0)).is_number_integer() ? bits["available"].get<int64_t>() : 0;
  bits["available"] = available - cost;
  json& items = record["items"];
  if (!items.is_object()) items = json::object();
  json& held = items[itemId];
  if (!held.is_object()) held = json::object();
  const json count = held.value("itemQuantity", json(0));
  held["itemQuantity"] = (count.is_number_integer() ? count.get<int64_t>() : 0) + 1;
}

void OwnedItems::Used(const std::string& itemId) {
  if (!Player::_json || !Player::_json->is_object()) return;
  // Looks up with find instead of indexing, so using an item that is not held adds no entry.
  auto items = Player::_json->find("items");
  if (items == Player::_json->end() || !items->is_object()) return;
  auto held = items->find(itemId);
  if (held == items->end()) return;
  const json count = held->is_object() ? held->value("itemQuantity", json(0)) : json(0);
  const int64_t left = (count.is_number_integer() ? count.get<int64_t>() : 0) - 1;
  // 2 becomes 1; a count of 1, or an unreadable one, removes the entry.
  if (left <= 0) items->erase(held);
  else (*held)["itemQuantity"] = left;
}

void OwnedItems::PurchaseAnswered(const std::string& itemId, int status, const json& body) {
  const int code = status;
  if (code == 200) {
    if (!Player::_json || !Player::_json->is_object() || !body.is_object()) return;
    // Each part is replaced whole, and only if the answer has it as an object; otherwise the local
    // part stays.
    if (auto bits = body.find("marbleBits"); bits != body.end() && bits->is_object()) (*Player::_json)["marbleBits"] = *bits;
    if (auto items = body.find("items"); items != body.end() && items->is_object()) (*Player::_json)["items"] = *items;
    // With no other purchase on its way, the counter shows the service's
    // balance (a granted book may have cost nothing, or something).
    RewardCount* counter = RewardCount::instance.get();
    // While another purchase is pending, this answer may not include its cost yet, and the counter
    // would jump back up.
    if (!counter || Player::purchasesInFlight > 0) return;
    const int64_t balance = Player::GetMarbles();
    // Reads the balance just adopted. With the counter at 70, a balance of 60 takes off 10; a
    // balance of 90 keeps 70 as the amount to show and sets 90 as the new amount before the
    // animation. Equal values leave the counter alone.
    if (balance < counter->rewardAmount) {
      counter->ReduceMarbles(counter->rewardAmount - balance);
      counter->PlayReduceAnimation();
    } else if (balance > counter->rewardAmount) {
      counter->rewardAmountToShow = counter->rewardAmount;
      counter->rewardAmount = balance;
      counter->PlayAnimation(0);
    }
    return;
  }
  if (code == 0) {
    // No answer: the purchase may or may not have reached the service; the
    // next profile load tells.
    platform::Log::Warning("The purchase of \"" + itemId + "\" got no answer; the next profile load will tell");
    return;
  }
  platform::Log::Warning("The service refused the purchase of \"" + itemId + "\" (" + std::to_string(code) +
                         "); Marbles and backpack are reloaded from the service");
  if (Player::_json) Player::Init([] {});
}

}  // namespace Marblemoor
