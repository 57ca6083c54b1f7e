/*
 * Looks up the fixed face layout of three known arts by exact name; other names give null, which
 * the caller must handle.
 */
#include "audio/characters/rig_layouts.h"

namespace Marblemoor::rig {

const FaceLayout* Face(const std::string& art) {
  static const FaceLayout tibo{198, 314, 255, 50, 27, 193};
  static const FaceLayout beaver{206, 306, 232, 36, 20, 186};
  static const FaceLayout reginald{214, 298, 298, 30, 17, 258};
  if (art == "Tibo") return &tibo;
  if (art == "Beaver") return &beaver;
  if (art == "Reginald") return &reginald;
  return nullptr;
}

}  // namespace Marblemoor::rig
