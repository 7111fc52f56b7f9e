// Densifying arcs: evenly spaced points on every segment, the point limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vmfeat/arcden.hpp"

TEST(Arcden, SegmentsAreCutEvenlyWithinTheLimit) {
  struct Case {
    std::vector<double> xy;
    double dist;
    int limit;
    int status, nout;
  };
  const std::vector<Case> cases{
      {{0, 0, 10, 0}, 2.5, 100, 0, 5},     // 4 parts of 2.5
      {{0, 0, 10, 0}, 3, 100, 0, 5},       // 4 parts of 2.5, none longer than 3
      {{0, 0, 3, 4, 3, 4}, 1, 100, 0, 7},  // 5 parts, then a segment of length 0
      {{0, 0, 10, 0}, 0, 100, 0, 2},       // no distance: a copy
      {{0, 0, 10, 0}, 1, 10, 1, 0},        // 11 points do not fit into 10
      {{5, 5}, 1, 10, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> out(static_cast<std::size_t>(2 * c.limit));
    int nout = -1, st = -1;
    vm::ARCDEN(c.xy.data(), static_cast<int>(c.xy.size() / 2), c.dist, c.limit, out.data(), nout, st);
    EXPECT_EQ(st, c.status) << c.dist;
    if (st != 0) continue;
    EXPECT_EQ(nout, c.nout) << c.dist;
    EXPECT_EQ(out[0], c.xy[0]);
    EXPECT_EQ(out[static_cast<std::size_t>(2 * nout - 2)], c.xy[c.xy.size() - 2]);
    for (int i = 1; i < nout && c.dist > 0; ++i)
      EXPECT_LE(std::hypot(out[2 * i] - out[2 * i - 2], out[2 * i + 1] - out[2 * i - 1]), c.dist + 1e-12);
  }
}
