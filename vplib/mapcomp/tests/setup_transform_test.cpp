#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "mapcomp_fixture.hpp"
#include "projectsys/prjcmn.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void expect_matrix(const mc::Matrix& m, const mc::Matrix& want) {
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(m[i], want[i], 1e-12) << i;
}

TEST_F(MapComp, ScaleAnchorsAndAngleGiveTheForwardAndInverseMatrices) {
  mc::MAPEXT(0, 0, 20, 30);
  mc::MAPSCL(0.5);  // inches on inches: 2 page units per map unit
  mc::MAPPOS(0, 10, 20, 0, 1, 1);
  EXPECT_DOUBLE_EQ(mc::map_value(1), 2.0);
  expect_matrix(mc::trncmn.forward[1], {2, 0, 0, 2, -19, -39});
  expect_matrix(mc::trncmn.inverse[1], {0.5, 0, 0, 0.5, 9.5, 19.5});
  double x = 0, y = 0, u = 0, v = 0;
  mc::TRNPGE(3.25, -7.5, x, y, 2);
  mc::TRNMAP(x, y, u, v, 1);
  EXPECT_NEAR(u, 3.25, 1e-12);
  EXPECT_NEAR(v, -7.5, 1e-12);
  // A rotated map: both matrices still invert each other.
  map().angle = 30;
  mc::CMAP();
  mc::Matrix product{};
  mc::MMULT(mc::trncmn.forward[1], mc::trncmn.inverse[1], product);
  expect_matrix(product, mc::kIdentity);
}

TEST_F(MapComp, WarpedMapIsInvertedByTheAffineInverseAndASingularWarpKeepsTheOldInverse) {
  mc::MAPEXT(0, 0, 20, 30);
  mc::MAPSCL(0.5);
  mc::MAPPOS(0, 10, 20, 0, 1, 1);
  map().warp = {1, 0.5, 0.25, 2, 3, -4};
  map().warp_flag = 1;
  mc::CMAP();
  mc::Matrix unwarped{2, 0, 0, 2, -19, -39}, forward{}, inverse{};
  mc::MMULT(map().warp, unwarped, forward);
  expect_matrix(mc::trncmn.forward[1], forward);
  int status = 0;
  prj::AFFINV(forward, inverse, status);
  ASSERT_EQ(status, 0);
  expect_matrix(mc::trncmn.inverse[1], inverse);
  // A singular warp has no inverse: the window keeps the one it had.
  map().warp = {1, 2, 2, 4, 0, 0};
  mc::CMAP();
  expect_matrix(mc::trncmn.inverse[1], inverse);
}

TEST_F(MapComp, MatrixProductAppliesTheFirstOperandFirst) {
  const mc::Matrix shift{1, 0, 0, 1, 5, 0}, twice{2, 0, 0, 2, 0, 0};
  mc::Matrix r{};
  mc::MMULT(shift, twice, r);
  expect_matrix(r, {2, 0, 0, 2, 10, 0});  // (x + 5) * 2
  mc::MMULT(twice, shift, r);
  expect_matrix(r, {2, 0, 0, 2, 5, 0});
}

TEST_F(MapComp, RotatedMapsVisibleBoxBoundsTheLimitCorners) {
  map_of({0, 0, 10, 10}, {0, 0, 5, 5});
  EXPECT_EQ(map().visible, (mc::Box{0, 0, 10, 10}));  // unrotated: the clip box
  map().angle = 30;
  mc::CMAP();
  mc::Box want{1e300, 1e300, -1e300, -1e300};
  for (const auto& c : {std::array<double, 2>{0, 0}, {5, 0}, {5, 5}, {0, 5}}) {
    double x = 0, y = 0;
    mc::TRNMAP(c[0], c[1], x, y, 1);
    want = {std::min(want[0], x), std::min(want[1], y), std::max(want[2], x), std::max(want[3], y)};
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(map().visible[i], want[i], 1e-9) << i;
  EXPECT_GT(want[2] - want[0], 10.0);
}

TEST_F(MapComp, PageOfTheDeviceInCentimetres) {
  page().units_code = 2;
  int status = 1;
  mc::PGECHK(status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(mc::page_value(7), 25.4f);
  EXPECT_FLOAT_EQ(mc::page_value(8), 19.05f);
  EXPECT_FLOAT_EQ(mc::page_value(11), 25.4f);
  EXPECT_FLOAT_EQ(mc::page_value(1), 1.0f);
  EXPECT_EQ(mc::page_value(13), 0.0f);
  EXPECT_FLOAT_EQ(mc::metafl.scale, 1.0f);
}

TEST_F(MapComp, WholeSmallPageIsNotEnlargedButTheSameBoxGivenExplicitlyIs) {
  mc::PGESIZ(5, 3);
  EXPECT_FLOAT_EQ(mc::page_value(1), 1.0f);
  mc::PGEEXT(0, 0, 5, 3);
  EXPECT_FLOAT_EQ(mc::page_value(1), 2.0f);  // min(10 / 5, 7.5 / 3)
  EXPECT_FLOAT_EQ(mc::metafl.scale, 0.5f);
}

TEST_F(MapComp, ZeroWidthExtentsAreWidened) {
  struct Case {
    float page_at;
    float page_widening;
  };
  for (const Case c : {Case{10, 1}, Case{100, 5}, Case{-100, 1}}) {
    mc::PGEEXT(c.page_at, 0, c.page_at, 5);
    EXPECT_FLOAT_EQ(mc::page_value(9), c.page_at - c.page_widening) << c.page_at;
    EXPECT_FLOAT_EQ(mc::page_value(11), c.page_at + c.page_widening) << c.page_at;
  }
  mc::PGEEXT(0, 0, 0, 0);
  // The map's widening takes the absolute value.
  mc::MAPEXT(-100, 0, -100, 10);
  EXPECT_DOUBLE_EQ(mc::map_value(37), -105);
  EXPECT_DOUBLE_EQ(mc::map_value(39), -95);
}

TEST_F(MapComp, UndefinedMapExtentFailsAndIsReportedOnceForWindowOneOnly) {
  int status = 0;
  mc::MAPSET(status);
  EXPECT_EQ(status, -1);
  mc::MAPSET(status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_THAT(messages.text(), HasSubstr("WARNING the Map extent is not defined"));
  messages.clear();
  mc::TRNKUR(3);
  mc::cancmn.cls[3] = 1;
  mc::MAPSET(status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(messages.text(), "");
  EXPECT_EQ(mc::mapcmn.w[3].messages[1], 1);
}

TEST_F(MapComp, MapLimitsBeyondThePageAreCutToIt) {
  mc::PGESIZ(8, 10);
  EXPECT_THAT(messages.text(), HasSubstr("Warning: Pagesize exceeds device limits, scaling down"));
  mc::MAPEXT(0, 0, 100, 100);
  messages.clear();
  mc::MAPLMT(0, 0, 10, 5);
  EXPECT_THAT(messages.text(), HasSubstr("WARNING map limits exceeds pagesize, setting map limits to pagesize"));
  EXPECT_EQ(mc::map_value(19), 8.0);
  EXPECT_EQ(mc::map_value(20), 5.0);
}

TEST_F(MapComp, AutomaticScaleFitsTheExtentIntoTheLimits) {
  mc::mapcmn.w[1].units_code = 4;
  mc::MAPLMT(0, 0, 10, 10);
  mc::MAPEXT(0, 0, 1000, 500);
  EXPECT_DOUBLE_EQ(mc::map_value(1), 0.01);
  EXPECT_NEAR(mc::map_value(13), 1.0 / 0.0254f / 0.01, 1e-6);
  EXPECT_NEAR(mc::map_value(13), 3937, 0.5);
}

TEST_F(MapComp, AnchorCodesSixKeepsAndSevenTakesTheGivenAnchor) {
  mc::MAPEXT(0, 0, 10, 10);
  mc::MAPPOS(0, 3, 4, 0, 1, 1);
  mc::MAPSHT(2, 1, 1);
  EXPECT_EQ(mc::map_value(14), 4.0);  // given anchor plus the map-unit shift
  map().anchor_code = 6;
  int status = 0;
  mc::MAPSET(status);
  EXPECT_EQ(mc::map_value(14), 4.0);  // kept, no second shift
  map().anchor_code = 7;
  mc::MAPSET(status);
  EXPECT_EQ(mc::map_value(14), 4.0);  // the given anchor again, shifted once
  map().anchor_code = 4;
  mc::MAPSET(status);
  EXPECT_EQ(mc::map_value(14), 11.0);
  EXPECT_EQ(mc::map_value(15), 11.0);
}

TEST_F(MapComp, ModeThreeConvertsNothingAndDrawingUnitsThreeCountAsMap) {
  map_of({0, 0, 1000, 500}, {1, 1, 9, 6});
  double x = 0, y = 0;
  mc::TRNPGE(500, 250, x, y, 3);
  EXPECT_EQ(x, 500);
  mc::TRNMAP(5, 3, x, y, 3);
  EXPECT_EQ(x, 5);
  map().drawing_units = 3;
  mc::TRNPGE(500, 250, x, y, 0);
  EXPECT_NEAR(x, 5, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);
  EXPECT_NEAR(mc::TRNDIS(0.008), 1.0, 1e-12);
  float singles[2] = {};
  const double in[2] = {1.25, 2.5};
  mc::TRNPG2(1, in, singles, 1);
  EXPECT_EQ(singles[0], 1.25f);
  EXPECT_EQ(singles[1], 2.5f);
  double series[4] = {};
  const double pts[4] = {0, 0, 1000, 500};
  mc::TRNPGS(2, pts, series, 2);
  EXPECT_NEAR(series[2], 9, 1e-12);
  EXPECT_NEAR(series[3], 5, 1e-12);
}

TEST_F(MapComp, WindowSelectionByIdAndNumber) {
  mc::cancmn.cls[4] = 1;
  mc::cancmn.window_id[4] = 77;
  mc::cancmn.cls[6] = 1;
  mc::cancmn.window_id[6] = 77;
  int status = 1;
  mc::CANCUR(77, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vp::VALCAN(2), 4);
  EXPECT_EQ(mc::mapcmn.current, 4);
  EXPECT_EQ(mc::pgecmn.current, 4);
  mc::CANCUR(78, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(vp::VALCAN(2), 4);
  struct Case {
    int n, status;
  };
  for (const Case c : {Case{4, 0}, Case{0, -1}, Case{21, -1}, Case{5, -2}}) {
    mc::CANKUR(c.n, status);
    EXPECT_EQ(status, c.status) << c.n;
  }
  mc::cancmn.current = 0;
  mc::Box b{7, 7, 7, 7};
  mc::CANGBX(b);
  EXPECT_EQ(b, (mc::Box{7, 7, 7, 7}));
}

}  // namespace
