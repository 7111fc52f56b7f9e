// Clipping marker polylines and filled rings to a shaded polygon, checked on
// fixed cases and on random simple polygons against an outside geometry engine.
#include "vplib/symbols/marker_clip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "drawn.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace {

using Pts = std::vector<std::pair<double, double>>;

vp::XYList xy(const Pts& p) {
  vp::XYList l;
  for (const auto& [x, y] : p) XY_Insert(l, static_cast<float>(x), static_cast<float>(y));
  return l;
}

// The points as the kernel holds them.
Pts single(const Pts& p) {
  Pts out;
  out.reserve(p.size());
  for (const auto& [x, y] : p) out.push_back({static_cast<float>(x), static_cast<float>(y)});
  return out;
}

struct Shade {
  std::vector<float> xs, ys;
  std::vector<vp::RingRange> rings;
  void add(const Pts& ring) {
    const int f = static_cast<int>(xs.size());
    for (const auto& [x, y] : ring) {
      xs.push_back(static_cast<float>(x));
      ys.push_back(static_cast<float>(y));
    }
    rings.push_back({f, static_cast<int>(xs.size()) - 1});
    // A hole is followed by a return to the outer ring's first point, so
    // that the two joins cancel in the inside test.
    if (rings.size() > 1) {
      xs.push_back(xs[0]);
      ys.push_back(ys[0]);
    }
  }
  int n() const { return static_cast<int>(xs.size()); }
  double distance(double x, double y) const {
    double d = 1e300;
    for (const auto& [f, l] : rings)
      for (int k = f + 1; k <= l; ++k) {
        const double ax = xs[k - 1], ay = ys[k - 1], dx = xs[k] - ax, dy = ys[k] - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-300), 0.0, 1.0);
        d = std::min(d, std::hypot(x - ax - t * dx, y - ay - t * dy));
      }
    return d;
  }
  bool inside(double x, double y) const { return vp::mrkclip_point_inside(n(), xs, ys, x, y) != 0; }
};

Pts closed(Pts p) {
  p.push_back(p.front());
  return p;
}

// A star-shaped ring about (cx, cy): simple by construction.
Pts star(std::mt19937& rng, double cx, double cy, double rmin, double rmax, int count) {
  std::uniform_real_distribution<double> u(0, 1);
  // Jittered even angles keep every gap below half a turn.
  std::vector<double> a(count);
  for (int k = 0; k < count; ++k) a[k] = (k + 0.8 * u(rng)) / count * 2 * std::numbers::pi;
  Pts p;
  for (const double t : a) {
    const double r = rmin + (rmax - rmin) * u(rng);
    p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return closed(p);
}

Pts reversed(Pts p) {
  std::reverse(p.begin(), p.end());
  return p;
}

double signed_area(const Pts& p) {
  double a = 0;
  for (std::size_t i = 1; i < p.size(); ++i) a += p[i - 1].first * p[i].second - p[i].first * p[i - 1].second;
  if (!p.empty()) a += p.back().first * p.front().second - p.front().first * p.back().second;
  return a / 2;
}

double length(const Polyline& p) {
  double s = 0;
  for (std::size_t i = 1; i < p.size(); ++i)
    s += std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
  return s;
}

// The filled areas the test device received (fill primitive 10: 0 starts an
// area, 2 adds a vertex, 3 closes it).
std::vector<Pts> panels(const std::vector<std::string>& lines) {
  std::vector<Pts> out;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string dev, g;
    int prim = 0, code = 0;
    double x = 0, y = 0;
    if (!(in >> dev >> g >> prim >> code >> x >> y) || g != "G" || prim != 10) continue;
    if (code == 0) out.push_back({{x, y}});
    else if (code == 2 && !out.empty()) out.back().push_back({x, y});
  }
  return out;
}

std::string wkt_ring(const Pts& p) {
  std::ostringstream s;
  s.precision(17);
  s << "(";
  for (std::size_t i = 0; i < p.size(); ++i) s << (i ? "," : "") << p[i].first << " " << p[i].second;
  s << ")";
  return s.str();
}

// Answers of the geometry engine behind the SQL dialect of ogrinfo, one real a
// query; empty when the tool is not there. Queries go in batches: the SQL
// engine limits a compound select to 500 terms.
std::vector<double> engine(const std::vector<std::string>& queries) {
  if (!std::filesystem::exists("/usr/bin/ogrinfo") || queries.empty()) return {};
  testkit::TempDir dir("mrkclip-");
  testkit::spit(dir.file("one.geojson"), R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                                         R"("geometry":{"type":"Point","coordinates":[0,0]}}]})");
  std::vector<double> v(queries.size(), std::nan(""));
  for (std::size_t from = 0; from < queries.size(); from += 200) {
    std::string sql;
    for (std::size_t i = from; i < std::min(queries.size(), from + 200); ++i)
      sql += (i > from ? " UNION ALL " : "") + std::string("SELECT ") + std::to_string(i) + " AS k, (" + queries[i] +
             ") AS v FROM one";
    testkit::spit(dir.file("q.sql"), sql);
    const testkit::Outcome o = testkit::run_program(
        {"/usr/bin/ogrinfo", "-q", "-dialect", "sqlite", "-sql", "@" + dir.file("q.sql"), dir.file("one.geojson")},
        dir);
    std::istringstream in(o.out);
    std::string line;
    int k = -1;
    while (std::getline(in, line)) {
      const auto p = line.find(" = ");
      if (p == std::string::npos) continue;
      if (line.find("k (") != std::string::npos) k = std::stoi(line.substr(p + 3));
      else if (line.find("v (") != std::string::npos && k >= 0 && k < static_cast<int>(v.size()))
        v[k] = std::strtod(line.c_str() + p + 3, nullptr);  // "(null)" for an empty result
    }
  }
  return v;
}

std::string shade_wkt(const Shade& s) {
  std::string w = "POLYGON(";
  for (std::size_t r = 0; r < s.rings.size(); ++r) {
    Pts p;
    for (int k = s.rings[r][0]; k <= s.rings[r][1]; ++k) p.push_back({s.xs[k], s.ys[k]});
    w += (r ? "," : "") + wkt_ring(p);
  }
  return w + ")";
}

class MarkerClip : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open("fills=1");
    gdu_world();
    sink_ = vm::base::add_sink([this](const vm::base::Message& m) { messages.push_back(m.text); });
  }
  void TearDown() override {
    vm::base::remove_sink(sink_);
    KernelTest::TearDown();
  }
  int polyline(const Shade& s, const Pts& line) {
    vp::CrossingList list;
    vp::XYList l = xy(line);
    lines.clear();
    vp::SKIP();
    return vp::mrkclip_polyline(list, l, s.n(), s.xs, s.ys);
  }
  int polygon(const Shade& s, const Pts& ring) {
    lines.clear();
    return vp::mrkclip_polygon(xy(ring), s.n(), s.xs, s.ys, s.rings, static_cast<int>(s.rings.size()));
  }
  std::vector<std::string> messages;
  int sink_ = 0;
};

const Pts kSquare = closed({{20, 20}, {80, 20}, {80, 80}, {20, 80}});

TEST(MarkerClipGeometry, SegmentCrossingsCountAtTheEndsButNotAtTheStarts) {
  struct Case {
    std::array<double, 4> a, b;
    int crosses;
    double ta, tb;
  };
  const std::vector<Case> cases{
      {{0, 0, 2, 2}, {0, 2, 2, 0}, 1, 0.5, 0.5},   // an X
      {{0, 0, 1, 0}, {1, -1, 1, 1}, 1, 1.0, 0.5},  // a's end lies on b
      {{1, 0, 2, 0}, {1, -1, 1, 1}, 0, 0, 0},      // a's start lies on b
      {{0, 0, 2, 0}, {1, 0, 1, 1}, 0, 0, 0},       // b's start lies on a
      {{0, 0, 2, 0}, {1, 1, 1, 0}, 1, 0.5, 1.0},   // b's end lies on a
      {{0, 0, 2, 0}, {0, 1, 2, 1}, 0, 0, 0},       // parallel
      {{0, 0, 2, 0}, {3, -1, 3, 1}, 0, 0, 0},      // beyond a's end
  };
  for (const Case& c : cases) {
    std::array<double, 2> p{};
    double ta = -1, tb = -1;
    EXPECT_EQ(vp::mrkclip_segments_cross(c.a, c.b, p, ta, tb), c.crosses) << c.a[0] << " " << c.b[0] << " " << c.b[1];
    if (c.crosses == 0) continue;
    EXPECT_NEAR(ta, c.ta, 1e-12);
    EXPECT_NEAR(tb, c.tb, 1e-12);
    EXPECT_NEAR(p[0], c.a[0] + ta * (c.a[2] - c.a[0]), 1e-12);
  }
  // The ring must repeat its first point: no closing edge is added.
  const Shade open_square = [] {
    Shade s;
    s.add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    return s;
  }();
  EXPECT_EQ(vp::mrkclip_point_inside(4, open_square.xs, open_square.ys, -5, 5), 1);  // left of the missing edge
  Shade sq;
  sq.add(kSquare);
  EXPECT_EQ(sq.inside(50, 50), true);
  EXPECT_EQ(sq.inside(10, 50), false);
  std::vector<float> xs{1, 2, 3, 4}, ys{5, 6, 7, 8};
  vp::mrkclip_rotate_ring(4, xs, ys);
  EXPECT_EQ(xs, (std::vector<float>{2, 3, 4, 1}));
  EXPECT_EQ(ys, (std::vector<float>{6, 7, 8, 5}));
}

TEST(MarkerClipGeometry, TheCrossingListKeepsSegmentAndParameterOrderAndDropsPastItsSize) {
  vp::CrossingList list;
  vp::mrkclip_list_init(list);
  vp::PolylineCrossing e;
  EXPECT_EQ(vp::mrkclip_list_first(list, e), 0);
  const std::vector<std::pair<int, float>> in{{2, 0}, {0, 0}, {1, 0.5f}, {1, 0}, {0, 0.25f}, {1, 0.5f}, {3, 0}};
  for (std::size_t k = 0; k < in.size(); ++k)
    vp::mrkclip_list_insert(list, {in[k].first, in[k].second, 2, static_cast<float>(k), 0});
  std::vector<int> order;
  for (int more = vp::mrkclip_list_first(list, e); more != 0; more = vp::mrkclip_list_next(list, e))
    order.push_back(static_cast<int>(e.x));
  EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 2, 5, 0, 6}));  // equal entries keep their order
  EXPECT_EQ(vp::mrkclip_list_after(list, 6), list.head);      // read as a ring
  for (int k = 0; k < 600; ++k) vp::mrkclip_list_insert(list, {k, 0, 2, 0, 0});
  EXPECT_EQ(list.count, vp::CrossingList::kMax);
}

TEST_F(MarkerClip, PolylinePiecesRunFromEntryToExit) {
  Shade s;
  s.add(kSquare);
  // Wholly inside: no crossing, nothing drawn.
  EXPECT_EQ(polyline(s, {{30, 30}, {40, 40}, {50, 30}}), 0);
  EXPECT_TRUE(drawn_polylines(lines).empty());
  // Entering and leaving once, through two inside vertices.
  EXPECT_EQ(polyline(s, {{10, 30}, {30, 30}, {40, 50}, {90, 50}}), 1);
  std::vector<Polyline> d = drawn_polylines(lines);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], (Polyline{{20, 30}, {30, 30}, {40, 50}, {80, 50}}));
  // Out, in, out, in: two pieces, the last left open at the last vertex.
  EXPECT_EQ(polyline(s, {{10, 50}, {50, 50}, {50, 90}, {60, 90}, {60, 60}}), 1);
  d = drawn_polylines(lines);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (Polyline{{20, 50}, {50, 50}, {50, 80}}));
  EXPECT_EQ(d[1], (Polyline{{60, 80}, {60, 60}}));
  // Two crossings closer than 0.00001: the two-point piece is not drawn.
  Shade notch;
  notch.add(closed({{20, 20}, {80, 20}, {80, 50}, {50.000004, 50}, {50.000004, 80}, {50, 80}, {50, 50}, {20, 50}}));
  EXPECT_EQ(polyline(notch, {{10, 60}, {90, 60}}), 1);
  EXPECT_TRUE(drawn_polylines(lines).empty());
}

TEST_F(MarkerClip, RingCasesStraddlingEnclosingAndSelfCrossing) {
  Shade s;
  s.add(kSquare);
  // A square across the left edge: one panel of its inside part.
  EXPECT_EQ(polygon(s, closed({{10, 40}, {10, 60}, {30, 60}, {30, 40}})), 1);
  std::vector<Pts> p = panels(lines);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(std::fabs(signed_area(p[0])), 200.0, 1e-4);
  for (const auto& [x, y] : p[0]) EXPECT_TRUE(x >= 20 - 1e-5 && x <= 30 + 1e-5 && y >= 40 - 1e-5 && y <= 60 + 1e-5);
  // A ring enclosing the whole polygon: the polygon itself is filled.
  EXPECT_EQ(polygon(s, closed({{5, 5}, {5, 95}, {95, 95}, {95, 5}})), 1);
  p = panels(lines);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(std::fabs(signed_area(p[0])), 3600.0, 1e-4);
  // Wholly inside: the caller decides.
  EXPECT_EQ(polygon(s, closed({{30, 30}, {30, 40}, {40, 40}, {40, 30}})), 0);
  EXPECT_TRUE(panels(lines).empty());
  // A second loop that starts inside the first.
  messages.clear();
  const Pts loops{{30, 30}, {30, 40}, {40, 40}, {40, 30}, {35, 25}, {30, 30},
                  {30, 40}, {32, 35}, {33, 36}, {34, 37}, {30, 30}};
  EXPECT_EQ(polygon(s, loops), -1);
  EXPECT_TRUE(panels(lines).empty());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("marker contains self-crossing loops, try a larger marker size."), std::string::npos);
}

// Rings with holes on either side: the marker's own hole (a second loop
// joined at its first point) and holes of the shaded polygon.
TEST_F(MarkerClip, HolesOfTheMarkerAndOfThePolygonAreCutOut) {
  auto rect = [](double x0, double y0, double x1, double y1, bool clockwise) {
    const Pts cw{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    return clockwise ? cw : reversed(cw);
  };
  auto with_hole = [](Pts outer, const Pts& hole) {
    outer.insert(outer.end(), hole.begin(), hole.end());
    outer.push_back(outer.front());
    return outer;
  };
  struct Case {
    const char* what;
    Pts marker;
    std::vector<Pts> shade;
    double area;
  };
  const Pts outer = rect(10, 30, 40, 70, true);
  const std::vector<Case> cases{
      {"marker hole inside", with_hole(outer, rect(25, 45, 35, 55, false)), {kSquare}, 800 - 100},
      {"marker hole across the edge", with_hole(outer, rect(15, 45, 25, 55, false)), {kSquare}, 800 - 50},
      {"polygon hole inside the piece", outer, {kSquare, rect(25, 35, 30, 40, false)}, 800 - 25},
      {"polygon hole across the marker", outer, {kSquare, rect(35, 60, 45, 65, false)}, 800 - 25},
      {"uncrossed marker around a polygon hole",
       rect(30, 30, 60, 60, true),
       {kSquare, rect(40, 40, 50, 50, true)},
       900 - 100},
  };
  for (const Case& c : cases) {
    Shade s;
    for (const Pts& r : c.shade) s.add(r);
    EXPECT_EQ(polygon(s, c.marker), 1) << c.what;
    double area = 0;
    for (const Pts& p : panels(lines)) area -= signed_area(p);
    EXPECT_NEAR(area, c.area, 1e-3) << c.what;
  }
}

TEST_F(MarkerClip, OverflowingTablesAreRefusedWithAMessage) {
  // A comb of 60 teeth across a bar of a marker: more than 99 crossings.
  Pts comb;
  for (int k = 0; k < 60; ++k) {
    comb.push_back({20 + k, 20});
    comb.push_back({20 + k, 60});
    comb.push_back({20.5 + k, 60});
    comb.push_back({20.5 + k, 20});
  }
  comb.push_back({80, 20});
  comb.push_back({80, 10});
  comb.push_back({20, 10});
  Shade s;
  s.add(closed(comb));
  messages.clear();
  EXPECT_EQ(polygon(s, closed({{10, 30}, {10, 40}, {90, 40}, {90, 30}})), -1);
  EXPECT_TRUE(panels(lines).empty());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("99"), std::string::npos);
  // An enclosing ring over an outline longer than an output list can hold.
  Pts round;
  for (int k = 0; k < 600; ++k) {
    const double t = -2 * std::numbers::pi * k / 600;
    round.push_back({50 + 30 * std::cos(t), 50 + 30 * std::sin(t)});
  }
  Shade big;
  big.add(closed(round));
  messages.clear();
  EXPECT_EQ(polygon(big, closed({{5, 5}, {5, 95}, {95, 95}, {95, 5}})), -1);
  EXPECT_TRUE(panels(lines).empty());
  EXPECT_FALSE(messages.empty());
}

// Random simple polygons (with a hole half of the time, in either direction)
// against random marker rings and polylines near their outline: every piece
// lies inside, and the lengths and areas agree with the geometry engine.
TEST_F(MarkerClip, RandomClipsAgreeWithTheGeometryEngine) {
  std::mt19937 rng(83);
  std::uniform_real_distribution<double> u(0, 1);
  struct Trial {
    Shade s;
    Pts marker, line;
    double area = 0, len = 0;
    int ring_result = 0;
  };
  std::vector<Trial> trials;
  std::vector<std::string> queries;
  for (int t = 0; t < 300; ++t) {
    Trial tr;
    const Pts outer = star(rng, 50, 50, 18, 38, 5 + t % 20);
    tr.s.add(t % 3 == 0 ? reversed(outer) : outer);
    if (t % 2 == 0) tr.s.add(star(rng, 50, 50, 4, 10, 6));
    // A marker about a point of the outline or near the hole.
    const int at = static_cast<int>(u(rng) * (outer.size() - 1));
    const double mx = t % 4 == 1 ? 50 + 8 * u(rng) : outer[at].first, my = t % 4 == 1 ? 50 : outer[at].second;
    Pts m = star(rng, mx, my, 3, 12, 4 + t % 9);
    if (signed_area(m) > 0) m = reversed(m);  // stored rings never have positive area
    tr.marker = single(m);
    for (int k = 0; k < 6; ++k) tr.line.push_back({mx + 24 * (u(rng) - 0.5), my + 24 * (u(rng) - 0.5)});
    tr.line = single(tr.line);

    tr.ring_result = polygon(tr.s, tr.marker);
    ASSERT_NE(tr.ring_result, -1) << t;
    const std::vector<Pts> filled = panels(lines);
    for (const Pts& piece : filled) {
      tr.area -= signed_area(piece);
      for (const auto& [x, y] : piece) {
        // Inside, up to points on the outline.
        const bool in_shade = tr.s.inside(x, y) || tr.s.distance(x, y) < 1e-4;
        EXPECT_TRUE(in_shade) << t << " " << x << " " << y;
      }
    }
    if (tr.ring_result == 0 && tr.s.inside(tr.marker[0].first, tr.marker[0].second))
      tr.area = std::fabs(signed_area(tr.marker));

    const int r = polyline(tr.s, tr.line);
    if (r == 0) {
      EXPECT_TRUE(drawn_polylines(lines).empty());
      if (tr.s.inside(tr.line[0].first, tr.line[0].second)) tr.len = length(tr.line);
    }
    for (const Polyline& piece : drawn_polylines(lines)) {
      tr.len += length(piece);
      for (std::size_t k = 1; k < piece.size(); ++k)
        EXPECT_TRUE(tr.s.inside((piece[k - 1].first + piece[k].first) / 2, (piece[k - 1].second + piece[k].second) / 2))
            << t;
    }
    Pts line_wkt = tr.line;
    std::string ls = wkt_ring(line_wkt);
    const std::string shade = "ST_GeomFromText('" + shade_wkt(tr.s) + "')";
    queries.push_back("ST_Area(ST_Intersection(ST_GeomFromText('POLYGON(" + wkt_ring(tr.marker) + ")'), " + shade +
                      "))");
    queries.push_back("ST_Length(ST_Intersection(ST_GeomFromText('LINESTRING" + ls + "'), " + shade + "))");
    trials.push_back(std::move(tr));
  }
  const std::vector<double> want = engine(queries);
  if (want.empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed: the engine comparison is skipped";
  int drawn_rings = 0;
  for (std::size_t t = 0; t < trials.size(); ++t) {
    const double area = std::isnan(want[2 * t]) ? 0 : want[2 * t];
    const double len = std::isnan(want[2 * t + 1]) ? 0 : want[2 * t + 1];
    // The kernel and its devices carry 32-bit reals: a crossing point near
    // 50 is rounded by up to 4e-6.
    EXPECT_NEAR(trials[t].area, area, 1e-5 * std::max(1.0, area)) << t << " " << queries[2 * t];
    EXPECT_NEAR(trials[t].len, len, 1e-5 * std::max(1.0, len)) << t << " " << queries[2 * t + 1];
    drawn_rings += area > 0 ? 1 : 0;
  }
  EXPECT_GT(drawn_rings, 30);
}

}  // namespace
