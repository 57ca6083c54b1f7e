// Sign-in, the signed-in user's record and the player's own updates.
#include "server/game_services.h"
#include "server/route_support.h"

namespace server {
namespace {

using nlohmann::json;

// Names each field it sends, so a column added to UserRecord does not reach clients until it is
// listed here, and the password hash stays out. storeItemList comes from the game content and is
// the same for every user; only `items` tells what this one holds.
json UserJson(const UserRecord& user, const GameContent& content, const std::vector<OwnedItem>& items) {
  // Starts as an object because a default json value is null: a player without items gets {}
  // instead.
  json owned = json::object();
  for (const OwnedItem& item : items) owned[item.itemId] = {{"itemQuantity", item.quantity}};
  return {{"_id", user.id},
          {"username", user.username},
          {"firstName", user.firstName},
          {"lastName", user.lastName},
          {"email", user.email},
          {"avatar", user.avatar},
          {"userType", user.userType},
          {"grade", user.grade},
          {"marbleBits", {{"available", user.marblesAvailable}, {"earned", user.marblesEarned}}},
          {"placementComplete", user.placementComplete},
          {"startingWorld", user.startingWorld},
          {"storeItemList", content.storeItems},
          {"items", std::move(owned)}};
}

// The field readers are handed `res` and write the refusal themselves, so an empty result means
// the answer is already set and the handler just returns.
void Authenticate(GameServices& game, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  std::optional<std::string> username = TextField(*body, "username", res, kMaxSecretBytes);
  if (!username) return;
  std::optional<std::string> password = TextField(*body, "password", res, kMaxSecretBytes);
  if (!password) return;
  Accounts::SignInResult result = game.accounts.Authenticate(*username, *password);
  // There is no default case: a status added to SignIn needs its own reply here, or the response
  // goes out unfilled.
  switch (result.status) {
    case Accounts::SignIn::kSignedIn: ReplyJson(res, 200, {{"token", result.token}}); return;
    case Accounts::SignIn::kBusy: ReplyError(res, 503, "too many sign-ins at once; try again in a moment"); return;
    case Accounts::SignIn::kRefused: ReplyError(res, 401, "the user name or the password is not right"); return;
    case Accounts::SignIn::kSlowedDown: ReplySlowedDown(res, result.retryAfter); return;
  }
}

// One progress entry, or a refusal naming the entry.
std::optional<LevelProgress> ReadProgress(const json& entry, size_t index, Response& res) {
  if (!entry.is_object()) {
    ReplyError(res, 400, "progress entry " + std::to_string(index) + " must be an object");
    return std::nullopt;
  }
  // Only the lower bound is checked here; PutProgress decides whether the level exists by looking
  // it up in playedLevels.
  auto level = IntegerField(entry, "level", res, 0);
  if (!level) return std::nullopt;
  auto stars = IntegerField(entry, "stars", res, 0, 3);
  if (!stars) return std::nullopt;
  auto mastered = BoolField(entry, "isMastered", res);
  if (!mastered) return std::nullopt;
  // The field may be left out, but a number or null is refused, because PutProgress reads it with
  // value(), which throws when the stored type is not a string.
  if (entry.contains("playerID") && !entry["playerID"].is_string()) {
    ReplyError(res, 400, "\"playerID\" must be a text");
    return std::nullopt;
  }
  // The fields are filled by position: level, mastered, stars, which is not the order they were
  // read in.
  return LevelProgress{*level, *mastered, *stars};
}

// Stores all usable entries or none: a malformed entry ends the request before MergeProgress is
// reached, even when earlier ones were good. Entries that are merely not ours do not fail it;
// three entries with one of another player answer saved 2, skipped 1.
void PutProgress(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonBody(req, res);
  if (!body) return;
  // A lone object is taken as a list of one, which is why the body is read with JsonBody and not
  // JsonObjectBody.
  if (body->is_object()) body = json::array({*body});
  if (!body->is_array()) {
    ReplyError(res, 400, "the body must be an array of progress entries");
    return;
  }
  // Fetched once before the loop, so that all entries of a request are judged by the same content.
  auto content = game.content.Current();
  std::vector<LevelProgress> mine;
  int64_t skipped = 0;
  for (size_t i = 0; i < body->size(); ++i) {
    const json& entry = (*body)[i];
    std::optional<LevelProgress> progress = ReadProgress(entry, i, res);
    if (!progress) return;
    // A device keeps one queue for whoever plays on it: entries of another
    // player, or of a level the content no longer has, are not ours to store.
    const std::string owner = entry.value("playerID", std::string());
    // An entry without a playerID, or with an empty one, counts as the signed-in user's.
    if ((!owner.empty() && owner != user.id) || !content->playedLevels.count(progress->levelId)) {
      ++skipped;
      continue;
    }
    mine.push_back(*progress);
  }
  game.storage.MergeProgress(user.id, mine);
  ReplyJson(res, 200, {{"saved", mine.size()}, {"skipped", skipped}});
}

// Collects the whole body into `change` before writing, so one unknown key or bad value leaves the
// profile as it was, whatever the other key held.
void UpdateSelf(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  ProfileChange change;
  for (const auto& [key, value] : body->items()) {
    if (key == "startingWorld") {
      // The floor of 1 keeps the range from being empty: were LastWorldId() 0, world 1 would still
      // be accepted.
      const int64_t last = std::max<int64_t>(1, game.content.Current()->LastWorldId());
      auto world = IntegerField(*body, "startingWorld", res, 1, last);
      if (!world) return;
      change.startingWorld = static_cast<int>(*world);
    } else if (key == "placementComplete") {
      auto done = BoolField(*body, "placementComplete", res);
      if (!done) return;
      change.placementComplete = *done;
    } else {
      ReplyError(res, 400, "only \"startingWorld\" and \"placementComplete\" can be changed here");
      return;
    }
  }
  // Reached by an empty object, which passes the loop without setting anything.
  if (!change.startingWorld && !change.placementComplete) {
    ReplyError(res, 400, "nothing to change: send \"startingWorld\" or \"placementComplete\"");
    return;
  }
  game.storage.ChangeProfile(user.id, change);
  std::optional<UserRecord> now = game.storage.FindUser(user.id);
  ReplyJson(res, 200, {{"startingWorld", now->startingWorld}, {"placementComplete", now->placementComplete}});
}

// Records the report whether or not the world's levels are mastered. The `mastered` in the reply
// is worked out by WorldMastered from the player's progress, so it can be false right after a
// successful call.
void MasterWorld(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  auto worldId = PathNumber(req.matches[1], res, "world");
  if (!worldId) return;
  auto content = game.content.Current();
  const json* world = content->World(*worldId);
  if (!world) {
    ReplyError(res, 404, "no such world");
    return;
  }
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto book = TextField(*body, "bookname", res, 200);
  if (!book) return;
  game.storage.RecordWorldMastery(user.id, static_cast<int>(*worldId), *book, game.accounts.Now());
  ReplyJson(res, 200, {{"worldId", *worldId}, {"mastered", WorldMastered(*content, *world, game.ProgressOf(user))}});
}

}  // namespace

// The handlers keep a reference to `game`, which must outlive the router. Those behind
// SignedInRoute write under the id of the user they are given, never under an id from the body.
// Only sign-in is marked kHashing, as it is the route that takes a password.
void RegisterUserRoutes(Router& router, GameServices& game) {
  router.Post("/user/authenticate", [&game](const Request& req, Response& res) { Authenticate(game, req, res); },
              Router::Work::kHashing);
  router.Get("/user", SignedInRoute(game, [](GameServices& g, const UserRecord& user, const Request&, Response& res) {
               ReplyJson(res, 200, UserJson(user, *g.content.Current(), g.storage.ItemsOf(user.id)));
             }));
  router.Put("/user/progressNoResponse", SignedInRoute(game, PutProgress));
  router.Put("/user/update/self", SignedInRoute(game, UpdateSelf));
  router.Post("/user/masterworld/{worldId}", SignedInRoute(game, MasterWorld));
}

}  // namespace server
