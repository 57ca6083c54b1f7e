// Marbles, purchases and used items. Marbles never go below 0; a refused
// purchase or use changes nothing.
#include "server/game_services.h"

namespace server {
namespace {

using nlohmann::json;

constexpr int64_t kMaxMarblesAtOnce = 100000;
constexpr int64_t kBackpackSlots = 5;

// Starts as an object so that a player without items gets {} and not null.
json ItemsJson(const std::vector<OwnedItem>& items) {
  json owned = json::object();
  for (const OwnedItem& item : items) owned[item.itemId] = {{"itemQuantity", item.quantity}};
  return owned;
}

// Reads the user again, because the record handed to a route was loaded before the change and
// would show the old balance.
json MarbleBits(GameServices& game, const std::string& userId) {
  std::optional<UserRecord> user = game.storage.FindUser(userId);
  return {{"available", user ? user->marblesAvailable : 0}, {"earned", user ? user->marblesEarned : 0}};
}

std::string EffectOf(const json& item) { return item.value("effectType", std::string()); }

void ModifyMarbles(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  // The body and field helpers are given `res`, so on an empty result the handler returns without
  // a reply of its own.
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto amount = IntegerField(*body, "marbles", res, -kMaxMarblesAtOnce, kMaxMarblesAtOnce);
  if (!amount) return;
  if (!game.storage.AddMarbles(user.id, *amount)) {
    ReplyError(res, 409, "not enough Marbles");
    return;
  }
  ReplyJson(res, 200, {{"marbleBits", MarbleBits(game, user.id)}});
}

// The backpack's rule: five slots, five more per unit of each Storage item
// held; every Health item held takes a slot per unit.
bool BackpackHasRoom(const GameContent& content, const std::vector<OwnedItem>& owned) {
  // The Storage bonus follows the item's effectQuantity, not the number held: a quantity of 2
  // raises the limit from 5 to 15. There is room only while size is below the limit, so 5 Health
  // units in 5 slots are full.
  int64_t limit = kBackpackSlots, size = 0;
  for (const OwnedItem& held : owned) {
    const json* item = content.StoreItem(held.itemId);
    // An owned item that the content no longer lists neither takes nor adds slots.
    if (!item) continue;
    const std::string effect = EffectOf(*item);
    if (effect == "Storage") limit += kBackpackSlots * item->value("effectQuantity", int64_t{0});
    if (effect == "Health") size += held.quantity;
  }
  return size < limit;
}

void BuyItem(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto itemId = TextField(*body, "itemId", res, 200);
  if (!itemId) return;
  // Held in a local for the whole purchase, since `item` points into this content and the check
  // below reads it too.
  auto content = game.content.Current();
  const json* item = content->StoreItem(*itemId);
  if (!item) {
    ReplyError(res, 404, "no such store item");
    return;
  }
  const PlayerProgress progress = game.ProgressOf(user);
  const std::string effect = EffectOf(*item);
  const bool book = effect == "Book";
  const bool granted = book && BookGranted(*item, *content, progress);
  const int64_t fromWorld = item->value("worldUnlocked", int64_t{1});
  // A granted book costs 0 and so passes the balance test even with no Marbles.
  const int64_t cost = granted ? 0 : item->value("cost", int64_t{0});
  // Books are not bound to an open world; other items are, and count as world 1 when they name
  // none.
  const bool worldOpen = book || fromWorld <= HighestOpenWorld(*content, progress);
  // Purchase hands this check the balance and the items held, so the decision does not rest on the
  // `user` record loaded earlier. It captures locals by reference and must not be kept beyond that
  // call.
  PurchaseCheck check = [&](int64_t balance, const std::vector<OwnedItem>& owned) -> PurchaseDecision {
    const bool held = std::any_of(owned.begin(), owned.end(), [&](const OwnedItem& o) { return o.itemId == *itemId; });
    // The order of the tests picks the reason the player reads: owned, world, backpack, then
    // Marbles. Health items may be bought again and again, others once.
    if (held && effect != "Health") return {false, 0, "this item is owned already"};
    if (!worldOpen) return {false, 0, "this item is offered from world " + std::to_string(fromWorld) + " on"};
    if (effect == "Health" && !BackpackHasRoom(*content, owned)) return {false, 0, "the backpack is full"};
    if (balance < cost) return {false, 0, "not enough Marbles"};
    return {true, cost, ""};
  };
  PurchaseResult result = game.storage.Purchase(user.id, *itemId, check);
  if (!result.done) {
    ReplyError(res, 409, result.refusal);
    return;
  }
  ReplyJson(res, 200, {{"marbleBits", MarbleBits(game, user.id)}, {"items", ItemsJson(game.storage.ItemsOf(user.id))}});
}

void UseItems(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  // A missing "itemsUsed" becomes null here and is refused as not being an array.
  const json list = body->value("itemsUsed", json());
  if (!list.is_array() || list.size() > 1000) {
    ReplyError(res, 400, "\"itemsUsed\" must be an array of item ids");
    return;
  }
  auto content = game.content.Current();
  std::vector<std::string> ids;
  // Every id is checked before anything is used, so one bad id refuses the whole list. A repeated
  // id is passed on as often as it was sent.
  for (const json& id : list) {
    if (!id.is_string()) {
      ReplyError(res, 400, "\"itemsUsed\" must be an array of item ids");
      return;
    }
    const json* item = content->StoreItem(id.get<std::string>());
    if (!item) {
      ReplyError(res, 404, "no such store item");
      return;
    }
    if (EffectOf(*item) != "Health") {
      ReplyError(res, 409, "only Health items can be used");
      return;
    }
    ids.push_back(id.get<std::string>());
  }
  // An empty list skips the storage call and answers with the items as they are.
  if (!ids.empty() && game.storage.UseItems(user.id, ids) != UseItemsResult::kDone) {
    ReplyError(res, 409, "the player does not hold these items");
    return;
  }
  ReplyJson(res, 200, {{"items", ItemsJson(game.storage.ItemsOf(user.id))}});
}

}  // namespace

// SignedInRoute supplies the user to each handler, so none of them works out who is calling.
void RegisterRewardRoutes(Router& router, GameServices& game) {
  router.Put("/reward/modifymarbles", SignedInRoute(game, ModifyMarbles));
  router.Put("/reward/buyitem", SignedInRoute(game, BuyItem));
  router.Put("/reward/useitems", SignedInRoute(game, UseItems));
}

}  // namespace server
