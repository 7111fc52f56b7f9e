// "vokdev text pos" and "vokdev text loops" on fonts of the installed font
// index beside FreeType: positions computed by hand from FreeType's
// advances through the engine's rules, and one polygon per outer loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/front.hpp"

namespace {

struct Font {
  int number;
  const char* file;
  int kind_slot;  // the front's kind table: 1 Type 1, 2 TrueType
  bool unicode;   // the blank's code is its Unicode value (TrueType)
};
const Font kFonts[] = {
    {57, "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 1, false},
    {77, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2, true},
};

std::string oracle(const char* name) { return std::string(VOK_BIN_DIR) + "/../oracle/" + name; }

bool usable(const Font& f) {
  if (access(f.file, R_OK) != 0 || access(oracle("ft_advances").c_str(), X_OK) != 0) return false;
  // The kinds the rasterizer's start installs in the front's table.
  vp::fr::fri_init();
  return vp::fr::fr_kind_ops[f.kind_slot] != nullptr;
}

struct Positions {
  std::vector<std::pair<double, double>> pos;
  std::vector<double> extent;
};
Positions text_pos(const Font& f, double size, int direction, int spacing, double width, const std::string& text) {
  testkit::TempDir dir;
  const auto r = testkit::run_program({testkit::vokdev(), "text", "pos", std::to_string(f.number), std::to_string(size),
                                       std::to_string(direction), std::to_string(spacing), std::to_string(width), text},
                                      dir);
  EXPECT_EQ(r.code, 0) << r.err;
  Positions p;
  std::istringstream in(r.out);
  std::string word;
  while (in >> word) {
    if (word == "pos") {
      double x = 0, y = 0;
      in >> x >> y;
      p.pos.emplace_back(x, y);
    } else if (word == "extent") {
      p.extent.resize(4);
      for (double& v : p.extent) in >> v;
    }
  }
  return p;
}

// The engine's advance of each character in device units at SIZE (both
// sizes, the point-size mode on), from FreeType's advance in font units:
// the font kinds' rule to 8782 units an em and the rounding by
// 12500 / 12447, then the engine's metric rule.
std::vector<double> advances(const Font& f, const std::string& text, double size, int res) {
  testkit::TempDir dir;
  std::vector<std::string> argv{oracle("ft_advances"), f.file};
  for (unsigned char c : text) argv.push_back(std::to_string(c));
  const auto r = testkit::run_program(argv, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  std::istringstream in(r.out);
  std::string word;
  long units = 0;
  std::vector<long> fu;
  while (in >> word) {
    if (word == "units") in >> units;
    if (word == "advance") {
      long code = 0, a = 0;
      in >> code >> a;
      fu.push_back(a);
    }
  }
  EXPECT_EQ(fu.size(), text.size());
  std::vector<double> out;
  for (std::size_t i = 0; i < text.size() && i < fu.size(); ++i) {
    long e = 0;
    if (text[i] == ' ') {
      // The blank: a TrueType font's code 32 becomes the half-em space
      // code, the character number of the others the quarter-em one.
      e = f.unicode ? 4391 : 2195;
    } else {
      const long e8782 = (units / 2 + fu[i] * 8782) / units;
      e = (e8782 * 12500 + 6223) / 12447;
    }
    double s = size / (res * 0.01383);
    const double factor = s / 12;
    s = 12;
    out.push_back(factor * s * static_cast<double>(e) * res * 1.5748121156911865e-06);
  }
  return out;
}

TEST(TextPositions, EqualThoseComputedFromFreeTypesAdvances) {
  const std::string text = "Hi, Wave";
  const double size = 50;
  int fonts = 0;
  for (const Font& f : kFonts) {
    if (!usable(f)) {
      GTEST_LOG_(INFO) << "font " << f.number << ": its file, FreeType's tool or its kind is not there";
      continue;
    }
    ++fonts;
    const auto adv = advances(f, text, size, 300);
    const std::size_t n = text.size();
    ASSERT_EQ(adv.size(), n);
    struct Case {
      int direction, spacing;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
      SCOPED_TRACE("font " + std::to_string(f.number) + " direction " + std::to_string(c.direction) + " spacing " +
                   std::to_string(c.spacing));
      std::vector<double> pos(n + 1, 0.0), off(n + 1, 0.0);
      const double p = size;  // the pitch: both sizes alike
      switch (c.direction) {
        case 0:
          if (c.spacing == 0) {
            for (std::size_t i = 0; i < n; ++i) pos[i] = static_cast<double>(i) * p;
            pos[n] = pos[n - 1] + adv[n - 1];
          } else {
            for (std::size_t i = 0; i < n; ++i) pos[i + 1] = pos[i] + adv[i];
          }
          break;
        case 1:
          if (c.spacing == 0) {
            for (std::size_t i = 1; i < n; ++i) pos[i] = -static_cast<double>(i) * p - (p - adv[i]) / 2;
            pos[n] = pos[n - 1] - adv[n - 1];
          } else {
            pos[1] = -adv[0];
            for (std::size_t i = 1; i < n; ++i) pos[i + 1] = pos[i] - adv[i];
          }
          break;
        case 2:
          for (std::size_t i = 0; i < n; ++i) pos[i + 1] = pos[i] - size;
          for (std::size_t i = 0; i < n; ++i) off[i + 1] = (p - adv[i]) / 2;
          break;
        default:
          for (std::size_t i = 0; i < n; ++i) pos[i + 1] = pos[i] + size;
          for (std::size_t i = 0; i < n; ++i) off[i] = (p - adv[i]) / 2;
          break;
      }
      for (double width : {0.0, 900.0}) {
        const double k = width == 0 ? 1.0 : std::fabs(width / pos[n]);
        const Positions got = text_pos(f, size, c.direction, c.spacing, width, text);
        ASSERT_EQ(got.pos.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
          double x = 0, y = 0;
          switch (c.direction) {
            case 0: x = pos[i] * k; break;
            case 1: x = pos[i + 1] * k; break;
            case 2:
              x = off[i + 1];
              y = pos[i + 1] * k;
              break;
            default:
              x = off[i];
              y = pos[i] * k;
              break;
          }
          EXPECT_NEAR(got.pos[i].first, x, 0.01) << "character " << i << " width " << width;
          EXPECT_NEAR(got.pos[i].second, y, 0.01) << "character " << i << " width " << width;
        }
        ASSERT_EQ(got.extent.size(), 4u);
        if (c.direction == 0) {
          EXPECT_NEAR(got.extent[2], pos[n] * k, 0.01);
        } else if (c.direction == 1) {
          EXPECT_NEAR(got.extent[0], pos[n] * k, 0.01);
        }
      }
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no font of the index can be compared";
}

// A contour of FreeType's outline: its points, controls included.
using Contour = std::vector<std::pair<double, double>>;
bool inside(const Contour& c, double x0, double y0) {
  bool in = false;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const auto& a = c[k];
    const auto& b = c[k == 0 ? c.size() - 1 : k - 1];
    if ((a.second <= y0 && y0 < b.second) || (b.second <= y0 && y0 < a.second))
      if (a.first + (b.first - a.first) * (y0 - a.second) / (b.second - a.second) > x0) in = !in;
  }
  return in;
}

// The polygons printed by "vokdev text loops".
std::vector<Contour> read_polygons(const std::string& out) {
  std::vector<Contour> ps;
  std::istringstream in(out);
  std::string w;
  while (in >> w) {
    if (w == "polygon") {
      int n = 0;
      in >> n;
      ps.emplace_back();
      for (int k = 0; k < n; ++k) {
        double x = 0, y = 0;
        in >> x >> y;
        ps.back().emplace_back(x, y);
      }
    }
  }
  return ps;
}

TEST(TextLoops, OnePolygonPerOuterLoopAndOnePerContourSeparately) {
  int fonts = 0;
  for (const Font& f : kFonts) {
    if (!usable(f) || access(oracle("ft_outlines").c_str(), X_OK) != 0) continue;
    ++fonts;
    testkit::TempDir dir;
    const auto ft = testkit::run_program(
        {oracle("ft_outlines"), f.file, "100", "33", "126", dir / "outlines.txt", dir / "bitmaps.txt"}, dir);
    ASSERT_EQ(ft.code, 0) << ft.err;
    // Outer loops: contours inside an even number of the others.
    std::map<int, std::pair<int, int>> expected;  // code: contours, outer loops
    {
      std::istringstream in(testkit::slurp(dir / "outlines.txt"));
      std::string line;
      int code = -1;
      std::vector<Contour> cs;
      auto finish = [&]() {
        if (code < 0) return;
        int outer = 0;
        for (std::size_t i = 0; i < cs.size(); ++i) {
          int depth = 0;
          for (std::size_t j = 0; j < cs.size(); ++j)
            if (j != i && !cs[i].empty() && inside(cs[j], cs[i][0].first + 0.01, cs[i][0].second + 0.013)) ++depth;
          if (depth % 2 == 0) ++outer;
        }
        expected[code] = {static_cast<int>(cs.size()), outer};
        cs.clear();
      };
      while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string op;
        l >> op;
        if (op == "glyph") {
          finish();
          std::string c;
          l >> c;
          code = static_cast<int>(std::strtol(c.c_str(), nullptr, 0));
          continue;
        }
        if (op == "M") cs.emplace_back();
        if (cs.empty()) continue;
        double v = 0;
        std::vector<double> xy;
        while (l >> v) xy.push_back(v);
        for (std::size_t k = 0; k + 1 < xy.size(); k += 2) cs.back().emplace_back(xy[k], xy[k + 1]);
      }
      finish();
    }
    ASSERT_EQ(expected.size(), 94u);
    for (const auto& [code, want] : expected) {
      SCOPED_TRACE("font " + std::to_string(f.number) + " character " + std::to_string(code));
      std::vector<Contour> polygons[2];
      for (int mode : {0, 10}) {
        const auto r = testkit::run_program({testkit::vokdev(), "text", "loops", std::to_string(f.number), "100",
                                             "u:" + std::to_string(code), "--mode", std::to_string(mode)},
                                            dir);
        ASSERT_EQ(r.code, 0) << r.err;
        polygons[mode == 0 ? 0 : 1] = read_polygons(r.out);
        EXPECT_EQ(static_cast<int>(polygons[mode == 0 ? 0 : 1].size()), mode == 0 ? want.second : want.first)
            << "mode " << mode;
      }
      // Each polygon of mode 0 is an outer loop of mode 10 followed by the
      // loops after it that lie inside it (its holes), each hole followed by
      // the outer loop's first point again.
      const auto& joined = polygons[0];
      const auto& loops = polygons[1];
      std::size_t next = 0;
      for (const Contour& p : joined) {
        ASSERT_LT(next, loops.size());
        const Contour& outer = loops[next++];
        ASSERT_GE(p.size(), outer.size());
        EXPECT_TRUE(std::equal(outer.begin(), outer.end(), p.begin()));
        std::size_t at = outer.size();
        while (at < p.size()) {
          ASSERT_LT(next, loops.size());
          const Contour& hole = loops[next++];
          ASSERT_LE(at + hole.size() + 1, p.size());
          EXPECT_TRUE(std::equal(hole.begin(), hole.end(), p.begin() + static_cast<long>(at)));
          for (const auto& [hx, hy] : hole) EXPECT_TRUE(inside(outer, hx, hy)) << "a hole point outside its polygon";
          at += hole.size();
          EXPECT_EQ(p[at], outer.front()) << "the path returns to its outer loop";
          ++at;
        }
      }
      EXPECT_EQ(next, loops.size());
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no font of the index can be compared";
}

// The outline fonts of the installed font index: number, file, and whether
// the file is TrueType.
struct IndexFont {
  int number;
  std::string file;
  bool truetype;
};
std::vector<IndexFont> index_fonts() {
  std::vector<IndexFont> out;
  std::istringstream in(testkit::slurp(std::string(VOK_SHARE_DIR) + "/lib/fontindex"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string kind, number, file;
    if (!(l >> kind >> number >> file) || (kind != "TRUETYPE" && kind != "POSTSCRIPT")) continue;
    if (number.find_first_not_of("0123456789") != std::string::npos || file.size() < 3 || file.front() != '"') continue;
    out.push_back({std::stoi(number), file.substr(1, file.size() - 2), kind == "TRUETYPE"});
  }
  return out;
}

// FreeType's characters with a contour among FIRST..LAST of FILE.
std::vector<int> drawn_by_freetype(const std::string& file, int first, int last) {
  testkit::TempDir dir;
  const auto r = testkit::run_program({oracle("ft_outlines"), file, "100", std::to_string(first), std::to_string(last),
                                       dir / "outlines.txt", dir / "bitmaps.txt"},
                                      dir);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<int> codes;
  std::istringstream in(testkit::slurp(dir / "outlines.txt"));
  int code = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string op;
    l >> op;
    if (op == "glyph") {
      std::string c;
      l >> c;
      code = static_cast<int>(std::strtol(c.c_str(), nullptr, 0));
    } else if (op == "M" && (codes.empty() || codes.back() != code)) {
      codes.push_back(code);
    }
  }
  return codes;
}

// Every face of the index whose file is installed gives the outlines that
// FreeType finds in the same file, and advances of its own: a file whose
// path runs past 63 characters (the Liberation faces, Nimbus Sans Narrow
// Bold Oblique) once gave no outline and advances of one em.
TEST(TextLoops, EveryFaceOfTheIndexGivesItsOutlines) {
  if (access(oracle("ft_outlines").c_str(), X_OK) != 0 || access(oracle("ft_advances").c_str(), X_OK) != 0)
    GTEST_SKIP() << "FreeType's tools are not built";
  const std::vector<IndexFont> fonts = index_fonts();
  ASSERT_GT(fonts.size(), 40u) << "the installed font index";
  const std::string sample = "oA1&g";
  int compared = 0;
  for (const IndexFont& f : fonts) {
    if (access(f.file.c_str(), R_OK) != 0) continue;
    SCOPED_TRACE("font " + std::to_string(f.number) + " " + f.file);
    const std::vector<int> theirs = drawn_by_freetype(f.file, 33, 126);
    if (theirs.empty()) continue;  // a face of its own encoding (the dingbats)
    ++compared;
    testkit::TempDir dir;
    int drawn = 0;
    for (const char c : sample) {
      if (std::find(theirs.begin(), theirs.end(), static_cast<unsigned char>(c)) == theirs.end()) continue;
      ++drawn;
      const auto r = testkit::run_program(
          {testkit::vokdev(), "text", "loops", std::to_string(f.number), "100", "u:" + std::to_string(c)}, dir);
      EXPECT_EQ(r.code, 0) << c << ": " << r.err;
      EXPECT_FALSE(read_polygons(r.out).empty()) << "no polygon for " << c;
    }
    if (drawn == 0) {
      // A symbol face: its first character FreeType draws.
      const auto r = testkit::run_program(
          {testkit::vokdev(), "text", "loops", std::to_string(f.number), "100", "u:" + std::to_string(theirs[0])}, dir);
      EXPECT_EQ(r.code, 0) << theirs[0] << ": " << r.err;
      EXPECT_FALSE(read_polygons(r.out).empty()) << "no polygon for " << theirs[0];
      continue;
    }
    // Proportional positions follow FreeType's advances.
    const Font font{f.number, f.file.c_str(), f.truetype ? 2 : 1, f.truetype};
    const std::string text = "oA";
    const auto adv = advances(font, text, 50, 300);
    const Positions got = text_pos(font, 50, 0, 1, 0, text);
    ASSERT_EQ(adv.size(), 2u);
    ASSERT_EQ(got.pos.size(), 2u);
    EXPECT_NEAR(got.pos[1].first, adv[0], 0.01) << "the advance of o";
  }
  EXPECT_GT(compared, 40);
}

// A character without an outline (a blank, or one the face lacks) is said
// and ends the run with a failure, never an empty success.
TEST(TextLoops, ACharacterThatCannotBeBuiltIsReported) {
  if (access(kFonts[0].file, R_OK) != 0) GTEST_SKIP() << kFonts[0].file << " is not installed";
  testkit::TempDir dir;
  for (const char* c : {"u:32", "u:1000000"}) {
    const auto r = testkit::run_program({testkit::vokdev(), "text", "loops", "57", "100", c}, dir);
    EXPECT_EQ(r.code, 1) << c;
    EXPECT_EQ(r.out, "") << c;
    EXPECT_NE(r.err.find("cannot be built"), std::string::npos) << c << ": " << r.err;
  }
  const auto ok = testkit::run_program({testkit::vokdev(), "text", "loops", "57", "100", "o"}, dir);
  EXPECT_EQ(ok.code, 0) << ok.err;
}

}  // namespace
