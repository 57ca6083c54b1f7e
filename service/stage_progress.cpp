/*
 * Holds one level's result, tied to a player when it is constructed, and writes it as JSON.
 */
#include "service/stage_progress.h"

#include "service/player.h"

namespace Lumora::API {

// The signed-in id is copied here, so a later change of player leaves queued results with their
// owner.
StageProgress::StageProgress(int64_t levelID, bool isMastered, int64_t starsEarned, const std::string& playerID)
    : levelID(levelID), isMastered(isMastered), starsEarned(starsEarned),
      playerID(playerID.empty() ? Player::playerID : playerID) {}

nlohmann::ordered_json StageProgress::ToJSON() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["playerID"] = playerID;
  out["level"] = levelID;
  out["isMastered"] = isMastered;
  out["stars"] = starsEarned;
  return out;
}

}  // namespace Lumora::API
