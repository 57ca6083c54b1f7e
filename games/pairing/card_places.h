#pragma once
// Where the cards of a Pairing board stand: rows and columns by the number
// of pairs, each row centred, columns spread wider on wider screens.
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace Marblemoor {

struct BoardShape {
  int32_t rows = 2;
  int32_t columns = 2;
  float rowSpacing = 2;
};

// 2 to 8 pairs from the table; any other count: 2 rows, one column a pair,
// row spacing 2.
BoardShape BoardShapeFor(int32_t pairs);

// (width / 1024) / (height / 768) × 2.75: 2.75 on a 4:3 screen, more on
// wider ones. 0 for a screen without height.
float ColumnSpacing(float screenWidth, float screenHeight);

// The 2 × pairs places, row by row (not shuffled). Each row holds a row's
// worth of columns, or the cards still unplaced when fewer remain, centred
// on x = 0; rows go up from y = −0.5 × spacing × (rows − 1) − 0.5; z = 1.
std::vector<platform::Vec3> CardPlaces(int32_t pairs, float screenWidth, float screenHeight);

}  // namespace Marblemoor
