#include "games/matching/matching_layout.h"

#include <algorithm>

namespace Marblemoor {

std::vector<platform::Vec3> MatchingGrid(platform::Rect area, platform::Vec2 option, int n) {
  std::vector<platform::Vec3> out;
  // Two rows at most: the rows stand half the area apart.
  const int rows = std::min(2, n / 2);
  const int columns = (n + 1) / 2;
  if (rows <= 0 || columns <= 0) return out;
  // The column step divides by n / 2 as a real number: n = 5 spreads its
  // three columns over two and a half steps.
  const float step = area.w / (static_cast<float>(n) / 2);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      out.push_back({area.x + option.x + j * step, area.y + 2 * option.y + i * area.h / 2, 1});
  return out;
}

ReceptacleLook ReceptacleFor(std::string_view theme) {
  if (theme == "water") return {Receptacle::Other, 1, 1.5f};
  if (theme == "cave") return {Receptacle::Jar, -1, 1};
  if (theme == "forest") return {Receptacle::Monster, -1, 1};
  if (theme == "moor") return {Receptacle::Other, 2, 2};
  if (theme == "sky") return {Receptacle::Other, 0, 1};
  if (theme == "winter") return {Receptacle::Other, 3, 1};
  return {};
}

}  // namespace Marblemoor
