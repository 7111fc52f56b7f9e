// Dot and marker patterns, the ring repair they rely on, and bitmap tile
// fills with their tile table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"

namespace {

using Calls = std::vector<std::string>;
struct Point {
  double x, y;
  bool operator<(const Point& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// Each test works on a page where map units and page inches coincide, so sizes in a symbol row can
// be compared directly with the coordinates in the recorded calls.
class ShadePatterns : public MapComp {
 protected:
  // The messages are cleared last, so a test sees just the text that its own calls produce and not
  // what the setup wrote.
  void SetUp() override {
    MapComp::SetUp();
    vp::CSHINI();
    mc::install();
    mc::CSHTCL();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    messages.clear();
  }
  // Recording and the text hooks are process-wide state; left on, they would leak into the next
  // test.
  void TearDown() override {
    mc::record_calls(false);
    vp::set_text_hooks({});
  }

  // Shades the polygon with the one-row symbol FIELDS and gives the calls.
  Calls shade(const std::vector<double>& x, const std::vector<double>& y, const std::string& fields) {
    // Defining a number that already has rows adds another row, so symbol 40 is deleted first.
    // Without this a second call in the same test would draw the old pattern as well.
    vp::CSHDEL(40);
    vp::CSHFIX();
    EXPECT_EQ(mc::symbol_define("SHADE", 40, fields), "");
    vp::CSHSYM(40);
    // Recording starts after the definition, with an empty list, so the result holds the calls of
    // this one polygon.
    mc::record_calls(true);
    mc::CPOLY(static_cast<int>(x.size()), x.data(), y.data());
    Calls out = mc::recorded_calls();
    mc::record_calls(false);
    return out;
  }

  // Reads the first two numbers after NAME as the position and ignores the rest of the call, so
  // "STAMP 1.25 2.5 ..." gives (1.25, 2.5). Order and repeats are kept.
  static std::vector<Point> points(const Calls& calls, std::string_view name) {
    std::vector<Point> out;
    for (const std::string& c : calls) {
      // The added blank makes the whole word match, so a call whose name merely begins with NAME
      // is passed over.
      if (!c.starts_with(std::string(name) + " ")) continue;
      std::istringstream in(c.substr(name.size() + 1));
      Point p{};
      in >> p.x >> p.y;
      out.push_back(p);
    }
    return out;
  }
};

// A closed ring of 3 by 3 inches: five points, the last repeating the first.
const std::vector<double> kSquareX{1, 4, 4, 1, 1}, kSquareY{1, 1, 4, 4, 1};

TEST_F(ShadePatterns, DotsSitOnTheLatticeAndAreClippedOnlyAtTheOutline) {
  // Dots 0.1 wide every 0.25: a dot whose box lies inside the square is
  // stamped whole, one across the outline is clipped, none lies outside.
  const Calls calls = shade(kSquareX, kSquareY, "type=4 angle=0 size-pair=0.1,0.1 gap-pair=0.15,0.15");
  const std::vector<Point> whole = points(calls, "STAMP"), clipped = points(calls, "CLIPPED");
  std::set<std::pair<long, long>> seen;
  for (const Point& p : whole) {
    // The period is size plus gap, 0.1 + 0.15 = 0.25, so dividing by it gives the lattice index,
    // which must be a whole number within rounding.
    const double i = p.x / 0.25, j = p.y / 0.25;
    EXPECT_NEAR(i, std::round(i), 1e-4);
    EXPECT_NEAR(j, std::round(j), 1e-4);
    // A dot reaches 0.05 from its centre, so a whole one has its centre between 1 + 0.05 and 4 -
    // 0.05.
    EXPECT_TRUE(p.x > 1.05 - 1e-4 && p.x < 3.95 + 1e-4 && p.y > 1.05 - 1e-4 && p.y < 3.95 + 1e-4) << p.x << " " << p.y;
    // Rounded indices stand in for the coordinates, so noise in the printed numbers cannot split
    // one lattice point into two entries.
    seen.insert({std::lround(i), std::lround(j)});
  }
  // Every lattice point well inside is stamped: 1.25 .. 3.75 in both axes.
  EXPECT_EQ(seen.size(), 11u * 11u);
  // As many stamps as distinct lattice points means that no point was stamped twice.
  EXPECT_EQ(whole.size(), seen.size());
  // Points on the outline (1.0 and 4.0) are clipped.
  ASSERT_FALSE(clipped.empty());
  for (const Point& p : clipped) {
    // Distance to the nearest side line. Beyond half a dot, 0.05, the dot's box could not touch
    // the outline and there would be nothing to clip.
    const double edge = std::min({std::fabs(p.x - 1), std::fabs(p.x - 4), std::fabs(p.y - 1), std::fabs(p.y - 4)});
    EXPECT_LE(edge, 0.05 + 1e-4) << p.x << " " << p.y;
  }
}

// The jitter has to come out the same for the same polygon and row, or a redraw would change the
// pattern. The test compares two runs call by call, then bounds how far each dot strays.
TEST_F(ShadePatterns, JitterRepeatsForTheSamePolygonAndStaysNearItsCell) {
  const std::string row = "type=5 angle=30 size-pair=0.1,0.1 gap-pair=0.3,0.3";
  const Calls first = shade(kSquareX, kSquareY, row);
  const Calls again = shade(kSquareX, kSquareY, row);
  EXPECT_EQ(first, again);
  const std::vector<Point> dots = points(first, "STAMP");
  // Guards the loop below, which would pass without checking anything if no dot were stamped.
  ASSERT_GT(dots.size(), 20u);
  const double a = 30 * 0.0174533, c = std::cos(a), s = std::sin(a);
  int off_lattice = 0;
  for (const Point& p : dots) {
    // Along the page axes by at most 0.375 of a period of 0.4 from a
    // lattice point of the rotated grid.
    bool near_cell = false;
    // Turns the page position back by 30 degrees into the axes of the grid, where lattice points
    // are multiples of 0.4 (size 0.1 plus gap 0.3).
    const double u = p.x * c + p.y * s, v = -p.x * s + p.y * c;
    // The nearest lattice point need not be the one the dot came from. A shift of 0.15 along both
    // page axes can reach 0.15 * (cos 30 + sin 30) = 0.205 along a grid axis, just past half a
    // period, 0.2. The neighbours on both sides are therefore tried too.
    for (double du = -1; du <= 1 && !near_cell; ++du)
      for (double dv = -1; dv <= 1 && !near_cell; ++dv) {
        const double lu = (std::round(u / 0.4) + du) * 0.4, lv = (std::round(v / 0.4) + dv) * 0.4;
        // The candidate is turned back to the page, because the limit of 0.375 * 0.4 = 0.15 holds
        // along the page axes and not along the grid's.
        const double lx = lu * c - lv * s, ly = lu * s + lv * c;
        near_cell = std::fabs(p.x - lx) <= 0.15 + 1e-4 && std::fabs(p.y - ly) <= 0.15 + 1e-4;
      }
    EXPECT_TRUE(near_cell) << p.x << " " << p.y;
    // Offset from the nearest grid column in periods, between -0.5 and 0.5; near zero means the
    // dot did not move along that axis.
    const double fu = u / 0.4 - std::round(u / 0.4);
    off_lattice += std::fabs(fu) > 1e-3;
  }
  // Dots left exactly on the lattice would pass the nearness check, so more than half must have
  // visibly moved.
  EXPECT_GT(off_lattice, static_cast<int>(dots.size()) / 2);
}

TEST_F(ShadePatterns, MarkerPatternsRecordTheMarkerOnceAndStampItInside) {
  const Calls calls =
      shade(kSquareX, kSquareY, "type=6 marker-symbol=0 pattern-value=3 size-pair=0.1,0.1 gap-pair=0.2,0.2");
  // The period is 0.1 + 0.2 = 0.3. The multiples 0.9 and 4.2 fall outside the square, which leaves
  // ten positions on each axis.
  const std::size_t stamps = points(calls, "STAMP").size();
  EXPECT_EQ(stamps, 10u * 10u);  // 1.2 .. 3.9 every 0.3, wholly inside
  const auto markers =
      std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("MARKER "); });
  // One drawing into the marker buffer, then one per whole stamp.
  EXPECT_EQ(static_cast<std::size_t>(markers), stamps + 1);
}

TEST_F(ShadePatterns, PatternsWithoutAPeriodOrOfUnknownTypeDrawNothing) {
  // The first two rows have a size and gap that cancel in x, 0.1 - 0.1 = 0, so there is no step to
  // advance by. The third has a good period of 0.3 and fails on its type alone.
  for (const char* row : {"type=4 size-pair=0.1,0.05 gap-pair=-0.1,0", "type=6 size-pair=0.1,0.1 gap-pair=-0.1,0.2",
                          "type=12 size-pair=0.1,0.1 gap-pair=0.2,0.2"}) {
    vp::PENSIZ(0.0f, 0.0f);
    const Calls calls = shade(kSquareX, kSquareY, row);
    EXPECT_TRUE(points(calls, "STAMP").empty()) << row;
    EXPECT_TRUE(points(calls, "CLIPPED").empty()) << row;
  }
}

// A regular K-gon of radius R about (CX, CY), closed.
std::vector<Point> polygon(double cx, double cy, double r, int k, bool clockwise = false) {
  std::vector<Point> out;
  // Runs to K inclusive and takes the angle from i % k, so the closing point equals the first
  // exactly and not just within rounding. A 12-gon gives 13 points.
  for (int i = 0; i <= k; ++i) {
    const double t = 2 * M_PI * (i % k) / k * (clockwise ? -1 : 1);
    out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return out;
}

TEST_F(ShadePatterns, RingRepairFindsIslandsDropsRepeatsAndUndoesTwists) {
  // The island runs against the direction of the outer ring and lies wholly inside it, with radius
  // 1 against 3.
  const std::vector<Point> outer = polygon(5, 4, 3, 12), island = polygon(5, 4, 1, 8, true);
  struct Case {
    const char* what;
    int twist_outer, twist_island, repeat_at;  // -1: none
  };
  for (const Case& c : {Case{"clean", -1, -1, -1}, Case{"repeated point", -1, -1, 3}, Case{"outer twist", 4, -1, -1},
                        Case{"island twist", -1, 2, -1}, Case{"both", 6, 5, 9}}) {
    std::vector<Point> o = outer, i = island;
    // Swapping two neighbours makes the segments around them cross: with 4, the order 3, 5, 4, 6
    // lets 3-5 cut 4-6. The indices used stay clear of a ring's first and last point, which must
    // remain equal to close it.
    if (c.twist_outer >= 0) std::swap(o[c.twist_outer], o[c.twist_outer + 1]);
    if (c.twist_island >= 0) std::swap(i[c.twist_island], i[c.twist_island + 1]);
    std::vector<float> x, y;
    for (std::size_t k = 0; k < o.size(); ++k) {
      x.push_back(static_cast<float>(o[k].x)), y.push_back(static_cast<float>(o[k].y));
      // Adds the same point twice in a row, so the input has 24 points and the repair must bring
      // it back to 23.
      if (static_cast<int>(k) == c.repeat_at) x.push_back(x.back()), y.push_back(y.back());
    }
    for (const Point& p : i) x.push_back(static_cast<float>(p.x)), y.push_back(static_cast<float>(p.y));
    // After the island the path returns to the first outer point, which makes 13 + 9 + 1 = 23
    // points in all.
    x.push_back(static_cast<float>(o[0].x)), y.push_back(static_cast<float>(o[0].y));
    int n = static_cast<int>(x.size());
    // The count and both coordinate vectors are changed in place. The result gives the first and
    // last index of each ring, both inclusive, without the final return point.
    const auto rings = mc::repair_rings(n, x, y);
    ASSERT_EQ(rings.size(), 2u) << c.what;
    EXPECT_EQ(rings[0], (std::array<int, 2>{0, 12})) << c.what;
    EXPECT_EQ(rings[1], (std::array<int, 2>{13, 21})) << c.what;
    EXPECT_EQ(n, 23) << c.what;
    for (int k = 0; k <= 12; ++k) {
      EXPECT_NEAR(x[k], outer[k].x, 1e-5) << c.what << " outer " << k;
      EXPECT_NEAR(y[k], outer[k].y, 1e-5) << c.what << " outer " << k;
    }
    for (int k = 0; k <= 8; ++k) {
      EXPECT_NEAR(x[13 + k], island[k].x, 1e-5) << c.what << " island " << k;
      EXPECT_NEAR(y[13 + k], island[k].y, 1e-5) << c.what << " island " << k;
    }
  }
}

TEST_F(ShadePatterns, RingRepairTakesAnyNumberOfCrossings) {
  // 600 twists, one crossing each: more than a table of 500 would hold.
  const std::vector<Point> ring = polygon(5, 4, 3, 2000);
  std::vector<Point> twisted = ring;
  // Swaps 3 with 4, 6 with 7 and so on up to 1800 with 1801. The step of 3 leaves one untouched
  // point between twists, so no segment belongs to two crossings.
  for (int k = 3; k < 3 + 3 * 600; k += 3) std::swap(twisted[k], twisted[k + 1]);
  std::vector<float> x, y;
  for (const Point& p : twisted) x.push_back(static_cast<float>(p.x)), y.push_back(static_cast<float>(p.y));
  int n = static_cast<int>(x.size());
  mc::repair_rings(n, x, y);
  ASSERT_EQ(n, 2001);
  int wrong = 0;
  // Mismatches are counted and reported once instead of up to 2001 times. Neighbours on this ring
  // are about 0.009 apart, far more than the tolerance, so a twist left in place is noticed.
  for (int k = 0; k < n; ++k)
    wrong += std::fabs(x[k] - static_cast<float>(ring[k].x)) > 1e-5 ||
             std::fabs(y[k] - static_cast<float>(ring[k].y)) > 1e-5;
  EXPECT_EQ(wrong, 0);
}

TEST_F(ShadePatterns, ALoopIsCutAtTheMiddleOfItsCrossings) {
  // A ring with a small loop: segment 2 crosses segment 6 and segment 3
  // segment 5; both loop points move to the middle of the two crossings.
  std::vector<float> x{0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0}, y{0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0};
  int n = static_cast<int>(x.size());
  mc::repair_rings(n, x, y);
  // Segment 2 meets segment 6 at (2.5, 0.5) and segment 3 meets segment 5 at (3.5, 0.5); the
  // middle is (3, 0.5). Points 3 and 6 both take that position.
  EXPECT_FLOAT_EQ(x[3], 3.0f);
  EXPECT_FLOAT_EQ(y[3], 0.5f);
  EXPECT_FLOAT_EQ(x[6], 3.0f);
  EXPECT_FLOAT_EQ(y[6], 0.5f);
}

// Tile files are looked up below VOKHOME, so each test points the variable at its own temporary
// directory.
class TileFills : public ShadePatterns {
 protected:
  void SetUp() override {
    ShadePatterns::SetUp();
    const char* old = std::getenv("VOKHOME");
    // The value is copied before setenv, which may invalidate the pointer from getenv. The flag
    // tells a variable that was unset from one that was empty.
    if (old != nullptr) saved_ = old, had_ = true;
    std::filesystem::create_directories(home_ / "symbols");
    setenv("VOKHOME", home_.path().c_str(), 1);
  }
  // The environment is restored while the directory still exists, since the member is destroyed
  // only after this returns.
  void TearDown() override {
    if (had_) setenv("VOKHOME", saved_.c_str(), 1);
    else unsetenv("VOKHOME");
    ShadePatterns::TearDown();
  }
  void tile_file(const std::string& name) {
    testkit::spit(home_ / ("symbols/" + name),
                  "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n  0x81, 0x42};\n");
  }
  // Gives the fixed form the tile loader takes: 16 characters padded with blanks and no
  // terminator. Longer text is cut.
  static std::array<char, 16> name(std::string_view text) {
    std::array<char, 16> n;
    n.fill(' ');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 16), n.begin());
    return n;
  }
  static int downloads() {
    int k = 0;
    for (const std::string& c : mc::recorded_calls()) k += c.starts_with("TILE ");
    return k;
  }

  testkit::TempDir home_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(TileFills, TileRowsSendTheirTileNumberForms) {
  tile_file("BRICK.XBM");
  struct Case {
    int type;
    const char* want;
  };
  // Type 9 sends the tile number negated, type 10 as it is and type 11 with 10000 added, all for
  // slot 2. The row names the file in lower case while the file and the table use upper case.
  for (const Case& c : {Case{9, "TILE -2"}, Case{10, "TILE 2"}, Case{11, "TILE 10002"}}) {
    const Calls calls = shade(kSquareX, kSquareY, "type=" + std::to_string(c.type) + " tile-name=brick.xbm");
    const std::string fill = "FILL " + std::to_string(c.type) + " 5 " + c.want;
    EXPECT_NE(std::find(calls.begin(), calls.end(), fill), calls.end()) << fill;
  }
  // The tile was read and downloaded once, into slot 2.
  EXPECT_EQ(vp::cshtil.in_use, 2);
  // Slot 2 is element 1 of the zero-based array; the nine characters leave out the blank padding.
  EXPECT_EQ(std::string(vp::cshtil.name[1].data(), 9), "BRICK.XBM");
}

TEST_F(TileFills, AMissingTileIsTheNotFoundBitmapDownloadedOnce) {
  tile_file("NOTFOUND.BMP");
  mc::record_calls(true);
  // The third name repeats the first. Each missing file answers slot 1, and the bitmap there is
  // not sent again.
  for (const char* missing : {"NOWHERE.XBM", "ELSEWHERE.XBM", "NOWHERE.XBM"}) {
    auto n = name(missing);
    int tile = -1;
    mc::CSHTLD(n, tile);
    EXPECT_EQ(tile, 1) << missing;
  }
  EXPECT_EQ(downloads(), 1);
  EXPECT_EQ(vp::cshtil.in_use, 1);
}

TEST_F(TileFills, TheTableHoldsNinetyNineTilesAndThenRefuses) {
  mc::record_calls(true);
  // Slot 1 belongs to the not-found bitmap, so ordinary tiles take slots 2 to 100, which makes 99.
  for (int k = 2; k <= 100; ++k) {
    const std::string file = "T" + std::to_string(k) + ".XBM";
    tile_file(file);
    auto n = name(file);
    int tile = 0;
    mc::CSHTLD(n, tile);
    ASSERT_EQ(tile, k);
  }
  // The file exists, so the refusal below can come only from the full table and not from a missing
  // tile.
  tile_file("LAST.XBM");
  auto last = name("last.xbm");
  int tile = 5;
  mc::CSHTLD(last, tile);
  EXPECT_EQ(tile, 0);
  EXPECT_NE(messages.text().find("Tile table full."), std::string::npos) << messages.text();
  // Names in the table are still found, in any case.
  auto known = name("t57.xbm");
  mc::CSHTLD(known, tile);
  EXPECT_EQ(tile, 57);
  // Neither the refused tile nor the lookup of a known one adds a download.
  EXPECT_EQ(downloads(), 99);
}

}  // namespace
