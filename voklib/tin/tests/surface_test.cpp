// Surface interpolation: the lattice layer, partial derivatives at TIN
// vertices, linear and quintic values in triangles, and the session that
// puts them behind one value routine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"
#include "surface_interp.hpp"
#include "surface_records.hpp"
#include "voklib/surface_session.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

const float ND = vm::kMissingFloat;

// Writes a lattice of ncols × nrows nodes, values given top row first.
std::string write_lattice(const std::string& name, int ncols, int nrows, double x0, double y0, double c,
                          const std::vector<float>& values) {
  int ch = 0, st = 0;
  vm::LATCRE(vm::CFStr(name), ncols, nrows, x0, y0, c, c, ch, st);
  EXPECT_EQ(st, 0);
  for (int r = 0; r < nrows; ++r) vm::LATWT(ch, 0, values.data() + static_cast<std::size_t>(r) * ncols, ncols);
  vm::LATCLS(ch, st);
  return name;
}

std::vector<TinPoint> random_points(int n, unsigned seed, double size, const std::function<double(double, double)>& f) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, size);
  std::vector<TinPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double x = u(rng), y = u(rng);
    pts.push_back({x, y, static_cast<float>(f(x, y))});
  }
  return pts;
}

class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTin(0);
    TINCLR();
    TINCLO();
    ZRESET();
  }
  void TearDown() override {
    if (zinter.method != 0) ZEND();
    ENDWRK();
    EndTin(0);
  }
  // Builds a TIN of the points, lets `change` alter it, and saves it.
  std::string save_tin(const std::string& name, const std::vector<TinPoint>& pts,
                       const std::function<void(TIN_Object*)>& change = {}) {
    TIN_Object* tin = TIN_BuildFromPoints(pts);
    EXPECT_NE(tin, nullptr);
    if (change) change(tin);
    const std::string path = tmp_.path + "/" + name;
    EXPECT_GE(TIN_SaveTin(tin, path, nullptr, 0), 0);
    TIN_CloseTin(tin);
    return path;
  }
  void open(const std::string& name, int kind, int method, float zfactor = 1.0f) {
    int st = 0;
    ZINI(vm::CFStr(name), kind, method, zfactor, st);
    ASSERT_EQ(st, 0);
  }
  tintest::TempDir tmp_;
};

// ------------------------------------------------------------ lattice layer

TEST_F(Surface, LatticeValuesAreBilinearInFullCells) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<float> v(-50, 50);
  std::vector<float> values(6 * 5);
  for (float& x : values) x = v(rng);
  open(write_lattice(tmp_.path + "/full", 6, 5, 100, 200, 10, values), 2, 3);
  std::uniform_real_distribution<double> px(100, 150), py(200, 240);
  auto node = [&](int c, int k) { return static_cast<double>(values[static_cast<std::size_t>((4 - k) * 6 + c)]); };
  for (int i = 0; i < 2000; ++i) {
    const double x = px(rng), y = py(rng);
    const int c = std::min(4, static_cast<int>((x - 100) / 10)), k = std::min(3, static_cast<int>((y - 200) / 10));
    const double fx = (x - 100 - 10 * c) / 10, fy = (y - 200 - 10 * k) / 10;
    const double want = (1 - fx) * (1 - fy) * node(c, k) + fx * (1 - fy) * node(c + 1, k) +
                        (1 - fx) * fy * node(c, k + 1) + fx * fy * node(c + 1, k + 1);
    ASSERT_NEAR(ZINT(x, y), want, 1e-4) << x << " " << y;
  }
  // Nodes, and the borders of the window, which belong to it.
  EXPECT_EQ(ZINT(110, 230), values[1 * 6 + 1]);
  EXPECT_EQ(ZINT(150, 200), values[4 * 6 + 5]);
  EXPECT_EQ(ZINT(100, 240), values[0]);
  EXPECT_EQ(ZINT(150.000001, 220), ND);
  EXPECT_EQ(ZINT(120, 199.99999), ND);
}

TEST_F(Surface, ACornerWithoutValueLeavesItsQuarterWithout) {
  // One cell, nodes a (0,10) upper left, u (10,10), b (0,0), d (10,0).
  struct Case {
    const char* missing;  // the corner without value
    double x, y;
    float want;  // ND for no value
  } cases[] = {
      {"b", 2, 3, ND}, {"b", 5, 5, ND}, {"b", 6, 3, 0},       {"b", 2, 6, 0},      {"b", 0, 7, 1},    {"b", 0, 4, ND},
      {"b", 4, 0, ND}, {"b", 7, 0, 4},  {"a", 2, 8, ND},      {"a", 2, 4, 0},      {"a", 0, 6, ND},   {"a", 0, 4, 3},
      {"u", 8, 8, ND}, {"u", 8, 4, 0},  {"u", 10, 7, ND},     {"u", 10, 2, 4},     {"d", 8, 2, ND},   {"d", 3, 3, 0},
      {"d", 10, 8, 2}, {"d", 4, 0, 3},  {"none", 5, 5, 2.5f}, {"none", 10, 10, 2}, {"none", 0, 0, 3},
  };
  for (const Case& c : cases) {
    // Values top row first: a = 1, u = 2; b = 3, d = 4.
    std::vector<float> v = {1, 2, 3, 4};
    const std::string m = c.missing;
    if (m == "a") v[0] = ND;
    if (m == "u") v[1] = ND;
    if (m == "b") v[2] = ND;
    if (m == "d") v[3] = ND;
    ZRESET();
    const std::string name = tmp_.path + "/q_" + m + std::to_string(static_cast<int>(c.x * 10 + c.y));
    open(write_lattice(name, 2, 2, 0, 0, 10, v), 2, 4);
    float want = c.want;
    if (want == 0) {
      // Elsewhere in the cell the partner on the same column line stands in.
      std::vector<float> w = {1, 2, 3, 4};
      if (m == "a") w[0] = w[2];
      if (m == "u") w[1] = w[3];
      if (m == "b") w[2] = w[0];
      if (m == "d") w[3] = w[1];
      const double fx = c.x / 10, fy = c.y / 10;
      want = static_cast<float>((1 - fx) * (fy * w[0] + (1 - fy) * w[2]) + fx * (fy * w[1] + (1 - fy) * w[3]));
    }
    EXPECT_NEAR(ZINT(c.x, c.y), want, 1e-5) << m << " at " << c.x << " " << c.y;
    ZEND();
  }
}

TEST_F(Surface, LatticeWindowsAndGridSizes) {
  std::vector<float> v(11 * 3, 1);
  open(write_lattice(tmp_.path + "/w", 11, 3, 0, 0, 10, v), 2, 3);
  struct Case {
    double in[4], out[4];
  } cases[] = {
      {{15, 0, 27, 20}, {10, 0, 30, 20}},
      {{-50, -50, 500, 500}, {0, 0, 100, 20}},
      {{200, 200, 300, 300}, {0, 0, 100, 20}},  // outside: the whole lattice
      {{ND, 0, 0, 0}, {0, 0, 100, 20}},
  };
  for (const Case& c : cases) {
    double box[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    ZLAWIN(box);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(box[k], c.out[k]) << c.in[0] << " item " << k;
    EXPECT_DOUBLE_EQ(zinlat.wxmin, c.out[0]);
    EXPECT_DOUBLE_EQ(zinlat.wxmax, c.out[2]);
  }
  struct Grid {
    double w, h;
    int ncols, nrows;
    double cell;
  } grids[] = {{990, 495, 100, 51, 10}, {990, 990, 100, 100, 10}, {495, 990, 51, 100, 10}};
  for (const Grid& g : grids) {
    int nc = 0, nr = 0;
    double cell = 0;
    SPACNG(100, 0, 0, g.w, g.h, nc, nr, cell);
    EXPECT_EQ(nc, g.ncols);
    EXPECT_EQ(nr, g.nrows);
    EXPECT_DOUBLE_EQ(cell, g.cell);
  }
  MessageCapture cap;
  ExitTrap trap;
  int nc = 0, nr = 0;
  double cell = 0;
  EXPECT_THROW(SPACNG(20001, 0, 0, 1, 1, nc, nr, cell), ProcessExit);
  EXPECT_TRUE(cap.contains("Resolution requested 20001 exceeds maximum lattice size of 20000 (SPACNG)."));
}

TEST_F(Surface, LatticesWiderThanTheWorkspaceAreRefused) {
  for (int ncols : {20000, 20001}) {
    ZRESET();
    const std::vector<float> v(static_cast<std::size_t>(ncols), 3);
    const std::string name = write_lattice(tmp_.path + "/wide" + std::to_string(ncols), ncols, 1, 0, 0, 1, v);
    MessageCapture cap;
    int st = 0;
    ZLAINI(vm::CFStr(name), 3, st);
    EXPECT_EQ(st, ncols > 20000 ? -2 : 0);
    EXPECT_EQ(cap.contains("Lattice size 20001 exceeds workspace of 20000 (ZLAINI)."), ncols > 20000);
    ZLAEND();
  }
  MessageCapture cap;
  int st = 0;
  ZLAINI(vm::CFStr(tmp_.path + "/none"), 3, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Unable to open lattice"));
}

// ------------------------------------------------------------- derivatives

TEST_F(Surface, DerivativesOfAPlaneAndOfALowNode) {
  // A plane: every slot holds its slopes and no curvature, also around a
  // node with 1500 triangles (more than a fan list holds).
  std::vector<TinPoint> pts = {{0, 0, 0}};
  for (int i = 0; i < 1500; ++i) {
    const double a = 2 * M_PI * i / 1500;
    const double x = 1000 * std::cos(a), y = 1000 * std::sin(a);
    pts.push_back({x, y, static_cast<float>(0.5 * x - 0.25 * y)});
  }
  open(save_tin("fan", pts), 1, 2);
  TINSEL();
  const int n = TinItemInt(4);
  int checked = 0;
  for (int t = 1; t <= n; ++t) {
    if (TinMasked(t)) continue;
    double pd[15];
    SIDIF(t, pd);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NEAR(pd[5 * i], 0.5, 1e-5) << t;
      ASSERT_NEAR(pd[5 * i + 1], -0.25, 1e-5) << t;
      for (int c = 2; c < 5; ++c) ASSERT_NEAR(pd[5 * i + c], 0, 1e-5) << t;
    }
    ++checked;
  }
  TINRSL();
  EXPECT_EQ(checked, 1500);
  ZEND();

  // A node lower than all its neighbours, inside a closed fan, is flat; a
  // hull node is not.
  const std::vector<TinPoint> pit = {{0, 0, 5}, {10, 0, 5}, {10, 10, 9}, {0, 10, 5}, {5, 5, 1}};
  open(save_tin("pit", pit), 1, 2);
  TINSEL();
  for (int t = 1; t <= TinItemInt(4); ++t) {
    std::int32_t nodes[3];
    GetTinRecord(nodes, t);
    double pd[15];
    SIDIF(t, pd);
    for (int i = 0; i < 3; ++i) {
      if (std::abs(nodes[i]) == 5) {
        EXPECT_EQ(pd[5 * i], 0);
        EXPECT_EQ(pd[5 * i + 1], 0);
      }
      if (std::abs(nodes[i]) == 3) {
        EXPECT_NE(pd[5 * i], 0);
      }
    }
  }
  TINRSL();
}

// Marks the side between the two triangles on either side of nodes n1, n2 as
// a soft breakline.
void soften(TIN_Object* tin, int n1, int n2) {
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t nodes[3], e[3];
    TIN_GetTriangle(tin, t, nodes);
    TIN_GetEdges(tin, t, e);
    for (int k = 0; k < 3; ++k) {
      const int a = nodes[k], b = nodes[(k + 2) % 3];  // edge k+1 joins vertex k+1 and the one before
      if ((a == n1 && b == n2) || (a == n2 && b == n1)) e[k] = e[k] > 0 ? -e[k] : e[k] == 0 ? kSoftBorder : e[k];
    }
    TIN_PutEdges(tin, t, e);
  }
}

TEST_F(Surface, SoftBreaklinesSplitTheDerivativesOfANode) {
  // A ridge along x = 5: z rises to it from both sides.
  const std::vector<TinPoint> pts = {{0, 0, 0},   {5, -1, 5}, {10, 0, 0}, {0, 10, 0}, {5, 11, 5},
                                     {10, 10, 0}, {2, 5, 2},  {8, 5, 2},  {5, 5, 5}};
  auto ridge = [](TIN_Object* tin) {
    soften(tin, 2, 9);
    soften(tin, 9, 5);
  };
  for (bool soft : {false, true}) {
    ZRESET();
    open(save_tin(soft ? "soft" : "plain", pts, soft ? ridge : std::function<void(TIN_Object*)>{}), 1, 2);
    TINSEL();
    std::vector<double> zx;  // zx of node 9 in every slot
    for (int t = 1; t <= TinItemInt(4); ++t) {
      std::int32_t nodes[3];
      GetTinRecord(nodes, t);
      double pd[15];
      SIDIF(t, pd);
      for (int i = 0; i < 3; ++i)
        if (std::abs(nodes[i]) == 9) zx.push_back(pd[5 * i]);
    }
    TINRSL();
    ASSERT_GE(zx.size(), 4u);
    const auto [lo, hi] = std::minmax_element(zx.begin(), zx.end());
    if (soft) {
      EXPECT_LT(*lo, -0.1);  // falling to the right on the right side
      EXPECT_GT(*hi, 0.1);   // rising on the left side
    } else {
      EXPECT_EQ(*lo, *hi);  // one sector, one set of derivatives
    }
    ZEND();
  }
}

// ------------------------------------------------------- values in triangles

TEST_F(Surface, BothTinMethodsGiveNodesAndPlanes) {
  const auto plane = [](double x, double y) { return 3 + 0.2 * x - 0.7 * y; };
  auto pts = random_points(300, 11, 100, plane);
  const std::string tin = save_tin("plane", pts);
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(20, 80);
  for (int method : {1, 2}) {
    ZRESET();
    open(tin, 1, method);
    for (const TinPoint& p : pts) ASSERT_EQ(ZINT(p.x, p.y), p.z) << method;
    for (int i = 0; i < 500; ++i) {
      const double x = u(rng), y = u(rng);
      ASSERT_NEAR(ZINT(x, y), plane(x, y), 2e-4) << method << " " << x << " " << y;
    }
    EXPECT_EQ(ZINT(-1, 50), ND);
    EXPECT_EQ(ZNEAR(50, 50), ZINT(zinter.xmin + std::round((50 - zinter.xmin) / zinter.cellx) * zinter.cellx,
                                  zinter.ymin + std::round((50 - zinter.ymin) / zinter.celly) * zinter.celly));
    ZEND();
  }
}

TEST_F(Surface, TheQuinticIsContinuousAcrossSidesAndBounded) {
  // Franke's test function over 100 by 100.
  const auto franke = [](double x, double y) {
    x /= 100;
    y /= 100;
    return 100 * (0.75 * std::exp(-((9 * x - 2) * (9 * x - 2) + (9 * y - 2) * (9 * y - 2)) / 4) +
                  0.75 * std::exp(-(9 * x + 1) * (9 * x + 1) / 49 - (9 * y + 1) / 10) +
                  0.5 * std::exp(-((9 * x - 7) * (9 * x - 7) + (9 * y - 3) * (9 * y - 3)) / 4) -
                  0.2 * std::exp(-(9 * x - 4) * (9 * x - 4) - (9 * y - 7) * (9 * y - 7)));
  };
  const std::string tin = save_tin("franke", random_points(1000, 2, 100, franke));
  open(tin, 1, 2);
  const double zmin = ZINFO(7), zmax = ZINFO(8), range = zmax - zmin;
  TINSEL();
  const int n = TinItemInt(4);
  struct Side {
    double x1, y1, x2, y2;
  };
  std::vector<Side> sides;
  for (int t = 1; t <= n; ++t) {
    std::int32_t nodes[3];
    GetTinRecord(nodes, t);
    for (int e = 1; e <= 3; ++e) {
      int nb = 0, ne = 0;
      GetTinActiveNeighbor(t, e, nb, ne);
      if (nb <= t) continue;
      Side s{};
      GetTinNodeXY(s.x1, s.y1, std::abs(nodes[e - 1]));
      GetTinNodeXY(s.x2, s.y2, std::abs(nodes[(e + 1) % 3]));
      sides.push_back(s);
    }
  }
  TINRSL();
  ASSERT_GT(sides.size(), 1000u);
  // The two sides of a side agree, except where the bound replaced the
  // quintic by the triangle's plane on one side only.
  int compared = 0, replaced = 0;
  for (const Side& s : sides) {
    for (double f : {0.23, 0.5, 0.81}) {
      const double x = s.x1 + f * (s.x2 - s.x1), y = s.y1 + f * (s.y2 - s.y1);
      const double len = std::hypot(s.x2 - s.x1, s.y2 - s.y1), h = 1e-7 * len;
      const double nx = -(s.y2 - s.y1) / len * h, ny = (s.x2 - s.x1) / len * h;
      const float a = ZINT(x + nx, y + ny);
      const double planeA = bccenv.planar;
      const float b = ZINT(x - nx, y - ny);
      const double planeB = bccenv.planar;
      if (a == ND || b == ND) continue;
      ++compared;
      if (std::fabs(static_cast<double>(a) - b) <= 1e-3 * range) continue;
      ++replaced;
      EXPECT_TRUE(a == static_cast<float>(planeA) || b == static_cast<float>(planeB)) << x << " " << y;
    }
  }
  EXPECT_GT(compared, 5000);
  EXPECT_LT(replaced, compared / 1000 + 1);
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(0, 100);
  int inside = 0;
  for (int i = 0; i < 20000; ++i) {
    const float z = ZINT(u(rng), u(rng));
    if (z == ND) continue;
    ++inside;
    ASSERT_GE(z, zmin - 0.03 * range - 1e-3);
    ASSERT_LE(z, zmax + 0.03 * range + 1e-3);
  }
  EXPECT_GT(inside, 15000);
  // A second point in the triangle of the first reuses the coefficients
  // and gives what a fresh computation gives.
  const float first = ZINT(50.1, 50.2), second = ZINT(50.15, 50.25);
  lstri.last = -1;
  EXPECT_EQ(ZINT(50.15, 50.25), second);
  EXPECT_NE(first, second);
}

TEST_F(Surface, TheQuinticFollowsTheZFactor) {
  const auto wave = [](double x, double y) { return 40 * std::sin(x / 15) * std::cos(y / 20); };
  const std::string tin = save_tin("scaled", random_points(300, 2, 100, wave));
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> u(10, 90);
  std::vector<std::pair<double, double>> at;
  for (int i = 0; i < 400; ++i) at.emplace_back(u(rng), u(rng));
  std::vector<float> once;
  open(tin, 1, 2);
  for (const auto& [x, y] : at) once.push_back(ZINT(x, y));
  const double range = ZINFO(8) - ZINFO(7);
  ZEND();
  ZRESET();
  open(tin, 1, 2, 2.0f);
  // Derivatives from normals of unit edges do not scale exactly with z, so
  // the values are near, not equal to, twice the unscaled ones; the bound
  // is the scaled range.
  for (std::size_t i = 0; i < at.size(); ++i) {
    const float z = ZINT(at[i].first, at[i].second);
    ASSERT_NEAR(z, 2 * once[i], 0.02 * 2 * range) << at[i].first << " " << at[i].second;
  }
  EXPECT_NEAR(bccenv.zhigh - bccenv.zlow, 2 * 1.06 * range, 1e-3 * range);
}

TEST_F(Surface, DegenerateAndAllSoftTrianglesGiveSimpleValues) {
  const auto bowl = [](double x, double y) { return 0.01 * ((x - 50) * (x - 50) + (y - 40) * (y - 40)); };
  auto pts = random_points(100, 21, 100, bowl);
  open(save_tin("bowl", pts), 1, 2);
  TINSEL();
  float zl = 0;
  GetTinZ(50.5, 40.5, zl);
  int t = 0, vertex = 0;
  double z1, z2, z3;
  GetTinCursorState(t, vertex, z1, z2, z3);
  // Derivatives without meaning (as a triangle without area leaves them).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 1; k <= 15; ++k) PUTWRK(&nan, 15 * (t - 1) + k, partcm.workspace);
  lstri.last = -1;
  TINRSL();
  EXPECT_EQ(ZINT(50.5, 40.5), zl);
  ZEND();

  // Every side soft: the z of the first vertex everywhere inside.
  ZRESET();
  const std::vector<TinPoint> tri = {{0, 0, 1}, {10, 0, 2}, {5, 8, 4}};
  open(save_tin("soft3", tri,
                [](TIN_Object* tin) {
                  soften(tin, 1, 2);
                  soften(tin, 2, 3);
                  soften(tin, 3, 1);
                }),
       1, 2);
  TINSEL();
  std::int32_t nodes[3];
  GetTinRecord(nodes, 1);
  const float first = TINNDZ(std::abs(nodes[0]));
  TINRSL();
  EXPECT_EQ(first, 4.0f);
  EXPECT_EQ(ZINT(5, 6), first);
  EXPECT_EQ(ZINT(6, 5), first);
  // Far below the first vertex, the bound takes the plane instead.
  EXPECT_FLOAT_EQ(ZINT(3, 1), 1 + 0.1 * 3 + 0.3125 * 1);
}

TEST_F(Surface, PlanesThroughThreeCorners) {
  EXPECT_DOUBLE_EQ(LINXYZ(0, 0, 1, 10, 0, 2, 0, 10, 3, 5, 5), 2.5);
  EXPECT_DOUBLE_EQ(LINXYZ(0, 0, 1, 10, 0, 2, 0, 10, 3, 10, 0), 2);
  EXPECT_DOUBLE_EQ(LINXYZ(0, 0, 4, 10, 0, 4, 5, 5, 4, 100, 100), 4);
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(LINXYZ(0, 0, 1, 5, 5, 2, 10, 10, 3, 1, 2), ProcessExit);
  EXPECT_TRUE(cap.contains("Three corners of the triangle are colinear(LINXYZ)"));
}

// ----------------------------------------------------------------- session

TEST_F(Surface, InformationItems) {
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(ZINFO(k), 0.0) << k;
  const auto pts = random_points(50, 3, 100, [](double x, double) { return x; });
  const std::string tin = save_tin("items", pts);
  open(tin, 1, 2);
  TINSEL();
  double box[4];
  GetTinParam(6, box);
  TINRSL();
  int nc = 0, nr = 0;
  double cell = 0;
  SPACNG(100, box[0], box[1], box[2], box[3], nc, nr, cell);
  const std::pair<int, double> want[] = {
      {1, nc},      {2, nr},      {3, box[0]},  {4, box[1]},  {5, box[2]},  {6, box[3]},  {9, cell},
      {10, cell},   {11, 1},      {12, 2},      {13, 1},      {14, 0},      {21, 0},      {22, box[0]},
      {23, box[1]}, {24, box[2]}, {25, box[3]}, {26, box[0]}, {27, box[1]}, {28, box[2]}, {29, box[3]},
  };
  for (const auto& [k, v] : want) EXPECT_DOUBLE_EQ(ZINFO(k), v) << k;
  std::string lower = tin;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(ZSURF(), lower);
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(ZINFO(30), ProcessExit);
    EXPECT_TRUE(cap.contains("Bad KINFO parameter (ZINFO)."));
  }
  ZEND();
  // A lattice opened with method 3 reports 4; its z range follows the factor.
  const std::string lat = write_lattice(tmp_.path + "/items_lat", 3, 2, 0, 0, 5, {1, 2, 3, 4, 5, 6});
  open(lat, 2, 3, 2.0f);
  EXPECT_EQ(ZINFO(12), 4.0);
  EXPECT_EQ(ZINFO(11), 2.0);
  EXPECT_GT(ZINFO(20), 0.0);
  EXPECT_EQ(ZINFO(7), 2.0);
  EXPECT_EQ(ZINFO(8), 12.0);
  EXPECT_EQ(ZINT(0, 5), 2.0f);
  EXPECT_EQ(ZINT(10, 0), 12.0f);
}

TEST_F(Surface, SessionsRefuseWhatTheyCannotOpen) {
  const std::string tin = save_tin("t", random_points(40, 8, 10, [](double, double) { return 1; }));
  const std::string lat = write_lattice(tmp_.path + "/l", 2, 2, 0, 0, 1, {1, 2, 3, 4});
  struct Case {
    std::string name;
    int kind, method, status;
    const char* message;
  } cases[] = {
      {lat, 2, 1, -3, "Interpolation method 1 is not one for a lattice (ZINI)."},
      {lat, 2, -2, -3, "Interpolation method -2 is not one for a lattice (ZINI)."},
      {tin, 1, -3, -3, "Interpolation method -3 is not one for a TIN (ZINI)."},
      {tin, 1, -4, -3, "Interpolation method -4 is not one for a TIN (ZINI)."},
      {tmp_.path + "/nothing", 1, 1, -1, "does not exist."},
      {tmp_.path + "/nothing", 2, 3, -1, "Unable to open lattice"},
  };
  for (const Case& c : cases) {
    ZRESET();
    MessageCapture cap;
    float f = 1;
    int st = 0;
    ZINI(vm::CFStr(c.name), c.kind, c.method, f, st);
    EXPECT_EQ(st, c.status) << c.message;
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    EXPECT_EQ(ZINFO(11), 0.0);  // no surface
    // The session opens the next surface all the same.
    open(tin, 1, 1);
    EXPECT_EQ(ZINT(5, 5), 1.0f);
    ZEND();
  }
  // A TIN that cannot be opened leaves the z range alone; the interpolation
  // TIN it was to replace is ended, and the session holds no surface.
  ZRESET();
  open(tin, 1, 2);
  const double low = bccenv.zlow;
  float f = 1;
  int st = 0;
  {
    MessageCapture cap;
    ZOPTIN(vm::CFStr(tmp_.path + "/nothing"), st);
  }
  EXPECT_NE(st, 0);
  EXPECT_EQ(bccenv.zlow, low);
  EXPECT_EQ(ldtin.handle[0], 0);
  EXPECT_EQ(ZINFO(11), 0.0);
  {
    ExitTrap trap;
    EXPECT_NO_THROW(ZEND());
  }
  struct Fatal {
    int method;
    const char* message;
  } fatals[] = {{5, "Invalid interpolation option (ZINI)."},
                {3, "Bad interpolation parameter set (ZRDTIN)."},
                {4, "Bad interpolation parameter set (ZRDTIN)."}};
  for (const Fatal& c : fatals) {
    ZRESET();
    MessageCapture fatal;
    ExitTrap trap;
    EXPECT_THROW(ZINI(vm::CFStr(tin), 1, c.method, f, st), ProcessExit);
    EXPECT_TRUE(fatal.contains(c.message)) << c.method << ": " << fatal.text();
  }
  ZRESET();
}

// A surface that cannot be loaded in place of an open one, which has already
// been given back, leaves the session without a surface: no value is read
// from the closed one, ZEND ends the session quietly and the next surface
// opens normally.
TEST_F(Surface, AFailedLoadAfterAnOpenSurfaceLeavesNoSurface) {
  const std::string tin = save_tin("t", random_points(40, 8, 10, [](double, double) { return 1; }));
  const std::string lat = write_lattice(tmp_.path + "/l", 2, 2, 0, 0, 1, {1, 2, 3, 4});
  const std::string missing = tmp_.path + "/nothing";
  struct Case {
    std::string first;
    int firstKind, firstMethod;
    int kind, method;
    bool virtualLattice;
  } cases[] = {
      {tin, 1, 2, 1, 2, false}, {tin, 1, 1, 1, 1, true},  {lat, 2, 3, 2, 3, false},
      {lat, 2, 4, 2, 4, true},  {tin, 1, 2, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then kind " << c.kind << " method " << c.method);
    ZRESET();
    open(c.first, c.firstKind, c.firstMethod);
    int st = 0;
    if (c.virtualLattice) {
      ZGEINI(0.5, st);
      ASSERT_EQ(st, 0);
      ZGEEND();
    }
    float f = 1;
    MessageCapture cap;
    ZINI(vm::CFStr(missing), c.kind, c.method, f, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(ZINFO(11), 0.0);
    ExitTrap trap;
    EXPECT_NO_THROW(ZEND()) << cap.text();
    open(tin, 1, 1);
    EXPECT_EQ(ZINT(5, 5), 1.0f);
    ZEND();
    open(lat, 2, 3);
    EXPECT_EQ(ZINT(0, 1), 1.0f);
    ZEND();
  }
}

TEST_F(Surface, WindowsAndTheNeighbourSearch) {
  const std::vector<TinPoint> corners = {{0, 0, 1}, {1000, 0, 2}, {1000, 500, 3}, {0, 500, 4}};
  open(save_tin("wide", corners), 1, 1);
  ZNBRON(0.0);
  EXPECT_DOUBLE_EQ(zinter.dx[1], 2.5e-5);
  EXPECT_DOUBLE_EQ(zinter.dy[4], -2.5e-5);
  const double box[4] = {100, 100, 200, 300};
  ZEXTNT(box);
  EXPECT_EQ(ZINFO(21), 1.0);
  EXPECT_NE(ZINT(100, 300), ND);
  EXPECT_EQ(ZINT(99.999, 200), ND);
  EXPECT_EQ(ZINT(150, 300.001), ND);
  ZNBRON(0.0);
  EXPECT_DOUBLE_EQ(zinter.dx[2], 0.0001 * 0.005 * 100);
  {
    MessageCapture cap;
    const double away[4] = {5000, 5000, 6000, 6000};
    ZEXTNT(away);
    EXPECT_TRUE(cap.contains("WARNING: The SurfaceExtent is completely outside the BND of the current surface."));
  }
  const double clear[4] = {ND, 0, 0, 0};
  ZEXTNT(clear);
  EXPECT_EQ(ZINFO(21), 0.0);
  ZEND();

  // A lattice of cell size 10 over the same extent: the step is the
  // smaller of a hundredth of a cell and a tenth of d.
  std::vector<float> v(101 * 51, 7);
  v[50 * 101 + 0] = ND;  // the lower-left node has no value
  ZRESET();
  open(write_lattice(tmp_.path + "/wide_lat", 101, 51, 0, 0, 10, v), 2, 3);
  ZNBRON(0.0);
  EXPECT_DOUBLE_EQ(zinter.dx[1], 0.025);
  // Near the node without value there is none; the search finds one a step away.
  EXPECT_EQ(ZINT(4.99, 4.99), ND);
  ZNBRON(0.02);
  EXPECT_EQ(ZINTNB(4.99, 4.99), 7.0f);
  ZNBROF();
  EXPECT_EQ(ZINTNB(4.99, 4.99), ND);
}

TEST_F(Surface, VirtualLatticesAreWrittenInStripsAndReused) {
  // A plane over a long, low extent.
  const auto plane = [](double x, double y) { return 0.5 * x + 2 * y; };
  const std::vector<TinPoint> pts = {{0, 0, 0}, {2100, 0, 1050}, {2100, 4, 1058}, {0, 4, 8}, {1000, 2, 504}};
  open(save_tin("long", pts), 1, 1);
  for (double width : {1023.0, 1024.0, 2049.0}) {
    const double box[4] = {0, 0, width, 3};
    ZEXTNT(box);
    int st = 0;
    ZGEINI(1.0, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ZINFO(14), 1.0);
    EXPECT_EQ(ZINFO(1), width + 1);
    EXPECT_EQ(ZINFO(2), 4);
    for (double x : {0.0, 1.0, 1022.0, 1023.0, 1024.0, 1025.0, 2047.0, 2048.0, 2049.0}) {
      if (x > width) continue;
      for (double y : {0.0, 2.0, 3.0}) ASSERT_NEAR(ZINT(x, y), plane(x, y), 1e-3) << width << " " << x << " " << y;
    }
    ZGEEND();
    EXPECT_EQ(ZINFO(1), 100);  // the TIN's own description again
  }
  // The same cell size and window: the lattice is opened again, not rewritten.
  const std::string name = ZINTMP();
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat((name + "/cells").c_str(), &before), 0);
  int st = 0;
  ZGEINI(1.0, st);
  EXPECT_EQ(ZINTMP(), name);
  ASSERT_EQ(::stat((name + "/cells").c_str(), &after), 0);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_NEAR(ZINT(2000, 1), plane(2000, 1), 1e-3);
  // The scratch lattice lies in a private directory and goes with the session.
  const std::string parent = std::filesystem::path(name).parent_path();
  struct stat dir {};
  ASSERT_EQ(::stat(parent.c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0077, 0u);
  ZEND();
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists(parent));
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(ZINTMP(), ProcessExit);
    EXPECT_TRUE(cap.contains("No temporary lattice active (ZINTMP)."));
  }
  // No surface: refused with a status.
  MessageCapture cap;
  ZGEINI(1.0, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("No surface has been specified."));
}

TEST_F(Surface, MethodsChangeAndAreMadeReadyOnDemand) {
  const auto bowl = [](double x, double y) { return 0.02 * ((x - 50) * (x - 50) + (y - 50) * (y - 50)); };
  const std::string tin = save_tin("ready", random_points(200, 13, 100, bowl));
  open(tin, 1, -2);
  EXPECT_EQ(ZINFO(12), -2.0);
  int st = 0;
  ZSETIN(0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ZINFO(12), 2.0);
  const float quintic = ZINT(40.3, 55.1);
  ZSETIN(1, st);
  EXPECT_EQ(ZINFO(12), 1.0);
  const float linear = ZINT(40.3, 55.1);
  EXPECT_NE(quintic, linear);
  // The quintic lies nearer the bowl than the planes do.
  EXPECT_LT(std::fabs(quintic - bowl(40.3, 55.1)), std::fabs(linear - bowl(40.3, 55.1)));
  ZEND();
  MessageCapture cap;
  ZSETIN(1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("No surface has been specified."));
}

}  // namespace
