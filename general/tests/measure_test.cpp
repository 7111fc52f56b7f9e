/*
 * Checks the signed area, length, moment sums and bounding box that gen::MEASUR gives for a
 * polyline, and that it ends the run when there is no vertex. The measure helper turns a flat list
 * of x, y pairs into one call and returns the results together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "general/measure.hpp"
#include "vmbase/msg.hpp"

namespace {

struct Measured {
  double area, perimeter, sx, sy, box[4];
};

Measured measure(const std::vector<double>& p) {
  Measured m{};
  gen::MEASUR(static_cast<int>(p.size() / 2), p.data(), m.area, m.perimeter, m.sx, m.sy, m.box);
  return m;
}

struct Case {
  const char* name;
  std::vector<double> points;
  double area, perimeter, sx, sy, box[4];
};

TEST(Measur, PolylinesTest) {
  // Reversing the square negates the area and both moments but not the length. A single vertex
  // gives its own coordinates as the moments.
  const Case cases[] = {
      {"clockwise unit square", {0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, 1.0, 4.0, 3.0, 3.0, {0, 0, 1, 1}},
      {"anticlockwise unit square", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, -1.0, 4.0, -3.0, -3.0, {0, 0, 1, 1}},
      {"single vertex", {2.5, -3}, 0.0, 0.0, 2.5, -3.0, {2.5, -3, 2.5, -3}},
      {"out and back", {0, 0, 3, 4, 0, 0}, 0.0, 10.0, 0.0, 0.0, {0, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    const Measured m = measure(c.points);
    EXPECT_DOUBLE_EQ(m.area, c.area) << c.name;
    EXPECT_DOUBLE_EQ(m.perimeter, c.perimeter) << c.name;
    EXPECT_DOUBLE_EQ(m.sx, c.sx) << c.name;
    EXPECT_DOUBLE_EQ(m.sy, c.sy) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(m.box[i], c.box[i]) << c.name << " box " << i;
  }
}

// Two arcs that split a clockwise ring sum to the ring's area and moments.
TEST(Measur, SplitRingSumsToRingTest) {
  const std::vector<double> ring{0, 0, 0, 2, 3, 2, 3, 0, 0, 0};
  const Measured whole = measure(ring);
  // Both arcs hold the vertex (3, 2), so no segment is lost or counted twice.
  const Measured a = measure({0, 0, 0, 2, 3, 2});
  const Measured b = measure({3, 2, 3, 0, 0, 0});
  EXPECT_DOUBLE_EQ(a.area + b.area, whole.area);
  EXPECT_DOUBLE_EQ(whole.area, 6.0);
  // A moment is six times the area times the centroid coordinate: 6 * 6 * 1.5 = 54 for sx.
  EXPECT_DOUBLE_EQ((a.sx + b.sx) / (6 * whole.area), 1.5);
  EXPECT_DOUBLE_EQ((a.sy + b.sy) / (6 * whole.area), 1.0);
}

TEST(Measur, NoVertexEndsTheRunTest) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  double a, p, sx, sy, box[4];
  const double pt[2] = {0, 0};
  // The outputs have no starting values and are not read, as the call must throw.
  EXPECT_THROW(gen::MEASUR(0, pt, a, p, sx, sy, box), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("NPNTS LESS THAN 1 (MEASUR)"));
}

}  // namespace
