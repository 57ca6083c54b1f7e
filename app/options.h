#pragma once
// The game's command line. Every flag takes "--flag VALUE" or
// "--flag=VALUE"; numbers, names and addresses are read strictly, and
// anything not understood is an error with a message (exit status 2).
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/stage_launch.h"

namespace Marblemoor {

struct Options {
  GameSettings settings;
  std::string scenario;
  long frames = -1;  // headless: stop after this many frames (-1: no limit)
  bool accelerated = false;
  bool help = false;
  std::optional<std::string> inspectSignIn;
  std::optional<StageLaunch> stage;  // --stage WORLD:STAGE (with --demo-player, --demo-sheet)
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty: parsed
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
// An API root as given on the command line, checked: "http://" or
// "https://", a host, no spaces, query or fragment; trailing "/" removed.
std::optional<std::string> NormalizeApiRoot(const std::string& url);
void PrintUsage();

}  // namespace Marblemoor
