#pragma once
// Where Building puts its slots and tiles: the slot gap and scale by the
// number of pieces, the slot row, and the tile grid.
#include <optional>
#include <vector>

#include "platform/math.h"

namespace Marblemoor {

struct SlotSpacing {
  float bufferSpace = 0.15f;  // gap between slots (negative: they overlap their art's margins)
  float optionScale = 1;      // of slots and tiles
};

// The spacing for a word of n pieces; none outside 2 to 8.
std::optional<SlotSpacing> SpacingFor(int pieces);

struct SlotRow {
  std::vector<platform::Vec3> positions;
  float width = 0;  // the drop area's width
};

// n slots of width w and height h (unscaled) with gap b, centred on x = 0.
SlotRow SlotPositions(int pieces, float w, float h, float b);

// The tile places of a rows x columns grid over an area (lower-left corner
// and size), one tile (tileW x tileH) in from its corner, in row order.
std::vector<platform::Vec3> TileGrid(platform::Rect area, platform::Vec2 tile, int rows, int columns);

}  // namespace Marblemoor
