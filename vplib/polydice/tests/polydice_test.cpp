#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "polydice/polydice.hpp"
#include "polydice/wkt.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Points = std::vector<float>;  // x, y alternating

vp::DicePolygon make(const Points& xy) {
  vp::DicePolygon p;
  p.pairs = xy;
  p.count = static_cast<int>(xy.size() / 2);
  return p;
}

Points pairs_of(const vp::DicePolygon& p) { return Points(p.pairs.begin(), p.pairs.begin() + 2 * p.count); }

// Collects what the dicer hands to its panel sink.
struct Pieces {
  std::vector<Points> all;  // each piece as x, y pairs
  static void take(int n, std::span<const float> x, std::span<const float> y, void* self) {
    Points p;
    for (int i = 0; i < n; ++i) {
      p.push_back(x[static_cast<std::size_t>(i)]);
      p.push_back(y[static_cast<std::size_t>(i)]);
    }
    static_cast<Pieces*>(self)->all.push_back(std::move(p));
  }
};

class Dicer : public ::testing::Test {
 protected:
  void SetUp() override { old_ = vp::polydice_panel_sink({Pieces::take, &pieces}); }
  void TearDown() override {
    vp::polydice_panel_sink(old_);
    vp::polydice_set_point_cap(0);
    vp::polydice_set_trapezoid_mode(false);
  }
  // Streams the polygon text and dices it; the status.
  int dice(const std::string& text, int limit, bool trapezoids) {
    vp::WktPolygons polys;
    std::string error;
    EXPECT_TRUE(vp::wkt_read(text, polys, error)) << error;
    const int st = vp::wkt_stream(polys);
    if (st != 0) return st;
    vp::polydice_set_trapezoid_mode(trapezoids);
    int out = 0;
    pieces.all.clear();
    vp::polydice_output(limit, out);
    vp::polydice_end();
    return out;
  }
  Pieces pieces;
  vp::PanelSinkSlot old_;
};

double ring_area(const Points& p) {
  double a = 0;
  const std::size_t n = p.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    a += static_cast<double>(p[2 * i]) * p[2 * j + 1] - static_cast<double>(p[2 * j]) * p[2 * i + 1];
  }
  return std::fabs(a) / 2;
}

// A star-shaped ring of N points around (CX, CY), clockwise or not.
// ROUGH is how far the radius may fall below R at random.
std::vector<double> star(std::mt19937& rng, int n, double cx, double cy, double r, bool clockwise, double rough = 0.4) {
  std::uniform_real_distribution<double> f(1.0 - rough, 1.0);
  std::vector<double> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
    const double q = r * f(rng) * (1 + 0.1 * std::sin(7 * a));
    ring.push_back(static_cast<float>(cx + q * std::cos(a)));
    ring.push_back(static_cast<float>(cy + q * std::sin(a)));
  }
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  return ring;
}

std::string ring_text(const std::vector<double>& r) {
  std::string s = "(";
  for (std::size_t i = 0; i + 1 < r.size(); i += 2)
    s += (i ? ", " : "") + vp::wkt_number(r[i]) + ' ' + vp::wkt_number(r[i + 1]);
  return s + ')';
}

// A polygon with holes: an outer star of N points, and H holes well inside
// it, each in a cell of its own.
std::string polygon_with_holes(std::mt19937& rng, int n, int holes, double cx, double cy, double r,
                               double rough = 0.4) {
  std::string s = "POLYGON (" + ring_text(star(rng, n, cx, cy, r, rng() % 2 == 0, rough));
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  // The cells fill a square within the least radius of the outer ring.
  const double cell = 0.7 * r / std::max(side, 1);
  for (int h = 0; h < holes; ++h) {
    const double hx = cx - 0.35 * r + cell * (h % side + 0.5), hy = cy - 0.35 * r + cell * (h / side + 0.5);
    s += ", " + ring_text(star(rng, 5 + static_cast<int>(rng() % 12), hx, hy, 0.4 * cell, rng() % 2 == 0));
  }
  return s + ')';
}

std::string pieces_text(const std::vector<Points>& all) {
  std::string s;
  for (const Points& p : all) {
    Points x, y;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
      x.push_back(p[i]);
      y.push_back(p[i + 1]);
    }
    s += "piece " + vp::wkt_from_rings(x, y) + "\n";
  }
  return s;
}

}  // namespace

// ---- the rectangle clipper ----

TEST(RectClip, WholeCasesKeepRecordsAndMakeBoxRings) {
  const Points square{0, 0, 0, 10, 10, 10, 10, 0, 0, 0};  // clockwise
  vp::DicePolygon p = make(square);
  vp::DicePolygon out;
  // Inside the box: the very record, also with reuse, not rewritten.
  EXPECT_EQ(vp::rectclip_polygon(p, {-1, -1, 11, 11}, false, out), &p);
  EXPECT_EQ(vp::rectclip_polygon(p, {-1, -1, 11, 11}, true, out), &p);
  EXPECT_EQ(pairs_of(p), square);
  // The box inside the polygon: the box ring, clockwise from bottom-left.
  vp::DicePolygon* got = vp::rectclip_polygon(p, {2, 3, 4, 5}, false, out);
  ASSERT_EQ(got, &out);
  EXPECT_EQ(pairs_of(out), (Points{2, 3, 2, 5, 4, 5, 4, 3, 2, 3}));
  // A disjoint box and an empty box: an empty result, never null.
  for (const vp::ClipBox& b : {vp::ClipBox{20, 20, 30, 30}, vp::ClipBox{5, 5, 4, 6}}) {
    got = vp::rectclip_polygon(p, b, false, out);
    ASSERT_EQ(got, &out);
    EXPECT_EQ(out.count, 0);
  }
  // The box ring followed by a hole wholly inside the box.
  vp::DicePolygon holed = make({0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 4, 4, 6, 4, 6, 6, 4, 6, 4, 4, 0, 0});
  got = vp::rectclip_polygon(holed, {3, 3, 7, 7}, false, out);
  ASSERT_EQ(got, &out);
  EXPECT_EQ(pairs_of(out), (Points{3, 3, 3, 7, 7, 7, 7, 3, 3, 3, 4, 4, 6, 4, 6, 6, 4, 6, 4, 4, 3, 3}));
}

TEST(RectClip, RingCrossingOneSideGivesEnteringInsideAndLeavingPoints) {
  vp::DicePolygon p = make({0, 0, 0, 10, 10, 10, 10, 0, 0, 0});
  vp::DicePolygon out;
  ASSERT_EQ(vp::rectclip_polygon(p, {-5, -5, 5, 15}, false, out), &out);
  // Enters at (5, 10) on the top, leaves at (5, 0): the box's right side
  // joins them without corners.
  EXPECT_EQ(pairs_of(out), (Points{5, 0, 0, 0, 0, 0, 0, 10, 5, 10, 5, 0}));
  EXPECT_DOUBLE_EQ(ring_area(pairs_of(out)), 50.0);
  for (std::size_t i = 0; i < out.pairs.size() / 2 && i < static_cast<std::size_t>(out.count); ++i)
    EXPECT_LE(out.pairs[2 * i], 5.0f);
}

TEST(RectClip, ConversionAndTouchingRings) {
  // P Q R P converts to P Q R P P.
  vp::RingPolygon r = vp::rectclip_ring_form(make({0, 0, 0, 4, 4, 0, 0, 0}));
  EXPECT_EQ(r.pts, (std::vector<double>{0, 0, 0, 4, 4, 0, 0, 0, 0, 0}));
  // A ring too short to keep is dropped, but its point still widens the
  // bounding box: the polygon is then no longer wholly inside the box, and
  // the result is the kept ring alone, without the stray point outside.
  const Points stray{1, 1, 1, 5, 5, 5, 5, 1, 1, 1, 20, 20, 1, 1};
  r = vp::rectclip_ring_form(make(stray));
  EXPECT_EQ(r.rings(), 1);
  EXPECT_EQ(r.box.xmax, 20);
  EXPECT_EQ(r.box.ymax, 20);
  vp::DicePolygon strayed = make(stray);
  vp::DicePolygon kept;
  ASSERT_EQ(vp::rectclip_polygon(strayed, {0, 0, 10, 10}, false, kept), &kept);
  EXPECT_EQ(pairs_of(kept), (Points{1, 1, 1, 5, 5, 5, 5, 1, 1, 1, 1, 1}));
  // Beside a ring that crosses the box, a ring that touches the box's top
  // from inside at one vertex and turns back is kept whole.
  vp::DicePolygon t = make({0, 0, 0, 10, 10, 10, 10, 0, 0, 0, -4, 0, -3, 15, -2, 0, -4, 0, 0, 0});
  vp::DicePolygon out;
  vp::DicePolygon* got = vp::rectclip_polygon(t, {-5, -5, 5, 15}, false, out);
  ASSERT_EQ(got, &out);
  EXPECT_EQ(pairs_of(out), (Points{5, 0, 0, 0, 0, 0, 0, 10, 5, 10, 5, 0, -4, 0, -3, 15, -2, 0, -4, 0, 5, 0}));
}

TEST(RectClip, OrientationIsRepairedBeforeClipping) {
  // Counter-clockwise outer ring and clockwise hole: clipped as given the
  // boundary walk runs outside the polygon; oriented, the result is right.
  const Points ccw{0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3, 0, 0};
  vp::DicePolygon p = make(ccw);
  vp::DicePolygon out;
  const vp::ClipBox box{5, -1, 12, 11};
  vp::rectclip_orient(p);
  vp::DicePolygon* got = vp::rectclip_polygon(p, box, false, out);
  ASSERT_NE(got, nullptr);
  // Right half of the square less the right half of the hole.
  vp::RingPolygon r = vp::rectclip_ring_form(*got);
  double area = 0;
  for (int k = 0; k < r.rings(); ++k) {
    Points g;
    for (int i = r.starts[static_cast<std::size_t>(k)]; i < r.starts[static_cast<std::size_t>(k) + 1]; ++i) {
      g.push_back(static_cast<float>(r.pts[2 * static_cast<std::size_t>(i)]));
      g.push_back(static_cast<float>(r.pts[2 * static_cast<std::size_t>(i) + 1]));
    }
    area += (k == 0 ? 1 : -1) * ring_area(g);
  }
  EXPECT_NEAR(area, 50.0 - 8.0, 1e-9);
}

// ---- ring clean-up ----

TEST(RingClean, CutsRingsAtRepeatedPoints) {
  struct Case {
    const char* name;
    Points in;
    int dedup, keepclose;
    std::vector<int> lens;
    Points first;  // the first ring's points
  } cases[] = {
      {"square with hole",
       {0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 3, 3, 6, 3, 6, 6, 3, 6, 3, 3, 0, 0},
       1,
       1,
       {5, 5},
       {0, 0, 0, 9, 9, 9, 9, 0, 0, 0}},
      {"triangle closed", {0, 0, 0, 4, 4, 0, 0, 0}, 1, 1, {4}, {0, 0, 0, 4, 4, 0, 0, 0}},
      {"triangle open", {0, 0, 0, 4, 4, 0, 0, 0}, 1, 0, {3}, {0, 0, 0, 4, 4, 0}},
      {"ring twice", {0, 0, 0, 4, 4, 0, 0, 0, 0, 4, 4, 0, 0, 0}, 1, 1, {4, 4}, {0, 0, 0, 4, 4, 0, 0, 0}},
      {"no return", {0, 0, 0, 4, 4, 0, 5, 5}, 1, 1, {}, {}},
      {"repeat removed", {0, 0, 0, 4, 0, 4, 4, 0, 0, 0}, 1, 1, {4}, {0, 0, 0, 4, 4, 0, 0, 0}},
      {"repeat as a loop", {0, 0, 0, 4, 0, 4, 4, 0, 0, 0}, 0, 1, {4}, {0, 0, 0, 4, 4, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Points xy = c.in;
    const std::size_t n = xy.size() / 2;
    Points x(n + 1), y(n + 1);
    std::vector<int> lens(n);
    int r = -1;
    vp::ringclean_real(static_cast<int>(n), xy, r, lens, x, y, c.dedup, c.keepclose, 1, 1);
    lens.resize(static_cast<std::size_t>(std::max(r, 0)));
    EXPECT_EQ(lens, c.lens) << c.name;
    if (r > 0) {
      Points first;
      for (int i = 0; i < lens[0]; ++i) {
        first.push_back(x[static_cast<std::size_t>(i)]);
        first.push_back(y[static_cast<std::size_t>(i)]);
      }
      EXPECT_EQ(first, c.first) << c.name;
    }
  }
}

TEST(RingClean, OuterRingByBoxGoesFirstAndRingsAreOriented) {
  // Boxes 10 x 2, then 5 x 5: the second is strictly taller and becomes
  // the outer ring, clockwise; the other turns counter-clockwise.
  std::vector<std::int32_t> xy{0, 0, 10, 0, 10, 2, 0, 2, 0, 0, 20, 0, 20, 5, 25, 5, 25, 0, 20, 0, 0, 0};
  std::vector<std::int32_t> x(12), y(12);
  std::vector<int> lens(4);
  int r = 0;
  vp::ringclean_int(11, xy, r, lens, x, y, 1, 1, 1, 1);
  ASSERT_EQ(r, 2);
  EXPECT_EQ((std::vector<std::int32_t>(x.begin(), x.begin() + 5)), (std::vector<std::int32_t>{20, 20, 25, 25, 20}));
  EXPECT_EQ((std::vector<std::int32_t>(y.begin(), y.begin() + 5)), (std::vector<std::int32_t>{0, 5, 5, 0, 0}));
  EXPECT_EQ((std::vector<std::int32_t>(x.begin() + 5, x.begin() + 10)), (std::vector<std::int32_t>{0, 10, 10, 0, 0}));
  EXPECT_EQ((std::vector<std::int32_t>(y.begin() + 5, y.begin() + 10)), (std::vector<std::int32_t>{0, 0, 2, 2, 0}));
}

// ---- trapezoid decomposition ----

namespace {

struct Traps {
  std::vector<std::array<std::int32_t, 8>> all;
  double area = 0;
  static void take(int n, const std::int32_t* xs, const std::int32_t* ys, void* self) {
    auto& t = *static_cast<Traps*>(self);
    ASSERT_EQ(n, 4);
    t.all.push_back({xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]});
    Points p;
    for (int i = 0; i < 4; ++i) {
      p.push_back(static_cast<float>(xs[i]));
      p.push_back(static_cast<float>(ys[i]));
    }
    t.area += ring_area(p);
  }
};

int decompose(const std::vector<std::vector<std::int32_t>>& rings, Traps& t) {
  std::vector<int> counts;
  std::vector<std::int32_t> x, y;
  for (const auto& r : rings) {
    counts.push_back(static_cast<int>(r.size() / 2));
    for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
      x.push_back(r[i]);
      y.push_back(r[i + 1]);
    }
  }
  return vp::trapezoids_from_rings(static_cast<int>(rings.size()), counts, x, y, Traps::take, &t);
}

}  // namespace

TEST(Trapezoids, SmallPolygonsByTheEvenOddRule) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::int32_t>> rings;
    double area;
    std::size_t pieces;  // 0: not checked
  } cases[] = {
      {"square", {{0, 0, 0, 10, 10, 10, 10, 0}}, 100, 1},
      {"triangle with a vertical side", {{0, 0, 0, 10, 10, 5}}, 50, 1},
      {"square with a hole", {{0, 0, 0, 10, 10, 10, 10, 0}, {3, 3, 7, 3, 7, 7, 3, 7}}, 84, 0},
      {"overlapping squares", {{0, 0, 0, 10, 10, 10, 10, 0}, {5, 5, 5, 15, 15, 15, 15, 5}}, 150, 0},
      {"bow-tie", {{0, 0, 10, 10, 10, 0, 0, 10}}, 50, 2},
      {"vertical segments only", {{3, 0, 3, 10, 3, 5}}, 0, 0},
  };
  for (const Case& c : cases) {
    Traps t;
    EXPECT_EQ(decompose(c.rings, t), 0) << c.name;
    EXPECT_NEAR(t.area, c.area, 1e-9) << c.name;
    if (c.pieces) {
      EXPECT_EQ(t.all.size(), c.pieces) << c.name;
    }
  }
  Traps sq;
  decompose({{0, 0, 0, 10, 10, 10, 10, 0}}, sq);
  ASSERT_EQ(sq.all.size(), 1u);
  EXPECT_EQ(sq.all[0], (std::array<std::int32_t, 8>{0, 0, 10, 0, 10, 10, 0, 10}));
  Traps tri;
  decompose({{0, 0, 0, 10, 10, 5}}, tri);
  ASSERT_EQ(tri.all.size(), 1u);
  EXPECT_EQ(tri.all[0], (std::array<std::int32_t, 8>{0, 0, 0, 10, 10, 5, 10, 5}));
}

TEST(Trapezoids, SweepsMeetingManyEdgesAtOnceAndRefusals) {
  // A comb: 40 teeth meet a vertical line at once, which a list of one
  // eighth of the points could not hold.
  std::vector<std::int32_t> comb{0, 0};
  for (int i = 0; i < 40; ++i) {
    comb.insert(comb.end(), {100, 10 * i, 100, 10 * i + 5, 1, 10 * i + 5, 1, 10 * i + 10});
  }
  comb.insert(comb.end(), {0, 400});
  Traps t;
  EXPECT_EQ(decompose({comb}, t), 0);
  EXPECT_NEAR(t.area, 400 * 1 + 40 * 5 * 99, 1e-6);
  // More than 20,000 points to the absolute form.
  std::vector<std::int32_t> big;
  for (int i = 0; i < 20001; ++i) big.insert(big.end(), {i, i % 2});
  Traps none;
  EXPECT_EQ(decompose({big}, none), 1);
  EXPECT_TRUE(none.all.empty());
  // A star ring whose edges cross each other more often than the table has
  // room for: too complex.
  std::vector<std::int32_t> starring;
  const int n = 101;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * 50) % n) / n;
    starring.insert(starring.end(),
                    {static_cast<std::int32_t>(1e6 * std::cos(a)), static_cast<std::int32_t>(1e6 * std::sin(a))});
  }
  Traps s;
  EXPECT_EQ(decompose({starring}, s), 3);
}

// ---- the dicer ----

TEST_F(Dicer, WholeOrInPiecesThatFit) {
  std::mt19937 rng(11);
  struct Case {
    int points;
    int limit;
    bool trapezoids;
    std::size_t whole;  // 1: one piece expected
  } cases[] = {{4000, 5000, false, 1},
               {4000, 0, false, 1},
               {12000, 5000, false, 0},
               {12000, 5000, true, 0},
               {12000, 50, false, 0}};
  for (const Case& c : cases) {
    const std::string text = "POLYGON (" + ring_text(star(rng, c.points, 0, 0, 100, true)) + ")";
    EXPECT_EQ(dice(text, c.limit, c.trapezoids), 0);
    if (c.whole) {
      ASSERT_EQ(pieces.all.size(), 1u) << c.points;
      EXPECT_EQ(pieces.all[0].size() / 2, static_cast<std::size_t>(c.points + 1));
      continue;
    }
    EXPECT_GT(pieces.all.size(), 1u);
    const std::size_t most = c.trapezoids ? 4u : static_cast<std::size_t>(c.limit);
    for (const Points& p : pieces.all) {
      EXPECT_LE(p.size() / 2, most);
      EXPECT_GE(p.size() / 2, 3u);
    }
  }
}

TEST_F(Dicer, TrapezoidsKeepMapCoordinatesInMetres) {
  // Coordinates in the millions: a fixed factor of a million would lose
  // them; the polygon moved to its corner and scaled keeps its area.
  const std::string text =
      "POLYGON ((3000000 5000000, 3000000 5000100, 3000100 5000100, 3000100 5000000, 3000000 5000000), "
      "(3000010 5000010, 3000090 5000010, 3000090 5000090, 3000010 5000090, 3000010 5000010))";
  EXPECT_EQ(dice(text, 4, true), 0);
  double area = 0;
  for (const Points& p : pieces.all) area += ring_area(p);
  EXPECT_NEAR(area, 100.0 * 100 - 80.0 * 80, 1.0);
}

TEST_F(Dicer, OutOfMemoryAndClosing) {
  int st = 0;
  vp::polydice_begin(st);
  ASSERT_EQ(st, 0);
  // The buffer never shrinks: fill what it holds, then it cannot grow.
  const int room = vp::polydice_buffer().capacity;
  vp::polydice_set_point_cap(static_cast<std::size_t>(room));
  for (int i = 0; i < room; ++i) vp::polydice_addpt(static_cast<float>(i), 0, st);
  EXPECT_EQ(st, 0);
  vp::polydice_addpt(1, 1, st);
  EXPECT_EQ(st, 11);
  EXPECT_EQ(vp::polydice_buffer().count, room);
  EXPECT_EQ(vp::polydice_buffer().capacity, room);
  vp::polydice_set_point_cap(0);
  // Closing a ring already back at the first point adds nothing.
  vp::polydice_begin(st);
  const float ring[] = {0, 0, 0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) vp::polydice_addpt(ring[2 * i], ring[2 * i + 1], st);
  vp::polydice_close(st);
  EXPECT_EQ(vp::polydice_buffer().count, 4);
  vp::polydice_addpt(5, 5, st);
  vp::polydice_addpt(6, 5, st);
  vp::polydice_addpt(6, 6, st);
  vp::polydice_close(st);
  EXPECT_EQ(vp::polydice_buffer().count, 8);
  EXPECT_EQ(vp::polydice_buffer().pairs[14], 0.0f);
}

// ---- against the geometry engine ----

TEST_F(Dicer, PiecesCoverThePolygonAsTheGeometryEngineReadsIt) {
  if (testkit::run_shell("/usr/bin/python3 -c 'import shapely' 2>/dev/null").code != 0)
    GTEST_SKIP() << "python3-shapely is not installed: the pieces are not compared with the geometry engine";
  std::mt19937 rng(5);
  struct Case {
    std::string name;
    std::string wkt;
    bool valid;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 6; ++i)
    cases.push_back({"holes" + std::to_string(i), polygon_with_holes(rng, 50 + 97 * i, 1 + 3 * i, 0, 0, 100), true});
  cases.push_back({"millions", polygon_with_holes(rng, 400, 9, 3.5e6, 5.2e6, 2000), true});
  cases.push_back({"triangle", "POLYGON ((0 0, 0 10, 10 0, 0 0))", true});
  cases.push_back({"many_points", polygon_with_holes(rng, 100000, 4, 0, 0, 1000, 1e-4), true});
  cases.push_back({"spikes", "POLYGON ((0 0, 0 10, 5 10, 5 20, 5 10, 10 10, 10 0, 4 0, 4 -5, 4 0, 0 0))", false});
  cases.push_back(
      {"repeated", "POLYGON ((0 0, 0 10, 0 10, 0 10, 10 10, 10 0, 10 0, 0 0), (2 2, 2 2, 4 2, 4 4, 2 4, 2 2))", true});
  cases.push_back({"ring_twice",
                   "MULTIPOLYGON (((0 0, 0 10, 10 10, 10 0, 0 0)), ((0 0, 0 10, 10 10, 10 0, 0 0)), ((20 0, 20 5, 25 "
                   "5, 25 0, 20 0)))",
                   false});
  cases.push_back({"hole_touches",
                   "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (0 2, 5 5, 0 8, 0 2), (3 10, 6 7, 7 10, 3 10))", false});
  testkit::TempDir dir("polydice-oracle-");
  std::string blocks;
  int expected = 0;
  for (const Case& c : cases) {
    vp::WktPolygons polys;
    std::string error;
    ASSERT_TRUE(vp::wkt_read(c.wkt, polys, error)) << c.name << ": " << error;
    // Clipping by boxes, some with edges through the polygon's own vertices
    // so that holes touch them.
    ASSERT_EQ(vp::wkt_stream(polys), 0);
    vp::DicePolygon base;
    vp::ClipBox bounds;
    vp::rectclip_copy_bounds(vp::polydice_buffer(), base, bounds);
    vp::rectclip_orient(base);
    std::uniform_real_distribution<double> u(0, 1);
    for (int b = 0; b < 4; ++b) {
      const double w = bounds.xmax - bounds.xmin, h = bounds.ymax - bounds.ymin;
      vp::ClipBox box{bounds.xmin + u(rng) * w * 0.6, bounds.ymin + u(rng) * h * 0.6, 0, 0};
      box.xmax = box.xmin + (0.1 + u(rng) * 0.5) * w;
      box.ymax = box.ymin + (0.1 + u(rng) * 0.5) * h;
      if (b == 3 && base.count > 12) {
        // Edges through vertices.
        const std::size_t k = static_cast<std::size_t>(rng() % static_cast<unsigned>(base.count));
        box.xmin = base.pairs[2 * k];
        box.xmax = box.xmin + w / 3;
        box.ymax = base.pairs[2 * ((k + 7) % static_cast<std::size_t>(base.count)) + 1];
        if (box.ymax <= box.ymin) box.ymax = box.ymin + h / 3;
      }
      vp::DicePolygon p = base, out;
      const vp::DicePolygon* got = vp::rectclip_polygon(p, box, false, out);
      char line[200];
      std::snprintf(line, sizeof line, "box %.17g %.17g %.17g %.17g\n", box.xmin, box.ymin, box.xmax, box.ymax);
      std::string result = "null";
      if (got != nullptr) {
        Points x, y;
        for (int i = 0; i < got->count; ++i) {
          x.push_back(got->pairs[2 * static_cast<std::size_t>(i)]);
          y.push_back(got->pairs[2 * static_cast<std::size_t>(i) + 1]);
        }
        result = vp::wkt_from_rings(x, y);
      }
      if (c.valid) {
        blocks += "case " + c.name + "_clip" + std::to_string(b) + " clip\ninput " + c.wkt + "\n" + line + "result " +
                  result + "\nend\n";
        ++expected;
      }
    }
    for (bool trapezoids : {false, true}) {
      for (int limit : {12, 200}) {
        if (c.name == "many_points" && limit == 12) continue;
        ASSERT_EQ(dice(c.wkt, limit, trapezoids), 0) << c.name;
        for (const Points& p : pieces.all)
          EXPECT_LE(p.size() / 2, static_cast<std::size_t>(std::max(limit, 4))) << c.name;
        blocks += "case " + c.name + (trapezoids ? "_trap" : "_halve") + std::to_string(limit) + " dice\ninput " +
                  c.wkt + "\n" + (c.valid ? "valid yes\n" : "") + pieces_text(pieces.all) + "end\n";
        ++expected;
      }
    }
  }
  testkit::spit(dir / "cases.txt", blocks);
  const testkit::Outcome r =
      testkit::run_shell("/usr/bin/python3 " + std::string(VOK_SOURCE_DIR) + "/polydice/tests/data/evenodd_check.py " +
                         (dir / "cases.txt") + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  std::istringstream in(r.out);
  int ok = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.size() > 3 && l.compare(l.size() - 3, 3, " ok") == 0) ++ok;
    else ADD_FAILURE() << l;
  }
  EXPECT_EQ(ok, expected);
}

TEST_F(Dicer, PointsThatAreNoNumberAreLeftOut) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float pts[] = {0, 0, 0, 10, nan, 5, 10, 10, 10, inf, 10, 0, 0, 0};
  for (bool trapezoids : {false, true}) {
    int st = 0;
    vp::polydice_begin(st);
    for (int i = 0; i < 7; ++i) vp::polydice_addpt(pts[2 * i], pts[2 * i + 1], st);
    vp::polydice_set_trapezoid_mode(trapezoids);
    pieces.all.clear();
    vp::polydice_output(4, st);
    EXPECT_EQ(st, 0);
    double area = 0;
    for (const Points& p : pieces.all) {
      for (float v : p) EXPECT_TRUE(std::isfinite(v));
      area += ring_area(p);
    }
    EXPECT_NEAR(area, 100.0, 1e-3) << trapezoids;
    // Left with two points, the polygon draws nothing.
    vp::polydice_begin(st);
    for (const auto& [x, y] : {std::pair{inf, inf}, {-2e30f, 0.0f}, {0.0f, -inf}, {1e30f, 1e30f}, {inf, inf}})
      vp::polydice_addpt(x, y, st);
    pieces.all.clear();
    vp::polydice_output(8, st);
    EXPECT_EQ(st, 0);
    vp::polydice_output(8, st);
    EXPECT_TRUE(pieces.all.empty()) << trapezoids;
  }
}
