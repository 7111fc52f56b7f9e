// PostScript documents of "vokdev hc plot" rendered by ghostscript: the test
// plot against plain PostScript of the same scene written here from the
// drawing rules, and against the tool's own drawing of the page; the box,
// the illustration format, the filter mode and the failure reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// Runs without prompts between pages and quits at the end of the input, so a test cannot hang
// waiting for a key.
const std::string kGs = "gs -q -dSAFER -dBATCH -dNOPAUSE";

using testkit::have;
using testkit::vokdev;
std::string scene_path() { return std::string(VOK_SOURCE_DIR) + "/../samples/plot/testplot.scn"; }
// Error output is merged into the normal output. The bbox device reports on the error stream, so
// its result would not reach the callers otherwise.
testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line + " 2>&1"); }

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it
// would not leave the test.
#define NEED_GS()                                                                  \
  do {                                                                             \
    if (!have("gs")) GTEST_SKIP() << "ghostscript (gs) is not installed: skipped"; \
  } while (0)

// Starts the tool without a shell, so paths need no quoting, and output and errors stay separate
// in the result.
testkit::Outcome plot(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{vokdev(), "hc", "plot"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_program(argv, dir);
}

// Renders at 72 dpi on a page of W x H points (colours converted by the
// plain rules, not through colour profiles).
win32_test::Image render(const testkit::TempDir& dir, const std::string& ps, int w, int h, std::string* log = nullptr) {
  // The picture is written next to the document under its name plus .png. At 72 dpi one pixel is
  // one point, and the fixed media keeps the page at W by H whatever size the document asks for.
  const std::string out = ps + ".png";
  const auto r =
      sh(kGs + " -dUseFastColor -sDEVICE=png16m -r72 -dDEVICEWIDTHPOINTS=" + std::to_string(w) +
         " -dDEVICEHEIGHTPOINTS=" + std::to_string(h) + " -dFIXEDMEDIA -sOutputFile='" + out + "' '" + ps + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  // Callers search this text for "Error" themselves, in addition to the exit code checked above.
  if (log) *log = r.out;
  win32_test::Image img;
  EXPECT_TRUE(win32_test::read_png(out, img)) << out;
  (void)dir;
  return img;
}

// Compares the three low bytes separately and allows a distance of 8 in each: 0x80 and 0x88 count
// as equal, 0x80 and 0x89 do not. This absorbs rounding in colour conversion.
bool differ(std::uint32_t a, std::uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 8) return true;
  return false;
}

// True when one of the eight neighbours has a different colour. Neighbours beyond the border are
// skipped, and the centre is compared with itself, which changes nothing.
bool near_edge(const win32_test::Image& img, int x, int y) {
  const std::uint32_t c = img.at(x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx, yy = y + dy;
      if (xx >= 0 && yy >= 0 && xx < img.width && yy < img.height && differ(img.at(xx, yy), c)) return true;
    }
  return false;
}

// COUNT includes each differing pixel; away_from_edges is the part that cannot be explained by a
// slightly shifted outline.
struct Diff {
  long count = 0, away_from_edges = 0;
  double fraction = 0;
};

Diff compare(const win32_test::Image& a, const win32_test::Image& b) {
  Diff d;
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  // The size mismatch has already been reported as a failure. Going on would read outside the
  // smaller picture, so an empty result is returned.
  if (a.width != b.width || a.height != b.height) return d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!differ(a.at(x, y), b.at(x, y))) continue;
      ++d.count;
      // Both pictures have to be flat around the pixel. A shape displaced by one pixel is thus
      // tolerated, while a missing or wrongly coloured area is not.
      if (!near_edge(a, x, y) && !near_edge(b, x, y)) ++d.away_from_edges;
    }
  d.fraction = static_cast<double>(d.count) / (static_cast<double>(a.width) * a.height);
  return d;
}

// ---- plain PostScript of a scene ----

// Writes the scene with PostScript's own operators: device units of 300 an
// inch become points by the drawing rules (lines, polygons and widths
// divided by 0.013889, the other operations times 72), colours by the CMYK
// rules (device indices from the built-in table, grey moved to black).
class PlainWriter {
 public:
  // The value has no influence on the output. Images are written here as plain hexadecimal, so one
  // reference picture serves every COMPRESS setting.
  explicit PlainWriter(int compress) : compress_(compress) {}

  // Translates line by line. A polyline may continue over several LIN lines, so its stroke is held
  // back, and the last one must be written here before showpage.
  std::string write(const std::string& scene) {
    out_ << "%!PS\n/M { 3.85 setmiterlimit } def M\n";
    std::istringstream in(scene);
    std::string line;
    while (std::getline(in, line)) run(line);
    end_path();
    out_ << "showpage\n";
    return out_.str();
  }

 private:
  static constexpr double kStep = 300;
  // Rounds to whole device steps first, 0.25 inch to 75, so that the coordinates fall on the same
  // grid the driver receives.
  static int len(const std::string& s) { return static_cast<int>(std::lround(std::stod(s) * kStep)); }
  // The two conversions differ slightly: 300 steps give 71.9994 points here and exactly 72 in
  // op(). Each operation has to use the one that belongs to it.
  static double lp(int v) { return v / kStep / 0.013889; }
  static double op(int v) { return v / kStep * 72.0; }
  static std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
  }

  // Turns a scene colour into a setcmykcolor command. The form i:N looks up a device index; the
  // other form lists up to five numbers, the last being the tint.
  std::string colour(const std::string& c) {
    double v[4] = {0, 0, 0, 0};
    if (c.rfind("i:", 0) == 0) {
      static const double table[8][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0},
                                         {1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
      int i = std::stoi(c.substr(2));
      // Index 0 is white and is handled before the table, whose first row is therefore not
      // reached. Indices from 8 upwards are drawn as black.
      if (i == 0) return "0 0 0 0 setcmykcolor";
      if (i >= 8) i = 1;
      std::copy(table[i], table[i] + 4, v);
    } else {
      // Numbers left out of the scene stay 0, so a colour with four values has no tint.
      float p[5] = {0, 0, 0, 0, 0};
      std::sscanf(c.c_str() + 2, "%f,%f,%f,%f,%f", &p[0], &p[1], &p[2], &p[3], &p[4]);
      for (int i = 0; i < 4; ++i) v[i] = std::max(0.0f, p[i]) / 100.0;
      // Equal cyan, magenta and yellow move into black: 40,40,40,10 becomes 0 0 0 0.5. Spot
      // colours with a tint are exempt. The third component needs no sign test, because it equals
      // the second.
      if (p[4] == 0 && p[0] >= 0 && p[1] >= 0 && p[0] == p[1] && p[1] == p[2]) {
        v[3] += v[0];
        v[0] = v[1] = v[2] = 0;
      }
    }
    return num(v[0]) + " " + num(v[1]) + " " + num(v[2]) + " " + num(v[3]) + " setcmykcolor";
  }

  // Colour, width, cap and join are written together with the stroke. They must still be the
  // values the path was drawn with, so this has to run before any of them changes.
  void end_path() {
    if (!open_) return;
    out_ << stroke_colour_ << " " << num(width_) << " setlinewidth " << cap_ << " setlinecap " << join_
         << " setlinejoin stroke\n";
    open_ = false;
  }

  // Handles one scene line: splits it into words up to a # and dispatches on the first. Argument
  // counts are not tested, so the scene has to be well formed.
  void run(const std::string& raw) {
    std::istringstream in(raw);
    std::vector<std::string> t;
    std::string w;
    while (in >> w) {
      if (w[0] == '#') break;
      t.push_back(w);
    }
    if (t.empty()) return;
    const std::string& op = t[0];
    if (op == "EPD") {
      // Embedded text is taken from the raw line, since the split words have lost its spacing and
      // everything after a #. At least one blank must follow EPD, or substr would throw.
      const std::string text = raw.substr(raw.find("EPD") + 4);
      // A showpage on its own line is dropped, because the page is to be shown once, at the end of
      // the scene.
      if (text != "showpage") out_ << text << "\n";
      return;
    }
    // Every operation other than LIN ends the pending polyline, and does so before the branches
    // below change any drawing state.
    if (op != "LIN") end_path();
    if (op == "LCL") {
      stroke_colour_ = colour(t[1]);
    } else if (op == "FCL") {
      fill_colour_ = colour(t[1]);
      // A plain fill colour also switches the tile pattern off.
      tile_ = false;
    } else if (op == "LWD") {
      width_ = lp(len(t[1]));
    } else if (op == "CAP") {
      cap_ = t[1];
    } else if (op == "JON") {
      join_ = t[1];
    } else if (op == "LIN") {
      const int n = std::stoi(t[1]);
      std::vector<int> v;
      for (int i = 0; i < 2 * n; ++i) v.push_back(len(t[static_cast<std::size_t>(2 + i)]));
      // A line that starts where the last one ended extends the path, so the corner gets a proper
      // join. Otherwise the old path is stroked first and a new one begins.
      if (open_ && (v[0] != last_x_ || v[1] != last_y_)) end_path();
      if (!open_) out_ << num(lp(v[0])) << " " << num(lp(v[1])) << " moveto\n";
      for (int i = 1; i < n; ++i) out_ << num(lp(v[2 * i])) << " " << num(lp(v[2 * i + 1])) << " lineto\n";
      open_ = true;
      last_x_ = v[2 * (n - 1)];
      last_y_ = v[2 * n - 1];
    } else if (op == "PLG") {
      const int n = std::stoi(t[1]);
      std::vector<int> v;
      for (int i = 0; i < 2 * n; ++i) v.push_back(len(t[static_cast<std::size_t>(2 + i)]));
      std::ostringstream path;
      path << "newpath\n";
      int start = 0;
      for (int i = 0; i < n; ++i) {
        path << num(lp(v[2 * i])) << " " << num(lp(v[2 * i + 1])) << (i == start ? " moveto\n" : " lineto\n");
        // Returning to the ring's first point closes it, and the next vertex starts a new ring.
        // For a square with a hole, vertex 4 equals vertex 0, so START becomes 5. The test i >
        // start keeps a vertex from closing on itself.
        if (i > start && v[2 * i] == v[2 * start] && v[2 * i + 1] == v[2 * start + 1]) start = i + 1;
      }
      // The even-odd rule leaves inner rings empty without regard to their direction.
      if (!tile_) {
        out_ << path.str() << fill_colour_ << " eofill\n";
        return;
      }
      // Tile: the background, then each set bit as a rectangle of its cell.
      out_ << "gsave " << path.str() << fill_colour_ << " gsave eofill grestore eoclip newpath " << stroke_colour_
           << "\n";
      // The pattern is painted as single rectangles inside the clipped polygon, one for each set
      // bit. Row 0 is the top row of the cell: in a 36-point cell with two rows it covers the
      // upper 18 points.
      const auto& bits = tiles_[tile_number_];
      const double tw = op_(tile_w_), th = op_(tile_h_);
      // The bit test below looks at one byte per row, so this drawing covers tiles up to 8 columns
      // wide.
      const int tcols = tile_cols_[tile_number_], trows = static_cast<int>(bits.size());
      // The cells start at the page origin and not at the polygon, so neighbouring tiled shapes
      // line up. The cell size has to be above zero for the loops to advance.
      for (double gx = 0; gx < 612; gx += tw)
        for (double gy = 0; gy < 792; gy += th)
          for (int r = 0; r < trows; ++r)
            for (int c = 0; c < tcols; ++c)
              if (bits[static_cast<std::size_t>(r)] & (0x80 >> c))
                out_ << num(gx + c * tw / tcols) << " " << num(gy + th - (r + 1) * th / trows) << " " << num(tw / tcols)
                     << " " << num(th / trows) << " rectfill\n";
      out_ << "grestore\n";
      // STL borrowed the stroke colour for the pattern's foreground. Giving it back here lets the
      // lines that follow appear in their own colour.
      stroke_colour_ = saved_stroke_;
    } else if (op == "TLD") {
      const int n = std::stoi(t[1]), width = std::stoi(t[2]), h = std::stoi(t[3]);
      std::vector<int> rows;
      for (int r = 0; r < h; ++r) rows.push_back(std::stoi(t[static_cast<std::size_t>(4 + r)], nullptr, 16));
      tiles_[n] = rows;
      tile_cols_[n] = width;
    } else if (op == "STL") {
      // The sign is not part of the tile's number.
      tile_number_ = std::abs(std::stoi(t[1]));
      tile_w_ = len(t[2]);
      tile_h_ = len(t[3]);
      // Saved before the next line overwrites it; PLG restores it after painting.
      saved_stroke_ = stroke_colour_;
      stroke_colour_ = colour(t[4]);
      fill_colour_ = colour(t[5]);
      tile_ = true;
    } else if (op == "DOT") {
      const double x = op_(len(t[1])), y = op_(len(t[2])), d = op_(len(t[3]));
      out_ << colour(t[4]) << " newpath " << num(x) << " " << num(y) << " " << num(d / 2) << " 0 360 arc fill\n";
      // A dot leaves its own colour behind as the fill colour for later polygons.
      fill_colour_ = colour(t[4]);
    } else if (op == "CLP") {
      // The former clip is undone first. Clips in PostScript intersect, so without the grestore a
      // new rectangle could never be larger than the last.
      if (clipped_) out_ << "grestore\n";
      const double x1 = op_(len(t[1])), y1 = op_(len(t[2])), x2 = op_(len(t[3])), y2 = op_(len(t[4]));
      out_ << "gsave newpath " << num(x1) << " " << num(y1) << " " << num(x2 - x1) << " " << num(y2 - y1)
           << " rectclip\n";
      clipped_ = true;
    } else if (op == "IMB") {
      mode_ = std::stoi(t[1]);
      cols_ = std::stoi(t[2]);
      rows_ = std::stoi(t[3]);
      const double width = op_(len(t[4])), h = op_(len(t[5])), x = op_(len(t[6])), y = op_(len(t[7]));
      // Maps the image onto the unit square. The gsave stays open until the IMG line, which writes
      // the matching grestore.
      out_ << "gsave " << num(x) << " " << num(y) << " translate " << num(width) << " " << num(h) << " scale\n";
    } else if (op == "IMG") {
      std::ostringstream hex;
      // One IMG line must carry the entire image: its pixels begin at word 7 and number columns
      // times rows.
      const int n = cols_ * rows_;
      std::vector<std::uint32_t> px;
      for (int i = 0; i < n; ++i) px.push_back(static_cast<std::uint32_t>(std::stoul(t[7 + i], nullptr, 16)));
      // Weighs the three inks by 30, 59 and 11 and inverts the sum. Pixel 0 gives 25501 / 100 =
      // 255, full ink gives 0, and 3 in each ink gives 252.
      auto grey = [](std::uint32_t p) {
        return std::clamp((25501 - 30 * int(p >> 24) - 59 * int((p >> 16) & 255) - 11 * int((p >> 8) & 255)) / 100, 0,
                          255);
      };
      char b[8];
      if (mode_ < 0) {
        for (int r = 0; r < rows_; ++r) {
          int byte = 0, nb = 0;
          for (int c = 0; c < cols_; ++c) {
            // A pixel is white from 253 upwards, so the 252 of a very faint grey already prints
            // black. Bits are collected with the leftmost pixel highest.
            byte = (byte << 1) | (grey(px[r * cols_ + c]) >= 253 ? 1 : 0);
            if (++nb == 8) {
              std::snprintf(b, sizeof b, "%02X", byte);
              hex << b;
              byte = nb = 0;
            }
          }
          // Each row must start on a byte of its own. With 10 columns two bits are left over and
          // are shifted up by 6.
          if (nb) {
            std::snprintf(b, sizeof b, "%02X", byte << (8 - nb));
            hex << b;
          }
        }
        // The negative row scale in the matrix puts the first row of data at the top of the
        // square.
        out_ << cols_ << " " << rows_ << " 1 [" << cols_ << " 0 0 -" << rows_ << " 0 " << rows_ << "] <" << hex.str()
             << "> image grestore\n";
      } else {
        // Colour pixels become three bytes, each ink inverted to red, green or blue; the lowest
        // byte of the pixel is ignored.
        for (auto p : px) {
          if (mode_ == 0)
            for (int s : {24, 16, 8}) {
              std::snprintf(b, sizeof b, "%02X", 255 - int((p >> s) & 255));
              hex << b;
            }
          else {
            std::snprintf(b, sizeof b, "%02X", grey(p));
            hex << b;
          }
        }
        out_ << cols_ << " " << rows_ << " 8 [" << cols_ << " 0 0 -" << rows_ << " 0 " << rows_ << "] <" << hex.str()
             << (mode_ == 0 ? "> false 3 colorimage" : "> image") << " grestore\n";
      }
      (void)compress_;
    } else if (op == "EPB") {
      // The position of an embedded file is cut to whole points, unlike the coordinates of the
      // drawing.
      const double x = std::trunc(op_(len(t[1]))), y = std::trunc(op_(len(t[2])));
      // Embedded files often end with a showpage of their own. It is disabled inside the save, and
      // the restore written for EPE brings it back.
      out_ << "save /showpage {} def " << num(x) << " " << num(y) << " translate " << t[3] << " " << t[3] << " scale\n";
    } else if (op == "EPE") {
      out_ << "restore\n";
    }
  }
  // Needed under a second name because inside run() the local variable op hides the function.
  static double op_(int v) { return op(v); }

  std::ostringstream out_;
  int compress_;
  bool open_ = false, clipped_ = false, tile_ = false;
  int last_x_ = 0, last_y_ = 0;
  std::string stroke_colour_ = "0 0 0 1 setcmykcolor", fill_colour_ = "0 0 0 1 setcmykcolor", saved_stroke_;
  // Matches the 0.72 line width that the driver's set-up ends with, for lines drawn before any
  // LWD.
  double width_ = 0.72;
  std::string cap_ = "0", join_ = "0";
  std::map<int, std::vector<int>> tiles_;
  std::map<int, int> tile_cols_;
  int tile_number_ = 0, tile_w_ = 0, tile_h_ = 0;
  int mode_ = 0, cols_ = 0, rows_ = 0;
};

// ---- the test plot ----

TEST(PostScriptOracle, TestPlotBoxMatchesGhostscriptAndIsRewrittenInPlace) {
  NEED_GS();
  testkit::TempDir dir;
  const auto r = plot(dir, {scene_path(), dir / "t.ps", "--type", "2"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string text = testkit::slurp(dir / "t.ps");
  const auto bbox = sh(kGs + " -sDEVICE=bbox '" + (dir / "t.ps") + "'");
  ASSERT_EQ(bbox.code, 0) << bbox.out;
  EXPECT_EQ(bbox.out.find("Error"), std::string::npos) << bbox.out;
  int g[4] = {0, 0, 0, 0}, o[4] = {0, 0, 0, 0};
  const auto at = bbox.out.find("%%BoundingBox:");
  ASSERT_NE(at, std::string::npos) << bbox.out;
  // In a scanf format each %% stands for one percent sign, so four of them match the two of the
  // comment.
  std::sscanf(bbox.out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &g[0], &g[1], &g[2], &g[3]);
  const auto ours = text.find("%%BoundingBox:");
  ASSERT_NE(ours, std::string::npos);
  const std::string line = text.substr(ours, text.find('\n', ours) - ours);
  EXPECT_EQ(line.size(), 44u) << line;
  std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &o[0], &o[1], &o[2], &o[3]);
  // One point of tolerance: the driver computes its box from coordinates, while ghostscript
  // measures the marks it painted.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(o[i], g[i], 1) << i << ": " << line << " / " << bbox.out;
  // The two rewritten lines took exactly the room of their placeholders.
  EXPECT_EQ(text.find("%%TemplateBox:"), ours + 45);
  EXPECT_EQ(text.find("%%EndComments"), ours + 90);
  // The placeholders consist of # characters, so a leftover run means that a box line was not
  // rewritten.
  EXPECT_EQ(text.find("######"), std::string::npos);
}

TEST(PostScriptOracle, TestPlotMatchesPlainPostScriptAndTheToolsOwnDrawing) {
  NEED_GS();
  testkit::TempDir dir;
  // The drawing of the test plot without its text, which neither the plain
  // writer nor the tool's own drawing show (its text pages are compared in
  // ps_text_oracle_test).
  std::string drawing;
  {
    std::istringstream in(testkit::slurp(scene_path()));
    std::string l;
    while (std::getline(in, l))
      if (l.rfind("TXT", 0) != 0 && l.rfind("FNT", 0) != 0 && l.rfind("HTX", 0) != 0) drawing += l + "\n";
  }
  testkit::spit(dir / "drawing.scn", drawing);
  // The compression changes the encoding of the images and must not change the picture, so the
  // same limits hold for all three settings.
  for (int compress : {0, 1, 2}) {
    SCOPED_TRACE("COMPRESS " + std::to_string(compress));
    testkit::spit(dir / "o.opt", "COMPRESS " + std::to_string(compress) + "\n");
    // A single run writes both the document and the tool's own picture, so the two come from the
    // same scene and options.
    const auto r = plot(dir, {dir / "drawing.scn", dir / "t.ps", "--type", "2", "--options", dir / "o.opt", "--png",
                              dir / "our.png", "--dpi", "72"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    PlainWriter writer(compress);
    testkit::spit(dir / "plain.ps", writer.write(drawing));
    std::string log;
    const auto doc = render(dir, dir / "t.ps", 612, 792, &log);
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    const auto plain = render(dir, dir / "plain.ps", 612, 792);
    const Diff d = compare(doc, plain);
    // On a page of 612 by 792 pixels this allows 969 differing ones.
    EXPECT_LE(d.fraction, 0.002) << d.count << " pixels differ from the plain PostScript";
    win32_test::Image own;
    ASSERT_TRUE(win32_test::read_png(dir / "our.png", own));
    const Diff e = compare(doc, own);
    // The tool's own drawing comes from a different rasteriser, so 3 percent may differ, but only
    // along outlines: the next check allows none in flat areas.
    EXPECT_LE(e.fraction, 0.03) << e.count << " pixels differ from the tool's drawing";
    EXPECT_EQ(e.away_from_edges, 0);
  }
}

TEST(PostScriptOracle, IllustrationFormatRendersAfterOurProcSet) {
  NEED_GS();
  testkit::TempDir dir;
  const auto r = plot(dir, {scene_path(), dir / "t.eps", "--type", "3"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::string prolog = testkit::slurp(std::string(VOK_SHARE_DIR) + "/lib/procset/illustr.pps");
  ASSERT_FALSE(prolog.empty());
  for (const char* set :
       {"Adobe_packedarray", "Adobe_cmykcolor", "Adobe_cshow", "Adobe_customcolor", "Adobe_Illustrator88"})
    prolog += std::string("/") + set + " 2 dict dup begin /initialize { } def /terminate { } def end def\n";
  // The prolog has to come first so that its names exist when the document runs. Type 3 writes no
  // showpage, so one is added to get a picture.
  testkit::spit(dir / "both.ps", prolog + testkit::slurp(dir / "t.eps") + "showpage\n");
  std::string log;
  const auto img = render(dir, dir / "both.ps", 612, 792, &log);
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  long ink = 0;
  // Counts the pixels that are not white, which is enough to show that the operators really
  // painted something.
  for (auto p : img.rgb) ink += p != 0xFFFFFFu;
  EXPECT_GT(ink, 10000);
}

TEST(PostScriptOracle, FilterModeBoxIsTheInputExtentWithMarksInTheMargin) {
  NEED_GS();
  testkit::TempDir dir;
  testkit::spit(dir / "in.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 288\nshowpage\n");
  testkit::spit(dir / "o.opt", "INPUT " + (dir / "in.eps") + "\nREGISTRATION\nCROP\nBAR\nINFORMATION\n");
  testkit::spit(dir / "s.scn", "LCL i:1\nLIN 2 0.25 0.25 1.75 0.75\n");
  const std::string cmd = vokdev() + " hc plot '" + (dir / "s.scn") + "' - --type 2 --options '" + (dir / "o.opt") +
                          "' > '" + (dir / "f.ps") + "'";
  // The output may be a pipe, so the filter mode must never seek on it. The trace records each
  // lseek, and none may name descriptor 1; without strace the run itself is still tested.
  if (have("strace")) {
    // The leak checker of sanitizer builds cannot run under a tracer.
    const auto r = sh("ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=lseek -o '" + (dir / "trace.txt") + "' " + cmd);
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream trace(testkit::slurp(dir / "trace.txt"));
    std::string l;
    while (std::getline(trace, l)) EXPECT_EQ(l.find("lseek(1,"), std::string::npos) << l;
  } else {
    ASSERT_EQ(sh(cmd).code, 0);
  }
  const std::string text = testkit::slurp(dir / "f.ps");
  // 144 + 84 = 228 and 288 + 84 = 372, from a margin of 42 on each side. The newline follows at
  // once: the extent is known beforehand, so no padding for a later rewrite is needed.
  EXPECT_NE(text.find("%%BoundingBox: 0 0 228 372\n"), std::string::npos);
  EXPECT_EQ(text.find("######"), std::string::npos);
  std::string log;
  const auto img = render(dir, dir / "f.ps", 228, 372, &log);
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // Ink between the drawing (inset by the 42-point margin) and the edge: the
  // marks. Inside the drawing: only the line, which starts 60 points in.
  long margin_ink = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y) == 0xFFFFFFu) continue;
      // The inner area is 144 by 288 pixels, from 42 up to 186 and 330. The margins are equal on
      // all sides, so the direction of the rows does not matter.
      const bool inside = x >= 42 && x < 186 && y >= 42 && y < 330;
      margin_ink += !inside;
    }
  EXPECT_GT(margin_ink, 200);
  // Nothing of the marks outside the page (the box): gs's ink box.
  const auto bbox = sh(kGs + " -sDEVICE=bbox '" + (dir / "f.ps") + "'");
  int g[4] = {0, 0, 0, 0};
  const auto at = bbox.out.find("%%BoundingBox:");
  ASSERT_NE(at, std::string::npos) << bbox.out;
  std::sscanf(bbox.out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &g[0], &g[1], &g[2], &g[3]);
  // Allows one point of rounding beyond each side of the page.
  EXPECT_GE(g[0], -1);
  EXPECT_GE(g[1], -1);
  EXPECT_LE(g[2], 228 + 1);
  EXPECT_LE(g[3], 372 + 1);
  // Without marks the box is the input's extent itself.
  testkit::spit(dir / "plain.opt", "INPUT " + (dir / "in.eps") + "\n");
  ASSERT_EQ(sh(vokdev() + " hc plot '" + (dir / "s.scn") + "' - --type 2 --options '" + (dir / "plain.opt") + "' > '" +
               (dir / "g.ps") + "'")
                .code,
            0);
  EXPECT_NE(testkit::slurp(dir / "g.ps").find("%%BoundingBox: 0 0 144 288\n"), std::string::npos);
}

TEST(PostScriptOracle, MissingLayoutAndProcSetsAreReportedAndTheDocumentStaysWhole) {
  NEED_GS();
  testkit::TempDir dir;
  testkit::spit(dir / "o.opt", "MODEL " + (dir / "absent.lay") + "\n");
  // The report may arrive on either stream, so both are searched.
  auto r = plot(dir, {scene_path(), dir / "m.ps", "--type", "2", "--options", dir / "o.opt"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Error opening " + (dir / "absent.lay") + "."), std::string::npos) << r.out << r.err;
  std::string log;
  render(dir, dir / "m.ps", 612, 792, &log);
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // An installation without procedure sets.
  testkit::TempDir home;
  // Points VOKHOME at an empty directory, so none of the procedure sets can be found.
  r = testkit::run_program({vokdev(), "hc", "plot", scene_path(), dir / "p.ps", "--type", "2"}, dir,
                           {"VOKHOME=" + home.path()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* name : {"encapsul.pps", "illustr.pps", "filmmrks.pps", "image.pps", "separate.pps"})
    EXPECT_NE((r.out + r.err).find(std::string(name) + " does not exist"), std::string::npos) << name;
  EXPECT_NE((r.out + r.err).find("Include file "), std::string::npos);
  const std::string text = testkit::slurp(dir / "p.ps");
  EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
  EXPECT_EQ(text.find("######"), std::string::npos);
  // With nothing to include, the end of the prolog and the start of the set-up stand next to each
  // other, and both comments are still present.
  EXPECT_NE(text.find("%%EndProlog\n%%BeginSetup"), std::string::npos);
}

}  // namespace

namespace {

// ---- the tool itself (no ghostscript needed) ----

TEST(HardcopyTool, OptionQueriesByKind) {
  testkit::TempDir dir;
  testkit::spit(dir / "o.opt",
                "/* options\nSCALE 2\nMODEL laser.lay\nLANDSCAPE\nPEN 3 RGB 255 0 0 0.01 red\nPASS S Fire Red\n"
                "ANGLES 15 75\nINCLUDE 1 head.ps\nFONT 7 bitmap\n");
  // The whole output is compared, so its order follows the queries. Status 1 marks an option that
  // is not set and 2 a value that cannot be read as the requested kind; LANDSCAPE without a value
  // counts as 1. Pure red becomes 0 100 100 0.
  const auto r = testkit::run_program({vokdev(), "hc", "opt", dir / "o.opt", "SCALE:real", "SCALE:int", "MODEL",
                                       "MODEL:int", "LANDSCAPE:int", "PAPER", "PEN:3", "PEN:-3", "PASS", "FONT:7"},
                                      dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "status 0\n"
            "SCALE status 0 real 2.000000\n"
            "SCALE status 0 int 2\n"
            "MODEL status 0 text 'laser.lay'\n"
            "MODEL status 2 int 0\n"
            "LANDSCAPE status 0 int 1\n"
            "PAPER status 1 text ''\n"
            "PEN status 0 pen 3 cmyk 0 100 100 0 tint 0.010 name 'red'\n"
            "PEN status 0 pen 1 cmyk 0 0 0 0 tint 0.000 name ''\n"
            "PASS 5 spot 'Fire Red' angles 15.000 75.000 -1.000 -1.000 -1.000 -1.000 -1.000 -1.000 include "
            "'head.ps' '' '' '' '' '' '' ''\n"
            "FONT 7 kind 1\n");
}

TEST(HardcopyTool, SceneErrorsNameTheLine) {
  testkit::TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"LIN 2 0 0 1\n", "line 1: missing argument of LIN"},
      {"# fine\nFCL q:1\n", "line 2: bad colour: q:1"},
      {"XYZ 1\n", "line 1: unknown operation XYZ"},
      {"TLD 1 8 2 FF\n", "line 1: missing argument of TLD"},
      {"IMG 0 0 0 0 2 1 FF zz\n", "line 1: not hexadecimal: zz"},
  };
  for (auto [scene, message] : cases) {
    testkit::spit(dir / "s.scn", scene);
    const auto r = plot(dir, {dir / "s.scn", dir / "s.ps", "--type", "2"});
    EXPECT_EQ(r.code, 2) << scene;
    // A bad scene stops the plot with code 2, yet the document already begun has to receive its
    // trailer.
    EXPECT_NE(r.err.find(message), std::string::npos) << scene << r.err;
    // The document was still ended.
    EXPECT_NE(testkit::slurp(dir / "s.ps").find("%%EOF"), std::string::npos) << scene;
  }
  // A missing --type gives 2 as well, whereas a scene file that cannot be found gives 1.
  EXPECT_EQ(plot(dir, {dir / "s.scn", dir / "s.ps"}).code, 2);
  EXPECT_EQ(plot(dir, {dir / "absent.scn", dir / "s.ps", "--type", "2"}).code, 1);
}

}  // namespace
