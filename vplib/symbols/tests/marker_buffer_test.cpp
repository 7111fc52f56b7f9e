// Recording marker primitives, replaying them clipped at stamp positions, and
// the dot routines.
#include "vplib/symbols/marker_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "drawn.hpp"
#include "vplib/workstations.hpp"

namespace {

using Reals = std::vector<float>;

// Filled areas the test device received, as (x, y) lists.
std::vector<Polyline> filled(const std::vector<std::string>& lines) {
  std::vector<Polyline> out;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string dev, g;
    int prim = 0, code = 0;
    double x = 0, y = 0;
    if (!(in >> dev >> g >> prim >> code >> x >> y) || g != "G" || prim != 10) continue;
    if (code == 0) out.push_back({{x, y}});
    else if (code == 2 && !out.empty()) out.back().push_back({x, y});
  }
  return out;
}

double area(const Polyline& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& [x1, y1] = p[i];
    const auto& [x2, y2] = p[(i + 1) % p.size()];
    a += x1 * y2 - x2 * y1;
  }
  return std::fabs(a / 2);
}

class MarkerBuffer : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open("fills=1");
    gdu_world();
    vp::mrkbuf_free();
    vp::mrkbuf_set_origin(0, 0);
  }
  void TearDown() override {
    vp::mrkbuf_free();
    KernelTest::TearDown();
  }
  const vp::MarkerPrimitiveBuffer& b() const { return vp::mrkbuf(); }
};

TEST_F(MarkerBuffer, RecordingKeepsItemsRelativeToTheOriginAndGrowsTheBox) {
  vp::mrkbuf_set_origin(10, 20);
  // A counter-clockwise ring without its closing point: closed and reversed.
  vp::mrkbuf_add_polygon(4, Reals{9, 19, 12, 19, 12, 22, 9, 22});
  ASSERT_EQ(b().items.size(), 1u);
  const vp::XYList& ring = b().items[0].points;
  ASSERT_EQ(ring.count(), 5);
  EXPECT_LE(vp::XY_Area(ring), 0.0);
  EXPECT_EQ(ring.x.front(), ring.x.back());
  EXPECT_EQ(ring.x[0], -1.0f);
  EXPECT_EQ(ring.y[0], -1.0f);
  EXPECT_EQ(b().box_x, -1.0f);
  EXPECT_EQ(b().box_y, -1.0f);
  EXPECT_EQ(b().box_w, 3.0f);
  EXPECT_EQ(b().box_h, 3.0f);
  // Circles are relative to the marker itself; size 2 starts at the top and
  // runs clockwise.
  vp::mrkbuf_add_circle(2.0f, {7, 0, 0});
  const vp::XYList& c = b().items[1].points;
  ASSERT_EQ(c.count(), 37);
  const std::vector<std::pair<int, std::pair<float, float>>> at{
      {0, {0, 1}}, {9, {1, 0}}, {18, {0, -1}}, {27, {-1, 0}}, {36, {0, 1}}};
  for (const auto& [i, p] : at) {
    EXPECT_NEAR(c.x[i], p.first, 1e-6) << i;
    EXPECT_NEAR(c.y[i], p.second, 1e-6) << i;
  }
  vp::mrkbuf_set_size(2.9f);
  vp::mrkbuf_set_pensize(-0.5f);
  EXPECT_EQ(b().items[2].value, 2);
  EXPECT_EQ(b().items[3].value, 0);
  // The 501st item is dropped.
  for (int k = 0; k < 600; ++k) vp::mrkbuf_set_linecap(k);
  EXPECT_EQ(b().items.size(), 500u);
  EXPECT_EQ(b().items.back().value, 495);
  // Longer rings keep what fits and still close.
  vp::mrkbuf_free();
  Reals many;
  for (int k = 0; k < 700; ++k) {
    const double t = -2 * 3.14159265 * k / 700;
    many.push_back(static_cast<float>(std::cos(t)));
    many.push_back(static_cast<float>(std::sin(t)));
  }
  vp::mrkbuf_add_polygon(700, many);
  vp::mrkbuf_add_polyline(700, many);
  EXPECT_EQ(b().items[0].points.count(), 500);
  EXPECT_EQ(b().items[0].points.x.back(), b().items[0].points.x.front());
  EXPECT_EQ(b().items[1].points.count(), 500);
  vp::mrkbuf_set_origin(0, 0);
  EXPECT_TRUE(b().items.empty());
  EXPECT_EQ(b().box_w, 0.0f);
}

TEST_F(MarkerBuffer, OverlapTestsTheBoxAgainstEdgeBoxesThenTheInside) {
  const Reals xs{20, 80, 80, 20, 20}, ys{20, 20, 80, 80, 20};
  struct Case {
    bool record;
    float px, py;
    int result;
  };
  // With nothing recorded the box is a point: only strictly inside an edge's
  // box counts (the edges of a square have flat boxes, so never).
  const std::vector<Case> cases{{false, 50, 50, 1},   {false, 50, 20, 1},   {false, 10, 50, -1},
                                {true, 50, 50, 1},    {true, 20.5f, 50, 0}, {true, 50, 79.5f, 0},
                                {true, 19.5f, 50, 0}, {true, 18.5f, 50, -1}};
  for (const Case& c : cases) {
    vp::mrkbuf_set_origin(0, 0);
    if (c.record) vp::mrkbuf_add_polygon(4, Reals{-1, -1, 1, -1, 1, 1, -1, 1});
    int r = 9;
    vp::mrkbuf_overlaps(5, xs, ys, c.px, c.py, r);
    EXPECT_EQ(r, c.result) << c.record << " " << c.px << " " << c.py;
  }
  // A slanted edge has a box of its own.
  const Reals tx{20, 80, 20, 20}, ty{20, 20, 80, 20};
  vp::mrkbuf_set_origin(0, 0);
  int r = 9;
  vp::mrkbuf_overlaps(4, tx, ty, 50, 50, r);
  EXPECT_EQ(r, 0);
}

TEST_F(MarkerBuffer, ReplayClipsAtTheOutlineAndDrawsWholeInside) {
  const Reals xs{20, 80, 80, 20, 20}, ys{20, 20, 80, 80, 20};
  const std::vector<vp::RingRange> rings{{0, 4}};
  vp::mrkbuf_set_origin(100, 100);
  vp::mrkbuf_add_polyline(2, Reals{96, 100, 104, 100});
  vp::mrkbuf_add_polygon(4, Reals{98, 98, 98, 102, 102, 102, 102, 98});
  vp::mrkbuf_set_linecolor({5, 0, 0});
  // Across the left edge: half of each.
  int status = 0;
  lines.clear();
  vp::mrkbuf_draw(5, xs, ys, 20, 50, rings, 1, status);
  EXPECT_EQ(status, 0);
  std::vector<Polyline> d = drawn_polylines(lines);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], (Polyline{{20, 50}, {24, 50}}));
  std::vector<Polyline> f = filled(lines);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(area(f[0]), 8.0, 1e-4);
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{5, 0, 0}));
  // Wholly inside: both drawn whole.
  lines.clear();
  vp::mrkbuf_draw(5, xs, ys, 50, 50, rings, 1, status);
  d = drawn_polylines(lines);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], (Polyline{{46, 50}, {54, 50}}));
  f = filled(lines);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(area(f[0]), 16.0, 1e-4);
  // Wholly outside: nothing.
  lines.clear();
  vp::mrkbuf_draw(5, xs, ys, 5, 5, rings, 1, status);
  EXPECT_TRUE(drawn_polylines(lines).empty());
  EXPECT_TRUE(filled(lines).empty());
  // A ring with overlapping loops: status -1, the items after it still replayed.
  vp::mrkbuf_set_origin(0, 0);
  vp::mrkbuf_add_polygon(11, Reals{0, 0, 0, 10, 10, 10, 10, 0, 5, -5, 0, 0, 0, 10, 2, 5, 3, 6, 4, 7, 0, 0});
  vp::mrkbuf_set_linecolor({6, 0, 0});
  lines.clear();
  status = 0;
  vp::mrkbuf_draw(5, xs, ys, 20, 50, rings, 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(filled(lines).empty());
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{6, 0, 0}));
}

TEST_F(MarkerBuffer, DotsAreRingsOfTheTablePointsOrOneFilledArea) {
  // Pen width 0: 0.005 is used and a size of 0.004 is raised to 0.01.
  vp::iglsta.pen_widths = {0.0f, 0.0f};
  vp::iglsta.device_fills = 0;
  float size = 0.004f;
  vp::GENDOT(50, 50, size);
  EXPECT_FLOAT_EQ(size, 0.01f);
  // A radius below 0.8 pen widths fits no ring: a move and a draw to the centre.
  vp::iglsta.pen_widths = {0.01f, 0.01f};
  size = 0.012f;
  lines.clear();
  vp::GENDOT(50, 50, size);
  std::vector<std::string> g;
  for (const std::string& l : lines)
    if (l.rfind("DEV G 1 ", 0) == 0 || l.rfind("DEV G 2 ", 0) == 0) g.push_back(l);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], "DEV G 1 2 50 50");
  EXPECT_EQ(g[1], "DEV G 2 2 50 50");
  // Concentric rings inside the dot, ending at its centre.
  vp::iglsta.pen_widths = {0.5f, 0.5f};
  size = 10;
  lines.clear();
  vp::GENDOT(50, 50, size);
  const std::vector<Polyline> d = drawn_polylines(lines);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].back(), (std::pair<double, double>{50, 50}));
  double far = 0;
  for (const auto& [x, y] : d[0]) far = std::max(far, std::hypot(x - 50, y - 50));
  EXPECT_LE(far, 5.0 + 1e-4);
  EXPECT_GT(far, 4.9);
  EXPECT_GT(d[0].size(), 12 * 5u);  // trunc(5 / 0.4) = 12 rings
  // A filling device: one area; 0.2 pen widths over the radius is 0.02, the
  // second row (17 points).
  vp::iglsta.device_fills = 1;
  lines.clear();
  vp::GENDOT(50, 50, size);
  const std::vector<Polyline> f = filled(lines);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].size(), 17u);
  // DRWDOT on a device drawing dots itself: primitive 45.
  vp::iglsta.device_dots = 1;
  lines.clear();
  vp::DRWDOT(30, 40, 2, {3, 0, 0});
  bool dot = false;
  for (const std::string& l : lines) dot = dot || l.rfind("DEV G 45 6 30 40 ", 0) == 0;
  EXPECT_TRUE(dot);
}

TEST_F(MarkerBuffer, RecordingSwitchesPictureFlagAndCaptureClose) {
  vp::iglsta.device_switch = 99;
  vp::iglsta.device_number = 42;
  int d1 = 0, d2 = 0;
  vp::MRKCPON(d1, d2);
  EXPECT_EQ(d1, 99);
  EXPECT_EQ(d2, 42);
  EXPECT_EQ(vp::iglsta.device_switch, vp::kMarkerRecorder);
  EXPECT_EQ(vp::iglsta.clip_on, 0);
  EXPECT_EQ(vp::VALOF(115), 1.0f);
  vp::MRKCPOF(d1, d2);
  EXPECT_EQ(vp::iglsta.device_switch, 99);
  EXPECT_EQ(vp::iglsta.device_number, 42);
  EXPECT_EQ(vp::iglsta.clip_on, 1);
  vp::picture_match_flag() = 0;
  vp::PICMCH();
  EXPECT_EQ(vp::picture_match_flag(), 1);
  vp::IERRNM(1);
  vp::CLOCAP();
  EXPECT_EQ(vp::IERRNM(1), 15921);
}

TEST_F(MarkerBuffer, RecordingWorkstationFillsTheBuffer) {
  vp::mrkbuf_free();
  vp::mrkbuf_set_origin(0, 0);
  int d1 = 0, d2 = 0;
  vp::MRKCPON(d1, d2);
  vp::LINCLR({1, 2, 3});
  vp::MOVE(10, 10);
  vp::DRAW(20, 15);
  const float px[4] = {30, 40, 40, 30}, py[4] = {30, 30, 40, 40};
  vp::PANEL(4, px, py);
  vp::SKIP();
  vp::MRKCPOF(d1, d2);
  vp::set_marker_record_sink(nullptr);
  EXPECT_TRUE(vp::ws_marker_buffer().empty()) << "the workstation keeps no list of its own meanwhile";
  const auto& items = vp::mrkbuf().items;
  ASSERT_FALSE(items.empty());
  const auto line = std::find_if(items.begin(), items.end(), [](const vp::MarkerItem& it) { return it.kind == 0; });
  ASSERT_NE(line, items.end());
  // Page units: world units times the kernel's page factor.
  ASSERT_EQ(line->points.count(), 2);
  const float k = line->points.x[0] / 10;
  EXPECT_GT(k, 0);
  EXPECT_FLOAT_EQ(line->points.x[1], 20 * k);
  EXPECT_FLOAT_EQ(line->points.y[0], 10 * k);
  EXPECT_FLOAT_EQ(line->points.y[1], 15 * k);
  const auto colour = std::find_if(items.begin(), line, [](const vp::MarkerItem& it) { return it.kind == 2; });
  ASSERT_NE(colour, line) << "the line colour comes before the line";
  EXPECT_EQ(colour->colour, (vp::Colour{1, 2, 3}));
  const auto ring = std::find_if(line, items.end(), [](const vp::MarkerItem& it) { return it.kind == 4; });
  ASSERT_NE(ring, items.end());
  EXPECT_FLOAT_EQ(ring->points.x.front(), 30 * k);
  EXPECT_FLOAT_EQ(ring->points.y.front(), 30 * k);
  EXPECT_GE(ring->points.count(), 4);
  vp::mrkbuf_free();
}

}  // namespace
