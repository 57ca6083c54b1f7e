#pragma once
// The developer flags --stage WORLD:STAGE and --player: sign a demo player
// of the reference service in and open that stage directly, or world
// select, skipping the sign-in screens. The player comes from the service's demo sign-in
// sheet (marblemoor-service --demo): the named one, else the first child.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

struct StageLaunch {
  int32_t world = 0;  // 0: open world select instead of a stage (--player)
  int32_t stage = 0;
  std::string player;                // a user name on the sheet; empty: the first child
  std::filesystem::path sheet;       // empty: the service's default data folder
  bool skipDemo = false;             // close the demonstration as soon as it shows
};

// "3:12" -> world 3, stage 12; none for anything else.
std::optional<StageLaunch> ParseStageFlag(const std::string& text);

struct DemoCredentials {
  std::string username;
  std::string code;
};
// The sign-in of a player on a demo sheet (the first child when no name
// is given); none when the sheet has no such player.
std::optional<DemoCredentials> FindDemoPlayer(const std::string& sheet, const std::string& player);
// Where the service keeps its sheet when started without --data-dir.
std::filesystem::path DefaultDemoSheet();

// Adds the component that signs in and opens the stage (or, with world 0,
// world select) to the base scene. Failures are logged as errors and leave
// the game on its first screen.
void LaunchStage(platform::Engine& engine, const StageLaunch& launch);

}  // namespace Marblemoor
