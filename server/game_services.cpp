/*
 * Builds the parts the game routes share and registers the routes over them. StartGameServices
 * comes first, and its result must outlive the router, because the handlers keep a reference to
 * it.
 */
#include "server/game_services.h"

#include <cstdio>

namespace server {

// `accounts` uses the hash pool, so the pool must stay declared before it in the struct: members
// are built in that order.
GameServices::GameServices(Storage& store, const ServiceOptions& options, ContentLibrary::Log log)
    : storage(store),
      outboxDir(options.dataDir / "outbox"),
      content(options.contentDir, std::move(log)),
      hashPool(DefaultHashThreads(), 1000),
      accounts(store, hashPool, SystemSeconds, options.tokenLifetimeSeconds) {}

PlayerProgress GameServices::ProgressOf(const UserRecord& user) {
  return PlayerProgress::Of(storage.ProgressOf(user.id), user.startingWorld);
}

std::unique_ptr<GameServices> StartGameServices(Storage& storage, const ServiceOptions& options, std::string& error) {
  // Checked before anything is built, so the service never starts without random numbers.
  if (!InitSecrets()) {
    error = "cannot use the system's random source";
    return nullptr;
  }
  auto game = std::make_unique<GameServices>(storage, options, [](const std::string& line) {
    std::fprintf(stderr, "marblemoor-service: %s\n", line.c_str());
  });
  // The constructor only notes the folder; the file is first read here.
  if (std::string problem = game->content.Load(); !problem.empty()) {
    error = "cannot load the game content: " + problem;
    return nullptr;
  }
  return game;
}

void RegisterGameRoutes(Router& router, GameServices& game) {
  RegisterUserRoutes(router, game);
  RegisterWorldRoutes(router, game);
  RegisterAttemptRoutes(router, game);
  RegisterRewardRoutes(router, game);
  RegisterAccountRoutes(router, game);
  RegisterGroupRoutes(router, game);
  RegisterUsageRoutes(router, game);
}

}  // namespace server
