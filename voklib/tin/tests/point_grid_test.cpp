// The point grid: its size, duplicate removal and the nearest-node search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "vmbase/msg.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/tin_handles.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

struct Node {
  double x, y;
  float z;
  int type = 1;
};

// A memory TIN holding the nodes, its box around them and the tolerance.
void nodes_tin(const std::vector<Node>& nodes, double tolerance, double (&box)[4]) {
  EndTin(0);
  int h = 0, st = 0;
  NewTin("", h, 0, st);
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  int n = 0;
  for (const Node& p : nodes) {
    ++n;
    SetTinNodeXY(p.x, p.y, n);
    SetTinNodeZ(p.z, n);
    const std::int32_t aux[2] = {p.type, 0};
    PutTinAuxRecord(aux, n);
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
  SetTinItemInt(3, n);
  SetTinItemReal(7, tolerance);
}

TEST(PointGrid, SizeFollowsTheNodeCount) {
  const int cases[][2] = {{0, 1}, {1, 2}, {3, 2}, {100, 11}, {39600, 199}, {1000000, 199}};
  for (const auto& c : cases) EXPECT_EQ(PointGridSize(c[0]), c[1]) << c[0];
}

TEST(PointGrid, DuplicatesWithAndWithoutTypes) {
  struct Case {
    std::vector<Node> nodes;
    int typed, removed;
    std::vector<double> keptX;
  } cases[] = {
      // Exact copies go, typed or not.
      {{{0, 0, 1}, {5, 5, 2}, {0, 0, 3}}, 0, 1, {0, 5}},
      {{{0, 0, 1, 2}, {5, 5, 2, 2}, {0, 0, 3, 2}}, 1, 1, {0, 5}},
      // Break-line vertices half a tolerance apart both stay; mass points do not.
      {{{0, 0, 1, 2}, {0.5, 0, 2, 2}, {5, 5, 3, 1}}, 1, 0, {0, 0.5, 5}},
      {{{0, 0, 1, 1}, {0.5, 0, 2, 1}, {5, 5, 3, 1}}, 1, 1, {0, 5}},
      {{{0, 0, 1, 2}, {0.5, 0, 2, 2}, {5, 5, 3, 1}}, 0, 1, {0, 5}},
      // The tolerance box is a square: a corner within it counts.
      {{{0, 0, 1}, {0.9, 0.9, 2}, {5, 5, 3}}, 0, 1, {0, 5}},
      {{{0, 0, 1}, {1.1, 0, 2}, {5, 5, 3}}, 0, 0, {0, 1.1, 5}},
  };
  for (const Case& c : cases) {
    double box[4];
    nodes_tin(c.nodes, 1.0, box);
    SetTinItemFloat(9, -77.0f);
    SetTinItemFloat(10, 77.0f);
    INISTR(box);
    int removed = 0, count = 0;
    REMDUP(c.typed, removed, count);
    ENDSTR();
    EXPECT_EQ(removed, c.removed);
    ASSERT_EQ(count, static_cast<int>(c.keptX.size()));
    for (int i = 1; i <= count; ++i) {
      double x, y;
      GetTinNodeXY(x, y, i);
      EXPECT_EQ(x, c.keptX[static_cast<std::size_t>(i - 1)]) << i;
    }
    // The z range is taken again only when a node was dropped.
    EXPECT_EQ(TinItemFloat(9), c.removed != 0 ? 1.0f : -77.0f);
  }
}

TEST(PointGrid, NearestNodeEqualsTheNearestByScan) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<Node> nodes(2000);
  for (auto& n : nodes) n = {u(rng), u(rng) * 0.3, 0};
  double box[4];
  nodes_tin(nodes, 1e-9, box);
  INISTR(box);
  LODSTR();
  for (int q = 0; q < 300; ++q) {
    const double x = u(rng) * 1.2 - 100, y = u(rng) * 0.4 - 20;
    int index = 0;
    NEARPT(x, y, index);
    double best = 1e300;
    for (const Node& n : nodes) best = std::min(best, (n.x - x) * (n.x - x) + (n.y - y) * (n.y - y));
    ASSERT_GT(index, 0);
    const Node& got = nodes[static_cast<std::size_t>(index - 1)];
    EXPECT_EQ((got.x - x) * (got.x - x) + (got.y - y) * (got.y - y), best) << x << " " << y;
  }
  // Taken out, an entry is never found again; taken out twice, the run ends.
  int index = 0;
  NEARPT(nodes[10].x, nodes[10].y, index);
  EXPECT_EQ(index, 11);
  RMVPNT(11);
  NEARPT(nodes[10].x, nodes[10].y, index);
  EXPECT_NE(index, 11);
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(RMVPNT(11), ProcessExit);
    EXPECT_TRUE(cap.contains("Index [11] already removed (RMVPNT)."));
  }
  int found = 0;
  SERPNT(nodes[20].x, nodes[20].y, found, index);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(index, 21);
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(INSPNT(box[2] + 1, box[3], 5000), ProcessExit);
    EXPECT_TRUE(cap.contains("Point out of range of search structure (CHKPNT)."));
  }
  ENDSTR();
}

TEST(PointGrid, EmptyAndDamagedGrids) {
  double box[4];
  nodes_tin({{0, 0, 1}, {10, 10, 2}}, 0.1, box);
  INISTR(box);
  int index = 7;
  NEARPT(5, 5, index);
  EXPECT_EQ(index, 0);
  INSPNT(0, 0, 1);
  // An entry that names itself as the next of its cell.
  const std::int32_t self = 1;
  vm::MEM_Put(xystr.SAMGRD.get(), 1, &self);
  MessageCapture cap;
  ExitTrap trap;
  int found = 0;
  EXPECT_THROW(SERPNT(0, 0, found, index), ProcessExit);
  EXPECT_TRUE(cap.contains("Corrupted structure (SERDUP)."));
  ENDSTR();
  {
    ExitTrap trap2;
    int removed = 0, count = 0;
    EXPECT_THROW(REMDUP(0, removed, count), ProcessExit);
  }
  EndTin(0);
}

}  // namespace
