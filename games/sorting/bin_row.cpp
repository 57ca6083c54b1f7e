/*
 * Works out a row of bins from their number alone: the count picks gap and scales, and these with
 * the bin size give the width and places.
 */
#include "games/sorting/bin_row.h"

namespace Marblemoor {

BinRow GetTargetPositions(size_t n, platform::Vec2 binSize, const BinRow& current) {
  BinRow row;
  row.bufferSpace = current.bufferSpace;
  row.itemScale = current.itemScale;
  row.targetScale = current.targetScale;
  switch (n) {
    case 2: row.bufferSpace = 1; break;
    case 3: row.bufferSpace = 0.5f; break;
    case 4: row.bufferSpace = -0.1f; break;
    case 5: row.bufferSpace = -0.25f; break;
    case 6: row.bufferSpace = -0.3f; break;
    case 7:
      row.bufferSpace = -0.6f;
      row.itemScale = row.targetScale = 0.9f;
      break;
    case 8:
      row.bufferSpace = -0.85f;
      row.itemScale = row.targetScale = 0.8f;
      break;
    // The copied gap and scales stay, and places are still computed, so the caller can index n of
    // them.
    default: row.supported = false; break;
  }
  const float w = binSize.x, h = binSize.y, b = row.bufferSpace;
  const float count = static_cast<float>(n);
  // Three bins 2.9 wide with gap 0.5 give 9.7, and places at x -3.4, 0 and 3.4.
  row.width = n == 0 ? 0 : count * w + b * (count - 1);
  for (size_t i = 0; i < n; ++i)
    row.places.push_back({w / 2 - row.width / 2 + (w + b) * static_cast<float>(i), h / 2 - 4.5f, 0});
  return row;
}

}  // namespace Marblemoor
