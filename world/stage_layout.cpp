/*
 * Lays out the unlock graph in two recursive passes and then draws its roads. Place goes down from
 * stage "1", writing unsent progress into the caller's stages and giving each node a column and a
 * provisional row. FixParentY then settles the rows from the leaves up and measures the grid.
 * MakeAllRoads is a separate step that reads the final positions, so it must follow LayOutStages.
 */
#include "world/stage_layout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "platform/log.h"

namespace Marblemoor {

namespace {

void AddOnce(std::vector<std::string>& list, const std::string& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

struct Walk {
  StageDictionary& stages;
  const UnsentProgress& unsent;
  const std::string& playerID;
  StageLayout& layout;
  // Ids between the root and the current stage only, not every stage seen: a stage with two
  // parents is walked once per path, while a loop is cut.
  std::unordered_set<std::string> onPath;

  void ApplyUnsent(Stage& stage) {
    for (const auto& [level, record] : unsent) {
      // Matched by level, not by stage id, so one record reaches each placed stage that plays that
      // level.
      if (record.playerID != playerID || record.levelID != stage.levelID) continue;
      stage.starsEarned = static_cast<int32_t>(record.starsEarned);
      stage.isMastered = record.isMastered;
      if (!record.isMastered) continue;
      for (const std::string& id : stage.unlocks)
        if (auto it = stages.find(id); it != stages.end()) it->second.unlocked = true;
    }
  }

  StageNode& Place(Stage& stage, const StageNode* parent, int32_t y) {
    ApplyUnsent(stage);
    // A second parent finds the existing node, so the stage enters the drawing order once.
    auto [it, fresh] = layout.nodes.try_emplace(stage.ID);
    StageNode& node = it->second;  // element references survive rehashing
    if (fresh) {
      node.id = stage.ID;
      layout.order.push_back(stage.ID);
    }
    if (parent) {
      AddOnce(node.parents, parent->id);
      // The longest path sets the column. If 1 unlocks 3 and 2, and 2 unlocks 3, stage 3 first
      // gets column 1 and then 2; walking on from it again moves its children right too.
      node.x = std::max(node.x, parent->x + 1);
    }
    node.y = y;
    onPath.insert(stage.ID);
    int32_t next = y;
    for (const std::string& childId : stage.unlocks) {
      auto child = stages.find(childId);
      if (child == stages.end()) continue;  // not among this world's stages
      if (onPath.count(childId)) {
        platform::Log::Warning("Stage " + stage.ID + " unlocks " + childId + ", which leads back to it; not followed");
        continue;
      }
      StageNode& c = Place(child->second, &node, next);
      // During this pass y grows to the lowest row the subtree uses, so the next sibling starts
      // below it. Three leaf children of a node at row 0 take rows 0, 1 and 2, and the node is
      // left at 2 until FixParentY.
      node.y = std::max(node.y, c.y);
      AddOnce(node.children, childId);
      next = node.y + 1;
    }
    // Taken off again so that another branch may still reach this stage.
    onPath.erase(stage.ID);
    return node;
  }

  void FixParentY(StageNode& node) {
    if (!node.children.empty()) {
      int32_t low = INT_MAX, high = 0;
      bool shared = false;
      for (const std::string& id : node.children) {
        StageNode& child = layout.nodes.at(id);
        // Children first, since the parent's row is worked out from their final rows.
        FixParentY(child);
        if (child.parents.size() < 2) {
          low = std::min(low, child.y);
          high = std::max(high, child.y);
        } else {
          shared = true;
        }
      }
      // Rows 0 to 2 put the parent at 1; rows 0 and 1 round to 0. One child with several parents
      // leaves the row from Place as it is, which also covers the case where low was never set.
      if (!shared) node.y = low + (high - low) / 2;
    }
    layout.xTotal = std::max(layout.xTotal, node.x);
    layout.yTotal = std::max(layout.yTotal, node.y);
  }
};

}  // namespace

float OpeningOffset(float preferred, float recent, float first, float lo, float hi) {
  const float recentLo = lo - recent, recentHi = hi - recent;
  const float bothLo = std::max(recentLo, lo - first), bothHi = std::min(recentHi, hi - first);
  if (bothLo <= bothHi) return std::clamp(preferred, bothLo, bothHi);
  // Only `recent` counts when both cannot fit: with lo 100, hi 500, recent 900, first 100 and
  // preferred 0 the result is -400, which puts recent at 500. The max keeps the clamp's bounds in
  // order if hi is below lo.
  return std::clamp(preferred, recentLo, std::max(recentLo, recentHi));
}

MapRect ButtonSquare(const StageNode& node, float s) {
  // With s = 160, column 1 starts at 80 + 320 = 400, so its centre is 480, the same as CellCentre
  // gives.
  return {s * 0.5f + 2.f * node.x * s, s * 0.5f + 2.f * node.y * s, s, s};
}

StageLayout LayOutStages(StageDictionary& stages, const UnsentProgress& unsent, const std::string& playerID) {
  StageLayout layout;
  auto first = stages.find("1");
  if (first == stages.end()) return layout;
  Walk walk{stages, unsent, playerID, layout, {}};
  StageNode& root = walk.Place(first->second, nullptr, 0);
  walk.FixParentY(root);
  return layout;
}

void MakeAllRoads(StageLayout& layout, const LayoutSizes& sizes) {
  const float s = sizes.buttonSize, w = sizes.roadWidth;
  for (const std::string& id : layout.order) {
    StageNode& node = layout.nodes.at(id);
    // Cleared first, so a repeated call replaces the roads instead of adding to them.
    node.roads.clear();
    if (node.children.empty()) continue;
    const float x = static_cast<float>(node.x), y = static_cast<float>(node.y);
    // From the button's centre to the right edge of its cell.
    node.roads.push_back({"roadStart: " + id, {s + s * 2 * x, s + s * 2 * y - w * 0.5f, s + w * 0.5f, w}});
    for (const std::string& childId : node.children) {
      const StageNode& child = layout.nodes.at(childId);
      if (child.y != node.y) {
        const float top = s + s * 2 * static_cast<float>(std::min(node.y, child.y)) - w * 0.5f;
        // Starts half a road width above the upper row's centre and ends at the lower row's
        // centre. From row 0 to 1 with s = 160 and w = 20, that is 150 to 480.
        const float length = s * 2 * static_cast<float>(std::abs(child.y - node.y)) + w * 0.5f;
        node.roads.push_back({"roadY: " + id + " to " + childId, {2 * s + s * 2 * x - w * 0.5f, top, w, length}});
      }
      if (child.x != node.x) {
        // One column apart the road ends at the child's centre; further
        // apart it crosses the empty cells between as well.
        const int32_t dx = std::abs(child.x - node.x);
        // From column 0 with s = 160 and w = 20 the piece starts at 310. One column on, its length
        // of 170 ends at 480; two columns on, 490 ends at 800, each the child's centre.
        const float length = static_cast<float>(2 * dx - 1) * s + w * 0.5f;
        const float top = s + s * 2 * static_cast<float>(child.y) - w * 0.5f;
        node.roads.push_back({"roadX: " + id + " to " + childId, {2 * s + s * 2 * x - w * 0.5f, top, length, w}});
      }
    }
  }
}

}  // namespace Marblemoor
