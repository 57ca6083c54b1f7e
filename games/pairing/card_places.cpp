/*
 * Computes card positions from the number of pairs and the screen size alone, without keeping
 * state. CardPlaces takes rows, columns and row spacing from BoardShapeFor and the column step
 * from ColumnSpacing, then fills rows until the cards run out.
 */
#include "games/pairing/card_places.h"

#include <algorithm>
#include <array>

namespace Marblemoor {

BoardShape BoardShapeFor(int32_t pairs) {
  struct Row {
    int32_t pairs, rows, columns;
    float spacing;
  };
  static constexpr std::array<Row, 7> kTable{{{2, 2, 2, 2.75f},
                                              {3, 2, 3, 2.75f},
                                              {4, 2, 4, 2.75f},
                                              {5, 3, 4, 2},
                                              {6, 3, 4, 2},
                                              {7, 4, 4, 2},
                                              {8, 4, 4, 2}}};
  // The table is searched by pair count, not indexed, so its order is free.
  for (const Row& r : kTable)
    if (r.pairs == pairs) return {r.rows, r.columns, r.spacing};
  return {2, std::max<int32_t>(pairs, 0), 2};
}

float ColumnSpacing(float screenWidth, float screenHeight) {
  if (screenHeight <= 0) return 0;
  return (screenWidth / 1024.f) / (screenHeight / 768.f) * 2.75f;
}

std::vector<platform::Vec3> CardPlaces(int32_t pairs, float screenWidth, float screenHeight) {
  std::vector<platform::Vec3> places;
  if (pairs <= 0) return places;
  const BoardShape shape = BoardShapeFor(pairs);
  const float columnSpacing = ColumnSpacing(screenWidth, screenHeight);
  const int32_t cards = 2 * pairs;
  places.reserve(static_cast<size_t>(cards));
  for (int32_t i = 0; i < shape.rows; ++i) {
    // Five pairs make 10 cards on a 3 by 4 board: rows of 4, 4 and 2.
    const int32_t inRow = std::min(shape.columns, cards - static_cast<int32_t>(places.size()));
    const float y = -0.5f * shape.rowSpacing * static_cast<float>(shape.rows - 1) - 0.5f + shape.rowSpacing * static_cast<float>(i);
    for (int32_t j = 0; j < inRow; ++j) {
      // Centred on the cards really in the row: at spacing 2.75, two cards stand at -1.375 and
      // 1.375.
      const float x = -0.5f * columnSpacing * static_cast<float>(inRow - 1) + columnSpacing * static_cast<float>(j);
      places.push_back({x, y, 1});
    }
  }
  return places;
}

}  // namespace Marblemoor
