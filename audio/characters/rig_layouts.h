#pragma once
// Where the parts sit on the rigs' 512-pixel canvas: the same numbers as
// RIGS in assets/tools/art/characters.py.
#include <string>

namespace Marblemoor::rig {

struct FaceLayout {
  float leftX, rightX, eyeY;  // eye centres
  float eyeRx;                // eye half-width
  float pupil;                // pupil radius
  float eyeTop;               // top of the lids' pivot line
};

// Tibo, Beaver, Reginald; null for any other art folder.
const FaceLayout* Face(const std::string& art);

constexpr float kCanvas = 512;

}  // namespace Marblemoor::rig
