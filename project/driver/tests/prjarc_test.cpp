// Points, arcs and boxes through the pair: pieces at the horizon and around
// failed points within the caller's 16 entries, failures reported as
// failures, box extents of projected points only, the mapping library's entry
// and the six-term affines.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "prj_test_util.hpp"
#include "driver/driver.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

const std::string kGeo = "PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n";
const std::string kMercator = "PROJECTION MERCATOR\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n";

class PairProjectionTest : public prjtest::PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    prj::set_map_setting(5, 0);
  }
  struct Arc {
    std::vector<double> xy;
    int npieces = -1, status = -99;
    prj::Pieces pieces{};
  };
  Arc arc(std::vector<double> xy) {
    Arc a;
    a.xy = std::move(xy);
    prj::PRJARC(a.xy, static_cast<int>(a.xy.size() / 2), a.npieces, a.pieces, a.status);
    return a;
  }
  // Mercator of Clarke 1866 on the central meridian 0, x of a longitude.
  static double merc_x(double lon_deg) { return 6378206.4 * lon_deg * kDeg; }
};

TEST_F(PairProjectionTest, ArcsComeApartAtTheHorizonAndAroundFailedPoints) {
  pair(kGeo, kMercator);
  struct Case {
    const char* what;
    std::vector<double> xy;
    int npieces, status;
    std::vector<std::array<int, 2>> pieces;
  };
  const std::vector<Case> cases{
      {"straight", {10, 10, 20, 10, 30, 10}, 1, 0, {{1, 3}}},
      {"one crossing", {170, 10, 175, 10, 185, 10, 190, 10}, 2, 0, {{1, 2}, {3, 2}}},
      {"failed middle point", {10, 10, 11, 10, 12, 95, 13, 10, 14, 10}, 2, -1, {{1, 2}, {4, 2}}},
      {"one point", {10, 10}, 0, 0, {}},
      {"all points fail", {10, 91, 11, 92, 12, 93}, 0, -1, {}},
      {"lone point between failures", {10, 10, 11, 95, 12, 10, 13, 95, 14, 10, 15, 10}, 1, -1, {{5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Arc a = arc(c.xy);
    EXPECT_EQ(a.status, c.status);
    ASSERT_EQ(a.npieces, c.npieces);
    for (std::size_t k = 0; k < c.pieces.size(); ++k) EXPECT_EQ(a.pieces[k], c.pieces[k]) << k;
    if (c.npieces == 0) {
      EXPECT_EQ(a.pieces[0][0], 0);
      EXPECT_EQ(a.pieces[1][0], 0);
    }
  }
  // The crossing point starts the second piece on the other side of the map.
  const Arc a = arc({170, 10, 175, 10, 185, 10, 190, 10});
  EXPECT_NEAR(a.xy[0], merc_x(170), 1e-6);
  EXPECT_NEAR(a.xy[4], merc_x(-175), 1e-6);
  // A failed point keeps its input coordinates.
  const Arc f = arc({10, 10, 11, 10, 12, 95, 13, 10, 14, 10});
  EXPECT_EQ(f.xy[4], 12);
  EXPECT_EQ(f.xy[5], 95);
}

// However the arc comes apart, no more than 16 pieces are written.
TEST_F(PairProjectionTest, PiecesStayWithinTheCallersSixteenEntries) {
  pair(kGeo, kMercator);
  // Two good points, one failed, twenty times over: twenty pieces wanted.
  std::vector<double> skips;
  for (int k = 0; k < 20; ++k) {
    skips.insert(skips.end(), {1.0 * k, 10, 1.0 * k + 0.5, 10, 1.0 * k + 0.7, 95});
  }
  Arc a = arc(skips);
  EXPECT_EQ(a.npieces, 16);
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.pieces[15], (std::array<int, 2>{46, 2}));
  // Across the seam and back twenty times.
  std::vector<double> zigzag;
  for (int k = 0; k < 20; ++k) zigzag.insert(zigzag.end(), {178, 1.0 * k, 179, 1.0 * k, 181, 1.0 * k, 182, 1.0 * k});
  messages_.clear();
  a = arc(zigzag);
  EXPECT_EQ(a.npieces, 16);
  EXPECT_EQ(a.status, 0);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("ARC crossing the horizon > 16 times, truncating"));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(a.pieces[static_cast<std::size_t>(k)][1], 2) << k;
}

TEST_F(PairProjectionTest, ADriverFailureStopsTheArcAndIsReported) {
  pair(kGeo, "PROJECTION LAMBERT\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n");
  prj::prjcmn.Zone[2] = 12;  // a zone no Lambert side has
  const Arc a = arc({-100, 30, -99, 31, -98, 32});
  EXPECT_EQ(a.status, 8);
  EXPECT_EQ(a.npieces, 0);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("Illegal output zone"));
  // The point routine reports the same, and leaves the point.
  std::array<double, 2> p{-100, 30};
  int st = 0;
  prj::PRJPNT(p, st);
  EXPECT_EQ(st, 8);
  EXPECT_EQ(p, (std::array<double, 2>{-100, 30}));
  prj::prjcmn.Sys[2] = 60;
  messages_.clear();
  prj::PRJPNT(p, st);
  EXPECT_EQ(st, 2);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("Illegal output projection"));
}

TEST_F(PairProjectionTest, BoxExtentIsThatOfTheProjectedOutline) {
  pair(kGeo, kMercator);
  std::array<double, 4> box{-10, 20, 10, 40};
  double ratio = 0;
  int st = -5;
  prj::PRJBOX(box, ratio, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(box[0], merc_x(-10), 1e-6);
  EXPECT_NEAR(box[2], merc_x(10), 1e-6);
  double y20 = 0, y40 = 0;
  {
    std::array<double, 2> p{0, 20};
    prj::PRJPNT(p, st);
    y20 = p[1];
    p = {0, 40};
    prj::PRJPNT(p, st);
    y40 = p[1];
  }
  EXPECT_NEAR(box[1], y20, 1e-6);
  EXPECT_NEAR(box[3], y40, 1e-6);
  EXPECT_NEAR(ratio, ((merc_x(10) - merc_x(-10)) / 20 + (y40 - y20) / 20) / 2, 1e-6);

  // The north edge lies beyond the pole: its points fail and have no part in
  // the extent (their input coordinates would be degrees among meters, and
  // the least x would be 20).
  box = {20, 80, 40, 96};
  prj::PRJBOX(box, ratio, st);
  EXPECT_EQ(st, -1);
  EXPECT_NEAR(box[0], merc_x(20), 1e-6);
  EXPECT_NEAR(box[2], merc_x(40), 1e-6);
  std::array<double, 2> p{0, 88};  // the highest outline row that projects
  prj::PRJPNT(p, st);
  EXPECT_NEAR(box[3], p[1], 1e-6);

  // Nothing projects: the box and the ratio stay and the failure shows.
  box = {-10, 91, 10, 99};
  ratio = 0.25;
  prj::PRJBOX(box, ratio, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(box, (std::array<double, 4>{-10, 91, 10, 99}));
  EXPECT_EQ(ratio, 0.25);

  // A degenerate box: the x ratio is one.
  box = {5, 20, 5, 40};
  prj::PRJBOX(box, ratio, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(ratio, (1.0 + (y40 - y20) / 20) / 2, 1e-6);
}

TEST_F(PairProjectionTest, ScaleOfABoxComesFromTheInverse) {
  pair(kGeo, kMercator);
  std::array<double, 4> box{merc_x(10), 0, merc_x(-10), 1000000};  // not normalised
  float scale = 0;
  prj::PRJSCF(box, scale);
  EXPECT_NEAR(box[0], -10, 1e-9);
  EXPECT_NEAR(box[2], 10, 1e-9);
  EXPECT_GT(scale, 1e4f);
  EXPECT_EQ(prj::prjcmn.Flip, 1);
  prj::PRJOFF(2);
  box = {1, 2, 3, 4};
  prj::PRJSCF(box, scale);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(box, (std::array<double, 4>{1, 2, 3, 4}));
}

TEST_F(PairProjectionTest, MappingEntryProjectsOnlyMapsThatAreProjected) {
  pair(kGeo, kMercator);
  struct Case {
    double map_type;
    int idir;
    bool projected;
  };
  for (const Case& c : std::vector<Case>{{0, 1, true}, {-1, 1, true}, {2, 1, true}, {1, 1, false}, {3, 1, false}}) {
    prj::set_map_setting(5, c.map_type);
    std::vector<double> xy{10, 10, 20, 10};
    int np = 0, st = 0;
    prj::Pieces pieces{};
    prj::TRNPRJ(xy, 2, 1, c.idir, np, pieces, st);
    EXPECT_EQ(np, 1);
    EXPECT_EQ(pieces[0], (std::array<int, 2>{1, 2}));
    EXPECT_EQ(xy[0] != 10, c.projected) << c.map_type;
  }
  prj::set_map_setting(5, 0);
  // The inverse direction, and back to forward on return.
  std::vector<double> pt{merc_x(10), 0};
  int np = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(pt, 1, 2, 2, np, pieces, st);
  EXPECT_NEAR(pt[0], 10, 1e-9);
  EXPECT_EQ(prj::prjcmn.Flip, 1);
  // A bad direction is reported and changes nothing.
  pt = {1, 2};
  prj::TRNPRJ(pt, 1, 2, 3, np, pieces, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(pt, (std::vector<double>{1, 2}));
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("BAD IDIR CODE: TRNPRJ"));
  // No active pair: nothing happens.
  prj::PRJOFF(1);
  pt = {10, 10};
  prj::TRNPRJ(pt, 1, 2, 1, np, pieces, st);
  EXPECT_EQ(pt, (std::vector<double>{10, 10}));
}

TEST_F(PairProjectionTest, AxisTransformationsOfTheSidesAreApplied) {
  // Side 1 in degrees with x and y exchanged and shifted (x' = y + 1,
  // y' = x + 2); side 2 a Mercator in the south-west quadrant (both signs
  // turned).
  pair("PROJECTION GEOGRAPHIC\nUNITS DD\nFLIP YES\nXSHIFT 1\nYSHIFT 2\nPARAMETERS\n",
       "PROJECTION MERCATOR\nQUADRANT SW\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n");
  std::array<double, 2> q{9, 11};
  int st = 0;
  prj::PRJPNT(q, st);
  ASSERT_EQ(st, 0);
  prj::reset_pair();
  pair(kGeo, kMercator);
  std::array<double, 2> r{12, 11};
  prj::PRJPNT(r, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(q[0], -r[0], 1e-6);
  EXPECT_NEAR(q[1], -r[1], 1e-6);
}

TEST_F(PairProjectionTest, SixTermAffines) {
  const std::array<double, 6> m{2, 0.5, -1, 3, 10, 20};
  double x = 0, y = 0;
  prj::AFFAPP(m, 1.5, -2, x, y);
  EXPECT_DOUBLE_EQ(x, 2 * 1.5 - 1 * -2 + 10);
  EXPECT_DOUBLE_EQ(y, 0.5 * 1.5 + 3 * -2 + 20);
  // AFFSOL finds the point again, and AFFINV's inverse does too.
  double u = 0, v = 0;
  int st = 0;
  prj::AFFSOL(m, x, y, u, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(u, 1.5, 1e-12);
  EXPECT_NEAR(v, -2, 1e-12);
  std::array<double, 6> inv{};
  prj::AFFINV(m, inv, st);
  ASSERT_EQ(st, 0);
  prj::AFFAPP(inv, x, y, u, v);
  EXPECT_NEAR(u, 1.5, 1e-12);
  EXPECT_NEAR(v, -2, 1e-12);
  // A pure axis exchange is invertible, but elimination cannot solve it.
  const std::array<double, 6> swap{0, 1, 1, 0, 0, 0};
  st = 0;
  prj::AFFSOL(swap, 1, 2, u, v, st);
  EXPECT_EQ(st, 1);
  prj::AFFINV(swap, inv, st);
  EXPECT_EQ(st, 0);
  std::array<double, 6> untouched{7, 7, 7, 7, 7, 7};
  prj::AFFINV({1, 2, 2, 4, 0, 0}, untouched, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(untouched[0], 7);
  // Normalising divides by the largest of the four and drops the shift.
  std::array<double, 6> n{};
  prj::AFFNRM({2, -8, 4, 1, 5, 6}, n, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, (std::array<double, 6>{0.25, -1, 0.5, 0.125, 0, 0}));
  prj::AFFNRM({0, 0, 0, 0, 5, 6}, untouched, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(untouched[0], 7);
}

TEST_F(PairProjectionTest, MapSettingsOutsideTheirRangeEndTheRun) {
  vm::base::testing::ExitTrap trap;
  EXPECT_THROW(prj::VALMAP(43), vm::base::ProcessExit);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("BAD KINFO (VALMAP)"));
}

}  // namespace
