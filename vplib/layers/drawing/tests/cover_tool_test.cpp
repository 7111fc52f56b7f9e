// "vokdev draw cover" on a coverage of random arcs: every arc reaches the
// device once through the map transform, each captured feature's box holds
// what it drew, window queries of the saved capture find what a plain box
// test finds, and the saved file reads back to the same features and bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"

namespace {

using testkit::vokdev;

struct Box {
  int recno, ymin, xmin, ymax, xmax;
};

struct Drawn {
  int recno = 0;
  std::vector<std::array<double, 2>> points;  // device units
};

struct Output {
  std::vector<Drawn> features;  // as captured, in drawing order
  std::vector<Box> boxes;       // the "feature" lines
  std::string box_lines;
  int status = -99;
};

Output parse(const std::string& out) {
  Output o;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string a, b;
    w >> a >> b;
    if (a == "capture" && b == "feature") {
      o.features.push_back({});
      w >> o.features.back().recno;
    } else if (a == "DEV" && b == "G" && !o.features.empty()) {
      int code = 0, n = 0;
      double x = 0, y = 0;
      w >> code >> n >> x >> y;
      if (code == 1 || code == 2) o.features.back().points.push_back({x, y});
    } else if (a == "feature") {
      Box bx{};
      bx.recno = std::stoi(b);
      std::string word;
      w >> word >> bx.ymin >> bx.xmin >> bx.ymax >> bx.xmax;
      o.boxes.push_back(bx);
      o.box_lines += l + "\n";
    } else if (a == "status") {
      o.status = std::stoi(b);
    }
  }
  return o;
}

TEST(DrawCover, RandomArcsAreDrawnOnceCapturedAndQueried) {
  std::mt19937 rng(1085);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::uniform_int_distribution<int> count(2, 15);
  std::string d = "workspace ws\ncoverage ws/r precision=double\n  tic 1 0 0\n  bnd 0 0 1000 1000\n";
  std::vector<std::vector<std::array<double, 2>>> arcs;
  for (int id = 1; id <= 300; ++id) {
    arcs.emplace_back();
    std::string line = "  arc " + std::to_string(id) + " from=" + std::to_string(2 * id) +
                       " to=" + std::to_string(2 * id + 1) + " left=0 right=0 :";
    for (int k = count(rng); k > 0; --k) {
      arcs.back().push_back({coord(rng), coord(rng)});
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %.17g %.17g", arcs.back().size() > 1 ? "," : "", arcs.back().back()[0],
                    arcs.back().back()[1]);
      line += buf;
    }
    d += line + "\n";
  }
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const std::string gri = dir / "r.gri";
  const auto drawn = testkit::run_program({vokdev(), "draw", "cover", w / "ws/r", "--capture", "--gri", gri}, dir);
  ASSERT_EQ(drawn.code, 0) << drawn.err << drawn.out.substr(0, 2000);
  const Output o = parse(drawn.out);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.features.size(), arcs.size());

  // The map is a scale and a shift of the device: found from arc 1, held
  // by every point of every arc.
  const auto& a0 = arcs[0];
  const auto& g0 = o.features[0].points;
  ASSERT_GE(g0.size(), 2u);
  const double sx = (g0[1][0] - g0[0][0]) / (a0[1][0] - a0[0][0]);
  const double sy = (g0[1][1] - g0[0][1]) / (a0[1][1] - a0[0][1]);
  const double cx = g0[0][0] - sx * a0[0][0], cy = g0[0][1] - sy * a0[0][1];
  EXPECT_NEAR(sx, sy, 1e-3 * std::abs(sx));
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const Drawn& f = o.features[i];
    EXPECT_EQ(f.recno, static_cast<int>(i) + 1);
    ASSERT_EQ(f.points.size(), arcs[i].size()) << "arc " << i + 1;
    for (std::size_t k = 0; k < f.points.size(); ++k) {
      EXPECT_NEAR(f.points[k][0], sx * arcs[i][k][0] + cx, 0.01) << "arc " << i + 1;
      EXPECT_NEAR(f.points[k][1], sy * arcs[i][k][1] + cy, 0.01) << "arc " << i + 1;
    }
  }

  // Each feature's box holds its drawn points (device units at pixels).
  ASSERT_EQ(o.boxes.size(), arcs.size());
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const Box& b = o.boxes[i];
    ASSERT_EQ(b.recno, o.features[i].recno);
    for (const auto& p : o.features[i].points) {
      EXPECT_LE(b.xmin, std::lround(p[0]));
      EXPECT_GE(b.xmax, std::lround(p[0]));
      EXPECT_LE(b.ymin, std::lround(p[1]));
      EXPECT_GE(b.ymax, std::lround(p[1]));
    }
  }

  // The saved file lists the same features and boxes.
  const auto listed = testkit::run_program({vokdev(), "draw", "gri", gri}, dir);
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(parse(listed.out).box_lines, o.box_lines);

  // Window queries against a box test.
  std::uniform_int_distribution<int> ys(0, 750), xs(0, 1000), size(0, 300);
  for (int k = 0; k < 500; ++k) {
    const int y0 = ys(rng), x0 = xs(rng), y1 = y0 + size(rng), x1 = x0 + size(rng);
    const auto found = testkit::run_program({vokdev(), "draw", "query", gri, std::to_string(y0), std::to_string(x0),
                                             std::to_string(y1), std::to_string(x1)},
                                            dir);
    ASSERT_EQ(found.code, 0) << found.err;
    std::string want;
    for (const Box& b : o.boxes)
      if (b.ymax >= y0 && y1 >= b.ymin && b.xmax >= x0 && x1 >= b.xmin) want += std::to_string(b.recno) + "\n";
    const std::size_t from = found.out.find('\n') + 1;  // after the file's "Reading" line
    ASSERT_EQ(found.out.substr(from), want) << "window " << y0 << " " << x0 << " " << y1 << " " << x1;
  }

  // Read back and written again: the same bytes.
  vm::MESOFF(1);
  int scale = 0, status = 0;
  vp::cap_gri_read(gri, scale, status);
  ASSERT_EQ(status, 0);
  // Read back, the lists wait for the window's query, as the display makes.
  const vp::CaptureState& cs = vp::capture_state();
  for (const auto& e : cs.list)
    for (const auto& c : e->covers) ASSERT_EQ(vp::WindowQuery(c->list.get(), 1, {0, 0, cs.height, cs.width}), 1);
  vp::cap_gri_write(dir / "again.gri");
  vp::cap_clist_free();
  vm::MESON();
  const auto again = testkit::read_bytes(dir / "again.gri"), first = testkit::read_bytes(gri);
  ASSERT_EQ(again.size(), first.size());
  std::size_t at = 0;
  while (at < first.size() && again[at] == first[at]) ++at;
  EXPECT_EQ(at, first.size()) << "the bytes differ from offset " << at;
}

// Point labels are the device's own markers: each captured label keeps the
// square it draws about its point, and the saved file keeps every one.
TEST(DrawCover, CapturedLabelsKeepEveryLabelTheyStart) {
  std::mt19937 rng(2229);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::string d = "workspace ws\ncoverage ws/p precision=double\n  tic 1 0 0\n  bnd 0 0 1000 1000\n";
  const int labels = 200;
  for (int id = 1; id <= labels; ++id) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "  label %d : %.17g %.17g 0 0 0 0\n", id, coord(rng), coord(rng));
    d += buf;
  }
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const std::string gri = dir / "p.gri";
  const auto drawn = testkit::run_program(
      {vokdev(), "draw", "cover", w / "ws/p", "--class", "labels", "--capture", "--gri", gri}, dir);
  ASSERT_EQ(drawn.code, 0) << drawn.err << drawn.out.substr(0, 2000);
  const Output o = parse(drawn.out);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.features.size(), static_cast<std::size_t>(labels));
  ASSERT_EQ(o.boxes.size(), o.features.size()) << "every label started is kept";
  for (std::size_t i = 0; i < o.boxes.size(); ++i) {
    const Box& b = o.boxes[i];
    EXPECT_EQ(b.recno, static_cast<int>(i) + 1);
    // The pen's point (its last move before the marker) in the middle.
    ASSERT_FALSE(o.features[i].points.empty());
    const auto& p = o.features[i].points.front();
    EXPECT_LE(b.xmin, std::lround(p[0]));
    EXPECT_GE(b.xmax, std::lround(p[0]));
    EXPECT_LE(b.ymin, std::lround(p[1]));
    EXPECT_GE(b.ymax, std::lround(p[1]));
    EXPECT_LE(b.xmax - b.xmin, 2);
    EXPECT_LE(b.ymax - b.ymin, 2);
  }
  const auto listed = testkit::run_program({vokdev(), "draw", "gri", gri}, dir);
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(parse(listed.out).box_lines, o.box_lines);
}

TEST(DrawCover, DamagedCaptureFilesAreRefused) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/s precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 1 1, 5 5, 9 1\n"
      "  arc 2 from=2 to=3 left=0 right=0 : 1 9, 9 9\n");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const std::string gri = dir / "s.gri";
  ASSERT_EQ(testkit::run_program({vokdev(), "draw", "cover", w / "ws/s", "--capture", "--gri", gri}, dir).code, 0);
  const auto bytes = testkit::read_bytes(gri);
  ASSERT_GT(bytes.size(), 64u);
  for (std::size_t cut = 7; cut < bytes.size(); cut += 7) {
    testkit::write_bytes(dir / "cut.gri", std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
    const auto r = testkit::run_program({vokdev(), "draw", "gri", dir / "cut.gri"}, dir);
    EXPECT_EQ(r.code, 1) << "cut at " << cut << r.out << r.err;
    EXPECT_NE(r.out.find("status "), std::string::npos) << "cut at " << cut;
  }
}

TEST(DrawCover, PictureAndUsage) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/s precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 1 1, 9 9\n");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const auto r = testkit::run_program(
      {vokdev(), "draw", "cover", w / "ws/s", "--symbol", "2", "--png", dir / "s.png", "--size", "200", "150"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_GT(testkit::read_bytes(dir / "s.png").size(), 8u);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--class", "rivers"}, std::vector<std::string>{"--gri", "x.gri"},
        std::vector<std::string>{"--png", "x.png"}}) {
    std::vector<std::string> argv{vokdev(), "draw", "cover", w / "ws/s"};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(testkit::run_program(argv, dir).code, 2) << bad[0];
  }
  const auto missing = testkit::run_program({vokdev(), "draw", "cover", dir / "none"}, dir);
  EXPECT_EQ(missing.code, 1);
}

// Several coverages onto one map, each class in its colour: the arcs, the
// label points (the device's characters, as dots) and the annotation (its
// text in strokes) all reach the picture in their colours. Bad layer
// arguments are refused.
TEST(DrawCover, LayersOfSeveralCoveragesInTheirColours) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/a precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 1 1, 9 9\n"
      "coverage ws/p precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  label 1 poly=0 : 2 8 0 0 0 0\n  label 2 poly=0 : 8 2 0 0 0 0\n"
      "coverage ws/t precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  anno - id=1 level=1 symbol=1 gap=-100 height=1 offx=0 offy=0 word=0 ppw=1 \"Names\" : 0 0, 3 5, 7 5\n");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const auto r = testkit::run_program(
      {vokdev(), "draw", "cover", w / "ws/a", "--colour", "ff0000", "--and", w / "ws/p", "labels", "00ff00", "--and",
       w / "ws/t", "anno:-", "0000ff", "--png", dir / "m.png", "--size", "1000", "750"},
      dir);
  ASSERT_EQ(r.code, 0) << r.err;
  // One status a layer.
  int statuses = 0;
  for (std::size_t at = r.out.find("status 0\n"); at != std::string::npos; at = r.out.find("status 0\n", at + 1))
    ++statuses;
  EXPECT_EQ(statuses, 3) << r.out;
  if (testkit::run_shell("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1").code != 0)
    GTEST_SKIP() << "python3-pil is not installed: the picture's colours are not counted";
  const auto counted =
      testkit::run_shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + (dir / "m.png") +
                         "').convert('RGB'); c = im.getcolors(1 << 20); d = dict((v, n) for n, v in c); "
                         "print(d.get((255, 0, 0), 0), d.get((0, 255, 0), 0), d.get((0, 0, 255), 0))\"");
  ASSERT_EQ(counted.code, 0) << counted.out;
  std::istringstream in(counted.out);
  int red = 0, green = 0, blue = 0;
  in >> red >> green >> blue;
  EXPECT_GT(red, 500) << counted.out;      // the diagonal across the map
  EXPECT_EQ(green, 2 * 9) << counted.out;  // two dots of 3 by 3
  EXPECT_GT(blue, 20) << counted.out;      // the strokes of five letters
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--colour", "red"}, std::vector<std::string>{"--and", w / "ws/p", "rivers", "00ff00"},
        std::vector<std::string>{"--and", w / "ws/p", "labels", "00ff00", "--capture"},
        std::vector<std::string>{"--and", w / "ws/p", "labels"}}) {
    std::vector<std::string> argv{vokdev(), "draw", "cover", w / "ws/a"};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(testkit::run_program(argv, dir).code, 2) << bad[1];
  }
}

TEST(DrawCover, RoutesAreDrawnAndCapturedPerRoute) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/rt precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 10 10, 50 10\n"
      "  arc 2 from=3 to=4 left=0 right=0 : 10 50, 90 50\n"
      "  table sec hwy\n"
      "    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100\n"
      "    rec ROUTELINK#=2 ARCLINK#=2 F-MEAS=0 T-MEAS=5 F-POS=0 T-POS=50\n"
      "  table rat hwy\n    rec HWY#=1 HWY-ID=1\n    rec HWY#=2 HWY-ID=2\n");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const auto r =
      testkit::run_program({vokdev(), "draw", "cover", w / "ws/rt", "--class", "routes:hwy", "--capture"}, dir);
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  const Output o = parse(r.out);
  ASSERT_EQ(o.features.size(), 2u);
  ASSERT_EQ(o.boxes.size(), 2u);
  // Route 2 covers half its arc: its box is half as wide as the arc's.
  const Box& b = o.boxes[1];
  ASSERT_EQ(o.features[1].points.size(), 2u);
  EXPECT_EQ(b.xmin, std::lround(o.features[1].points[0][0]));
  EXPECT_EQ(b.xmax, std::lround(o.features[1].points[1][0]));
  const double scale = (o.features[0].points[1][0] - o.features[0].points[0][0]) / 40.0;
  EXPECT_NEAR(b.xmax - b.xmin, 40 * scale, 1.5);
}

}  // namespace

TEST(DrawCover, OnTheDisplayTheWindowSystemsCommandsAreCaptured) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/s precision=double\n  tic 1 0 0\n  bnd 0 0 10 10\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 1 1, 5 5, 9 1\n"
      "  arc 2 from=2 to=3 left=0 right=0 : 1 9, 9 9\n"
      "  arc 3 from=3 to=4 left=0 right=0 : 2 2, 2 8\n");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const std::string gri = dir / "s.gri";
  const auto drawn =
      testkit::run_program({vokdev(), "draw", "cover", w / "ws/s", "--display", "--capture", "--gri", gri}, dir);
  ASSERT_EQ(drawn.code, 0) << drawn.err << drawn.out;
  EXPECT_EQ(drawn.out.find("DEV G"), std::string::npos) << "nothing went to the test device";
  const Output o = parse(drawn.out);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.features.size(), 3u);
  ASSERT_EQ(o.boxes.size(), 3u);
  const auto listed = testkit::run_program({vokdev(), "draw", "gri", gri, "--commands"}, dir);
  ASSERT_EQ(listed.code, 0) << listed.err;
  // Per arc: the line attributes the window system recorded, then its
  // polyline of the arc's points, all within the feature's box.
  std::istringstream in(listed.out);
  std::size_t feature = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("commands ", 0) != 0) continue;
    ASSERT_LT(feature, o.boxes.size());
    const Box& b = o.boxes[feature++];
    std::istringstream words(l.substr(9));
    std::vector<int> c;
    for (int v = 0; words >> v;) c.push_back(v);
    std::vector<int> ops;
    std::size_t k = 1, polylines = 0, points = 0;
    while (k < c.size() && c[k] != 0) {
      const int op = c[k++];
      ops.push_back(op);
      if (op == 7) {
        const int n = c[k++];
        ++polylines;
        for (int i = 0; i < n; ++i, k += 2) {
          ++points;
          EXPECT_TRUE(c[k] >= b.xmin && c[k] <= b.xmax && c[k + 1] >= b.ymin && c[k + 1] <= b.ymax) << l;
        }
      } else {
        ASSERT_NE(op, 6) << "the display draws polylines";
        ++k;
      }
    }
    EXPECT_EQ(polylines, 1u) << l;
    EXPECT_EQ(points, b.recno == 1 ? 3u : 2u) << l;
    const auto first = std::find(ops.begin(), ops.end(), 7);
    ASSERT_GE(first - ops.begin(), 4) << l;
    EXPECT_EQ(std::vector<int>(first - 4, first), (std::vector<int>{1, 4, 8, 9})) << l;
  }
  EXPECT_EQ(feature, 3u);
}
