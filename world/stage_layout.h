#pragma once
// The stage map's layout: stages on a grid of columns (depth along the
// unlock graph from stage "1") and rows (order of the walk), joined by
// straight road pieces. Pure data, so the map screen, its tests and its
// benchmark share one implementation.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/stage_progress.h"
#include "world/stage.h"

namespace Marblemoor {

// A rectangle in the map's content area, measured from its left and top edges.
struct MapRect {
  float left = 0, top = 0, width = 0, height = 0;
  bool operator==(const MapRect&) const = default;
};

struct RoadPiece {
  std::string name;  // "roadStart: 1", "roadX: 1 to 2", "roadY: 1 to 3"
  MapRect rect;
};

// One stage on the grid.
struct StageNode {
  std::string id;
  int32_t x = 0;  // column
  int32_t y = 0;  // row
  std::vector<std::string> children;  // unlocked stages laid out from this one, in unlock order
  std::vector<std::string> parents;   // stages this one was reached from
  std::vector<RoadPiece> roads;       // roads drawn from this stage
};

struct StageLayout {
  // Stage id -> node, for every stage reachable from stage "1".
  std::unordered_map<std::string, StageNode> nodes;
  // Ids in the order they were first reached (drawing order).
  std::vector<std::string> order;
  int32_t xTotal = 0;  // largest column in use
  int32_t yTotal = 0;  // largest row in use
  const StageNode* Find(const std::string& id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
  }
};

using StageDictionary = std::map<std::string, Stage>;
using UnsentProgress = std::map<int64_t, Lumora::API::StageProgress>;

struct LayoutSizes {
  float buttonSize = 160;  // side of a button and half the grid pitch
  float roadWidth = 20;
};

// Centre of a grid square, from the content's left and top edges.
inline float CellCentre(int32_t cell, float s) { return s + 2.f * cell * s; }
// The map's offset along one axis when it opens: `preferred`, moved as
// little as needed so that the point `recent` (map units) lands within
// [lo, hi] on the screen, and the point `first` too when both fit.
float OpeningOffset(float preferred, float recent, float first, float lo, float hi);
// The square of a button.
MapRect ButtonSquare(const StageNode& node, float s);

// Walks the graph from stage "1": applies the player's unsent progress to
// the stages it meets (their stars and mastery; a mastered record opens the
// stages it unlocks), places every stage, then re-centres each parent
// between its children. A stage that unlocks one of the stages on its own
// path (a loop in the data) is not followed again (one warning). No stage
// "1": an empty layout.
StageLayout LayOutStages(StageDictionary& stages, const UnsentProgress& unsent, const std::string& playerID);

// The road pieces from every laid-out stage with children, stored in the
// nodes' roads.
void MakeAllRoads(StageLayout& layout, const LayoutSizes& sizes);

}  // namespace Marblemoor
