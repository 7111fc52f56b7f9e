#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "polydice/polydice.hpp"
#include "vmbase/msg.hpp"

using Strings = std::vector<std::string>;
using Reals = std::vector<float>;

namespace {

// The requests of one kind and code.
Strings only(const Strings& lines, const std::string& prefix) {
  Strings out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

class Polygons : public KernelTest {
 protected:
  void start(const std::string& config = "") {
    open(config);
    gdu_world();
  }
};

// ---- polylines ----

TEST_F(Polygons, LongLineIsCutTo500PointsWithAMessage) {
  start("polylines=1");
  std::vector<std::string> said;
  const int id = vm::base::add_sink([&](const vm::base::Message& m) { said.push_back(m.text); });
  Reals x(501), y(501);
  for (int i = 0; i < 501; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(i % 50);
    y[static_cast<std::size_t>(i)] = static_cast<float>(i / 50);
  }
  int n = 501;
  vp::LINE(n, x, y);
  vm::base::remove_sink(id);
  EXPECT_EQ(n, 500);
  EXPECT_EQ(said, (Strings{"501 POINT LINE TRUNCATED TO 500 POINTS"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("DEV G 42 1000 0 0 1 0", 0), 0u) << lines[0].substr(0, 40);
}

TEST_F(Polygons, ClippedLinesBreakIntoRunsWhereTheyLeave) {
  start("polylines=1");
  vp::CLIP();
  // Out through the right side at x = 100 and back in.
  int n = 4;
  vp::LINE(n, Reals{10, 90, 110, 90}, Reals{10, 10, 50, 90});
  EXPECT_EQ(lines, (Strings{"DEV G 42 6 10 10 90 10 100 30", "DEV G 42 4 100 70 90 90"}));
  // On a device without polylines the same line is moves and draws.
  start();
  vp::CLIP();
  n = 4;
  vp::LINE(n, Reals{10, 90, 110, 90}, Reals{10, 10, 50, 90});
  EXPECT_EQ(lines,
            (Strings{"DEV G 1 2 10 10", "DEV G 2 2 90 10", "DEV G 2 2 100 30", "DEV G 1 2 100 70", "DEV G 2 2 90 90"}));
  // One point: a move, no draw; the current position is the point.
  lines.clear();
  n = 1;
  vp::LINE(n, Reals{40}, Reals{60});
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 40 60"}));
  EXPECT_EQ(vp::iglsta.current_x(), 40.0f);
  EXPECT_EQ(vp::iglsta.current_y(), 60.0f);
}

TEST_F(Polygons, DashedLinesUseTheDeviceOrTheEmulation) {
  struct Case {
    std::string config;
    int clip;
    Strings want;
  } cases[] = {
      // The device dashes pattern 3 itself.
      {"dashes=5", 1, {"DEV G 1 2 0 0", "DEV G 2 2 30 0", "DEV G 2 2 30 40"}},
      // Pattern 3 beyond the device: the kernel cuts the dashes (a restarted
      // pattern opens with an empty gap).
      {"dashes=2",
       1,
       {"DEV G 1 2 0 0", "DEV G 1 2 0 0", "DEV G 2 2 10 0", "DEV G 1 2 20 0", "DEV G 2 2 30 0", "DEV G 1 2 30 10",
        "DEV G 2 2 30 20", "DEV G 1 2 30 30", "DEV G 2 2 30 40"}},
      // Without clipping, a polyline device still gets the emulated dashes.
      {"dashes=2,polylines=1",
       0,
       {"DEV G 1 2 0 0", "DEV G 1 2 0 0", "DEV G 2 2 10 0", "DEV G 1 2 20 0", "DEV G 2 2 30 0", "DEV G 1 2 30 10",
        "DEV G 2 2 30 20", "DEV G 1 2 30 30", "DEV G 2 2 30 40"}},
      // Without clipping on a device without polylines: moves and draws.
      {"dashes=5", 0, {"DEV G 1 2 0 0", "DEV G 2 2 30 0", "DEV G 2 2 30 40"}},
  };
  for (const Case& c : cases) {
    start(c.config);
    vp::iglsta.dash_presets[2] = 11;  // pattern 3: 1 mm on, 1 mm off
    vp::DASHPT(3);
    if (c.clip) vp::CLIP();
    for (int pair = 0; pair < 2; ++pair) {
      lines.clear();
      int n = 3;
      if (pair == 0) vp::LINE(n, Reals{0, 30, 30}, Reals{0, 0, 40});
      else vp::LINE2(n, Reals{0, 0, 30, 0, 30, 40});
      EXPECT_EQ(only(lines, "DEV G"), c.want) << c.config << " clip " << c.clip << (pair ? " LINE2" : " LINE");
      EXPECT_EQ(vp::iglsta.current_x(), 30.0f) << c.config;
      EXPECT_EQ(vp::iglsta.pen_up, 0) << c.config;
    }
  }
}

TEST_F(Polygons, PolyDrawsThroughTheLinePath) {
  start();
  vp::SKIP();
  vp::POLY(1, Reals{20}, Reals{30});
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 20 30"}));
  EXPECT_EQ(vp::IERRNM(1), 0);
  lines.clear();
  vp::POLY(1, Reals{25}, Reals{30});
  EXPECT_EQ(vp::IERRNM(1), 301);
  EXPECT_TRUE(lines.empty());
  for (int bad : {0, 5001}) {
    vp::POLY(bad, Reals(6000), Reals(6000));
    EXPECT_EQ(vp::IERRNM(1), 301) << bad;
  }
  // Relative mode: offsets from the current position (5, 5).
  vp::MOVE(5, 5);
  vp::iglsta.relative_mode = 1;
  lines.clear();
  vp::POLY(2, Reals{1, 0}, Reals{0, 1});
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 6 5", "DEV G 2 2 6 6"}));
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
}

// ---- panels ----

TEST_F(Polygons, PanelsOnAFillingDevice) {
  start("fills=1");
  vp::MOVE(50, 50);
  lines.clear();
  vp::PANEL(3, Reals{10, 20, 10}, Reals{10, 10, 20});
  EXPECT_EQ(only(lines, "DEV G 10"),
            (Strings{"DEV G 10 0 10 10 0 1 1 0 0 0 0 0 0 0", "DEV G 10 2 20 10 0 1 1 0 0 0 0 0 0 0",
                     "DEV G 10 2 10 20 0 1 1 0 0 0 0 0 0 0", "DEV G 10 3 10 10 0 1 1 0 0 0 0 0 0 0"}));
  // The pen is back where it was.
  EXPECT_EQ(vp::iglsta.current_x(), 50.0f);
  EXPECT_EQ(vp::iglsta.current_y(), 50.0f);
  // Relative mode: N = 2 from the current position.
  vp::iglsta.relative_mode = 1;
  lines.clear();
  vp::PANEL(2, Reals{1, 0}, Reals{0, 1});
  Strings v = only(lines, "DEV G 10");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].substr(0, 17), "DEV G 10 0 50 50 ");
  EXPECT_EQ(v[1].substr(0, 17), "DEV G 10 2 51 50 ");
  EXPECT_EQ(v[2].substr(0, 17), "DEV G 10 2 51 51 ");
  EXPECT_EQ(v[3].substr(0, 17), "DEV G 10 3 50 50 ");
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  EXPECT_EQ(vp::iglsta.current_x(), 50.0f);
  vp::iglsta.relative_mode = 0;
  // Entirely outside the clip rectangle: no vertex.
  vp::CLIP();
  lines.clear();
  vp::PANEL(3, Reals{110, 120, 110}, Reals{10, 10, 20});
  EXPECT_TRUE(only(lines, "DEV G 10").empty());
  // A tile on a device without tiles: shade colour, the tile outline flag.
  vp::TILPAN(4, 1);
  vp::SHDCLR({3, 0, 0});
  lines.clear();
  vp::PANEL(3, Reals{10, 20, 10}, Reals{10, 10, 20});
  v = only(lines, "DEV G 10");
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[0].substr(0, 24), "DEV G 10 0 10 10 0 1 3 0");
  // Bad counts.
  for (int bad : {2, 5001}) {
    lines.clear();
    vp::PANEL(bad, Reals(6000), Reals(6000));
    EXPECT_EQ(vp::IERRNM(1), 701) << bad;
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(Polygons, SolidPanelsAreHatchedWhereTheDeviceCannotFill) {
  start();
  vp::SHDCLR({5, 0, 0});
  vp::iglsta.fill_outline = 0;
  lines.clear();
  vp::PANEL(4, Reals{10, 10, 11, 11}, Reals{10, 11, 11, 10});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[1], "DEV G 7 3 5 0 0");  // after the move to the pen's place
  // Pattern 24 is undefined: lines 25 / 780 GDU apart cover the square.
  const Strings draws = only(lines, "DEV G 2");
  EXPECT_NEAR(static_cast<double>(draws.size()), 1.0 / (25.0 / 780.0), 2.0);
  EXPECT_EQ(vp::iglsta.fill_pattern, 0);
  // SHDCLR with the same colour, and in erase mode, changes nothing.
  vp::iglsta.erase_mode = 1;
  vp::SHDCLR({6, 0, 0});
  EXPECT_EQ(vp::iglsta.shade_colour, (vp::Colour{5, 0, 0}));
}

TEST_F(Polygons, HatchLinesStopAtHolesAndBadPatternsDrawOutlines) {
  start();
  vp::iglsta.hatch_spacing[3] = 2.0f;  // pattern 3: horizontal lines 2 GDU apart
  vp::FILPAN(3, 1);
  // Outer ring, hole ring, return to the first point.
  Reals x{0, 0, 10, 10, 0, 3, 7, 7, 3, 3, 0}, y{0, 10, 10, 0, 0, 3, 3, 7, 7, 3, 0};
  Reals work(50);
  Reals xs = x, ys = y;
  vp::EMPANL(11, xs, ys, 50, work);
  // The outline: the outer ring closed, a move to the hole, the hole, no link.
  const Strings outline(lines.begin(), lines.begin() + 10);
  EXPECT_EQ(outline, (Strings{"DEV G 1 2 0 0", "DEV G 2 2 0 10", "DEV G 2 2 10 10", "DEV G 2 2 10 0", "DEV G 2 2 0 0",
                              "DEV G 1 2 3 3", "DEV G 2 2 7 3", "DEV G 2 2 7 7", "DEV G 2 2 3 7", "DEV G 2 2 3 3"}));
  // The line y = 4 crosses the hole: two dashes that stop at its edges,
  // drawn right to left as every other line.
  Strings at4;
  for (std::size_t i = 10; i < lines.size(); ++i)
    if (lines[i].size() > 2 && lines[i].compare(lines[i].size() - 2, 2, " 4") == 0) at4.push_back(lines[i]);
  EXPECT_EQ(at4.size(), 4u);
  std::sort(at4.begin(), at4.end());
  EXPECT_EQ(at4, (Strings{"DEV G 1 2 10 4", "DEV G 1 2 3 4", "DEV G 2 2 0 4", "DEV G 2 2 7 4"}));
  // Pattern 25: error 29321 and the outline only.
  vp::FILPAN(25, 0);
  lines.clear();
  xs = x, ys = y;
  vp::EMPANL(11, xs, ys, 50, work);
  EXPECT_EQ(vp::IERRNM(1), 29321);
  EXPECT_EQ(lines.size(), 10u);
  // More crossings on one line than the list holds.
  vp::FILPAN(3, 0);
  xs = x, ys = y;
  vp::EMPANL(11, xs, ys, 3, work);
  EXPECT_EQ(vp::IERRNM(1), 29305);
}

// ---- streamed polygons ----

TEST_F(Polygons, StreamedPolygonsWholeOnTheDeviceOrDiced) {
  start("fills=1,limit=-1");
  vp::POLSTR();
  vp::POLEDG(1, 2);
  vp::POLEDG(3, 4);
  vp::POLCHK();
  vp::POLEND();
  EXPECT_EQ(lines, (Strings{"DEV G 46 0", "DEV G 47 2 1 2", "DEV G 47 2 3 4", "DEV G 55 0", "DEV G 48 0"}));
  // A device with a limit of 5 points: the dicer draws pieces through the
  // panel primitive.
  start("fills=1,limit=5");
  vp::POLSTR();
  const float ring[] = {10, 10, 10, 20, 15, 25, 20, 20, 25, 15, 20, 10, 10, 10};
  for (int i = 0; i < 7; ++i) vp::POLEDG(ring[2 * i], ring[2 * i + 1]);
  vp::POLCHK();
  EXPECT_EQ(vp::polydice_buffer().count, 7);  // already closed: nothing added
  vp::POLEND();
  EXPECT_EQ(vp::IERRNM(1), 0);
  const Strings starts = only(lines, "DEV G 10 0 ");
  EXPECT_GT(starts.size(), 1u);
  // Each piece's vertices: at most 5 points and the closing one.
  int run = 0;
  for (const std::string& l : only(lines, "DEV G 10 ")) {
    ++run;
    if (l.rfind("DEV G 10 3 ", 0) == 0) {
      EXPECT_LE(run, 6);
      run = 0;
    }
  }
}

TEST_F(Polygons, PolygonsTheDicerCannotTakeDrawNothing) {
  start("fills=1,limit=5");
  // Out of memory while adding a point: 60151, the rest of the polygon is
  // abandoned until the next POLSTR.
  vp::POLSTR();
  vp::polydice_set_point_cap(static_cast<std::size_t>(vp::polydice_buffer().capacity));
  for (int i = 0; i <= vp::polydice_buffer().capacity; ++i)
    vp::POLEDG(static_cast<float>(i % 90), static_cast<float>(i % 7));
  EXPECT_EQ(vp::IERRNM(0), 60151);
  vp::POLCHK();
  vp::POLEND();
  EXPECT_EQ(vp::IERRNM(1), 60151);
  EXPECT_TRUE(only(lines, "DEV G 10").empty());
  vp::polydice_set_point_cap(0);
  // Too complex for the trapezoid sweep: a star whose edges cross each
  // other everywhere gives 60251.
  vp::polydice_set_trapezoid_mode(true);
  vp::POLSTR();
  const int n = 101;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * 50) % n) / n;
    vp::POLEDG(static_cast<float>(50 + 40 * std::cos(a)), static_cast<float>(50 + 40 * std::sin(a)));
  }
  vp::POLCHK();
  vp::POLEND();
  EXPECT_EQ(vp::IERRNM(1), 60251);
  vp::polydice_set_trapezoid_mode(false);
  // The next polygon works again.
  lines.clear();
  vp::POLSTR();
  vp::POLEDG(10, 10);
  vp::POLEDG(10, 20);
  vp::POLEDG(20, 20);
  vp::POLCHK();
  vp::POLEND();
  EXPECT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(only(lines, "DEV G 10").size(), 5u);
}
