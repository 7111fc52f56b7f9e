// Graphic files: their kind, their extent, and their drawing onto the
// plot-file device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/plotfile.hpp"
#include "voklib/capture_state.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"
#include "vplib/picdir.hpp"
#include "vplib/picsys.hpp"
#include "vplib/workstations.hpp"

namespace {

// A random plot file of polylines (2 to 1,200 points), pens 1 to 4, origin
// and scale records and polygons, and what drawing it at an offset must
// give: "S pen x1 y1 x2 y2" for each drawn segment and "P pattern outline n
// x1 y1 ..." for each polygon, in page inches.
constexpr const char* kRandomPlot = R"PY(
import random, struct, sys
out, expected, seed, xoff, yoff = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
random.seed(seed)
recs = []
def rec(code, x=0.0, y=0.0, v=0, text=b' '):
    recs.append(struct.pack('>iffii8s', code, x, y, v, len(text), text.ljust(8, b' ')))
s, ox, oy, pen = 1.0, 0.0, 0.0, 1
lines = []
def local(X, Y):
    return (X - ox) / s, (Y - oy) / s
def point():
    return random.uniform(0.5, 20.0), random.uniform(0.5, 20.0)
def f(v):
    return struct.unpack('>f', struct.pack('>f', v))[0]
rec(6); rec(7, 1.0, 1.0)
for item in range(60):
    kind = random.choice(['line', 'line', 'line', 'long', 'poly', 'pen', 'origin', 'scale'])
    if kind in ('line', 'long'):
        n = random.randint(2, 1200) if kind == 'long' else random.randint(2, 12)
        pts = [point() for _ in range(n)]
        # the points as the file stores them, and where they land
        got = []
        for i, (X, Y) in enumerate(pts):
            x, y = local(X, Y)
            x, y = f(x), f(y)
            rec(1 if i == 0 else 2, x, y)
            got.append(((x * s + ox) + xoff, (y * s + oy) + yoff))
        for a, b in zip(got, got[1:]):
            lines.append('S %d %r %r %r %r' % (pen, a[0], a[1], b[0], b[1]))
    elif kind == 'poly':
        n = random.randint(3, 9)
        pattern, outline = random.randint(0, 4), random.choice([0.0, 1.0])
        rec(10, float(pattern), outline)
        got = []
        for i in range(n):
            x, y = local(*point())
            x, y = f(x), f(y)
            rec(11, x, y)
            got.append(((x * s + ox) + xoff, (y * s + oy) + yoff))
        rec(12, *local(*[(g[0] - xoff, g[1] - yoff) for g in got][0]))
        lines.append('P %d %d %d %s' % (pattern, int(outline), n, ' '.join('%r %r' % g for g in got)))
    elif kind == 'pen':
        pen = random.randint(1, 4)
        rec(0, 0.0, 0.0, pen)
    elif kind == 'origin':
        dx, dy = f(random.uniform(-1, 1)), f(random.uniform(-1, 1))
        rec(6, dx, dy)
        ox, oy = ox + dx * s, oy + dy * s
    else:
        k = f(random.choice([0.5, 0.8, 1.25, 2.0]))
        if 0.25 <= s * k <= 4.0:
            rec(7, k, 1.0)
            s = s * k
rec(1); rec(5)
with open(out, 'wb') as o:
    o.write(b'VOKPLT01' + struct.pack('>4f', 9.9e20, 9.9e20, -9.9e20, -9.9e20))
    o.write(b''.join(recs))
with open(expected, 'w') as e:
    e.write('\n'.join(lines) + '\n')
)PY";

// One drawn line with the pen in force when it was drawn. The four numbers are x1, y1, x2, y2, the
// order of an "S" line in the expected text, so both readers can be compared index by index.
struct Segment {
  int pen;
  std::array<double, 4> xy;
};
// The points lie flat as x, y pairs without the closing point, so a triangle holds six numbers.
struct Polygon {
  int pattern, outline;
  std::vector<double> xy;
};

// Segments and polygons are kept in two lists, each in file order. How the two kinds interleave is
// therefore lost, and the comparison does not check it.
struct Drawing {
  std::vector<Segment> segments;
  std::vector<Polygon> polygons;
  std::array<float, 4> bounds{};
  // The box starts inverted, so the first point sets all four sides: after (3, 4) alone it reads
  // 3, 4, 3, 4.
  std::array<double, 4> extent{1e30, 1e30, -1e30, -1e30};  // of every point
};

// Replays a plot file record by record while holding the current pen and position. The header
// bounds are read separately, before the file is opened for its records, so a test can set them
// against the extent gathered from the points themselves.
Drawing read_drawing(const std::string& path) {
  Drawing d;
  int st = 0;
  vm::PTBNDR(path, d.bounds[0], d.bounds[1], d.bounds[2], d.bounds[3], st);
  EXPECT_EQ(st, 0);
  int ch = 0;
  vm::PTOPEN(ch, path, st);
  EXPECT_EQ(st, 0);
  int code = 0, value = 0, pen = 0;
  std::array<float, 2> xy{};
  std::string text;
  double px = 0, py = 0;
  bool in_polygon = false;
  auto widen = [&](double x, double y) {
    d.extent = {std::min(d.extent[0], x), std::min(d.extent[1], y), std::max(d.extent[2], x), std::max(d.extent[3], y)};
  };
  // Reading stops at the first nonzero status, whatever its cause. A file that ends too early
  // therefore shows up in the caller as a wrong count of segments or polygons.
  while (true) {
    vm::PTREAD(ch, code, xy, value, text, st);
    if (st != 0) break;
    switch (code) {
      case 0: pen = value; break;
      case 1:
        px = xy[0];
        py = xy[1];
        widen(px, py);
        break;
      // The end of one draw is the start of the next, so a move followed by n - 1 draws gives n -
      // 1 segments. A move alone adds no segment but still widens the extent.
      case 2:
        d.segments.push_back({pen, {px, py, xy[0], xy[1]}});
        px = xy[0];
        py = xy[1];
        widen(px, py);
        break;
      // The opening record carries the pattern and the outline flag in its coordinate fields, so
      // this pair is not a point and must not widen the extent.
      case 10:
        d.polygons.push_back({static_cast<int>(xy[0]), static_cast<int>(xy[1]), {}});
        in_polygon = true;
        break;
      case 11:
        if (in_polygon) d.polygons.back().xy.insert(d.polygons.back().xy.end(), {xy[0], xy[1]});
        widen(xy[0], xy[1]);
        break;
      // The closing record's point is left out, because the expected text counts the vertices
      // without it. Adding it would make each polygon one pair too long.
      case 12: in_polygon = false; break;
      // Origin and scale records would land here and change nothing. Coordinates are taken as
      // stored, so the comparison holds only when the drawn file has page inches in its records.
      default: break;
    }
  }
  vm::PTCLOS(ch);
  return d;
}

// Fills segments and polygons from the script's text; bounds and extent keep their initial values
// and mean nothing here. Lines of another kind, the blank one included, are passed over.
Drawing read_expected(const std::string& path) {
  Drawing d;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "S") {
      Segment s{};
      l >> s.pen >> s.xy[0] >> s.xy[1] >> s.xy[2] >> s.xy[3];
      d.segments.push_back(s);
    } else if (kind == "P") {
      Polygon p{};
      int n = 0;
      l >> p.pattern >> p.outline >> n;
      // The count on the line is in points, so "P 2 1 3" is followed by six numbers.
      p.xy.resize(static_cast<std::size_t>(2 * n));
      for (double& v : p.xy) l >> v;
      d.polygons.push_back(p);
    }
  }
  return d;
}

// A fresh kernel with the map composition layer and the plot-file device.
class GraphicFiles : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // Puts the global kernel, capture and page state back to their defaults and sets up the map
  // layer again. It is separate from SetUp so that a test drawing several plots can start over
  // between them.
  void fresh() {
    vp::IGLPGU(1.0f);
    vp::iglsta = vp::IglSta{};
    vok::cpcmn = vok::CpCommon{};
    vok::pgecmn = vok::PageState{};
    vp::UIOINI();
    vp::INIFNT();
    mc::install();
    mc::PLTINI();
    vp::PICNAM("");
  }
  // The map layer hooks are global, so they are taken out here; otherwise they would stay in place
  // for whatever test runs next in the same process.
  void TearDown() override {
    mc::PLTCLS();
    vp::set_map_composition(nullptr);
    vok::set_valpge(nullptr);
  }
  // Opens plot file OUT on device 1039 variant 2, world units inches.
  void plot_device(const std::string& out) {
    // The output file is opened before the device is selected. The assertions here end just this
    // helper, not the test that called it, though the test is still marked as failed.
    int st = 1;
    mc::PLTOPN(out, st);
    ASSERT_EQ(st, 0);
    int model = 1039;
    vp::NEWDEV(model, 2);
    // The model goes in by reference, so this also catches a device selection that was changed or
    // refused by altering the number.
    ASSERT_EQ(model, 1039);
    vp::INCHES();
    vp::TRIDNT(1);
    // The page size is the device size divided by the units per page unit. It is worked out after
    // the switch to inches, since the divisor is read from the same state at that moment.
    vok::pgecmn.values[1] = vp::iglsta.device_width / vp::iglsta.page_units;
    vok::pgecmn.values[2] = vp::iglsta.device_height / vp::iglsta.page_units;
  }
  void end_plot() {
    vp::DDCNTL(15, 0, {});
    // TearDown and fresh lead to the plot layer's close or start again after this, so a plot
    // already closed must be accepted there.
    mc::PLTCLS();
  }
  // Each entry is a record code followed by its x and y. The value field is written as 0
  // throughout, so a pen number other than 0 cannot be given this way.
  void plot(const std::string& path, const std::vector<std::array<float, 3>>& recs) {
    int ch = 0, st = 0;
    vm::PTCREA(ch, path, st);
    ASSERT_EQ(st, 0);
    for (const auto& r : recs) vm::PTWRIT(ch, static_cast<int>(r[0]), {r[1], r[2]}, 0, " ", 1, st);
    vm::PTCLOS(ch);
  }
  testkit::TempDir dir{"vplib-graphic-"};
};

TEST_F(GraphicFiles, ARandomPlotFileDrawnOntoThePlotDeviceKeepsItsDraws) {
  const std::string script = dir / "random.py";
  testkit::spit(script, kRandomPlot);
  for (int seed : {1, 2, 3}) {
    const std::string in = dir / ("in" + std::to_string(seed) + ".plt");
    const std::string want = dir / ("want" + std::to_string(seed) + ".txt");
    const std::string out = dir / ("out" + std::to_string(seed) + ".plt");
    // These offsets must equal the two in the command line below, because the script adds them to
    // the points it expects. Both are exact in binary, so the two sides start from identical
    // values.
    const float xoff = 0.75f, yoff = 1.25f;
    ASSERT_EQ(testkit::run_shell("python3 '" + script + "' '" + in + "' '" + want + "' " + std::to_string(seed) +
                                 " 0.75 1.25")
                  .code,
              0);
    // Each drawing in a kernel of its own: a device selected anew would
    // first end the plot of the one before.
    fresh();
    plot_device(out);
    int st = 1;
    vp::GRAPLT(in, 1.0f, xoff, yoff, st);
    EXPECT_EQ(st, 0);
    end_plot();
    const Drawing got = read_drawing(out), expected = read_expected(want);
    // The sizes must agree before the loop indexes both lists. This also catches a long polyline
    // that is broken, or repeats a point, where it is passed on in portions.
    ASSERT_EQ(got.segments.size(), expected.segments.size()) << seed;
    for (std::size_t i = 0; i < got.segments.size(); ++i) {
      const Segment &g = got.segments[i], &e = expected.segments[i];
      EXPECT_EQ(g.pen, e.pen) << seed << " segment " << i;
      // The tolerance leaves room for single precision: near 21 inches neighbouring floats are
      // about 0.000002 apart, and scaling and shifting add a few such steps.
      for (int k = 0; k < 4; ++k) ASSERT_NEAR(g.xy[k], e.xy[k], 1e-4) << seed << " segment " << i;
    }
    ASSERT_EQ(got.polygons.size(), expected.polygons.size()) << seed;
    for (std::size_t i = 0; i < got.polygons.size(); ++i) {
      const Polygon &g = got.polygons[i], &e = expected.polygons[i];
      EXPECT_EQ(g.pattern, e.pattern) << seed << " polygon " << i;
      EXPECT_EQ(g.outline, e.outline) << seed << " polygon " << i;
      ASSERT_EQ(g.xy.size(), e.xy.size()) << seed << " polygon " << i;
      for (std::size_t k = 0; k < g.xy.size(); ++k) EXPECT_NEAR(g.xy[k], e.xy[k], 1e-4) << seed << " polygon " << i;
    }
    // The header bounds may be wider than the points but not narrower, hence the inequalities.
    EXPECT_LE(got.bounds[0], got.extent[0]);
    EXPECT_LE(got.bounds[1], got.extent[1]);
    EXPECT_GE(got.bounds[2], got.extent[2]);
    EXPECT_GE(got.bounds[3], got.extent[3]);
  }
}

// The same kernel on the recording test device (GDU world), for files
// drawn or measured without a plot device.
class GraphicFilesOnTestDevice : public GraphicFiles {
 protected:
  void SetUp() override {
    // The base set-up resets the global state, so it has to come before the test device is
    // configured and opened. The lines are cleared last, so that output from opening the device
    // does not count as drawing.
    GraphicFiles::SetUp();
    ASSERT_EQ(vp::test_device_configure(""), "");
    vp::test_device_sink(&GraphicFilesOnTestDevice::collect, this);
    vp::test_device_open();
    vp::iglsta.page_units = 1.0f;
    vp::TRIDNT(1);
    lines.clear();
  }
  void TearDown() override {
    // A capture left open by a failed test is closed while the sink still points to this object.
    // The sink is then removed before the fixture goes away, and the base class cleans up last.
    if (vp::iglsta.capture_open != 0) vp::capture_close();
    vp::test_device_sink(nullptr, nullptr);
    vp::set_workstation(99, nullptr);
    GraphicFiles::TearDown();
  }
  // The sink takes a plain function and a data pointer, so the object comes back through that
  // pointer.
  static void collect(const std::string& line, void* self) {
    static_cast<GraphicFilesOnTestDevice*>(self)->lines.push_back(line);
  }
  // A capture file whose header holds the bounds given.
  std::string capture(const std::string& path, const std::array<float, 4>& box) {
    EXPECT_EQ(vp::capture_create(path), 0);
    vp::MOVE(0, 0);
    vp::DRAW(1, 1);
    vp::capture_close();
    // The file on disk may differ from the requested name in letter case, so the directory is
    // searched without regard to case. Callers should use the returned name.
    std::string file = path;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      if (vm::base::upper(e.path().filename().string()) ==
          vm::base::upper(std::filesystem::path(path).filename().string()))
        file = e.path().string();
    auto bytes = testkit::read_bytes(file);
    // The 44th 16-bit unit begins at byte 43 * 2 = 86, and four reals of 4 bytes end at byte 101,
    // so the file needs at least 102 bytes.
    EXPECT_GE(bytes.size(), 102u);
    // The bounds: four big-endian reals from the 44th 16-bit unit.
    for (int k = 0; k < 4; ++k) {
      // The bits are written high byte first whatever the host's order: 1.0 is 3F800000 and goes
      // out as 3F, 80, 00, 00.
      const auto u = std::bit_cast<std::uint32_t>(box[static_cast<std::size_t>(k)]);
      for (int b = 0; b < 4; ++b)
        bytes[static_cast<std::size_t>(86 + 4 * k + b)] = static_cast<unsigned char>(u >> (24 - 8 * b));
    }
    testkit::write_bytes(file, bytes);
    // The sample line drawn into the capture may have reached the sink, and a later count of draws
    // must not include it.
    lines.clear();
    return file;
  }
  void bounded_plot(const std::string& path, float x1, float y1, float x2, float y2) {
    // The coordinates serve both as the line drawn and as the header bounds. With x1 equal to x2
    // the line is vertical, and its x tells which file was drawn.
    plot(path, {{1, x1, y1}, {2, x2, y2}, {5, 0, 0}});
    int st = 0;
    vm::PTBNDW(path, x1, y1, x2, y2, st);
    ASSERT_EQ(st, 0);
  }
  // The x of each draw reaching the device.
  std::vector<double> drawn_x() const {
    std::vector<double> xs;
    for (const auto& l : lines)
      if (l.rfind("DEV G 2 ", 0) == 0) {
        // The prefix is 8 characters long; the number after it is read just to reach the x.
        std::istringstream in(l.substr(8));
        int n = 0;
        double x = 0;
        in >> n >> x;
        xs.push_back(x);
      }
    return xs;
  }
  std::vector<std::string> lines;
};

TEST_F(GraphicFilesOnTestDevice, KindsOfGraphicFiles) {
  bounded_plot(dir / "a.plt", 0, 0, 1, 1);
  const std::string gra = capture(dir / "b.gra", {0, 0, 1, 1});
  std::filesystem::create_directory(dir / "pics");
  bounded_plot(dir / "pics/e0001.plt", 0, 0, 1, 1);
  testkit::spit(dir / "c.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
  testkit::spit(dir / "d.cgm", "BEGMF 'x';\n");
  struct Case {
    std::string name;
    int kind;
  } cases[] = {{dir / "a.plt", 1},   {gra, 2},           {dir / "pics", 3},
               {dir / "c.eps", 4},   {dir / "d.cgm", 4}, {dir / "missing", 0},
               {dir / "a.plt   ", 1}};
  // The last case shows that blanks at the end of a name do not count.
  for (const Case& c : cases) {
    int kind = -1;
    vp::GRAEXI(c.name, kind);
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

TEST_F(GraphicFilesOnTestDevice, EpsBoxesAreFoundWhereverTheyStand) {
  const std::string box = "%%BoundingBox: 18 36 594 756\n";
  // Puts the box line at byte offset "at" of a file of "size" bytes. At 4090 its 29 bytes run
  // across byte 4096, at 8185 across byte 8192, and at 19970 they stop one byte short of the end.
  // The filler before it has no line break, so the box must be found in mid-line too.
  auto padded = [&](std::size_t at, std::size_t size) {
    std::string t = "%!PS-Adobe-3.0 EPSF-3.0\n";
    t.resize(at, 'x');
    t += box;
    t.resize(size, 'y');
    return t;
  };
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::array<float, 4> extent;
  } cases[] = {
      {"plain.eps", "%!PS-Adobe-3.0 EPSF-3.0\n" + box, 0, {18, 36, 594, 756}},
      {"atend.eps", "%!PS\n%%BoundingBox: (atend)\nshowpage\n%%Trailer\n%%BoundingBox: 1 2 3 4\n", 0, {1, 2, 3, 4}},
      {"at4090.eps", padded(4090, 20000), 0, {18, 36, 594, 756}},
      {"at8185.eps", padded(8185, 20000), 0, {18, 36, 594, 756}},
      {"at19970.eps", padded(19970, 20000), 0, {18, 36, 594, 756}},
      {"nobox.eps", "%!PS\nshowpage\n", 1, {9.9e9f, 9.9e9f, -9.9e9f, -9.9e9f}},
      {"missing.eps", "", -1, {9.9e9f, 9.9e9f, -9.9e9f, -9.9e9f}},
  };
  for (const Case& c : cases) {
    // An empty text means that the file is not made at all.
    if (!c.text.empty()) testkit::spit(dir / c.name, c.text);
    vm::base::testing::MessageCapture messages;
    std::array<float, 4> e{};
    std::array<float, 2> scale{};
    int st = 99;
    vp::GRAEXT(dir / c.name, e[0], e[1], e[2], e[3], scale, st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(e, c.extent) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(scale, (std::array<float, 2>{0.0f, 72.0f})) << c.name;
    }
    // The message must appear exactly when the status is nonzero. The capture is made anew for
    // each case, so an earlier message cannot satisfy a later one.
    EXPECT_EQ(messages.contains("Cannot open directory/plotfile/CGM/eps"), c.status != 0) << c.name;
  }
}

TEST_F(GraphicFilesOnTestDevice, EpsBoxCountsTheNumbersItReads) {
  struct Case {
    const char* name;
    const char* text;
    int status;
  } cases[] = {
      {"two.eps", "%%BoundingBox: 5 6\n", 2},
      {"end.eps", "%!PS\n%%BoundingBox:", -1},
      {"none.eps", "%!PS\n%%BoundingBox: (atend)\n", 0},
      {"missing.eps", nullptr, 1},
  };
  for (const Case& c : cases) {
    if (c.text) testkit::spit(dir / c.name, c.text);
    int box[4] = {0, 0, 0, 0}, st = 99;
    // With two numbers the status is 2, with a word in their place 0, and with nothing after the
    // keyword -1. A missing file gives 1 here, whereas GRAEXT reports -1 for it.
    vp::epsbox(dir / c.name, box, st);
    EXPECT_EQ(st, c.status) << c.name;
  }
}

TEST_F(GraphicFilesOnTestDevice, APictureDirectoryMeasuresAsTheUnionOfItsElements) {
  std::filesystem::create_directory(dir / "pics");
  bounded_plot(dir / "pics/e0001.plt", 1, 1, 5, 4);
  capture(dir / "pics/e0002.gra", {0, 2, 3, 6});
  vp::PICNAM("/somewhere/else");
  std::array<float, 4> e{};
  std::array<float, 2> scale{};
  int st = 99;
  vp::GRAEXT(dir / "pics", e[0], e[1], e[2], e[3], scale, st);
  EXPECT_EQ(st, 0);
  // From 1, 1, 5, 4 and 0, 2, 3, 6 the lower sides take the smaller values and the upper sides the
  // larger, giving 0, 1, 5, 6. The second box comes from the patched header, not from the line
  // drawn in that file.
  EXPECT_EQ(e, (std::array<float, 4>{0, 1, 5, 6}));
  std::string now;
  vp::PICGNM(now, 15);
  EXPECT_EQ(now, "/somewhere/else");

  // An element that cannot be measured ends it with a message; the picture
  // directory is put back all the same.
  testkit::spit(dir / "pics/e0003.gra", "not a capture file");
  vm::base::testing::MessageCapture messages;
  vp::GRAEXT(dir / "pics", e[0], e[1], e[2], e[3], scale, st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(messages.contains("Cannot open directory/plotfile/CGM/eps")) << messages.text();
  EXPECT_EQ(e, (std::array<float, 4>{0, 1, 5, 6}));
  vp::PICGNM(now, 15);
  EXPECT_EQ(now, "/somewhere/else");
}

TEST_F(GraphicFilesOnTestDevice, APictureDirectoryIsDrawnInElementNumberOrder) {
  std::filesystem::create_directory(dir / "pics");
  // The files are made in falling order, so drawing them in order of creation would give 10, 2, 1.
  for (int k : {10, 2, 1}) {
    char name[16];
    std::snprintf(name, sizeof name, "pics/e%04d.plt", k);
    bounded_plot(dir / name, static_cast<float>(k), 0, static_cast<float>(k), 1);
  }
  vp::PICNAM(dir / "pics");
  int st = 99;
  vp::GRAPLT(dir / "pics", 1, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(drawn_x(), (std::vector<double>{1, 2, 10}));

  // A listing stopped after its first element does not shorten the drawing.
  int ch = 0;
  vm::DOPEN(vm::CFStr(std::string_view(dir / "pics")), ch, st);
  ASSERT_EQ(st, 0);
  std::string element;
  int kind = 0;
  vp::PICENT(ch, element, kind, st);
  ASSERT_EQ(st, 0);
  lines.clear();
  vp::GRAPLT(dir / "pics", 1, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(drawn_x(), (std::vector<double>{1, 2, 10}));
  // The interrupted listing stays open on its own channel during the drawing and is closed only
  // now.
  vm::DCLOSE(ch);
}

TEST_F(GraphicFilesOnTestDevice, SingleFilesGoToTheirDrawers) {
  bounded_plot(dir / "a.plt", 3, 0, 3, 1);
  const std::string gra = capture(dir / "b.gra", {0, 0, 1, 1});
  testkit::spit(dir / "c.eps", "%!PS\n%%BoundingBox: 0 0 1 1\n");
  struct Case {
    std::string name;
    // The capture's sample line ends at x = 1. The EPS file and the missing one draw nothing, yet
    // the status is 0 for them as well.
    std::vector<double> xs;
  } cases[] = {{dir / "a.plt", {3}}, {gra, {1}}, {dir / "c.eps", {}}, {dir / "missing", {}}};
  for (const Case& c : cases) {
    lines.clear();
    int st = 99;
    vp::GRAPLT(c.name, 1, 0, 0, st);
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_EQ(drawn_x(), c.xs) << c.name;
  }
}

}  // namespace
