// The scan converter beside the outside rasterizer's one-bit rendering of
// the same outlines in the same frames: printable ASCII of three fonts at
// four sizes, and random polygons. Every pixel that differs has its centre
// within 0.2 pixel of the outline (ties and the flattening of curves).
// Skipped with a message when the outside rasterizer or the fonts are
// absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/path_glyphs.hpp"

namespace {

namespace fs = std::filesystem;
using vp::fr::PathGlyph;

const std::string kOracle = std::string(VOK_BIN_DIR) + "/../oracle/ft_outlines";
const std::string kVokdev = testkit::vokdev();

struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::string> lines;
};

std::map<std::string, Bitmap> read_bitmaps(const std::string& text) {
  std::map<std::string, Bitmap> out;
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) == 0) {
      std::istringstream w(line);
      std::string word;
      Bitmap b;
      w >> word >> current >> word >> b.left >> word >> b.top >> word >> b.width >> word >> b.rows;
      out[current] = b;
    } else if (!current.empty()) {
      out[current].lines.push_back(line);
    }
  }
  return out;
}

using testkit::slurp;

// The outline as short segments in pixels.
struct Seg {
  double x0, y0, x1, y1;
};
std::vector<Seg> segments(const PathGlyph& g) {
  std::vector<Seg> out;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  bool open = false;
  const auto to = [&](double x, double y) {
    out.push_back({cx, cy, x, y});
    cx = x;
    cy = y;
  };
  for (const auto& s : g.steps) {
    const auto p = [&](int i) { return s.v[i] / 64.0; };
    if (s.op == 'M') {
      if (open) to(sx, sy);
      cx = sx = p(0);
      cy = sy = p(1);
      open = true;
    } else if (s.op == 'L') {
      to(p(0), p(1));
    } else {
      const double x0 = cx, y0 = cy;
      for (int i = 1; i <= 64; ++i) {
        const double t = i / 64.0, u = 1 - t;
        if (s.op == 'Q') to(u * u * x0 + 2 * u * t * p(0) + t * t * p(2), u * u * y0 + 2 * u * t * p(1) + t * t * p(3));
        else
          to(u * u * u * x0 + 3 * u * u * t * p(0) + 3 * u * t * t * p(2) + t * t * t * p(4),
             u * u * u * y0 + 3 * u * u * t * p(1) + 3 * u * t * t * p(3) + t * t * t * p(5));
      }
    }
  }
  if (open) to(sx, sy);
  return out;
}

double distance(const std::vector<Seg>& segs, double x, double y) {
  double best = 1e30;
  for (const Seg& s : segs) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = dx * dx + dy * dy;
    double t = len > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.x0 + t * dx - x, ey = s.y0 + t * dy - y;
    best = std::min(best, ex * ex + ey * ey);
  }
  return std::sqrt(best);
}

struct Tally {
  int glyphs = 0, equal = 0, far = 0, frames = 0;
  double worst = 0;
  std::string worst_glyph;
};

// Runs the oracle and our tool on one set and compares glyph by glyph.
// `near` bounds the distance of a differing pixel's centre from the
// outline; `dropout` also requires our plain pixels to stay set.
Tally compare(const std::vector<std::string>& oracle_args, bool dropout, bool winding, double near) {
  testkit::TempDir dir("vok-scan-");
  std::vector<std::string> argv{kOracle};
  argv.insert(argv.end(), oracle_args.begin(), oracle_args.end());
  argv.insert(argv.begin() + 5, {dir / "outlines.txt", dir / "ft.txt"});
  if (dropout) argv.push_back("--dropout");
  const auto o = testkit::run_program(argv, dir);
  EXPECT_EQ(o.code, 0) << o.err;
  std::vector<std::string> ours_argv{kVokdev, "font", "scan", dir / "outlines.txt"};
  if (dropout) ours_argv.push_back("--dropout");
  if (winding) ours_argv.push_back("--winding");
  const auto r = testkit::run_program(ours_argv, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  const auto ft = read_bitmaps(slurp(dir / "ft.txt"));
  const auto ours = read_bitmaps(r.out);
  std::vector<PathGlyph> glyphs;
  std::string error;
  EXPECT_TRUE(vp::fr::read_path_glyphs(slurp(dir / "outlines.txt"), glyphs, error)) << error;
  Tally t;
  for (const PathGlyph& g : glyphs) {
    ++t.glyphs;
    const auto a = ft.find(g.code), b = ours.find(g.code);
    if (a == ft.end() || b == ours.end()) {
      ++t.frames;
      continue;
    }
    const Bitmap &f = a->second, &m = b->second;
    if (f.left != m.left || f.top != m.top || f.width != m.width || f.rows != m.rows || f.lines != m.lines) {
      if (f.width != m.width || f.rows != m.rows || f.lines.size() != m.lines.size()) {
        ++t.frames;
        continue;
      }
    } else {
      ++t.equal;
      continue;
    }
    const auto segs = segments(g);
    bool far = false;
    for (int y = 0; y < f.rows; ++y)
      for (int x = 0; x < f.width; ++x) {
        const char fc = f.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        const char mc = m.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if (fc == mc) continue;
        const double d = distance(segs, f.left + x + 0.5, f.top - y - 0.5);
        if (d > t.worst) {
          t.worst = d;
          t.worst_glyph = g.code;
        }
        if (d > near) far = true;
      }
    t.far += far;
  }
  return t;
}

bool have(const std::string& path) {
  if (fs::exists(path)) return true;
  std::printf("skipped: %s is absent\n", path.c_str());
  return false;
}

TEST(ScanOracle, FontsAtFourSizes) {
  const std::vector<std::string> fonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                       "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
  if (!have(kOracle) || !have(kVokdev)) GTEST_SKIP() << "the outside rasterizer is absent";
  for (const auto& font : fonts) {
    if (!have(font)) continue;
    for (const char* ppem : {"9", "12", "24", "48"}) {
      const Tally t = compare({font, ppem, "32", "126"}, false, false, 0.2);
      SCOPED_TRACE(font + " at " + ppem);
      EXPECT_EQ(t.frames, 0);
      // Curves are flattened to within an eighth of a pixel, where the
      // outside rasterizer follows them exactly, so pixels whose centres lie
      // that close to a curve can differ: at least two glyphs in five agree
      // exactly at 48 pixels, three in four at 9.
      EXPECT_GE(t.equal * 5, t.glyphs * 2) << t.equal << " of " << t.glyphs << " equal";
      EXPECT_EQ(t.far, 0) << "worst " << t.worst << " in glyph " << t.worst_glyph;
      std::printf("%s %s: %d of %d equal, worst distance %.3f\n", fs::path(font).filename().c_str(), ppem, t.equal,
                  t.glyphs, t.worst);
    }
  }
}

TEST(ScanOracle, RandomPolygons) {
  if (!have(kOracle) || !have(kVokdev)) GTEST_SKIP() << "the outside rasterizer is absent";
  // The outside rasterizer fills by the non-zero winding rule; these
  // polygons cross themselves, so ours scans them in winding mode. With
  // straight edges only, nearly every polygon agrees exactly.
  const Tally t = compare({"-", "0", "0", "0", "--random", "300", "20261227"}, false, true, 0.2);
  EXPECT_EQ(t.frames, 0);
  EXPECT_GE(t.equal * 100, t.glyphs * 95) << t.equal << " of " << t.glyphs << " equal";
  EXPECT_EQ(t.far, 0) << "worst " << t.worst << " in " << t.worst_glyph;
  std::printf("random polygons: %d of %d equal, worst distance %.3f\n", t.equal, t.glyphs, t.worst);
}

// Dropout keeps every pixel of the plain scan and adds only pixels whose
// centres lie within a pixel of the outline.
TEST(ScanOracle, DropoutAddsOnlyPixelsNextToTheOutline) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  if (!have(kOracle) || !have(kVokdev) || !have(font)) GTEST_SKIP() << "the outside rasterizer is absent";
  for (const char* ppem : {"6", "9"}) {
    testkit::TempDir dir("vok-drop-");
    ASSERT_EQ(testkit::run_program({kOracle, font, ppem, "32", "126", dir / "outlines.txt", dir / "ft.txt"}, dir).code,
              0);
    const auto plain = read_bitmaps(testkit::run_program({kVokdev, "font", "scan", dir / "outlines.txt"}, dir).out);
    const auto with =
        read_bitmaps(testkit::run_program({kVokdev, "font", "scan", dir / "outlines.txt", "--dropout"}, dir).out);
    std::vector<PathGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(vp::fr::read_path_glyphs(slurp(dir / "outlines.txt"), glyphs, error)) << error;
    int added = 0;
    for (const PathGlyph& g : glyphs) {
      const Bitmap &a = plain.at(g.code), &b = with.at(g.code);
      ASSERT_EQ(a.lines.size(), b.lines.size()) << g.code;
      const auto segs = segments(g);
      for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < a.width; ++x) {
          const char pc = a.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
          const char dc = b.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
          if (pc == '1') {
            EXPECT_EQ(dc, '1') << "glyph " << g.code << " lost (" << x << ", " << y << ")";
          }
          if (pc == '0' && dc == '1') {
            ++added;
            EXPECT_LE(distance(segs, a.left + x + 0.5, a.top - y - 0.5), 1.0) << "glyph " << g.code;
          }
        }
    }
    EXPECT_GT(added, 0) << "at " << ppem << " pixels some thin parts need dropout";
  }
}

}  // namespace
