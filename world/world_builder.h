#pragma once
// The stage map's builder. Here: decoding a stage record from the service.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "world/stage.h"

namespace Marblemoor {

class WorldBuilder {
 public:
  // Kept between visits of the stage map (the map's own layout is in
  // world/stage_layout.h; its screen in world/stage_select/).
  static inline int32_t curWorld = 0;
  static inline int32_t placementStageIndex = 0;
  static inline nlohmann::json placementStages;  // the world's placement stage ids, or null
  static inline std::string lastStageId;
  static inline std::string mostRecentStage = "1";
  static inline std::string theme;
  static inline std::string monster;
  static inline bool worldIsInitiated = false;
  static inline nlohmann::json stagesJSON;  // null: the stages must be fetched

  // Back to the values at process start (tests, sign-out).
  static void ResetRunState() {
    curWorld = 0;
    placementStageIndex = 0;
    placementStages = nullptr;
    lastStageId.clear();
    mostRecentStage = "1";
    theme.clear();
    monster.clear();
    worldIsInitiated = false;
    stagesJSON = nullptr;
  }

  // "World ABC" for world 1, else "World " + the number.
  static std::string WorldTitle(int32_t world) {
    return world == 1 ? std::string("World ABC") : "World " + std::to_string(world);
  }

  // Decodes one stage object. Absent keys keep the record's defaults; a
  // value of the wrong type keeps the default and writes one warning; an
  // unknown "gameType" leaves the game type at Null and logs an error.
  // The spoken instruction is looked up among the recorded instruction
  // lines by the "instructionAudio" name.
  static Stage ExtractStage(const nlohmann::json& object);
};

}  // namespace Marblemoor
