#pragma once
// The parts the game routes share: the store, the content library, the
// password hash pool and the accounts over them.
#include <filesystem>
#include <memory>
#include <string>

#include "server/accounts.h"
#include "server/game_content.h"
#include "server/hash_pool.h"
#include "server/options.h"
#include "server/player_view.h"
#include "server/route_support.h"
#include "server/router.h"
#include "server/storage.h"

namespace server {

struct GameServices {
  GameServices(Storage& store, const ServiceOptions& options, ContentLibrary::Log log);

  Storage& storage;
  std::filesystem::path outboxDir;  // where mail to users is written instead of sent
  ContentLibrary content;
  HashPool hashPool;
  Accounts accounts;

  // The player's progress as the content rules read it.
  PlayerProgress ProgressOf(const UserRecord& user);
};

// A handler for a route that needs a signed-in user: the request is
// answered 401 before `handler` runs when the token is missing, unknown or
// expired. `handler(game, user, req, res)`.
template <typename F>
Handler SignedInRoute(GameServices& game, F handler) {
  return [&game, handler](const Request& req, Response& res) {
    if (std::optional<UserRecord> user = SignedInUser(game.accounts, req, res)) handler(game, *user, req, res);
  };
}

// Creates the shared parts and loads the game content; nothing, with the
// reason in `error`, when the content is unusable.
std::unique_ptr<GameServices> StartGameServices(Storage& storage, const ServiceOptions& options, std::string& error);

// Every route of the game: sign-in and the user, worlds, stages, items,
// stage attempts and rewards.
void RegisterGameRoutes(Router& router, GameServices& game);
void RegisterUserRoutes(Router& router, GameServices& game);
void RegisterWorldRoutes(Router& router, GameServices& game);
void RegisterAttemptRoutes(Router& router, GameServices& game);
void RegisterRewardRoutes(Router& router, GameServices& game);
void RegisterAccountRoutes(Router& router, GameServices& game);
void RegisterGroupRoutes(Router& router, GameServices& game);
void RegisterUsageRoutes(Router& router, GameServices& game);

}  // namespace server
