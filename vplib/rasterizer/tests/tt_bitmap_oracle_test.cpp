// TrueType characters through the font front ("vokdev font bitmap" and
// "font advance" on .ttf files) beside the outside rasterizer
// (tools/ftoracle/ft_outlines): one-bit bitmaps hinted by the fonts' own
// programs and unhinted, and advances by the width formula. The two scan
// converters break ties apart (a pixel whose centre lies on the outline),
// so pixels that differ there are not counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "oracle_bitmaps.hpp"
#include "vplib/rasterizer/path_glyphs.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using oracle_bitmaps::Bitmap;
using oracle_bitmaps::read_bitmaps;

using oracle_bitmaps::kOracle;
using oracle_bitmaps::kVokdev;
const char* kFonts[] = {oracle_bitmaps::kDejaVu.c_str(), oracle_bitmaps::kLiberation.c_str()};

bool have_tools() {
  return fs::exists(kOracle) && fs::exists(kVokdev) && fs::exists(kFonts[0]) && fs::exists(kFonts[1]);
}

std::vector<std::string> codes(int first, int last) {
  std::vector<std::string> v;
  for (int c = first; c <= last; ++c) v.push_back(std::to_string(c));
  return v;
}

struct Theirs {
  std::map<std::string, Bitmap> bitmaps;
  std::map<std::string, vp::fr::PathGlyph> outlines;
};

Theirs theirs(const testkit::TempDir& dir, const std::string& font, int ppem, bool hint) {
  std::vector<std::string> args = {kOracle,       font,          std::to_string(ppem), "33",       "126",
                                   dir / "o.txt", dir / "b.txt", "--winding",          "--dropout"};
  if (hint) args.push_back("--hint");
  EXPECT_EQ(testkit::run_program(args, dir).code, 0);
  Theirs t;
  t.bitmaps = read_bitmaps(testkit::slurp(dir / "b.txt"));
  std::vector<vp::fr::PathGlyph> glyphs;
  std::string error;
  EXPECT_TRUE(vp::fr::read_path_glyphs(testkit::slurp(dir / "o.txt"), glyphs, error)) << error;
  for (auto& g : glyphs) t.outlines[g.code] = g;
  return t;
}

std::map<std::string, Bitmap> ours(const testkit::TempDir& dir, const std::string& font, int ppem, bool hint) {
  std::vector<std::string> args = {kVokdev, "font", "bitmap", font, std::to_string(ppem), hint ? "hint" : "nohint",
                                   "0"};
  const auto list = codes(33, 126);
  args.insert(args.end(), list.begin(), list.end());
  return read_bitmaps(testkit::run_program(args, dir).out);
}

// Whether the point (26.6) lies within 1/32 pixel of the outline.
bool on_outline(const vp::fr::PathGlyph& g, double x, double y) {
  double px = 0, py = 0, sx = 0, sy = 0;
  auto near = [&](double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    const double t = len == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0);
    return std::hypot(ax + t * dx - x, ay + t * dy - y) <= 2;
  };
  for (const auto& s : g.steps) {
    if (s.op == 'M') {
      if (near(px, py, sx, sy)) return true;
      px = sx = s.v[0], py = sy = s.v[1];
    } else if (s.op == 'L') {
      if (near(px, py, s.v[0], s.v[1])) return true;
      px = s.v[0], py = s.v[1];
    } else if (s.op == 'Q') {
      double qx = px, qy = py;
      for (int i = 1; i <= 32; ++i) {
        const double t = i / 32.0, u = 1 - t;
        const double nx = u * u * px + 2 * u * t * s.v[0] + t * t * s.v[2];
        const double ny = u * u * py + 2 * u * t * s.v[1] + t * t * s.v[3];
        if (near(qx, qy, nx, ny)) return true;
        qx = nx, qy = ny;
      }
      px = s.v[2], py = s.v[3];
    }
  }
  return near(px, py, sx, sy);
}

// The pixels that differ, leaving out ties on the outline.
int differing(const Bitmap& a, const Bitmap& b, const vp::fr::PathGlyph* outline) {
  const auto pa = a.pixels(), pb = b.pixels();
  int n = 0;
  auto count = [&](const std::set<std::pair<int, int>>& from, const std::set<std::pair<int, int>>& in) {
    for (const auto& [x, y] : from)
      if (!in.count({x, y}) && !(outline && on_outline(*outline, (x + 0.5) * 64, (y - 0.5) * 64))) ++n;
  };
  count(pa, pb);
  count(pb, pa);
  return n;
}

// The glyphs with ink within max(floor, share of its ink) pixels: all of
// them, or at least the part `most`.
void expect_close(const std::map<std::string, Bitmap>& mine, const Theirs& other, int floor, double share,
                  const std::string& what, double most = 1.0) {
  int compared = 0, within = 0;
  std::string outside;
  for (const auto& [code, b] : other.bitmaps) {
    const int ink = static_cast<int>(b.pixels().size());
    if (ink == 0) continue;
    ++compared;
    const auto it = mine.find(code);
    const auto o = other.outlines.find(code);
    const int d = it == mine.end() ? ink : differing(it->second, b, o == other.outlines.end() ? nullptr : &o->second);
    if (d <= std::max<double>(floor, share * ink)) ++within;
    else outside += " " + code + "(" + std::to_string(d) + "/" + std::to_string(ink) + ")";
  }
  std::printf("TrueType %s: %d of %d glyphs within max(%d, %.0f%% of ink) of the outside rasterizer\n", what.c_str(),
              within, compared, floor, share * 100);
  EXPECT_EQ(compared, 94) << what;
  EXPECT_GE(within, most * compared) << what << ":" << outside;
}

// Hinted: a few glyphs whose points are the outside library's still scan
// apart where thin features need dropout control.
TEST(TtOracleBitmaps, HintedBesideTheOutsideRasterizer) {
  if (!have_tools()) GTEST_SKIP() << "outside rasterizer or fonts absent";
  testkit::TempDir dir("tt-hint-");
  for (const char* font : kFonts)
    for (int ppem : {12, 16, 24})
      expect_close(ours(dir, font, ppem, true), theirs(dir, font, ppem, true), 3, 0.05,
                   std::string(font) + "@" + std::to_string(ppem), 0.97);
}

TEST(TtOracleBitmaps, UnhintedBesideTheOutsideRasterizer) {
  if (!have_tools()) GTEST_SKIP() << "outside rasterizer or fonts absent";
  testkit::TempDir dir("tt-nohint-");
  for (const char* font : kFonts)
    for (int ppem : {24, 48})
      expect_close(ours(dir, font, ppem, false), theirs(dir, font, ppem, false), 2, 0.02,
                   std::string(font) + "@" + std::to_string(ppem));
}

// Advances in 8782 units per em: (((E/2 + w x 8782) / E) x 12500 + 6223) /
// 12447 on the outside library's advances w in font units, E units per em.
TEST(TtOracleBitmaps, AdvancesFollowTheWidths) {
  if (!have_tools()) GTEST_SKIP() << "outside rasterizer or fonts absent";
  testkit::TempDir dir("tt-adv-");
  for (const char* font : kFonts) {
    SCOPED_TRACE(font);
    theirs(dir, font, 24, false);
    std::map<long, std::pair<long, long>> units;  // code: width, units per em
    std::istringstream in(testkit::slurp(dir / "o.txt"));
    std::string line;
    while (std::getline(in, line)) {
      long code = 0, w = 0, upem = 0;
      if (std::sscanf(line.c_str(), "glyph %ld units %ld upem %ld", &code, &w, &upem) == 3) units[code] = {w, upem};
    }
    ASSERT_GT(units.size(), 90u);
    std::vector<std::string> args = {kVokdev, "font", "advance", font};
    const auto list = codes(33, 126);
    args.insert(args.end(), list.begin(), list.end());
    std::istringstream out(testkit::run_program(args, dir).out);
    int checked = 0;
    while (std::getline(out, line)) {
      long code = 0, adv = 0;
      if (std::sscanf(line.c_str(), "glyph %ld adv %ld", &code, &adv) != 2 || !units.count(code)) continue;
      const auto [w, e] = units[code];
      EXPECT_EQ(adv, (((e / 2 + w * 8782) / e) * 12500 + 6223) / 12447) << code;
      ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(units.size()));
  }
}

}  // namespace
