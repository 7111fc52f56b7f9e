// The direction of a segment and where upright characters go round a line
// point.
#include <gtest/gtest.h>

#include "../src/text_plot_internal.hpp"

namespace {

using vp::plot_detail::upright_point;
using vp::plot_detail::UprightRules;
using vp::plot_detail::vector_angle;

TEST(TextAlongRules, VectorAngles) {
  const struct {
    double dx, dy, a;
  } cases[] = {{1, 0, 0},  {0, 1, 90},   {-1, 0, 180},  {0, -1, 270}, {0, 0, 0},
               {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}};
  for (const auto& c : cases) EXPECT_NEAR(vector_angle(c.dx, c.dy), c.a, 1e-4) << c.dx << " " << c.dy;
}

// Character 2 wide and 1 high at (10, 20).
TEST(TextAlongRules, UprightPlacement) {
  const struct {
    UprightRules rules;
    bool indexed;
    double a, x, y;
  } cases[] = {
      // Along a line, a font of the font index.
      {UprightRules::kAlong, true, 45, 9, 21},
      {UprightRules::kAlong, true, 0, 8, 21},  // no row of its own: the first row's limit
      {UprightRules::kAlong, true, 90, 8, 20 + 91.0 / 90},
      {UprightRules::kAlong, true, 180.5, 8, 20 + 0.5 / 90},  // the second row reaches to 181
      {UprightRules::kAlong, true, 225, 9, 20},
      {UprightRules::kAlong, true, 315, 10, 20.5},
      // Along a line, another font: steps down by the width.
      {UprightRules::kAlong, false, 0, 10, 20},
      {UprightRules::kAlong, false, 45, 9, 20},
      {UprightRules::kAlong, false, 135, 8, 19},
      {UprightRules::kAlong, false, 225, 9, 18},
      {UprightRules::kAlong, false, 315, 10, 19},
      // Along a vector.
      {UprightRules::kVector, true, 45, 9, 21},
      {UprightRules::kVector, true, 300, 10, 20 + 30.0 / 90},
      {UprightRules::kVector, false, 135, 8, 19.5},
      {UprightRules::kVector, false, 225, 9, 19},
      {UprightRules::kVector, false, 360, 10, 20},
  };
  for (const auto& c : cases) {
    double x = 0, y = 0;
    upright_point(c.rules, c.indexed, c.a, 10, 20, 2, 1, x, y);
    EXPECT_NEAR(x, c.x, 1e-9) << c.a << " " << c.indexed;
    EXPECT_NEAR(y, c.y, 1e-9) << c.a << " " << c.indexed;
  }
}

}  // namespace
