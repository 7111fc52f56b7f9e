// Breaklines forced into TINs of random points: in swapping mode with
// segments that do not cross, the triangles equal the outside constrained
// Delaunay triangulation and the hard sides are exactly the segments; in
// densifying mode and with crossing segments every segment is covered end to
// end by breakline sides and the triangulation stays sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "cdt_oracle.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_build.hpp"

namespace {

using namespace vok;
using oracle::Segment;

std::vector<TinPoint> random_points(int n, unsigned seed, double scale, double offset) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<TinPoint> p(static_cast<std::size_t>(n));
  for (auto& q : p) {
    q.x = offset + scale * u(rng);
    q.y = offset + scale * u(rng);
    q.z = static_cast<float>(u(rng) * 100);
  }
  return p;
}

// Segments that cannot cross or touch: each inside a cell of its own of a
// grid over the points' square, away from the cell's sides.
std::vector<Segment> cell_segments(int count, unsigned seed, double scale, double offset) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int g = static_cast<int>(std::ceil(std::sqrt(count * 2.0)));
  std::vector<int> cells(static_cast<std::size_t>(g * g));
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
  std::shuffle(cells.begin(), cells.end(), rng);
  std::vector<Segment> out;
  const double c = scale / g;
  for (int i = 0; i < count; ++i) {
    const int cx = cells[static_cast<std::size_t>(i)] % g, cy = cells[static_cast<std::size_t>(i)] / g;
    auto at = [&](int k) { return offset + (k + 0.1 + 0.8 * u(rng)) * c; };
    Segment s{at(cx), at(cy), at(cx), at(cy)};
    out.push_back(s);
  }
  return out;
}

// Long segments across the square, crossing one another.
std::vector<Segment> crossing_segments(int count, unsigned seed, double scale, double offset) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<Segment> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(
        Segment{offset + scale * u(rng), offset + scale * u(rng), offset + scale * u(rng), offset + scale * u(rng)});
  }
  return out;
}

TIN_Object* build_with_lines(const std::vector<TinPoint>& pts, const std::vector<Segment>& segs, bool swap,
                             int type = 1) {
  TIN_Object* tin = TIN_BuildFromPoints(pts);
  if (swap) {
    const TinOption o{12, 1};
    TIN_SetOptions(tin, &o, 1);
  }
  for (const auto& s : segs) {
    int a = 0, b = 0;
    TIN_AddLine(tin, TinPoint{s.x1, s.y1, 50}, TinPoint{s.x2, s.y2, 60}, TIN_LineKindOf(type, 0), &a, &b);
  }
  return tin;
}

std::vector<oracle::Triangle> our_triangles(TIN_Object* tin) {
  std::vector<oracle::Triangle> out;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    if (!TIN_Unmasked(tin, t)) continue;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    oracle::Triangle c;
    for (int k = 0; k < 3; ++k) TIN_GetNodeXY(tin, n[k], c[static_cast<std::size_t>(k)].data());
    std::sort(c.begin(), c.end());
    out.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Side {
  bool hard;
  oracle::Corner a, b;
  bool operator<(const Side& o) const { return std::tie(hard, a, b) < std::tie(o.hard, o.a, o.b); }
  bool operator==(const Side& o) const { return hard == o.hard && a == o.a && b == o.b; }
};

// The breakline sides, each once, its ends in ascending order.
std::vector<Side> breakline_sides(TIN_Object* tin) {
  std::set<Side> out;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t n[3], e[3];
    TIN_GetTriangle(tin, t, n);
    TIN_GetEdges(tin, t, e);
    for (int k = 1; k <= 3; ++k) {
      const std::int32_t c = e[k - 1];
      if (c >= 0) continue;
      Side s;
      s.hard = !(c == kSoftBorder || c == kSoftBorderMark || c >= -0x3FFFFFFE);
      TIN_GetNodeXY(tin, n[k - 1], s.a.data());
      TIN_GetNodeXY(tin, n[TIN_PrevSide(k) - 1], s.b.data());
      if (s.b < s.a) std::swap(s.a, s.b);
      out.insert(s);
    }
  }
  return {out.begin(), out.end()};
}

std::vector<Side> segment_sides(const std::vector<Segment>& segs) {
  std::vector<Side> out;
  for (const auto& s : segs) {
    Side d{true, {s.x1, s.y1}, {s.x2, s.y2}};
    if (d.b < d.a) std::swap(d.a, d.b);
    out.push_back(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<oracle::Triangle> oracle_of(const std::vector<TinPoint>& pts, const std::vector<Segment>& segs) {
  std::vector<std::pair<double, double>> xy;
  for (const auto& q : pts) xy.emplace_back(q.x, q.y);
  oracle::CDT cdt;
  oracle::build_cdt(cdt, xy, segs);
  return oracle::corner_triangles(cdt);
}

// How much of the segment the breakline sides lying on it leave uncovered
// (as a fraction of its length).
double uncovered(const Segment& s, const std::vector<Side>& sides) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len2 = dx * dx + dy * dy;
  const double tol = 1e-9 * std::sqrt(len2);
  std::vector<std::pair<double, double>> spans;
  auto on = [&](const oracle::Corner& p, double& t) {
    const double qx = p[0] - s.x1, qy = p[1] - s.y1;
    t = (qx * dx + qy * dy) / len2;
    return std::fabs(qx * dy - qy * dx) / std::sqrt(len2) <= tol && t >= -1e-9 && t <= 1 + 1e-9;
  };
  for (const auto& d : sides) {
    double ta = 0, tb = 0;
    if (on(d.a, ta) && on(d.b, tb)) spans.emplace_back(std::min(ta, tb), std::max(ta, tb));
  }
  std::sort(spans.begin(), spans.end());
  double reach = 0, gap = 0;
  for (const auto& [a, b] : spans) {
    if (a > reach) gap += a - reach;
    reach = std::max(reach, b);
  }
  return gap + std::max(0.0, 1 - reach);
}

struct Case {
  int points;
  int segments;
  unsigned seed;
  double scale, offset;
};

TEST(TinBreaklineOracle, SwappingModeEqualsTheConstrainedTriangulation) {
  const Case cases[] = {{50, 5, 1, 1, 0}, {2000, 100, 2, 1, 0}, {5000, 400, 3, 1e5, 4e6}, {20000, 1000, 4, 1000, -500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const auto pts = random_points(c.points, c.seed, c.scale, c.offset);
    const auto segs = cell_segments(c.segments, c.seed + 100, c.scale, c.offset);
    TIN_Object* tin = build_with_lines(pts, segs, true);
    EXPECT_EQ(tin->nodeCount, c.points + 2 * c.segments) << "no points added between the ends";
    EXPECT_EQ(our_triangles(tin), oracle_of(pts, segs));
    EXPECT_EQ(breakline_sides(tin), segment_sides(segs));
    const TinCheck check = TIN_CheckTriangulation(tin);
    EXPECT_TRUE(check.ok()) << (check.faults.empty() ? "" : check.faults.front());
    TIN_CloseTin(tin);
  }
}

TEST(TinBreaklineOracle, EverySegmentIsCoveredByBreaklineSides) {
  struct Mode {
    const char* name;
    bool swap, crossing;
    int type;
  };
  const Mode modes[] = {{"densifying", false, false, 1},
                        {"densifying, crossing", false, true, 1},
                        {"swapping, crossing", true, true, 1},
                        {"densifying, crossing, soft", false, true, 127}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    // Over 1000 units: the edge swap takes a triangle of twice-area below
    // 0.0001 as flat and routes a breakline round it, which on a unit
    // square would move the lines off their segments.
    const auto pts = random_points(3000, 7, 1000, 0);
    const auto segs = m.crossing ? crossing_segments(40, 8, 1000, 0) : cell_segments(200, 8, 1000, 0);
    TIN_Object* tin = build_with_lines(pts, segs, m.swap, m.type);
    const auto sides = breakline_sides(tin);
    for (const auto& s : sides) EXPECT_EQ(s.hard, m.type == 1);
    int bad = 0;
    for (const auto& s : segs) bad += uncovered(s, sides) > 1e-9 ? 1 : 0;
    EXPECT_EQ(bad, 0) << "segments not covered end to end";
    const TinCheck check = TIN_CheckTriangulation(tin);
    EXPECT_TRUE(check.ok()) << (check.faults.empty() ? "" : check.faults.front());
    if (!m.swap) {
      EXPECT_GT(tin->nodeCount, 3000 + 2 * static_cast<int>(segs.size())) << "points were added";
    }
    TIN_CloseTin(tin);
  }
}

// The developer tool end to end: a TIN is built, the lines of a generate
// file are forced in, and the listings are compared with the oracle.
TEST(TinBreaklineOracle, ToolListingsEqualTheOracle) {
  const std::string vokdev = testkit::vokdev();
  if (!std::filesystem::exists(vokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("tin_breakline_");
  const std::string& dir = tmp.path();
  const auto pts = random_points(3000, 21, 10, 0);
  const auto segs = cell_segments(150, 22, 10, 0);
  {
    std::ofstream out(dir + "/p.xyz");
    out.precision(17);
    for (const auto& q : pts) out << q.x << ' ' << q.y << ' ' << q.z << '\n';
    std::ofstream gen(dir + "/l.gen");
    gen.precision(17);
    int id = 0;
    for (const auto& s : segs)
      gen << ++id << '\n' << s.x1 << ' ' << s.y1 << " 5\n" << s.x2 << ' ' << s.y2 << " 5\nEND\n";
    gen << "END\n";
  }
  auto run = [&](const std::string& args) { return testkit::run_shell(vokdev + " tin " + args + " 2>&1"); };
  ASSERT_EQ(run("insert '" + dir + "/p.xyz' '" + dir + "/t'").code, 0);
  std::filesystem::copy(dir + "/t", dir + "/s", std::filesystem::copy_options::recursive);
  const auto forced = run("breakline '" + dir + "/t' '" + dir + "/l.gen' --swap");
  ASSERT_EQ(forced.code, 0) << forced.out;
  EXPECT_NE(forced.out.find("segments 150 nodes added 300"), std::string::npos) << forced.out;

  std::string expected;
  char buf[256];
  for (const auto& t : oracle_of(pts, segs)) {
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g %.17g %.17g\n", t[0][0], t[0][1], t[1][0], t[1][1], t[2][0],
                  t[2][1]);
    expected += buf;
  }
  const auto listed = run("triangles '" + dir + "/t' --xy");
  ASSERT_EQ(listed.code, 0);
  EXPECT_TRUE(listed.out == expected) << "the triangles differ from the oracle's";

  std::vector<std::string> lines;
  for (const auto& s : segment_sides(segs)) {
    std::snprintf(buf, sizeof buf, "hard %.17g %.17g %.17g %.17g", s.a[0], s.a[1], s.b[0], s.b[1]);
    lines.emplace_back(buf);
  }
  std::sort(lines.begin(), lines.end());
  std::string sides;
  for (const auto& l : lines) sides += l + "\n";
  EXPECT_EQ(run("edges '" + dir + "/t'").out, sides);
  EXPECT_EQ(run("check '" + dir + "/t'").code, 0);

  // Type 127 makes soft sides; densifying mode (no --swap) adds points.
  const auto soft = run("breakline '" + dir + "/s' '" + dir + "/l.gen' --type 127");
  ASSERT_EQ(soft.code, 0) << soft.out;
  const std::string softSides = run("edges '" + dir + "/s'").out;
  EXPECT_EQ(softSides.find("hard"), std::string::npos);
  EXPECT_NE(softSides.find("soft"), std::string::npos);
  EXPECT_EQ(run("check '" + dir + "/s'").code, 0);

  EXPECT_NE(run("breakline '" + dir + "/t' '" + dir + "/missing.gen'").code, 0);
  EXPECT_NE(run("breakline '" + dir + "/t' '" + dir + "/l.gen' --type x").code, 0);
}

}  // namespace
