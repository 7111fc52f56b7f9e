// The bin index of many arcs, built and dumped through vokdev.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// 8,193 random arcs through vokdev: each feature once, inside the cell of
// its node, nodes below 2^11, and nodes of more than 8 features above the
// leaves hold only features that straddle their midpoint.
TEST(BinIndex, DumpOfManyArcsTest) {
  constexpr int kCount = 8193;
  // The fixed seed makes each run with the same standard library build the same arcs, so a failure
  // can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1000), len(0, 60);
  std::ostringstream d;
  d << "workspace ws\ncoverage ws/c precision=double\n  tic 1 0 0\n  bnd 0 0 1000 1000\n";
  for (int i = 1; i <= kCount; ++i) {
    const double x = u(rng), y = u(rng);
    // Each end is cut off at 1000, so an arc starting at x = 990 with a length of 30 stops at 1000
    // and stays within the bnd written above.
    d << "  arc " << i << " from=1 to=2 left=1 right=1 : " << x << " " << y << ", " << std::min(1000.0, x + len(rng))
      << " " << std::min(1000.0, y + len(rng)) << "\n";
  }
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(d.str(), dir.path(), error)) << error;
  const std::string vokdev = testkit::vokdev();
  ASSERT_NE(testkit::run_program({vokdev, "bincov", dir / "ws/c", "2"}, dir).out.find("status 0"), std::string::npos);
  const std::string out = testkit::run_program({vokdev, "bindump", dir / "ws/c", "2"}, dir).out;
  std::istringstream in(out);
  std::string word;
  int kind = 0, count = 0;
  in >> word >> kind >> word >> count;
  EXPECT_EQ(kind, -47);
  EXPECT_EQ(count, kCount);
  constexpr int kDepth = 11;
  std::set<int> seen;
  int node = 0, node_count = 0, checked = 0;
  std::string line;
  // The counts were read with >>, which stops before the line break; this call takes the rest of
  // the header so that the loop starts on a whole line.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    w >> word;
    if (word == "node") {
      w >> node >> word >> word >> word >> node_count;
      ASSERT_LT(node, 1 << kDepth);
      continue;
    }
    unsigned b[4];
    int rec = 0, feature = 0;
    w >> rec >> word >> b[0] >> b[1] >> b[2] >> b[3] >> word >> feature;
    EXPECT_TRUE(seen.insert(feature).second) << "feature " << feature << " twice";
    // The node's cell, from the root down.
    int lo[2] = {0, 0}, hi[2] = {256, 256}, level = 0;
    // The bits below the leading one spell the path from node 1. Node 5 is binary 101: the 0 takes
    // the upper half in x, the 1 the lower half in y, giving x 128..256 and y 0..128. Node 1 has
    // no such bits and keeps the whole square.
    for (int bit = 31 - __builtin_clz(static_cast<unsigned>(node)) - 1; bit >= 0; --bit, ++level) {
      const int axis = level % 2, mid = (lo[axis] + hi[axis]) / 2;
      if (node >> bit & 1) hi[axis] = mid;
      else lo[axis] = mid;
    }
    EXPECT_GE(static_cast<int>(b[0]), lo[0]);
    EXPECT_GE(static_cast<int>(b[1]), lo[1]);
    EXPECT_LE(static_cast<int>(b[2]), hi[0]);
    EXPECT_LE(static_cast<int>(b[3]), hi[1]);
    // The level now equals the node's depth, so it gives the axis of the next split. Level 10
    // holds nodes 1024..2047, the leaves, which may be crowded with features of any position.
    if (node_count > 8 && level < kDepth - 1) {
      const int axis = level % 2, mid = (lo[axis] + hi[axis]) / 2;
      EXPECT_TRUE(static_cast<int>(b[axis]) <= mid && static_cast<int>(b[axis + 2]) > mid)
          << "node " << node << " feature " << feature;
      ++checked;
    }
  }
  EXPECT_EQ(static_cast<int>(seen.size()), kCount);
  // At least one crowded inner node must have been met, or the straddling check would pass without
  // testing anything.
  EXPECT_GT(checked, 0);
}

}  // namespace
