#include <gmock/gmock.h>

#include "mapcomp_fixture.hpp"

namespace {

using ::testing::HasSubstr;

void no_redraw(int) {}

class Canvases : public MapComp {
 protected:
  int open(int cls) {
    int n = 0, status = 1;
    mc::CANCRE("", 0, mc::CanvasPlace{}, cls, no_redraw, n, status);
    EXPECT_EQ(status, 0) << messages.text();
    return n;
  }
  mc::Box shown() {
    mc::Box b{};
    mc::CANRBX(b);
    return b;
  }
};

void expect_box(const mc::Box& b, const mc::Box& want, double tol = 1e-9) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(b[i], want[i], tol) << i;
}

TEST_F(Canvases, ClassOutOfRangeAndTheTwentyFirstCanvasAreRefused) {
  int n = 5, status = 0;
  mc::CANCRE("", 0, mc::CanvasPlace{}, 11, no_redraw, n, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(n, 0);
  EXPECT_THAT(messages.text(), HasSubstr("CLASS must be between 1 & 10"));
  EXPECT_EQ(vp::VALCAN(4), 1);
  for (int i = 2; i <= 20; ++i) EXPECT_EQ(open(1), i);
  messages.clear();
  mc::CANCRE("", 0, mc::CanvasPlace{}, 11, no_redraw, n, status);
  EXPECT_NE(status, 0);
  EXPECT_THAT(messages.text(), HasSubstr("Maximum number of windows opened"));
  mc::CANCIN(5, 1, no_redraw, n, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(vp::VALCAN(4), 20);
}

TEST_F(Canvases, OnlyTheWorkstationDisplayOpensCanvases) {
  open_device("cm=2.54,width=1000,height=750");
  int n = 0, status = 0;
  mc::CANCRE("", 0, mc::CanvasPlace{}, 1, no_redraw, n, status);
  EXPECT_NE(status, 0);
  EXPECT_THAT(messages.text(), HasSubstr("DISPLAY not set to a workstation"));
}

TEST_F(Canvases, NewCanvasTakesTheSettingsOfItsClassAndGetsTheNextWindowId) {
  map_of({0, 0, 100, 50}, {1, 1, 9, 6});
  const int n = open(1);
  EXPECT_EQ(n, 2);
  EXPECT_GE(mc::cancmn.window_id[2], 7000001);
  EXPECT_EQ(mc::mapcmn.w[2].extent, (mc::Box{0, 0, 100, 50}));
  EXPECT_EQ(mc::mapcmn.w[2].drawing_units, 1);  // reset, not copied
  EXPECT_EQ(vp::VALCAN(2), 1);                  // opening does not select it
}

TEST_F(Canvases, ZoomModesAndPan) {
  map_of({0, 0, 100, 75}, {0, 0, 10, 7.5});  // the page's aspect: shown box = extent
  const mc::Box start = shown();
  mc::CANZM2(0, 4, 0, 0, 0, 0);
  expect_box(shown(), {25, 18.75, 75, 56.25});
  mc::CANZM2(9999, 5, 0, 0, 0, 0);
  expect_box(shown(), start);
  // Point-centred zooms at the centre of what is shown.
  mc::Box g{};
  mc::CANGBX(g);
  const double cx = (g[0] + g[2]) / 2, cy = (g[1] + g[3]) / 2;
  mc::CANZM2(0, 1, cx, cy, 0, 0);
  expect_box(shown(), {25, 18.75, 75, 56.25});
  mc::CANZM2(0, 2, cx, cy, 0, 0);
  expect_box(shown(), start);
  // A box in any corner order.
  mc::CANZM2(0, 3, 60, 40, 20, 10);
  expect_box(shown(), {20, 10, 60, 40});
  mc::CANZM2(0, 3, 20, 40, 60, 10);
  expect_box(shown(), {20, 10, 60, 40});
  mc::CANGBX(g);
  mc::CANPN2(0, (g[0] + g[2]) / 2 + 5, (g[1] + g[3]) / 2 - 1);
  expect_box(shown(), {25, 9, 65, 39});
  // An id no canvas has changes nothing.
  mc::CANZM2(4242, 4, 0, 0, 0, 0);
  expect_box(shown(), {25, 9, 65, 39});
}

TEST_F(Canvases, OneToOneCentresOnThePointOrKeepsTheCentre) {
  map_of({0, 0, 100, 50}, {0, 0, 10, 7.5});
  mc::CANS12(0, 0, 50, 50);
  expect_box(shown(), {45, 46.25, 55, 53.75});  // the page in map units (inches)
  mc::CANZM2(0, 3, 0, 0, 20, 20);
  mc::Box g{};
  mc::CANGBX(g);
  mc::CANS12(0, 1, 0, 0);
  const mc::Box r = shown();
  EXPECT_NEAR((r[0] + r[2]) / 2, (g[0] + g[2]) / 2, 1e-9);
  EXPECT_NEAR(r[2] - r[0], 10, 1e-9);
}

TEST_F(Canvases, DroppingCanvases) {
  const int a = open(1), b = open(1);
  mc::cancmn.window_id[b] = mc::cancmn.window_id[a];
  int status = 1;
  mc::CANKUR(b, status);
  ASSERT_EQ(status, 0);
  mc::CANCLR(mc::cancmn.window_id[a]);
  EXPECT_EQ(mc::cancmn.cls[a], 0);
  EXPECT_EQ(mc::cancmn.cls[b], 0);
  EXPECT_EQ(vp::VALCAN(2), 1);
  EXPECT_EQ(vp::VALCAN(4), 1);
  mc::CANCOT(a, status);
  EXPECT_EQ(status, -1);
  const int c = open(3);
  mc::CANCOT(c, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mc::cancmn.window_id[c], 0);
  mc::CANWIN(0, status);
  EXPECT_EQ(status, 0);
  mc::CANWIN(123, status);
  EXPECT_EQ(status, -1);
}

TEST_F(Canvases, BoxCanvasNeedsTwoDifferentCorners) {
  int id = 0;
  mc::CANSP2("", 0, mc::CanvasPlace{}, 5, 5, 5, 5, 1, no_redraw, id);
  EXPECT_EQ(id, -1);
  map_of({0, 0, 100, 50}, {0, 0, 10, 7.5});
  mc::CANSP2("", 0, mc::CanvasPlace{}, 5, 0, 5, 10, 1, no_redraw, id);
  EXPECT_GE(id, 7000001);
  EXPECT_EQ(mc::map_value(5), 2.0);  // the drawing units are back
}

TEST_F(Canvases, TheLoopDrawsOnceWhileNoOverflowModeIsSet) {
  open(1);
  int more = 1;
  mc::CANLOP(1, more);
  EXPECT_EQ(more, 0);
  mc::CANLOP(2, more);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(vp::VALCAN(2), 1);
}

TEST_F(Canvases, DescriptionOfAMapCanvas) {
  map_of({0, 0, 100, 50}, {0, 0, 10, 7.5});
  mc::CANINF(0, "View");
  EXPECT_THAT(messages.text(), HasSubstr("View:"));
  EXPECT_THAT(messages.text(), HasSubstr(" Map extent: 0.000 0.000 100.000 75.000"));
  EXPECT_THAT(messages.text(), HasSubstr(" Map scale: 10.000,  units: 1.000,  size: 100.000,75.000"));
  std::string line;
  mc::CANIN2(0, "", line, 60);
  EXPECT_EQ(line, "Map extent: 0.000 0.000 100.000 75.000" + std::string(60 - 38, ' '));
  mc::CANUNI(1, 1);
  messages.clear();
  mc::CANINF(9999, "P");
  EXPECT_THAT(messages.text(), HasSubstr(" Page extent: 0.000 0.000 10.000 7.500"));
}

struct LimitCase {
  mc::BoxF given;
  int mode;
  mc::BoxF stored;
  bool refused;
};

TEST_F(MapComp, MapLimitsSetter) {
  mc::MAPEXT(0, 0, 10, 10);
  for (const LimitCase& c :
       {LimitCase{{0, 0, 0, 0}, 1, {0, 0, 10, 7.5}, false}, LimitCase{{0, 0, 0, 5}, 2, {0, 0, 0, 5}, false},
        // adds up to 0: the whole page again
        LimitCase{{-1, 1, 1, -1}, 1, {0, 0, 10, 7.5}, false},
        // refused: the limits stay, the mode becomes 2
        LimitCase{{1, 1, 1, 1}, 2, {0, 0, 10, 7.5}, true}}) {
    messages.clear();
    mc::MAPLMT(c.given[0], c.given[1], c.given[2], c.given[3]);
    EXPECT_EQ(mc::map_value(36), c.mode) << c.given[0];
    EXPECT_EQ(messages.contains(" Zero area for MAPLIMITS"), c.refused);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mc::map_value(17 + i), c.stored[i]) << c.given[0] << ' ' << i;
  }
}

TEST_F(MapComp, MapSetters) {
  mc::MAPEXT(10, 20, 0, 5);
  EXPECT_EQ(map().extent, (mc::Box{0, 5, 10, 20}));
  for (int code : {0, 5}) {
    messages.clear();
    mc::MAPPOS(code, 1, 2, code, 3, 4);
    EXPECT_FALSE(messages.contains("Illegal positioning flag"));
  }
  EXPECT_EQ(map().given_anchor, (std::array<double, 2>{1, 2}));
  for (int code : {6, -1}) {
    mc::MAPPOS(code, 7, 7, 0, 7, 7);
    EXPECT_TRUE(messages.contains("Illegal positioning flag"));
  }
  EXPECT_EQ(map().given_anchor, (std::array<double, 2>{1, 2}));
  for (double s : {-3.0, 0.0}) {
    mc::MAPSCL(s);
    EXPECT_EQ(mc::map_value(35), 1);
  }
  mc::MAPSCL(24000);
  EXPECT_EQ(mc::map_value(35), 2);
  EXPECT_EQ(mc::map_value(13), 24000);
  mc::MAPSHT(1, 1, 1);
  mc::MAPSHT(1, 1, 1);
  EXPECT_EQ(mc::map_value(41), 2);
  EXPECT_EQ(mc::map_value(42), 2);
  mc::MAPSHT(2, 3, 3);
  mc::MAPSHT(0, 0, 0);
  for (int code : {33, 34, 41, 42}) EXPECT_EQ(mc::map_value(code), 0) << code;
  mc::MAPSHT(3, 1, 1);
  EXPECT_TRUE(messages.contains("Illegal shift type"));
  EXPECT_EQ(mc::SYMSCL(-240), 0.01f);
  EXPECT_EQ(mc::SYMSCL(0.5f), 0.5f);
}

TEST_F(MapComp, AutomaticScaleSetterSetsTheMapScaleToZeroFirst) {
  mc::MAPSCL(-3);
  EXPECT_EQ(mc::map_value(35), 1);
  mc::MAPSCL(0);
  EXPECT_EQ(map().scale, 0.0);  // no extent: nothing recomputed it
}

TEST_F(MapComp, PageSetters) {
  mc::PGESIZ(-1, 5);
  EXPECT_TRUE(messages.contains("Page dimensions must be greater than zero."));
  mc::PGESIZ(0, 0);
  EXPECT_EQ(mc::page_value(15), 1);
  mc::PGESIZ(10.00000001f, 7.5f);
  EXPECT_EQ(mc::page_value(2), 10.0f);
  mc::PGESIZ(4, 3);
  EXPECT_EQ(mc::page_value(15), 2);
  mc::PGEEXT(-1e-9f, 0, 1e-9f, -3);
  EXPECT_EQ(mc::page_value(20), 1);
  mc::PGEEXT(0, 0, 2, 1);
  EXPECT_EQ(mc::page_value(20), 2);
  mc::PGELMT(1, 1, 1, 1);
  EXPECT_TRUE(messages.contains(" Zero area for PAGELIMITS"));
  EXPECT_EQ(mc::page_value(16), 1);
  mc::PGELMT(0, 0, 2, 1);
  EXPECT_EQ(mc::page_value(16), 2);
}

TEST_F(Canvases, PageCanvasChangesReachTheOtherCanvasesOfTheClass) {
  mc::CANUNI(3, 1);
  const int a = open(3), b = open(3);
  int status = 0;
  mc::CANKUR(a, status);
  mc::PGESIZ(4, 3);
  mc::MAPEXT(0, 0, 100, 50);
  EXPECT_EQ(mc::pgecmn.w[b].size, (std::array<float, 2>{4, 3}));
  EXPECT_EQ(mc::mapcmn.w[b].extent, (mc::Box{0, 0, 100, 50}));
  EXPECT_EQ(vp::VALCAN(2), a);
  // A map canvas class passes nothing on.
  const int c = open(4), d = open(4);
  mc::CANKUR(c, status);
  mc::MAPEXT(0, 0, 7, 7);
  EXPECT_NE(mc::mapcmn.w[d].extent, (mc::Box{0, 0, 7, 7}));
}

TEST_F(MapComp, BoxesOutsideTheVisibleMapAreNotVisible) {
  map_of({0, 0, 100, 50}, {0, 0, 10, 7.5});
  int v = -1;
  mc::CVIS({200, 200, 300, 300}, v);
  EXPECT_EQ(v, 0);
  mc::CVIS({90, 40, 300, 300}, v);
  EXPECT_EQ(v, 1);
  mc::mapcmn.visibility_off = 1;
  mc::CVIS({200, 200, 300, 300}, v);
  EXPECT_EQ(v, 1);
}

}  // namespace
