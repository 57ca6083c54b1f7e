#pragma once
// Where the bins of a sorting stage stand, by their number: the gap between
// bins and the scales of bins and item for 2 to 8 bins, the row's width and
// each bin's place, the row centred on x 0 with its foot at y -4.5.
#include <cstddef>
#include <vector>

#include "platform/math.h"

namespace Marblemoor {

struct BinRow {
  float bufferSpace = 0.75f;  // gap between bins (negative: they overlap)
  float itemScale = 1;
  float targetScale = 1;
  float width = 0;  // the whole row
  std::vector<platform::Vec3> places;
  bool supported = true;  // 2 to 8 bins
};

inline constexpr const char* kUnsupportedBinCount = "Number of targets is not within the 2-8 range, and unsupported";

// `current` holds the gap and scales in use; an unsupported number keeps
// them. binSize is one bin's world size.
BinRow GetTargetPositions(size_t n, platform::Vec2 binSize, const BinRow& current);

}  // namespace Marblemoor
