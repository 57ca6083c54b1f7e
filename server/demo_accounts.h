#pragma once
// Demo accounts for development and for a newcomer: a teacher, a parent
// with two children, and a class with a picture code and students with
// player codes. Created once per data folder with random passwords and
// codes (none is built in); the sign-in sheet is kept in the data folder,
// readable by its owner only, and printed at every start with --demo.
#include <filesystem>
#include <string>

#include "server/game_services.h"

namespace server {

constexpr const char* kDemoSheet = "demo-accounts.txt";

// Creates the accounts if this data folder has none yet; returns the
// sign-in sheet, or an empty text with the reason in `error`.
std::string EnsureDemoAccounts(GameServices& game, const std::filesystem::path& dataDir, std::string& error);

// A picture code of `slots` pictures: integers from 0 to 5 joined by ",".
std::string RandomPictureCode(int slots);

}  // namespace server
