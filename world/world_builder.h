#pragma once
// The stage map's builder. Here: decoding a stage record from the service.
#include <nlohmann/json.hpp>

#include "world/stage.h"

namespace Marblemoor {

class WorldBuilder {
 public:
  // Decodes one stage object. Absent keys keep the record's defaults; a
  // value of the wrong type keeps the default and writes one warning; an
  // unknown "gameType" leaves the game type at Null and logs an error.
  // The spoken instruction is looked up among the recorded instruction
  // lines by the "instructionAudio" name.
  static Stage ExtractStage(const nlohmann::json& object);
};

}  // namespace Marblemoor
