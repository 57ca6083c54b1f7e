#pragma once
// The progress of one level for one player, as queued and sent to the
// service.
#include <cstdint>
#include <string>

#include "shell/json_serializable.h"

namespace Lumora::API {

class StageProgress : public UI::JsonSerializable {
 public:
  StageProgress() = default;
  // An empty player id stands for the signed-in player (Player::playerID).
  StageProgress(int64_t levelID, bool isMastered, int64_t starsEarned, const std::string& playerID = "");

  int64_t levelID = 0;
  bool isMastered = false;
  int64_t starsEarned = 0;
  std::string playerID;

  // "playerID", "level", "isMastered", "stars", in that order.
  nlohmann::ordered_json ToJSON() const override;

  bool operator==(const StageProgress& other) const {
    return levelID == other.levelID && isMastered == other.isMastered && starsEarned == other.starsEarned &&
           playerID == other.playerID;
  }
};

}  // namespace Lumora::API
