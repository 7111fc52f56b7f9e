#include <gmock/gmock.h>

#include "mapcomp_fixture.hpp"

namespace {

using ::testing::HasSubstr;

TEST_F(MapComp, UnitChangesGoBackAndForth) {
  map_of({0, 0, 1000, 500}, {1, 1, 9, 6});
  int status = 1;
  mc::CUNITS(1, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(mc::map_value(5), 1);
  mc::CUNITS(0, status);
  EXPECT_EQ(mc::map_value(5), 2);
  mc::CUNITS(0, status);
  EXPECT_EQ(mc::map_value(5), 1);
  mc::CUNITS(7, status);  // no set-up, still accepted
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mc::map_value(5), 7);
  double x = 0, y = 0;
  vp::MOVE(5, 3);
  mc::CWHERE(x, y);
  EXPECT_NEAR(x, 500, 1e-3);  // reported in map units
  mc::CUNITS(-1, status);
  EXPECT_EQ(mc::map_value(5), -1);
  EXPECT_EQ(map().clip, (mc::Box{1, 1, 9, 6}));
  mc::CMOVE(5, 3);
  mc::CWHERE(x, y);
  EXPECT_NEAR(x, 5, 1e-5);  // page units
  map().drawing_units = -9999;
  mc::CUNITS(2, status);
  EXPECT_EQ(status, -1);
}

TEST_F(MapComp, PositionComesBackInDrawingUnits) {
  map_of({0, 0, 1000, 500}, {1, 1, 9, 6});
  for (const auto& p : {std::array<double, 2>{0, 0}, {1000, 500}, {123.25, 456.5}}) {
    mc::CMOVE(p[0], p[1]);
    EXPECT_EQ(mc::movdrw, p);
    double x = 0, y = 0;
    mc::CWHERE(x, y);
    EXPECT_NEAR(x, p[0], 1e-3);
    EXPECT_NEAR(y, p[1], 1e-3);
  }
}

TEST_F(MapComp, UnitChangeReachesTheCanvasesOfTheClassOnly) {
  int n = 0, status = 0;
  auto none = [](int) {};
  mc::CANCRE("", 0, mc::CanvasPlace{}, 1, none, n, status);
  mc::CANCRE("", 0, mc::CanvasPlace{}, 2, none, n, status);
  ASSERT_EQ(n, 3);
  mc::gracmn.w[1].extent = {0, 0, 10, 10};
  mc::gracmn.w[2].extent = {0, 0, 10, 10};
  mc::CUNITS(4, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mc::mapcmn.w[1].drawing_units, 4);
  EXPECT_EQ(mc::mapcmn.w[2].drawing_units, 4);
  EXPECT_EQ(mc::mapcmn.w[3].drawing_units, 1);
  EXPECT_EQ(vp::VALCAN(2), 1);
}

TEST_F(MapComp, LinkedFlagTakesOnlyZeroOrOne) {
  mc::CANDRW(0);
  EXPECT_EQ(vp::VALCAN(3), 0);
  mc::CANDRW(2);
  EXPECT_EQ(vp::VALCAN(3), 0);
  mc::CANDRW(1);
  EXPECT_EQ(vp::VALCAN(3), 1);
  vp::RGLEND();  // nothing created: only cleared
}

TEST_F(MapComp, GraphSetUp) {
  open_device("cm=2.54,width=1000,height=750,number=2");
  int status = 0;
  mc::GRASET(status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(messages.text(), "");
  open_device("cm=2.54,width=1000,height=750,number=9999");
  for (int i = 0; i < 2; ++i) {
    mc::GRASET(status);
    EXPECT_EQ(status, -1);
  }
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_THAT(messages.text(), HasSubstr("WARNING the Graph extent is not defined"));
  mc::Graph& g = mc::gracmn.w[1];
  struct Case {
    mc::Box given, widened;
  };
  for (const Case& c : {Case{{5, 0, 5, 10}, {4, 0, 6, 10}}, Case{{100, 0, 100, 10}, {95, 0, 105, 10}}}) {
    g.extent = c.given;
    mc::GRASET(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.extent, c.widened);
  }
  g.limits = {-1, 0, 20, 5};
  g.limits_mode = 2;
  messages.clear();
  mc::GRASET(status);
  EXPECT_THAT(messages.text(), HasSubstr("WARNING graph limits exceeds pagesize, clipping graph limits to pagesize"));
  EXPECT_EQ(g.limits, (mc::BoxF{0, 0, 10, 5}));
  double gx = 0, gy = 0;
  mc::TRNGPH(0, 0, gx, gy, 1);
  EXPECT_NEAR(gx, 95, 1e-9);
  EXPECT_NEAR(gy, 0, 1e-9);
  mc::TRNGPH(10, 5, gx, gy, 1);
  EXPECT_NEAR(gx, 105, 1e-9);
  EXPECT_NEAR(gy, 10, 1e-9);
  mc::TRNGPH(3, 4, gx, gy, 3);
  EXPECT_EQ(gx, 3);
  EXPECT_EQ(gy, 4);
  // Drawing in graph units goes through the graph scales.
  mc::CUNITS(4, status);
  ASSERT_EQ(status, 0);
  double px = 0, py = 0;
  mc::TRNPGE(100, 5, px, py, 0);
  EXPECT_NEAR(px, 5, 1e-9);
  EXPECT_NEAR(py, 2.5, 1e-9);
  mc::CMOVE(100, 5);
  mc::CWHERE(gx, gy);
  EXPECT_NEAR(gx, 100, 1e-4);
  EXPECT_NEAR(gy, 5, 1e-4);
}

TEST_F(MapComp, MapImageNeedsTheImageProcessor) {
  mc::MAPIMG(0);
  EXPECT_EQ(messages.text(), "");
  mc::MAPIMG(1);
  EXPECT_THAT(messages.text(), HasSubstr("Display is not set to image processor"));
  EXPECT_EQ(mc::map_value(22), 0);
  open_device("cm=2.54,width=1000,height=750,number=400");
  mc::MAPIMG(1);
  EXPECT_THAT(messages.text(), HasSubstr("No image on image processor"));
}

}  // namespace
