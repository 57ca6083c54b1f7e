// Laying the stage graph out on the map's grid, and the roads between.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/world/log_lines.h"
#include "world/stage_layout.h"

namespace {

using namespace Marblemoor;
using Lumora::API::StageProgress;

// A world from "id: unlocks" pairs; stage n plays level 100 + n.
StageDictionary Graph(std::initializer_list<std::pair<const char*, std::vector<std::string>>> edges) {
  StageDictionary d;
  for (auto& [id, unlocks] : edges) {
    Stage s;
    s.ID = id;
    // Level and stage numbers differ on purpose, so code that looks up one by the other finds
    // nothing: stage 4 plays level 104.
    s.levelID = 100 + std::stoi(id);
    s.unlocks = unlocks;
    // Stage 1 is the one open stage at the start; any other that is open after the layout was
    // opened by progress.
    s.unlocked = s.ID == "1";
    d[s.ID] = s;
  }
  return d;
}

struct Cell {
  std::string id;
  int x, y;
};

void ExpectCells(const StageLayout& layout, const std::vector<Cell>& cells) {
  // The count is checked first, so a node that is missing from the expected list fails too and is
  // not passed over.
  ASSERT_EQ(layout.nodes.size(), cells.size());
  for (const Cell& c : cells) {
    const StageNode* n = layout.Find(c.id);
    ASSERT_NE(n, nullptr) << c.id;
    EXPECT_EQ(n->x, c.x) << "column of stage " << c.id;
    EXPECT_EQ(n->y, c.y) << "row of stage " << c.id;
  }
}

// The names keep the order in which the roads were made, so comparing the lists checks that order
// as well.
std::vector<std::string> RoadNames(const StageNode& n) {
  std::vector<std::string> names;
  for (auto& r : n.roads) names.push_back(r.name);
  return names;
}

// The expected rows put a parent midway between its first and last child, rounded down: children
// on rows 0 and 1 give 0, and 0 to 2 give 1. In the last case stage 12 has children on rows 10 and
// 11 and sits on 10, stage 13 has 12 and 13 and sits on 12, and stage 1, with children from row 0
// to row 12, sits on 6.
TEST(StageLayout, ColumnsAndRowsOfTheShapesOfAWorld) {
  struct Case {
    const char* name;
    StageDictionary graph;
    std::vector<Cell> cells;
    // The greatest column and row, not how many there are: a chain of three stages gives 2 and 0.
    int xTotal, yTotal;
  };
  std::vector<Case> cases{
      {"chain", Graph({{"1", {"2"}}, {"2", {"3"}}, {"3", {}}}), {{"1", 0, 0}, {"2", 1, 0}, {"3", 2, 0}}, 2, 0},
      {"fork of two", Graph({{"1", {"2", "3"}}, {"2", {}}, {"3", {}}}), {{"1", 0, 0}, {"2", 1, 0}, {"3", 1, 1}}, 1, 1},
      {"fork of three", Graph({{"1", {"2", "3", "4"}}, {"2", {}}, {"3", {}}, {"4", {}}}),
       {{"1", 0, 1}, {"2", 1, 0}, {"3", 1, 1}, {"4", 1, 2}}, 1, 2},
      // 4 is reached from 2 (column 1) and from 3 (column 2): it takes the
      // greater column, and 3, its parent with a shared child, keeps its row.
      {"merge", Graph({{"1", {"2", "3"}}, {"2", {"4"}}, {"3", {"5"}}, {"5", {"4"}}, {"4", {}}}),
       {{"1", 0, 0}, {"2", 1, 0}, {"3", 1, 1}, {"5", 2, 1}, {"4", 3, 1}}, 3, 1},
      // Forks far down the map: each parent sits between its own children.
      {"fork below row ten",
       Graph({{"1", {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}}, {"2", {}}, {"3", {}}, {"4", {}},
              {"5", {}}, {"6", {}}, {"7", {}}, {"8", {}}, {"9", {}}, {"10", {}}, {"11", {}}, {"12", {"14", "15"}},
              {"13", {"16", "17"}}, {"14", {}}, {"15", {}}, {"16", {}}, {"17", {}}}),
       {{"1", 0, 6}, {"2", 1, 0}, {"3", 1, 1}, {"4", 1, 2}, {"5", 1, 3}, {"6", 1, 4}, {"7", 1, 5}, {"8", 1, 6},
        {"9", 1, 7}, {"10", 1, 8}, {"11", 1, 9}, {"12", 1, 10}, {"13", 1, 12}, {"14", 2, 10}, {"15", 2, 11},
        {"16", 2, 12}, {"17", 2, 13}},
       2, 13},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageLayout layout = LayOutStages(c.graph, {}, "p1");
    ExpectCells(layout, c.cells);
    EXPECT_EQ(layout.xTotal, c.xTotal);
    EXPECT_EQ(layout.yTotal, c.yTotal);
  }
}

TEST(StageLayout, AStageWithTwoParentsKnowsBoth) {
  auto g = Graph({{"1", {"2", "3"}}, {"2", {"4"}}, {"3", {"4"}}, {"4", {}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  const StageNode* four = layout.Find("4");
  ASSERT_NE(four, nullptr);
  // Both parents are listed, in the order the walk meets them; they share column 1, so the child
  // is in column 2.
  EXPECT_EQ(four->parents, (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(four->x, 2);
  // The later walk (from 3, row 1) sets its row; neither parent re-centres.
  EXPECT_EQ(four->y, 1);
  EXPECT_EQ(layout.Find("2")->y, 0);
  EXPECT_EQ(layout.Find("3")->y, 1);
}

TEST(StageLayout, OnlyStagesReachableFromStageOneArePlaced) {
  // Stage 1 also names 99, which does not exist and is passed over. Stage 7 leads to 2, but
  // nothing leads to 7, so it gets no node.
  auto g = Graph({{"1", {"2", "99"}}, {"2", {}}, {"7", {"2"}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  EXPECT_EQ(layout.nodes.size(), 2u);
  EXPECT_EQ(layout.Find("7"), nullptr);
  EXPECT_EQ(layout.order, (std::vector<std::string>{"1", "2"}));

  // The walk starts from the id "1", so without that stage the layout is empty even though the
  // others are linked.
  auto none = Graph({{"2", {"3"}}, {"3", {}}});
  EXPECT_TRUE(LayOutStages(none, {}, "p1").nodes.empty());
}

TEST(StageLayout, ALoopInTheDataIsNotFollowed) {
  worldtest::LogLines log;
  // Stage 3 leads back to 1. That link is dropped with one warning, and stage 1 keeps column 0
  // instead of moving to the right of 3.
  auto g = Graph({{"1", {"2"}}, {"2", {"3"}}, {"3", {"1"}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  ExpectCells(layout, {{"1", 0, 0}, {"2", 1, 0}, {"3", 2, 0}});
  EXPECT_EQ(log.Count(platform::LogKind::Warning), 1);
}

TEST(StageLayout, UnsentProgressOfThisPlayerSetsStarsAndOpensStages) {
  auto g = Graph({{"1", {"2", "3"}}, {"2", {"4"}}, {"3", {}}, {"4", {}}});
  g["1"].starsEarned = 1;
  UnsentProgress unsent;
  // Records are keyed by level, so 101 is stage 1. Its stars go from 1 to 3 and not to 4: the
  // record's count is not added to the old one.
  unsent[101] = StageProgress(101, true, 3, "p1");   // stage 1: mastered now
  unsent[102] = StageProgress(102, false, 1, "p1");  // stage 2: one star, not mastered
  unsent[104] = StageProgress(104, true, 2, "p2");   // another player's record
  // The progress is written into the graph passed in, which is what the checks read, so the
  // returned layout is not kept.
  LayOutStages(g, unsent, "p1");
  EXPECT_EQ(g["1"].starsEarned, 3);
  EXPECT_TRUE(g["1"].isMastered);
  EXPECT_TRUE(g["2"].unlocked);
  EXPECT_TRUE(g["3"].unlocked);
  EXPECT_EQ(g["2"].starsEarned, 1);
  EXPECT_FALSE(g["2"].isMastered);
  EXPECT_FALSE(g["4"].unlocked) << "stage 2's record is not mastered";
  EXPECT_EQ(g["4"].starsEarned, 0) << "the other player's record is ignored";
}

TEST(StageLayout, RoadsOfAChain) {
  auto g = Graph({{"1", {"2"}}, {"2", {"3"}}, {"3", {}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  MakeAllRoads(layout, {});
  const StageNode& one = *layout.Find("1");
  const StageNode& two = *layout.Find("2");
  EXPECT_EQ(RoadNames(one), (std::vector<std::string>{"roadStart: 1", "roadX: 1 to 2"}));
  EXPECT_EQ(RoadNames(two), (std::vector<std::string>{"roadStart: 2", "roadX: 2 to 3"}));
  EXPECT_TRUE(layout.Find("3")->roads.empty());
  // s = 160, w = 20.
  EXPECT_EQ(one.roads[0].rect, (MapRect{160, 150, 170, 20}));
  // Cell centres lie at 160, 480 and 800, two button sizes apart. The first piece runs from 160 to
  // 330 and this one from 310 to 480, so they overlap by the road's width around the midpoint 320.
  // The top, 150, is the centre 160 less half the width.
  EXPECT_EQ(one.roads[1].rect, (MapRect{310, 150, 170, 20}));
  EXPECT_EQ(two.roads[0].rect, (MapRect{480, 150, 170, 20}));
  EXPECT_EQ(two.roads[1].rect, (MapRect{630, 150, 170, 20}));
}

TEST(StageLayout, RoadsOfAFork) {
  auto g = Graph({{"1", {"2", "3"}}, {"2", {}}, {"3", {}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  MakeAllRoads(layout, {});
  const StageNode& one = *layout.Find("1");
  // The starting piece is shared by both branches. Stage 2 is on the same row and needs one more
  // piece, while stage 3, a row down, needs one down and one across.
  ASSERT_EQ(RoadNames(one), (std::vector<std::string>{"roadStart: 1", "roadX: 1 to 2", "roadY: 1 to 3", "roadX: 1 to 3"}));
  EXPECT_EQ(one.roads[0].rect, (MapRect{160, 150, 170, 20}));
  EXPECT_EQ(one.roads[1].rect, (MapRect{310, 150, 170, 20}));
  // Runs down from 150 to 480, the centre line of stage 3's row, where the piece across covers 470
  // to 490, so the corner is filled.
  EXPECT_EQ(one.roads[2].rect, (MapRect{310, 150, 20, 330}));
  EXPECT_EQ(one.roads[3].rect, (MapRect{310, 470, 170, 20}));
  // The buttons' squares on the grid.
  EXPECT_EQ(ButtonSquare(*layout.Find("3"), 160), (MapRect{400, 400, 160, 160}));
}

TEST(StageLayout, ARoadOverSeveralColumnsReachesTheStage) {
  // 4 is two columns right of 2: the road runs on to 4's centre.
  auto g = Graph({{"1", {"2", "3"}}, {"2", {"4"}}, {"3", {"5"}}, {"5", {"4"}}, {"4", {}}});
  StageLayout layout = LayOutStages(g, {}, "p1");
  MakeAllRoads(layout, {});
  const StageNode& two = *layout.Find("2");
  const StageNode& four = *layout.Find("4");
  ASSERT_EQ(RoadNames(two), (std::vector<std::string>{"roadStart: 2", "roadY: 2 to 4", "roadX: 2 to 4"}));
  const MapRect& across = two.roads[2].rect;
  // Stage 4 is in column 3, so the road has to end at 160 + 3 * 320 = 1120. A road of one column's
  // length would stop short of it.
  EXPECT_FLOAT_EQ(across.left + across.width, CellCentre(four.x, 160));
  EXPECT_EQ(across.top, CellCentre(four.y, 160) - 10);
}

TEST(StageLayout, TheOpeningOffsetKeepsTheLastStageAndIfItFitsTheFirstOnScreen) {
  // Screen window [100, 1820]; points in map units; the result is the offset.
  struct Case {
    const char* what;
    // The first and last are offsets, the two between are map positions; a stage appears on the
    // screen at its position plus the offset.
    float preferred, recent, first, expected;
  };
  for (const Case& c : {
           Case{"both fit where preferred", 0, 600, 200, 0},
           Case{"preferred would hide the first stage", -300, 900, 200, -100},
           Case{"preferred would hide the last stage", 500, 1700, 200, 120},
           Case{"too far apart: the last stage where preferred", 290 - 3000, 3000, 200, 290 - 3000},
           Case{"too far apart, preferred beyond the right end", 500, 3000, 200, -1180},
           Case{"one stage", -50, 160, 160, -50},
       }) {
    // The window is 1720 wide. With stages at 200 and 900, -300 would put the first at -100, so
    // -100 is used and it lands on the edge at 100. Stages at 200 and 3000 cannot both fit, so the
    // last one decides: 500 would put it at 3500, and -1180 brings it back to 1820.
    SCOPED_TRACE(c.what);
    const float offset = OpeningOffset(c.preferred, c.recent, c.first, 100, 1820);
    EXPECT_FLOAT_EQ(offset, c.expected);
    // The last stage must be inside the window in every case; the first is not checked, as it may
    // be off the screen when the two are too far apart.
    EXPECT_GE(c.recent + offset, 100.f);
    EXPECT_LE(c.recent + offset, 1820.f);
  }
}

}  // namespace
