// The usage log: actions the game reports ("LOGGED_IN", screen visits),
// kept for the signed-in user when a good token comes, bounded in size.
#include "server/game_services.h"

namespace server {
namespace {

constexpr size_t kMaxUsageBody = 16 * 1024;
constexpr int64_t kMaxUsageRows = 100000;

void LogAction(GameServices& game, const Request& req, Response& res) {
  if (req.body.size() > kMaxUsageBody) {
    ReplyError(res, 413, "a usage record is at most 16 KiB");
    return;
  }
  std::optional<nlohmann::json> body = JsonObjectBody(req, res);
  if (!body) return;
  auto action = TextField(*body, "action", res, 200);
  if (!action) return;
  if (action->empty()) {
    ReplyError(res, 400, "\"action\" must not be empty");
    return;
  }
  // The "user" the game sends along is its copy of the profile; who it is
  // comes from the token alone.
  Accounts::TokenResult caller = game.accounts.Check(RequestToken(req));
  game.storage.LogUsage(caller.user ? caller.user->id : "", *action, game.accounts.Now(), kMaxUsageRows);
  ReplyJson(res, 200, nlohmann::json::object());
}

}  // namespace

void RegisterUsageRoutes(Router& router, GameServices& game) {
  router.Post("/usage", [&game](const Request& req, Response& res) { LogAction(game, req, res); });
}

}  // namespace server
