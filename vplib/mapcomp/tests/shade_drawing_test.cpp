// Polygons hatched with the current shade symbol, checked against GEOS
// (through python3-shapely): each hatch line's spans are the line's
// intersection with the polygon.
#include "mapcomp/shade_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <cstdio>
#include <random>
#include <sstream>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Compares the drawn hatch segments with the intersection of every line
// v = k * spacing with the polygon; prints each mismatch, "OK" when none.
constexpr const char* kOracle = R"(
import math, sys
from shapely.geometry import Polygon, LineString
lines = open(sys.argv[1]).read().split('\n')
angle, spacing = map(float, lines[0].split())
rings, segs = [], []
for l in lines[1:]:
    w = l.split()
    if not w: continue
    if w[0] == 'R': rings.append([(float(w[i]), float(w[i+1])) for i in range(1, len(w), 2)])
    else: segs.append(tuple(map(float, w[1:5])))
a = angle * 0.0174533
c, s = math.cos(a), math.sin(a)
poly = Polygon(rings[0], rings[1:])
uv = lambda x, y: (x*c + y*s, -x*s + y*c)
drawn, bad = {}, []
def merged(spans):
    out = []
    for a, b in sorted(spans):
        if out and a - out[-1][1] <= 1e-3: out[-1] = (out[-1][0], max(out[-1][1], b))
        else: out.append((a, b))
    return [x for x in out if x[1] - x[0] > 1e-3]
for x0, y0, x1, y1 in segs:
    u0, v0 = uv(x0, y0); u1, v1 = uv(x1, y1)
    k = round(v0 / spacing)
    if abs(v0 - k*spacing) > 1e-3 or abs(v1 - v0) > 1e-3: bad.append('off the grid %g %g' % (v0, v1))
    drawn.setdefault(k, []).append(tuple(sorted((u0, u1))))
vs = [uv(x, y)[1] for r in rings for x, y in r]
for k in range(int(math.floor(min(vs)/spacing)) - 1, int(math.ceil(max(vs)/spacing)) + 2):
    v = k * spacing
    far = 20.0
    line = LineString([((-far)*c - v*s, (-far)*s + v*c), (far*c - v*s, far*s + v*c)])
    g = poly.intersection(line)
    parts = [g] if g.geom_type == 'LineString' else list(getattr(g, 'geoms', []))
    want = sorted(tuple(sorted((uv(*p.coords[0])[0], uv(*p.coords[-1])[0]))) for p in parts if p.geom_type == 'LineString' and not p.is_empty)
    got = sorted(drawn.get(k, []))
    # Every drawn span end lies within 1e-3 of one of GEOS's, and every end
    # of GEOS's spans within 1e-3 of a drawn one, leaving out gaps and spans
    # of 1e-3 or less (a line grazing a vertex, which single-precision page
    # points can move across the line).
    near = lambda e, spans: any(abs(e - x) <= 1e-3 for sp in spans for x in sp)
    for sp in got:
        for e in sp:
            if not near(e, want): bad.append('line %d: drawn end %g not in GEOS' % (k, e))
    for sp in merged(want):
        for e in sp:
            if not near(e, got): bad.append('line %d: GEOS end %g not drawn' % (k, e))
print('\n'.join(bad[:10]) if bad else 'OK')
)";

bool have_shapely() {
  testkit::TempDir dir;
  return testkit::run_program({kPython, "-c", "import shapely"}, dir).code == 0;
}

class ShadeDrawing : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    vp::CSHINI();
    mc::install();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    messages.clear();
  }
  void TearDown() override {
    mc::record_calls(false);
    vp::set_text_hooks({});
  }

  // Shades the polygon with a one-row hatch symbol and returns the drawn
  // segments, one "x0 y0 x1 y1" a line.
  std::vector<std::string> hatch(const std::vector<double>& x, const std::vector<double>& y, float angle, float spacing,
                                 int type = 2) {
    vp::CSHDEL(40);
    vp::CSHFIX();
    char row[160];
    std::snprintf(row, sizeof row, "type=%d angle=%g size-pair=0,0 gap-pair=0,%g", type, angle, spacing);
    EXPECT_EQ(mc::symbol_define("SHADE", 40, row), "");
    vp::CSHSYM(40);
    mc::record_calls(true);
    mc::CPOLY(static_cast<int>(x.size()), x.data(), y.data());
    std::vector<std::string> out;
    for (const std::string& c : mc::recorded_calls())
      if (c.starts_with("HATCH ")) out.push_back(c.substr(6));
    mc::record_calls(false);
    return out;
  }
};

// A star-shaped ring of K points around (CX, CY), radii within [R0, R1],
// closed.
std::vector<std::pair<double, double>> ring(std::mt19937& rng, double cx, double cy, double r0, double r1, int k) {
  std::uniform_real_distribution<double> radius(r0, r1);
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < k; ++i) {
    const double t = 2.0 * M_PI * i / k;
    const double r = radius(rng);
    out.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
  }
  out.push_back(out.front());
  return out;
}

TEST_F(ShadeDrawing, HatchSpansMatchTheGeometryLibrary) {
  if (!have_shapely()) GTEST_SKIP() << "python3-shapely is not installed: the hatch oracle is skipped";
  testkit::TempDir dir;
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 6; ++trial) {
    const int outer_points = trial == 5 ? 7000 : 20 + static_cast<int>(unit(rng) * 400);
    std::vector<std::vector<std::pair<double, double>>> rings{ring(rng, 5.0, 3.75, 2.2, 3.2, outer_points)};
    // Islands on a circle of radius 1.2, apart from each other.
    const int islands = static_cast<int>(unit(rng) * 4);
    for (int i = 0; i < islands; ++i) {
      const double t = 2.0 * M_PI * i / 4 + 0.3;
      auto island = ring(rng, 5.0 + 1.2 * std::cos(t), 3.75 + 1.2 * std::sin(t), 0.2, 0.4,
                         trial == 5 ? 200 : 8 + static_cast<int>(unit(rng) * 30));
      std::reverse(island.begin(), island.end());
      rings.push_back(island);
    }
    std::vector<double> x, y;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      for (const auto& [px, py] : rings[r]) {
        x.push_back(px);
        y.push_back(py);
      }
      if (r > 0) {
        x.push_back(rings[0][0].first);
        y.push_back(rings[0][0].second);
      }
    }
    const float angle = static_cast<float>(unit(rng) * 360.0 - 180.0);
    const float spacing = static_cast<float>(0.05 + unit(rng) * 0.3);
    const std::vector<std::string> segs = hatch(x, y, angle, spacing);
    ASSERT_FALSE(segs.empty());
    std::ostringstream file;
    file << std::setprecision(10) << angle << " " << spacing << "\n";
    for (const auto& r : rings) {
      file << "R";
      // The page polygon is held in single precision: GEOS gets the same.
      for (const auto& [px, py] : r) file << " " << static_cast<float>(px) << " " << static_cast<float>(py);
      file << "\n";
    }
    for (const std::string& s : segs) file << "S " << s << "\n";
    testkit::spit(dir / "case.txt", file.str());
    testkit::spit(dir / "oracle.py", kOracle);
    const testkit::Outcome o = testkit::run_program({kPython, dir / "oracle.py", dir / "case.txt"}, dir);
    EXPECT_EQ(o.out, "OK\n") << "trial " << trial << " angle " << angle << " spacing " << spacing << "\n" << o.err;
  }
}

namespace {

// A comb of `teeth` teeth: the hatch line y = 2 crosses its outline twice
// per tooth.
void comb(int teeth, std::vector<double>& x, std::vector<double>& y) {
  x = {1.0}, y = {1.0};
  const double pitch = 8.0 / teeth, width = pitch / 2;
  for (int i = 0; i < teeth; ++i) {
    const double left = 1.0 + i * pitch;
    for (const auto& [px, py] : {std::pair{left, 3.0}, std::pair{left + width, 3.0}, std::pair{left + width, 1.2},
                                 std::pair{left + pitch, 1.2}})
      x.push_back(px), y.push_back(py);
  }
  x.push_back(9.0), y.push_back(1.0);
  x.push_back(1.0), y.push_back(1.0);
}

}  // namespace

TEST_F(ShadeDrawing, TwoThousandCrossingsAreHatchedAndOneMoreEndsTheRun) {
  std::vector<double> x, y;
  comb(1000, x, y);  // 2000 crossings
  const std::vector<std::string> segs = hatch(x, y, 0.0f, 0.5f);
  int at_two = 0;
  for (const std::string& s : segs) {
    std::istringstream in(s);
    double x0, y0;
    in >> x0 >> y0;
    at_two += std::fabs(y0 - 2.0) < 1e-4;
  }
  EXPECT_EQ(at_two, 1000);
  EXPECT_TRUE(messages.text().empty()) << messages.text();

  comb(1001, x, y);  // 2002 crossings
  EXPECT_THROW(hatch(x, y, 0.0f, 0.5f), vm::base::ProcessExit);
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().severity, vm::base::Severity::Fatal) << messages.text();
  EXPECT_EQ(messages.messages().back().text, "Slice array overflow");
}

TEST_F(ShadeDrawing, DegenerateInputAndZeroPeriodsDrawNothing) {
  const std::vector<double> square_x{1, 2, 2, 1, 1}, square_y{1, 1, 2, 2, 1};
  EXPECT_FALSE(hatch(square_x, square_y, 0.0f, 0.1f).empty());
  EXPECT_TRUE(hatch(square_x, square_y, 0.0f, 0.0f).empty());
  EXPECT_TRUE(hatch({1, 2, 1}, {1, 1, 2}, 0.0f, 0.1f).empty());
  EXPECT_TRUE(hatch({1, 2, 2, 1}, {1, 1, 1, 1}, 0.0f, 0.1f).empty());
  // Dashed lines with no dash length nor gap have no layout.
  EXPECT_TRUE(hatch(square_x, square_y, 0.0f, 0.1f, 3).empty());
  vp::CSHSYM(0);
  mc::record_calls(true);
  mc::CPOLY(5, square_x.data(), square_y.data());
  EXPECT_TRUE(mc::recorded_calls().empty());
}

TEST_F(ShadeDrawing, DashesLineUpAcrossLines) {
  vp::CSHDEL(41);
  ASSERT_EQ(mc::symbol_define("SHADE", 41, "type=3 angle=135 size-pair=0.1,0 gap-pair=0.15,0.2"), "");
  vp::CSHSYM(41);
  mc::record_calls(true);
  const std::vector<double> x{2, 6, 6.5, 2.5, 2}, y{2, 2.2, 5, 5.5, 2};
  mc::CPOLY(5, x.data(), y.data());
  const double a = 135 * 0.0174533, c = std::cos(a), s = std::sin(a);
  int dashes = 0;
  for (const std::string& line : mc::recorded_calls()) {
    if (!line.starts_with("HATCH ")) continue;
    std::istringstream in(line.substr(6));
    double x0, y0, x1, y1;
    in >> x0 >> y0 >> x1 >> y1;
    double u0 = x0 * c + y0 * s, u1 = x1 * c + y1 * s;
    if (u0 > u1) std::swap(u0, u1);
    EXPECT_LE(u1 - u0, 0.1 + 1e-4);
    // Interior dashes start or end on the 0.25 grid of the pattern origin.
    const double start = u0 / 0.25 - std::floor(u0 / 0.25), end = u1 / 0.25 - std::floor(u1 / 0.25);
    const bool on_grid = start < 1e-3 || start > 1 - 1e-3 || std::fabs(end - 0.4) < 1e-3;
    dashes += on_grid;
  }
  EXPECT_GT(dashes, 20);
}

}  // namespace
