// Worlds, the stages of a world and the items of a level, for the
// signed-in player.
#include "server/game_services.h"

namespace server {
namespace {

using nlohmann::json;

// The routes that show every world and stage open are for grown-ups who
// look the game over, not for children's own accounts.
bool MaySeeEverything(const UserRecord& user, Response& res) {
  // The match is exact, and a user of any other type gets the 403 here. After false the reply is
  // already written, so the caller must leave res alone.
  if (user.userType == "Teacher" || user.userType == "Parent") return true;
  ReplyError(res, 403, "only a teacher or a parent can open every world");
  return false;
}

// The flag goes to WorldsText unchecked, so whoever passes true must have asked MaySeeEverything
// first. The same holds for Stages.
void Worlds(GameServices& game, const UserRecord& user, Response& res, bool everything) {
  res.status = 200;
  res.SetContent(WorldsText(*game.content.Current(), game.ProgressOf(user), everything), "application/json");
}

void Stages(GameServices& game, const UserRecord& user, const Request& req, Response& res, bool everything) {
  auto worldId = PathNumber(req.matches[1], res, "world");
  if (!worldId) return;
  std::optional<std::string> stages =
      StagesText(*game.content.Current(), *worldId, game.ProgressOf(user), everything);
  // StagesText hands back no value for a world it does not find, and that becomes the 404; any
  // text it does return goes out with 200.
  if (!stages) {
    ReplyError(res, 404, "no such world");
    return;
  }
  res.status = 200;
  res.SetContent(std::move(*stages), "application/json");
}

}  // namespace

void RegisterWorldRoutes(Router& router, GameServices& game) {
  router.Get("/world", SignedInRoute(game, [](GameServices& g, const UserRecord& user, const Request&, Response& res) {
               Worlds(g, user, res, false);
             }));
  router.Get("/world/teacher",
             SignedInRoute(game, [](GameServices& g, const UserRecord& user, const Request&, Response& res) {
               if (MaySeeEverything(user, res)) Worlds(g, user, res, true);
             }));
  router.Get("/stage/world/{worldId}",
             SignedInRoute(game, [](GameServices& g, const UserRecord& user, const Request& req, Response& res) {
               Stages(g, user, req, res, false);
             }));
  router.Get("/stage/world/{worldId}/teacher",
             SignedInRoute(game, [](GameServices& g, const UserRecord& user, const Request& req, Response& res) {
               if (MaySeeEverything(user, res)) Stages(g, user, req, res, true);
             }));
  router.Get("/item/levelId/{levelId}",
             SignedInRoute(game, [](GameServices& g, const UserRecord&, const Request& req, Response& res) {
               // The content is held in a local for the whole handler because the iterator points
               // into it, and find and end must be asked of the same object.
               auto content = g.content.Current();
               // The id is looked up as the text captured from the path, without the number
               // parsing that the stage routes do, so "07" and "7" are different keys.
               auto level = content->levelTexts.find(req.matches[1]);
               if (level == content->levelTexts.end()) {
                 ReplyError(res, 404, "no such level");
                 return;
               }
               res.status = 200;
               // The stored text is sent as it is and not moved from, unlike the stages text,
               // since it belongs to the content that later requests read.
               res.SetContent(level->second, "application/json");
             }));
}

}  // namespace server
