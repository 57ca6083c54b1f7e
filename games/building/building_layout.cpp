/*
 * Works out slot and tile places from numbers alone, touching no scene objects.
 */
#include "games/building/building_layout.h"

namespace Marblemoor {

using platform::Vec3;

std::optional<SlotSpacing> SpacingFor(int pieces) {
  switch (pieces) {
    case 2:
    case 3:
    case 4: return SlotSpacing{0.15f, 1};
    case 5: return SlotSpacing{0, 0.9f};
    case 6: return SlotSpacing{-0.05f, 0.85f};
    case 7: return SlotSpacing{-0.15f, 0.8f};
    case 8: return SlotSpacing{-0.25f, 0.8f};
    default: return std::nullopt;
  }
}

SlotRow SlotPositions(int pieces, float w, float h, float b) {
  SlotRow row;
  if (pieces <= 0) return row;
  // Three slots 1.9 wide with gap 0.15 give a width of 6 and centres at x = -2.05, 0 and 2.05.
  row.width = pieces * w + b * (pieces - 1);
  for (int i = 0; i < pieces; ++i) row.positions.push_back({w / 2 - row.width / 2 + (w + b) * i, h / 2 - 4.5f, 0});
  return row;
}

std::vector<Vec3> TileGrid(platform::Rect area, platform::Vec2 tile, int rows, int columns) {
  std::vector<Vec3> out;
  if (rows <= 0 || columns <= 0) return out;
  // For Building's area, with five columns and tiles 1.9 wide, x starts at -8.3 + 1.9 = -6.4 and
  // steps by 3.2 up to 6.4.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      out.push_back({area.x + tile.x + c * area.w / columns, area.y + 1.25f * tile.y + r * area.h / rows, 1});
  return out;
}

}  // namespace Marblemoor
