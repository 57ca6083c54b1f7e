#pragma once
// Where Matching puts its options and which receptacle each theme shows.
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace Marblemoor {

// ⌊n / 2⌋ rows (two at most) of ⌈n / 2⌉ places over the option area (lower-left corner
// and size), in row order; option k of a question stands at place k.
std::vector<platform::Vec3> MatchingGrid(platform::Rect area, platform::Vec2 option, int optionsOnScreen);

enum class Receptacle { None, Monster, Jar, Other };

struct ReceptacleLook {
  Receptacle kind = Receptacle::None;
  int sprite = -1;  // entry of answerSprites, for Other
  float scale = 1;
};

ReceptacleLook ReceptacleFor(std::string_view theme);

}  // namespace Marblemoor
