#pragma once
// Command line of marblemoor-service.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/http_limits.h"

namespace server {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                    // 0 picks a free port
  std::filesystem::path dataDir;      // holds the database
  std::filesystem::path contentDir;   // holds audio/ and sprites/
  int latencyMs = 0;                  // added to every answer
  int ioThreads = 0;                  // threads reading and writing sockets; 0: one per usable core
  int workerThreads = 0;              // threads for storage and hashing; 0: one per usable core
  int queueLimit = 1024;              // requests waiting for a worker before 503
  HttpLimits limits;
  int tokenLifetimeSeconds = 7 * 24 * 3600;  // how long a sign-in token is good for
  bool demo = false;                  // create and print the demo accounts
  std::string database;               // postgresql://...; empty: SQLite in the data folder
  std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
};

// The cores this process may run on (its affinity mask), at least one.
int UsableCores();

struct ParsedOptions {
  std::optional<ServiceOptions> options;  // empty on error or --help
  std::string error;                      // set on a bad command line
  bool help = false;
};

// Reads the arguments after the program name. Defaults for the data and
// content folders come from the environment and the build.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

// $XDG_DATA_HOME/marblemoor-service, else ~/.local/share/marblemoor-service;
// empty when neither variable is set.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultContentDir();

}  // namespace server
