// `vokdev gk run` on the real devices: the display canvas read back from its
// PNG snapshot by PIL, the storage-tube terminals and a described terminal
// read back by plotutils' tek2plot, and the hardcopy workstation's
// PostScript measured by ghostscript's bbox device. Each oracle is skipped
// when its package is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();
using Bytes = std::vector<unsigned char>;

using testkit::have;
using testkit::succeeds;

std::string python_with_pil() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (succeeds(std::string(p) + " -c 'import PIL'")) return p;
  return {};
}

// The reals a line "NAME v1 v2 ..." of the tool's output shows: the one
// after NTH earlier lines of that name.
std::vector<double> shown(const std::string& out, const std::string& name, int nth = 0) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string first;
    w >> first;
    if (first != name || nth-- > 0) continue;
    std::vector<double> v;
    for (double x; w >> x;) v.push_back(x);
    return v;
  }
  return {};
}

// The output without the refusals a storage tube gives: primitive 54 (the
// clip edges every viewport sends) is outside the 4010's and 4014's codes,
// and a colour is not one of theirs.
std::string without_refusals(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line != "error 24001" && line != "error 27001" && line != "error 27011") kept += line + "\n";
  return kept;
}

class GkDevices : public ::testing::Test {
 protected:
  // Runs the script in the test's folder, where terminal descriptions are
  // looked for.
  testkit::Outcome run(const std::string& script, const std::vector<std::string>& options) {
    testkit::spit(dir / "script.txt", script);
    std::string line = "cd '" + dir.path() + "' && '" + kVokdev + "' gk run";
    for (const std::string& o : options) line += " '" + o + "'";
    line += " script.txt 2>stderr.txt";
    testkit::Outcome r = testkit::run_shell(line);
    r.err = testkit::slurp(dir / "stderr.txt");
    return r;
  }
  testkit::TempDir dir{"vokdev-gk-devices-"};
};

// ---- the display canvas ----

struct Image {
  int width = 0, height = 0;
  Bytes rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// PIL turns the PNG into a binary PPM, which is read here.
bool read_png(const std::string& python, const std::string& png, const std::string& ppm, Image& image) {
  const testkit::Outcome r = testkit::run_shell(python + " -c \"from PIL import Image; Image.open('" + png +
                                                "').convert('RGB').save('" + ppm + "', 'PPM')\"");
  if (r.code != 0) return false;
  const Bytes b = testkit::read_bytes(ppm);
  std::string head(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 40));
  std::istringstream in(head);
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  const std::size_t data = static_cast<std::size_t>(in.tellg()) + 1;
  if (magic != "P6" || maxval != 255 || b.size() < data + 3u * image.width * image.height) return false;
  image.rgb.assign(b.begin() + static_cast<std::ptrdiff_t>(data), b.end());
  return true;
}

struct Point {
  double x, y;
};

double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

bool inside(Point p, const std::vector<Point>& ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      in = !in;
  }
  return in;
}

TEST_F(GkDevices, TheCanvasShowsWhatTheKernelDrawsAtItsPixels) {
  const std::string python = python_with_pil();
  if (python.empty()) GTEST_SKIP() << "python3 with PIL (python3-pil) is not installed";
  const std::string script =
      "VALOF 6\nVALOF 23\nVALOF 25\nVALOF 18\n"
      "MOVE 1 1\nDRAW 3 1\nDRAW 3 2\nDRAW 1 2\nDRAW 1 1\n"
      "PANEL 3 [5 7 6] [1 1 3]\n"
      "EPSSTR 7.5 4 1 [7.5 4 9 6]\n";
  const testkit::Outcome r = run(script, {"--device", "9999,1", "--canvas", "800x600", "--snap", dir / "c.png"});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  const double per_inch = 600 / (18.75 / 2.54);  // 81.28 pixels an inch
  EXPECT_NEAR(shown(r.out, "VALOF", 0).at(0), 1 / per_inch, 1e-6);
  EXPECT_NEAR(shown(r.out, "VALOF", 1).at(0), 800 / per_inch, 1e-3);
  EXPECT_NEAR(shown(r.out, "VALOF", 2).at(0), 600 / per_inch, 1e-3);
  const double pu = shown(r.out, "VALOF", 3).at(0);  // GDU an inch

  Image image;
  ASSERT_TRUE(read_png(python, dir / "c.png", dir / "c.ppm", image));
  ASSERT_EQ(image.width, 800);
  ASSERT_EQ(image.height, 600);
  // p(v) of an inch value, the canvas counting y downward.
  auto pixel = [&](double x, double y) {
    return Point{std::trunc(6.0 * static_cast<float>(x * pu)), 600 - std::trunc(6.0 * static_cast<float>(y * pu))};
  };
  std::vector<std::pair<Point, Point>> lines;
  auto ring = [&](std::vector<Point> inches) {
    for (std::size_t i = 0; i + 1 < inches.size(); ++i)
      lines.push_back({pixel(inches[i].x, inches[i].y), pixel(inches[i + 1].x, inches[i + 1].y)});
  };
  ring({{1, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}});
  // The placeholder of a picture: its box and both diagonals.
  ring({{7.5, 4}, {7.5, 6}, {9, 6}, {9, 4}, {7.5, 4}, {9, 6}});
  ring({{7.5, 6}, {9, 4}});
  const std::vector<Point> triangle{pixel(5, 1), pixel(7, 1), pixel(6, 3)};

  const auto background = image.at(799, 0);
  auto ink = [&](int x, int y) { return image.at(x, y) != background; };
  // Everything drawn lies on a line or in the triangle, within a pixel.
  int stray = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if (!ink(x, y)) continue;
      const Point p{static_cast<double>(x), static_cast<double>(y)};
      bool near = inside(p, triangle);
      for (const auto& t : triangle) near = near || std::hypot(p.x - t.x, p.y - t.y) < 1.5;
      for (std::size_t i = 0; i < 3 && !near; ++i)
        near = segment_distance(p, triangle[i], triangle[(i + 1) % 3]) <= 1.5;
      for (const auto& [a, b] : lines) near = near || segment_distance(p, a, b) <= 1.5;
      if (!near && ++stray < 5) ADD_FAILURE() << "stray pixel " << x << "," << y;
    }
  EXPECT_EQ(stray, 0);
  // And every line and the triangle's inside show: a pixel with ink within
  // one pixel of each point along every line.
  auto ink_near = [&](Point p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
        if (x >= 0 && x < 800 && y >= 0 && y < 600 && ink(x, y)) return true;
      }
    return false;
  };
  for (const auto& [a, b] : lines)
    for (double t = 0.02; t < 0.99; t += 0.05) {
      const Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      EXPECT_TRUE(ink_near(p)) << "no line at " << p.x << "," << p.y;
    }
  const Point centre{(triangle[0].x + triangle[1].x + triangle[2].x) / 3,
                     (triangle[0].y + triangle[1].y + triangle[2].y) / 3};
  EXPECT_TRUE(ink(static_cast<int>(centre.x), static_cast<int>(centre.y))) << "the triangle is filled";
  const Point box_inside = pixel(2, 1.5);
  EXPECT_FALSE(ink(static_cast<int>(box_inside.x), static_cast<int>(box_inside.y))) << "the box is not";
}

// ---- storage-tube terminals ----

struct Segment {
  double x1, y1, x2, y2;
};

// The vectors tek2plot draws: "$ x y" starts a path, ") x y" continues it.
std::vector<Segment> tek2plot_segments(const std::string& meta) {
  std::vector<Segment> out;
  std::istringstream in(meta);
  std::string op;
  double lx = 0, ly = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    double x = 0, y = 0;
    if (!(w >> op >> x >> y)) continue;
    if (op == ")") out.push_back({lx, ly, x, y});
    if (op == "$" || op == ")") {
      lx = x;
      ly = y;
    }
  }
  return out;
}

// The vectors the kernel sends to a device, from the test device's record of
// its moves (G 1) and draws (G 2), in GDU.
std::vector<Segment> kernel_segments(const std::string& out) {
  std::vector<Segment> v;
  std::istringstream in(out);
  double px = 0, py = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string dev, kind;
    int code = 0, n = 0;
    double x = 0, y = 0;
    if (!(w >> dev >> kind >> code >> n >> x >> y) || dev != "DEV" || kind != "G" || (code != 1 && code != 2)) continue;
    if (code == 2) v.push_back({px, py, x, y});
    px = x;
    py = y;
  }
  return v;
}

// A box, a polyline and a dashed line, in inches.
const std::string kTerminalScript =
    "MOVE 1 1\nDRAW 3 1\nDRAW 3 2\nDRAW 1 2\nDRAW 1 1\n"
    "LINE 4 [4 5 6 7] [1 3 1.5 4]\n"
    "DASHPT 3\nMOVE 1 4.5\nDRAW 7 5.5\nDASHPT 0\n";

struct Terminal {
  const char* model;
  const char* test_device;  // the test device with the terminal's description
  double per_gdu;           // addresses a GDU
  int tek2plot_scale;       // tek2plot's addresses an address
};
const Terminal kTerminals[] = {
    {"4014,2", "res=3120,width=131.25,height=100,cm=27.67,dashes=4", 31.2, 1},
    {"4010", "res=780,width=131.15384,height=100,cm=14.76,dashes=0", 7.8, 4},
};

void expect_same_vectors(const std::string& stream, const std::string& kernel_out, const Terminal& t) {
  const testkit::Outcome plot = testkit::run_shell("tek2plot -T meta -O '" + stream + "'");
  ASSERT_EQ(plot.code, 0) << plot.err;
  const std::vector<Segment> got = tek2plot_segments(plot.out);
  const std::vector<Segment> want = kernel_segments(kernel_out);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size()) << t.model;
  // tek2plot's y of the 4014's 3120 visible rows starts 488 above its 0.
  const double k = t.tek2plot_scale;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Segment& w = want[i];
    const Segment& g = got[i];
    EXPECT_NEAR(g.x1 / k, w.x1 * t.per_gdu, 2) << t.model << " vector " << i;
    EXPECT_NEAR((g.y1 - 488) / k, w.y1 * t.per_gdu, 2) << t.model << " vector " << i;
    EXPECT_NEAR(g.x2 / k, w.x2 * t.per_gdu, 2) << t.model << " vector " << i;
    EXPECT_NEAR((g.y2 - 488) / k, w.y2 * t.per_gdu, 2) << t.model << " vector " << i;
  }
}

TEST_F(GkDevices, TerminalsSendTheKernelsVectors) {
  if (!have("tek2plot")) GTEST_SKIP() << "tek2plot (plotutils) is not installed";
  for (const Terminal& t : kTerminals) {
    const testkit::Outcome r = run(kTerminalScript, {"--device", t.model, "--out", dir / "t.bytes"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(without_refusals(r.out).find("error"), std::string::npos) << t.model << "\n" << r.out;
    const testkit::Outcome k = run(kTerminalScript, {"--device", std::string("test,") + t.test_device});
    ASSERT_EQ(k.code, 0) << k.err;
    expect_same_vectors(dir / "t.bytes", k.out, t);
  }
}

// Bytes other than the fill byte (SYN).
Bytes without_fill(const Bytes& b) {
  Bytes out;
  for (unsigned char c : b)
    if (c != 22) out.push_back(c);
  return out;
}

bool contains(const Bytes& b, const Bytes& part) {
  return std::search(b.begin(), b.end(), part.begin(), part.end()) != b.end();
}

TEST_F(GkDevices, TerminalVectorsLineStylesAndErase) {
  // Two draws in a row: one dark vector (GS) and two visible ones.
  ASSERT_EQ(run("MOVE 1 1\nDRAW 2 1\nDRAW 2 2\n", {"--device", "4014,2", "--out", dir / "a.bytes"}).code, 0);
  Bytes b = without_fill(testkit::read_bytes(dir / "a.bytes"));
  EXPECT_EQ(std::count(b.begin(), b.end(), 29), 1);
  // A dash pattern of 3 on the 4014 sends ESC 99 before the vector.
  ASSERT_EQ(run("DASHPT 3\nMOVE 1 1\nDRAW 2 1\n", {"--device", "4014,2", "--out", dir / "b.bytes"}).code, 0);
  b = without_fill(testkit::read_bytes(dir / "b.bytes"));
  EXPECT_TRUE(contains(b, {27, 99, 29}));
  // Control code 1 in vector mode: US, then ESC FF.
  for (const char* model : {"4014,2", "4010"}) {
    ASSERT_EQ(run("MOVE 1 1\nDRAW 2 1\nDDCNTL 1 0 []\n", {"--device", model, "--out", dir / "c.bytes"}).code, 0);
    b = without_fill(testkit::read_bytes(dir / "c.bytes"));
    EXPECT_TRUE(contains(b, {31, 27, 12})) << model;
  }
}

// A 4099 that speaks the 4014's protocol (variant 2) with sequences of its
// own: open NUL BEL NUL, close BEL NUL, colours ESC ` and ESC ` BEL.
constexpr const char* kT4099 = "4099\n4014 2\nT\n1.0\n3 0 7 0\n2 7 0\n0\n0\n0\n0\n0\n0\n2\n2 27 96\n3 27 96 7\n";

TEST_F(GkDevices, ADescribedTerminalWrapsItsSequencesAroundTheSameVectors) {
  testkit::spit(dir / "t4099", kT4099);
  const std::string script = std::string(kTerminalScript) + "LINCLR [131072 0 0]\nMOVE 1 7\nDRAW 2 7\n";
  const testkit::Outcome r = run(script, {"--device", "4099", "--out", dir / "t.bytes"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("error 15721"), std::string::npos) << r.out;
  const Bytes b = testkit::read_bytes(dir / "t.bytes");
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{0, 7, 0})) << "the open sequence first";
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{7, 0})) << "the close sequence last";
  EXPECT_TRUE(contains(b, {27, 96, 7})) << "colour 2's sequence on the change to colour 2";
  EXPECT_EQ(std::count(b.begin(), b.end(), 22), 0) << "no delays";
  if (!have("tek2plot")) GTEST_SKIP() << "tek2plot (plotutils) is not installed";
  const testkit::Outcome k = run(script, {"--device", std::string("test,") + kTerminals[0].test_device});
  ASSERT_EQ(k.code, 0) << k.err;
  expect_same_vectors(dir / "t.bytes", k.out, kTerminals[0]);
}

TEST_F(GkDevices, RefusedDescriptionsAndTheirNames) {
  std::string text = "4099\n4014 2\nT\n1.0\n51";
  for (int i = 0; i < 51; ++i) text += " 7";
  testkit::spit(dir / "t4099", text + "\n0\n0\n0\n0\n0\n0\n0\n0\n");
  testkit::Outcome r = run("NEWDEV 4099 1\n", {"--device", "0"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("NEWDEV 0\nerror 15721"), std::string::npos) << r.out;
  // Model 12345 reads T2345.
  testkit::spit(dir / "t2345", "12345\n4010 1\nF\n1.0\n1 7\n0\n0\n0\n0\n0\n0\n0\n0\n");
  r = run("MOVE 1 1\nDRAW 2 2\n", {"--device", "12345", "--out", dir / "u.bytes"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(without_refusals(r.out).find("error"), std::string::npos) << r.out;
  const Bytes b = testkit::read_bytes(dir / "u.bytes");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0], 7);
}

// ---- the hardcopy workstation ----

TEST_F(GkDevices, AHardcopyBoxMeasuresItsInches) {
  if (!have("gs")) GTEST_SKIP() << "ghostscript is not installed";
  const testkit::Outcome r = run("MOVE 1 1\nDRAW 3 1\nDRAW 3 2\nDRAW 1 2\nDRAW 1 1\n",
                                 {"--device", "1041,1", "--hardcopy", "2", dir / "box.ps"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  const testkit::Outcome bbox =
      testkit::run_shell("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox '" + (dir / "box.ps") + "' 2>&1");
  ASSERT_EQ(bbox.code, 0) << bbox.out;
  std::vector<double> hires;
  std::istringstream in(bbox.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("%%HiResBoundingBox:", 0) != 0) continue;
    std::istringstream w(line.substr(19));
    for (double v; w >> v;) hires.push_back(v);
  }
  ASSERT_EQ(hires.size(), 4u) << bbox.out;
  EXPECT_NEAR(hires[2] - hires[0], 144, 3) << bbox.out;
  EXPECT_NEAR(hires[3] - hires[1], 72, 3) << bbox.out;
}

}  // namespace
