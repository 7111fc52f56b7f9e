/*
 * Checks the coordinate pipeline by calling the kernel's entries and then reading the shared state
 * in iglsta or the values handed back. The early tests build the current matrix and the window,
 * viewport and clip rectangles, and show that refused input leaves them as they were. Later ones
 * carry points from world to device units and back, in absolute and relative mode, and on to
 * raster units. The last group runs the segment and area clippers on small shapes whose results
 * can be worked out by hand. Because the state is global, several tests write its fields directly
 * before a call.
 */
#include <array>
#include <cmath>

#include "kernel_fixture.hpp"

using Transform = KernelTest;

namespace {

// The matrix is stored by columns: k[0] and k[1] take x, k[2] and k[3] take y, and k[4] and k[5]
// are the shift. With {2, 0, 0, 2, 1, 1} the point (1, 1) goes to (3, 3).
void map(float x, float y, float& ox, float& oy) {
  const vp::Matrix& k = vp::iglsta.ctm;
  ox = k[0] * x + k[2] * y + k[4];
  oy = k[1] * x + k[3] * y + k[5];
}

}  // namespace

TEST_F(Transform, DegenerateInputIsRefusedAndChangesNothing) {
  gdu_world();
  vp::MTRAN({2, 0, 0, 2, 1, 1}, 0);
  const vp::Matrix before = vp::iglsta.ctm;
  // The determinant is 1 * 0 - 0 * 0 = 0, so this matrix has no inverse and must not replace the
  // one set above.
  vp::MTRAN({1, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(vp::IERRNM(1), 7301);
  EXPECT_EQ(vp::iglsta.ctm, before);
  // A window may run backwards in x (10 to 0 gives no error), but the same edges are refused for a
  // viewport. A window only 1.0e-6 wide counts as having no width.
  struct Case {
    bool window;
    float x1, x2, y1, y2;
    int error;
  } cases[] = {{true, 0, 0, 0, 1, 5021},      {true, 0, 1, 5, 5, 5021}, {false, 10, 0, 0, 10, 5121},
               {false, 0, 10, 10, 0, 5121},   {true, 10, 0, 0, 10, 0},  {false, 0, 50, 0, 50, 0},
               {true, 0, 1.0e-6f, 0, 1, 5021}};
  for (const Case& c : cases) {
    // Copies are taken anew for each case, because the accepted cases do change the rectangles.
    const auto window = vp::iglsta.window_rect, viewport = vp::iglsta.viewport_rect;
    if (c.window) vp::WINDOW(c.x1, c.x2, c.y1, c.y2);
    else vp::VWPORT(c.x1, c.x2, c.y1, c.y2);
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2;
    if (c.error != 0) {
      EXPECT_EQ(vp::iglsta.window_rect, window);
      EXPECT_EQ(vp::iglsta.viewport_rect, viewport);
    }
  }
}

TEST_F(Transform, WindowEdgesClipTheDevice) {
  gdu_world();
  struct Case {
    float x1, x2, y1, y2;
    int error;
    std::array<float, 4> clip;  // xmax, xmin, ymax, ymin
  } cases[] = {
      {10, 80, 20, 60, 0, {80, 10, 60, 20}},
      {0, 1.0e-5f, 0, 50, 0, {1.0e-5f, 0, 50, 0}},
      // Edges given the wrong way round are a degenerate window.
      {80, 10, 20, 60, 5221, {}},
      {10, 80, 60, 60, 5221, {}},
      // A window off the device clips everything away.
      {-50, -10, 20, 60, 0, {-10, 0, 60, 20}},
  };
  for (const Case& c : cases) {
    // These marker values stand for "untouched": a refused call must leave them, and an accepted
    // one must replace all four.
    vp::iglsta.clip_rect = {1, 2, 3, 4};
    vp::EDGE(c.x1, c.x2, c.y1, c.y2);
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2;
    const std::array<float, 4> want = c.error == 0 ? c.clip : std::array<float, 4>{1, 2, 3, 4};
    EXPECT_EQ(vp::iglsta.clip_rect, want) << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2;
  }
}

TEST_F(Transform, ComposingFollowsTheMultiplyOrder) {
  // Viewing order: the new matrix applies after the current one.
  vp::MTRAN({1, 0, 0, 1, 5, 0}, 0);
  // A second argument of 0 replaces the matrix and 1 composes with it. Here x is shifted and then
  // doubled, (1 + 5) * 2 = 12.
  vp::MTRAN({2, 0, 0, 2, 0, 0}, 1);
  float x = 0, y = 0;
  map(1, 1, x, y);
  EXPECT_FLOAT_EQ(x, 12.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  // Modelling order: the new matrix applies first.
  vp::MTRAN({1, 0, 0, 1, 5, 0}, 0);
  vp::MODELT();
  // Now the doubling comes first and the shift second, so x is 1 * 2 + 5 = 7; y is 2 in either
  // order.
  vp::MTRAN({2, 0, 0, 2, 0, 0}, 1);
  map(1, 1, x, y);
  EXPECT_FLOAT_EQ(x, 7.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
}

TEST_F(Transform, PageFactorIsComposedOncePerChange) {
  vp::IGLPGU(2.0f);
  // The same factor again is no change. Were it composed twice, the scale would be 0.25 and not
  // 0.5.
  vp::IGLPGU(2.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.ctm[0], 0.5f);
  vp::iglsta.ctm = {1, 0, 0, 1, 0, 0};
  // Resetting the matrix does not reset the remembered factor. Without this call the next 2.0
  // would count as a repeat and be skipped, and the test would end at 0.25.
  vp::IGLPGU(1.0f);
  vp::iglsta.ctm = {1, 0, 0, 1, 0, 0};
  vp::IGLPGU(2.0f);
  // Each change multiplies by the reciprocal of the new factor without undoing the last one: 1/2 *
  // 1/4 = 0.125.
  vp::IGLPGU(4.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.ctm[0], 0.125f);
  EXPECT_FLOAT_EQ(vp::iglsta.ctm[3], 0.125f);
}

TEST_F(Transform, RotationTurnsAboutTheTransformedPivot) {
  vp::iglsta.angle_factor = static_cast<float>(M_PI / 180.0);
  vp::TRANSL(5, 0);
  // The pivot (0, 0) has already been shifted to (5, 0), and the turn is made about that point. A
  // turn about the plain origin would send (0, 0) to (0, 5) instead.
  vp::ROTATE(90, 90);
  float x = 0, y = 0;
  map(0, 0, x, y);
  EXPECT_NEAR(x, 5.0f, 1e-5);
  EXPECT_NEAR(y, 0.0f, 1e-5);
  map(1, 0, x, y);
  EXPECT_NEAR(x, 5.0f, 1e-5);
  EXPECT_NEAR(y, 1.0f, 1e-5);
  // Scaling about the pivot (2, 2) keeps the pivot in place.
  vp::iglsta.ctm = {1, 0, 0, 1, 0, 0};
  vp::PIVOT(2, 2);
  vp::SCALE(3, 0.5f);
  map(2, 2, x, y);
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  // Distances from the pivot are scaled: x is 2 + 1 * 3 = 5 and y is 2 + 2 * 0.5 = 3.
  map(3, 4, x, y);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_FLOAT_EQ(y, 3.0f);
}

TEST_F(Transform, WorldToDeviceAndBack) {
  open("width=150,height=100,cm=10");
  vp::INCHES();
  // With 10 device units to the centimetre, an inch is 2.54 * 10 = 25.4 of them.
  EXPECT_FLOAT_EQ(vp::iglsta.page_units, 25.4f);
  vp::TRIDNT(1);
  EXPECT_FLOAT_EQ(vp::VALOF(23), 150.0f / 25.4f);
  EXPECT_EQ(lines.back(), "DEV G 54 4 0 150 0 100");
  vp::WINDOW(0, 10, 0, 10);
  // The mapping to page units becomes 0.2x + 1 and 0.1y + 1, so the point (5, 5) lands at (2, 1.5)
  // before the factor 25.4 is applied.
  vp::VWPORT(1, 3, 1, 2);
  float dx = 0, dy = 0, x = 0, y = 0;
  vp::TRAN2(5, 5, dx, dy);
  EXPECT_FLOAT_EQ(dx, 2.0f * 25.4f);
  EXPECT_FLOAT_EQ(dy, 1.5f * 25.4f);
  vp::REVTRN(dx, dy, x, y);
  EXPECT_NEAR(x, 5.0f, 1e-4);
  EXPECT_NEAR(y, 5.0f, 1e-4);
  // The clip edges are the viewport's corners taken through the new
  // transformation: x 1 and 3 land at 1.2 and 1.6 page units.
  EXPECT_FLOAT_EQ(vp::VALOF(30), 1.2f);
  EXPECT_FLOAT_EQ(vp::VALOF(31), 1.6f);
  float g = 0;
  // A length takes the x scale of 0.2, not the y scale of 0.1, and no shift.
  vp::DS2GDU(1.0f, g);
  EXPECT_FLOAT_EQ(g, 0.2f * 25.4f);
  // Relative mode: offsets from the current position.
  vp::iglsta.positions = {0, 10, 0, 20};
  vp::iglsta.relative_mode = 1;
  // An offset drops the viewport's shift: 5 * 0.2 = 1 page unit, or 25.4 device units, is added to
  // the current x of 10.
  vp::TRAN2(5, 0, dx, dy);
  EXPECT_FLOAT_EQ(dx, 10.0f + 25.4f);
  EXPECT_FLOAT_EQ(dy, 20.0f);
  // The position is reported in absolute world units even in relative mode, so it must agree with
  // REVTRN called with the mode off. The mode itself has to survive the call.
  vp::WHERE(x, y);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  vp::iglsta.relative_mode = 0;
  float ax = 0, ay = 0;
  vp::REVTRN(10, 20, ax, ay);
  EXPECT_FLOAT_EQ(x, ax);
  EXPECT_FLOAT_EQ(y, ay);
  const std::vector<float> xs{0, 10}, ys{0, 10};
  std::vector<float> p(4);
  vp::TRAN3(2, xs, ys, p);
  EXPECT_FLOAT_EQ(p[0], 25.4f);
  // The last value is the second point's y: 0.1 * 10 + 1 = 2 page units.
  EXPECT_FLOAT_EQ(p[3], 2.0f * 25.4f);
}

TEST_F(Transform, WithoutADeviceTheResetWindowIsTheUnitSquare) {
  vp::TRIDNT(1);
  EXPECT_EQ(vp::VALOF(23), 100.0f);
  EXPECT_EQ(vp::VALOF(25), 100.0f);
  // A singular window to device combination keeps the old matrices.
  vp::NEWTRN();
  const vp::Matrix before = vp::iglsta.device_matrix;
  // Writing the fields directly goes round the checks in WINDOW and VWPORT. The scale of 1.0e-10 /
  // 1.0e30 is so small that the determinant, about 1.0e-80, is zero in single precision.
  vp::iglsta.window_rect = {1.0e30f, 0, 1.0e30f, 0};
  vp::iglsta.viewport_rect = {1.0e-10f, 0, 1.0e-10f, 0};
  vp::NEWTRN();
  EXPECT_EQ(vp::IERRNM(1), 30121);
  EXPECT_EQ(vp::iglsta.device_matrix, before);
}

TEST_F(Transform, RasterTransformationHasItsYAxisDown) {
  open();
  gdu_world();
  vp::Matrix t{};
  std::array<int, 4> r{};
  int ih = 0;
  vp::GETTRR(t, ih, r);
  EXPECT_FLOAT_EQ(t[0] * 0 + t[2] * 0 + t[4], 1.0f);
  EXPECT_FLOAT_EQ(t[1] * 0 + t[3] * 0 + t[5], 780.0f);
  EXPECT_FLOAT_EQ(t[3], -7.8f);
  EXPECT_EQ(ih, 780);
  EXPECT_EQ(r, (std::array<int, 4>{0, 0, 780, 780}));
  vp::iglsta.clip_rect = {50, 10, 40, 20};  // xmax, xmin, ymax, ymin
  vp::GETTRN(t, r);
  // The order is left, top, right, bottom with y counted downwards. At 7.8 raster units to the
  // world unit, the upper edge 40 becomes 780 - 312 = 468 and the lower edge 20 becomes 780 - 156
  // = 624.
  EXPECT_EQ(r, (std::array<int, 4>{78, 468, 390, 624}));
}

TEST_F(Transform, SegmentClipper) {
  vp::iglsta.clip_on = 1;
  vp::iglsta.clip_rect = {100, 0, 100, 0};
  struct Case {
    float x1, y1, x2, y2;
    float rx1, ry1, rx2, ry2;
    // in1 and in2 tell which end was moved to an edge, and out tells that nothing is visible. In
    // the sixth case the slope is 2.5, so the line meets x = 0 at y = 75 and y = 100 at x = 10.
    int in1, in2, out;
  } cases[] = {
      {-10, 10, -5, 50, -10, 10, -5, 50, 0, 0, 1},    // both left
      {10, 10, 150, 10, 10, 10, 100, 10, 0, 1, 0},    // point 2 cut
      {-50, 50, 50, 50, 0, 50, 50, 50, 1, 0, 0},      // point 1 cut
      {-50, -50, 150, 150, 0, 0, 100, 100, 1, 1, 0},  // both cut
      {0, 0, 100, 100, 0, 0, 100, 100, 0, 0, 0},      // on the edges: inside
      {-10, 50, 50, 200, 0, 75, 10, 100, 1, 1, 0},    // point 2 cut at the top
      {-20, 90, 20, 130, -20, 90, 20, 130, 0, 0, 1},  // passes the corner outside
  };
  for (const Case& c : cases) {
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    int in1 = -1, in2 = -1, out = -1;
    vp::CLIP2(x1, y1, x2, y2, in1, in2, out);
    EXPECT_EQ(out, c.out) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // For a rejected segment only the out flag is checked; the coordinates and the other flags are
    // not.
    if (c.out) continue;
    EXPECT_EQ(in1, c.in1);
    EXPECT_EQ(in2, c.in2);
    EXPECT_FLOAT_EQ(x1, c.rx1);
    EXPECT_FLOAT_EQ(y1, c.ry1);
    EXPECT_FLOAT_EQ(x2, c.rx2);
    EXPECT_FLOAT_EQ(y2, c.ry2);
  }
  // Off, or on a device that clips, nothing changes.
  for (int mode = 0; mode < 2; ++mode) {
    vp::iglsta.clip_on = mode == 0 ? 0 : 1;
    // The first pass has clipping off; the second has it on but leaves it to the device. Otherwise
    // this line would be cut to 0 and 100.
    vp::iglsta.device_clips = mode;
    float x1 = -50, y1 = 50, x2 = 500, y2 = 50;
    int in1 = -1, in2 = -1, out = -1;
    vp::CLIP2(x1, y1, x2, y2, in1, in2, out);
    EXPECT_EQ(in1 + in2 + out, 0);
    EXPECT_EQ(x1, -50.0f);
    EXPECT_EQ(x2, 500.0f);
  }
}

TEST_F(Transform, AreaClipperKeepsOneSide) {
  struct Case {
    int idir;
    std::vector<float> x, y;
  } cases[] = {{1, {0, 10, 10, 0, 0}, {0, 0, 5, 5, 0}}, {0, {10, 10, 0, 0, 10}, {5, 10, 10, 5, 5}}};
  for (const Case& c : cases) {
    // The arrays are longer than the five points in use, since the clipper writes its result back
    // into them.
    std::vector<float> x{0, 10, 10, 0, 0, 0, 0, 0, 0, 0}, y{0, 0, 10, 10, 0, 0, 0, 0, 0, 0};
    int n = 5;
    // Direction 1 keeps the part below the cut and 0 the part above. The kept ring may start at a
    // crossing, as (10, 5) does for direction 0, and is closed on its own first point.
    vp::CLIPAN(n, x, y, 5.0f, c.idir);
    ASSERT_EQ(n, 5);
    x.resize(5);
    y.resize(5);
    EXPECT_EQ(x, c.x) << c.idir;
    EXPECT_EQ(y, c.y) << c.idir;
  }
  // Wholly on the other side: nothing is left.
  std::vector<float> x{0, 10, 10, 0, 0}, y{6, 6, 10, 10, 6};
  int n = 5;
  vp::CLIPAN(n, x, y, 5.0f, 1);
  // An empty result is reported by a count of zero and is not an error.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(vp::IERRNM(1), 0);
}

TEST_F(Transform, AreaClipperOverflowLeavesTheArea) {
  // A comb of 3000 teeth gives more than 5000 vertices.
  std::vector<float> x, y;
  for (int i = 0; i < 3000; ++i) {
    x.insert(x.end(), {static_cast<float>(2 * i), static_cast<float>(2 * i + 1)});
    y.insert(y.end(), {0.0f, 10.0f});
  }
  x.push_back(0);
  y.push_back(0);
  std::vector<float> x0 = x, y0 = y;
  int n = static_cast<int>(x.size());
  // The result would need 3001 low points and 6000 crossings, about 9000 in all. The arrays have
  // room for that, so the refusal comes from the clipper's own limit.
  x.resize(20000);
  y.resize(20000);
  vp::CLIPAN(n, x, y, 5.0f, 1);
  EXPECT_EQ(vp::IERRNM(1), 31003);
  EXPECT_EQ(n, static_cast<int>(x0.size()));
  EXPECT_TRUE(std::equal(x0.begin(), x0.end(), x.begin()));
}

TEST_F(Transform, AreaClipperKeepsLaterRingsAndTheirReturns) {
  // An outer square, a hole below the cut and a hole across it; every later
  // ring returns to the first vertex.
  std::vector<float> x{0, 10, 10, 0, 0, 2, 4, 4, 2, 2, 0, 6, 8, 8, 6, 6, 0};
  std::vector<float> y{0, 0, 10, 10, 0, 2, 2, 3, 3, 2, 0, 4, 4, 6, 6, 4, 0};
  int n = static_cast<int>(x.size());
  x.resize(64);
  y.resize(64);
  vp::CLIPAN(n, x, y, 5.0f, 1);
  EXPECT_EQ(vp::IERRNM(1), 0);
  // The count stays at 17 because each vertex above the cut is replaced by one crossing. The
  // returns to (0, 0) after the holes must stay, as they join the rings into one list.
  ASSERT_EQ(n, 17);
  x.resize(17);
  y.resize(17);
  EXPECT_EQ(x, (std::vector<float>{0, 10, 10, 0, 0, 2, 4, 4, 2, 2, 0, 6, 8, 8, 6, 6, 0}));
  EXPECT_EQ(y, (std::vector<float>{0, 0, 5, 5, 0, 2, 2, 3, 3, 2, 0, 4, 4, 5, 5, 4, 0}));
}
