// The pair's constants are kept from point to point: every point projected
// through the pair gives what the driver gives for it with the shared
// record as it is at that moment, however the record or the projection
// routines changed in between.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include "prj_test_util.hpp"
#include "driver/driver.hpp"
#include "gctp/gctp.hpp"
#include "projectsys/prjcmn.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

class PairConstantsTest : public prjtest::PrjTest {
 protected:
  // The point through the axis transformations and GTRNZ0 directly.
  static int reference(std::array<double, 2>& p) {
    prj::Prjcmn& c = prj::prjcmn;
    const std::size_t s = c.Flip == 2 ? 2 : 1, t = s == 1 ? 2 : 1;
    std::array<double, 2> work{}, out{};
    prj::PRJAFF(1, p, work);
    int st = 0;
    prj::GTRNZ0(work, c.Sys[s], c.Zone[s], c.Pparm[s], c.Iunit[s], c.Runit[s], c.Sphere[s], out, c.Sys[t], c.Zone[t],
                c.Pparm[t], c.Iunit[t], c.Runit[t], c.Sphere[t], c.Idat[s], c.Idat[t], st);
    if (st == 0) prj::PRJAFF(2, out, p);
    return st;
  }
  // Projects the points through the pair and through the reference, the
  // change applied before each point from the second on.
  void compare(const std::function<void()>& change) {
    const std::array<std::array<double, 2>, 4> points{
        {{-99 * kDeg, 30 * kDeg}, {-97.5 * kDeg, 41 * kDeg}, {-101 * kDeg, 36.5 * kDeg}, {-98 * kDeg, 47 * kDeg}}};
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) change();
      // The reference goes second so that any setting up is the pair's.
      std::array<double, 2> ours = points[i], theirs = points[i];
      int st = 0;
      prj::PRJPNT(ours, st);
      EXPECT_EQ(reference(theirs), st);
      if (st == 0) {
        EXPECT_EQ(std::memcmp(ours.data(), theirs.data(), sizeof ours), 0)
            << ours[0] << " " << ours[1] << " / " << theirs[0] << " " << theirs[1];
      }
    }
  }
};

const std::string kGeo = "PROJECTION GEOGRAPHIC\nUNITS RADIANS\nDATUM NAD27\nPARAMETERS\n";
const std::string kUtm14 = "PROJECTION UTM\nZONE 14\nUNITS METERS\nDATUM NAD27\nPARAMETERS\n";
const std::string kLambert =
    "PROJECTION LAMBERT\nUNITS FEET\nDATUM NAD27\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0.0\n0.0\n";

TEST_F(PairConstantsTest, EveryPointAsTheDriverGivesItAfterAnyChange) {
  struct Case {
    const char* name;
    const std::string* from;
    const std::string* to;
    std::function<void()> change;
  };
  int zone = 14;
  const Case cases[] = {
      {"nothing changes", &kGeo, &kUtm14, [] {}},
      {"UTM to Lambert, nothing changes", &kUtm14, &kLambert, [] {}},
      {"the target zone changes", &kGeo, &kUtm14, [&] { prj::prjcmn.Zone[2] = ++zone; }},
      {"the target units change", &kGeo, &kUtm14, [] { prj::prjcmn.Iunit[2] = prj::prjcmn.Iunit[2] == 2 ? 1 : 2; }},
      {"the direction flips", &kUtm14, &kLambert, [] { prj::PRJDIR(prj::prjcmn.Flip == 2 ? 1 : 2); }},
      {"the central meridian moves", &kGeo, &kUtm14, [] { prj::prjcmn.Cenmer += 100 * kDeg; }},
      {"the driver's switch words are cleared", &kUtm14, &kLambert,
       [] {
         prj::prjcmn.Dirty = {0, 0, 0};
       }},
      {"the target datum changes", &kGeo, &kUtm14, [] { prj::prjcmn.Idat[2] = prj::prjcmn.Idat[2] == 1 ? 2 : 1; }},
      {"another transverse Mercator set up in between", &kGeo, &kUtm14,
       [] {
         std::array<double, 15> parm{};
         parm[2] = 0.5;
         parm[4] = -1000000;  // packed -100 degrees
         std::array<double, 2> xy{}, ll{-1.7, 0.6};
         int sw = 0, z = 99, st = 0;
         vm::PF09Z0(sw, z, parm, xy, ll, st);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prj::reset_pair();
    pair(*c.from, *c.to);
    compare(c.change);
  }
}

}  // namespace
