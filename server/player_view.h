#pragma once
// The game content as one player sees it: stars, mastery and locks of
// worlds and stages from the player's best result per level, and the rules
// that open worlds and grant books.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/game_content.h"
#include "server/records.h"

namespace server {

struct PlayerProgress {
  std::map<int64_t, LevelProgress> levels;  // by level id
  int startingWorld = 1;

  static PlayerProgress Of(const std::vector<LevelProgress>& levels, int startingWorld);
};

// Stars a stage's level holds for the player (0 to 3), and its mastery.
int64_t StageStars(const nlohmann::json& stage, const PlayerProgress& progress);
bool StageMastered(const nlohmann::json& stage, const PlayerProgress& progress);

int64_t WorldStars(const GameContent& content, int64_t worldId, const PlayerProgress& progress);
// At least two thirds of the world's stars: (totalStars / 3, rounded down) x 2.
bool WorldMastered(const GameContent& content, const nlohmann::json& world, const PlayerProgress& progress);
// The first world is open; another opens when the world before it is
// mastered or the starting world is at or beyond it.
bool WorldOpen(const GameContent& content, int64_t worldId, const PlayerProgress& progress);
// The highest open world (1 without content).
int64_t HighestOpenWorld(const GameContent& content, const PlayerProgress& progress);

// The answers as JSON text, built from the content's texts made at load.
std::string WorldsText(const GameContent& content, const PlayerProgress& progress, bool everythingOpen);
std::optional<std::string> StagesText(const GameContent& content, int64_t worldId, const PlayerProgress& progress,
                                      bool everythingOpen);

// The same as documents. The world list with "starsEarned" and "isLocked" added; with
// `everythingOpen` (the teacher routes) no world is locked.
nlohmann::json WorldsFor(const GameContent& content, const PlayerProgress& progress, bool everythingOpen);
// A world's stages with "starsEarned", "isMastered" and "isLocked". A stage
// is open when no stage of its world unlocks it (a first stage), when it is
// mastered itself, or when a mastered stage lists it in "unlocks". Nothing
// for an unknown world.
std::optional<nlohmann::json> StagesFor(const GameContent& content, int64_t worldId, const PlayerProgress& progress,
                                        bool everythingOpen);

// A book of world w comes free once the world after it is open by the
// player's own progress: world w mastered, or a starting world beyond w.
bool BookGranted(const nlohmann::json& book, const GameContent& content, const PlayerProgress& progress);

}  // namespace server
