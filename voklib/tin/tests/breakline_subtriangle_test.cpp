// The sub-triangles of the quintic near soft breakline sides: BRKONE (one
// side, through TROWEL) and BRKTWO (two sides meeting at a vertex, through
// CUTIN3), for each vertex order, checked against the geometry the
// sub-triangles must have rather than against the routines' own steps.
#include <gtest/gtest.h>

#include <cmath>

#include "surface_interp.hpp"

namespace {

using namespace vok;

// A clockwise triangle with z from the plane 1 + 2x + 3y and derivatives
// that differ per vertex (so that their order shows).
constexpr double kX[3] = {0, 0, 10}, kY[3] = {0, 10, 0};
double plane(double x, double y) { return 1 + 2 * x + 3 * y; }
struct Triangle {
  double z[3], pd[15];
  Triangle() {
    for (int k = 0; k < 3; ++k) {
      z[k] = plane(kX[k], kY[k]);
      for (int c = 0; c < 5; ++c) pd[5 * k + c] = 10.0 * (k + 1) + c;
    }
  }
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
double angle_between(double ax, double ay, double bx, double by) {
  return std::atan2(std::fabs(cross(ax, ay, bx, by)), ax * bx + ay * by);
}
// The parameter of (X, Y) along the side from vertex I to vertex J (0-based),
// and its distance from the side's line.
double along(int i, int j, double x, double y) {
  const double dx = kX[j] - kX[i], dy = kY[j] - kY[i];
  return ((x - kX[i]) * dx + (y - kY[i]) * dy) / (dx * dx + dy * dy);
}
double off_line(int i, int j, double x, double y) {
  const double dx = kX[j] - kX[i], dy = kY[j] - kY[i];
  return cross(dx, dy, x - kX[i], y - kY[i]) / std::hypot(dx, dy);
}
// True when (X, Y) lies inside the triangle (or on its sides, within EPS).
bool inside(const double (&x)[3], const double (&y)[3], double px, double py, double eps = 1e-9) {
  const double d = cross(x[1] - x[0], y[1] - y[0], x[2] - x[0], y[2] - y[0]);
  double s[3];
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    s[k] = cross(x[n] - x[k], y[n] - y[k], px - x[k], py - y[k]) / d;
  }
  return s[0] >= -eps && s[1] >= -eps && s[2] >= -eps;
}

TEST(BreaklineSubTriangles, OneSoftSideForEachVertexOrder) {
  const Triangle t;
  // The order puts the soft side from the new vertex 2 to the new vertex 3;
  // the point's direction from the opposite vertex is more than 10 degrees
  // from both ends of the side unless the case says otherwise.
  const struct {
    int order[3];
    double px, py;
    bool copyB, copyA;  // the new vertex 2 (B) or 3 (A) taken unchanged
  } cases[] = {
      {{1, 2, 3}, 10.0 / 3, 10.0 / 3, false, false},
      {{2, 3, 1}, 10.0 / 3, 10.0 / 3, false, false},
      {{3, 1, 2}, 10.0 / 3, 10.0 / 3, false, false},
      {{1, 2, 3}, 5, 0.5, false, true},  // 5.7 degrees from the end (10, 0)
      {{1, 2, 3}, 0.5, 5, true, false},  // 5.7 degrees from the end (0, 10)
      {{3, 1, 2}, 5, 0.5, true, false},  // 5.7 degrees from the new vertex 2, (0, 0)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.order[0] << c.order[1] << c.order[2] << " at " << c.px << " " << c.py);
    const int p1 = c.order[0] - 1, e2 = c.order[1] - 1, e3 = c.order[2] - 1;
    double xo[3], yo[3], zo[3], pdo[15];
    BRKONE(kX, kY, t.z, c.order, t.pd, c.px, c.py, xo, yo, zo, pdo);
    // The opposite vertex is kept with its own z and derivatives.
    EXPECT_EQ(xo[0], kX[p1]);
    EXPECT_EQ(yo[0], kY[p1]);
    EXPECT_EQ(zo[0], t.z[p1]);
    for (int d = 0; d < 5; ++d) EXPECT_EQ(pdo[d], t.pd[5 * p1 + d]);
    // B and A lie on the soft side, B nearer its new vertex 2, the point
    // between them as seen from the opposite vertex.
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(off_line(e2, e3, xo[k], yo[k]), 0, 1e-9);
      const double s = along(e2, e3, xo[k], yo[k]);
      EXPECT_GE(s, -1e-12);
      EXPECT_LE(s, 1 + 1e-12);
      // z and derivatives run linearly along the side: on the plane, and
      // between the ends' derivatives at the same parameter.
      EXPECT_NEAR(zo[k], plane(xo[k], yo[k]), 1e-9);
      for (int d = 0; d < 5; ++d)
        EXPECT_NEAR(pdo[5 * k + d], t.pd[5 * e2 + d] + s * (t.pd[5 * e3 + d] - t.pd[5 * e2 + d]), 1e-9);
    }
    EXPECT_LT(along(e2, e3, xo[1], yo[1]), along(e2, e3, xo[2], yo[2]));
    EXPECT_TRUE(inside(xo, yo, c.px, c.py));
    // An end within 10 degrees of the point's direction is that end itself;
    // otherwise the ray 10 degrees beside the point's direction meets the side.
    const double ux = c.px - kX[p1], uy = c.py - kY[p1];
    const struct {
      int k, end;
      bool copied;
    } ends[] = {{1, e2, c.copyB}, {2, e3, c.copyA}};
    for (const auto& e : ends) {
      if (e.copied) {
        EXPECT_EQ(xo[e.k], kX[e.end]);
        EXPECT_EQ(yo[e.k], kY[e.end]);
        for (int d = 0; d < 5; ++d) EXPECT_EQ(pdo[5 * e.k + d], t.pd[5 * e.end + d]);
      } else {
        EXPECT_NEAR(angle_between(ux, uy, xo[e.k] - kX[p1], yo[e.k] - kY[p1]), 0.17453293, 1e-7);
      }
    }
  }
}

TEST(BreaklineSubTriangles, TwoSoftSidesForEachVertexOrder) {
  const Triangle t;
  // The order puts the meeting vertex of the two soft sides first.
  const int orders[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
  for (const auto& order : orders) {
    const int v = order[0] - 1, a = order[1] - 1, b = order[2] - 1;
    // Near the meeting vertex (a tenth of the way towards the far side's
    // middle): inside the corner cut off at 0.2 of both sides, whose plane
    // is the triangle's own here.
    const double mx = (kX[a] + kX[b]) / 2, my = (kY[a] + kY[b]) / 2;
    const double nx = kX[v] + 0.1 * (mx - kX[v]), ny = kY[v] + 0.1 * (my - kY[v]);
    double xo[3], yo[3], zo[3], pdo[15], zv = 0;
    int found = 0;
    BRKTWO(kX, kY, t.z, order, t.pd, nx, ny, xo, yo, zo, pdo, found, zv);
    EXPECT_EQ(found, 1) << order[0];
    EXPECT_NEAR(zv, plane(nx, ny), 1e-9) << order[0];
    // Near the far side: a sub-triangle that holds the point, with every
    // vertex on the triangle and its z on the plane.
    const double fx = kX[v] + 0.9 * (mx - kX[v]), fy = kY[v] + 0.9 * (my - kY[v]);
    found = -1;
    BRKTWO(kX, kY, t.z, order, t.pd, fx, fy, xo, yo, zo, pdo, found, zv);
    EXPECT_EQ(found, 0) << order[0];
    EXPECT_TRUE(inside(xo, yo, fx, fy)) << order[0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(inside(kX, kY, xo[k], yo[k])) << order[0] << " vertex " << k;
      EXPECT_NEAR(zo[k], plane(xo[k], yo[k]), 1e-9) << order[0] << " vertex " << k;
    }
  }
}

}  // namespace
