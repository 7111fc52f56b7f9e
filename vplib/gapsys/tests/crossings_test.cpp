// The crossings of polygon parts with a band's lines, appended to the
// crossing array: two values a crossing, the position given back past the
// last one written.
#include <gtest/gtest.h>

#include <vector>

#include "vplib/gapsys/gapsys.hpp"

namespace {

struct Case {
  const char* what;
  std::vector<double> points;
  std::vector<int> ends;
  int sub_count;
  double sub_step;
  int position;  // in
  int status, next;
};

// A triangle (0,0) (10,10) (0,10): its rising edge meets the lines 0, 2, 4,
// 6 and 8 below the band top 10 (the line y' = 10 is the top's own and is
// left out; the flat edge meets none by the half-open rule).
const std::vector<double> kTriangle{0, 0, 10, 10, 0, 10};

TEST(GapCrossings, AppendsEachPartsCrossingsWithTheLines) {
  std::vector<double> two = kTriangle;
  two.insert(two.end(), kTriangle.begin(), kTriangle.end());
  const Case cases[] = {
      {"one part", kTriangle, {3}, 1, 0, 1, 0, 11},
      {"two parts", two, {3, 6}, 1, 0, 1, 0, 21},
      {"two sub-lines a line", kTriangle, {3}, 2, 1, 1, 0, 21},
      {"appended after what is there", kTriangle, {3}, 1, 0, 11, 0, 21},
      {"a part of one point adds none", kTriangle, {1}, 1, 0, 1, 0, 1},
      {"an end past the points", kTriangle, {4}, 1, 0, 1, -1, 1},
      {"a position past the array", kTriangle, {3}, 1, 0, 1000, -1, 1000},
  };
  for (const Case& c : cases) {
    int position = 1, status = 0;
    // Start each case from the one-part triangle's array.
    vp::GAPCRS(0, 10, kTriangle.data(), 3, 2, 1, std::vector<int>{3}.data(), 1, 0, position, status);
    ASSERT_EQ(status, 0);
    position = c.position;
    vp::GAPCRS(0, 10, c.points.data(), static_cast<int>(c.points.size() / 2), 2, static_cast<int>(c.ends.size()),
               c.ends.data(), c.sub_count, c.sub_step, position, status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(position, c.next) << c.what;
  }
  vp::GAPCLR();
}

}  // namespace
