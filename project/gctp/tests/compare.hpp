// Running a code's routines over a grid of points beside PROJ.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "gctp/gctp.hpp"
#include "oracle.hpp"

namespace gctptest {

inline constexpr double kDeg = std::numbers::pi / 180.0;
using Parm = std::array<double, 15>;

struct Box {
  double lon_min, lon_max, lat_min, lat_max;  // degrees
};

// A code's forward and inverse routine with a switch word each, as the
// driver's two ends keep them.
struct Routines {
  int code, zone, datum = 0;
  Parm parm;
  int swf = 0, swi = 0, zf = 0, zi = 0;
  Routines(int c, int z, const Parm& p, int d = 0) : code(c), zone(z), datum(d), parm(p), zf(z), zi(z) {}
  int forward(double lon, double lat, double& x, double& y) {
    std::array<double, 2> xy{}, ll{lon, lat};
    int status = -99;
    gctp::forward(code, swf, zf, gctp::Parms(parm), xy, ll, datum, status);
    x = xy[0];
    y = xy[1];
    return status;
  }
  int inverse(double x, double y, double& lon, double& lat) {
    std::array<double, 2> xy{x, y}, ll{};
    int status = -99;
    gctp::inverse(code, swi, zi, gctp::Parms(parm), xy, ll, datum, status);
    lon = ll[0];
    lat = ll[1];
    return status;
  }
};

inline double londiff(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

// Compares forward, inverse and round trip over an n x n grid of the box.
// Returns the number of points compared.
// With `shifted_origin`, PROJ's grid may differ from ours by one constant
// shift, taken at the first point and asserted for all others.
template <class Run>
int compare(Run& run, const oracle::Proj& proj, const Box& box, double tol_m, double tol_deg, const std::string& what,
            int n = 9, bool shifted_origin = false) {
  int compared = 0;
  bool have_shift = !shifted_origin;
  double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double lon = (box.lon_min + (box.lon_max - box.lon_min) * i / (n - 1)) * kDeg;
      const double lat = (box.lat_min + (box.lat_max - box.lat_min) * j / (n - 1)) * kDeg;
      double px = 0, py = 0;
      if (!proj.forward(lon, lat, px, py)) continue;
      double x = 0, y = 0;
      const int st = run.forward(lon, lat, x, y);
      const std::string at = what + " at " + std::to_string(lon / kDeg) + " " + std::to_string(lat / kDeg);
      EXPECT_EQ(st, 0) << at;
      if (st != 0) continue;
      if (!have_shift) {
        sx = x - px;
        sy = y - py;
        have_shift = true;
      }
      px += sx;
      py += sy;
      EXPECT_NEAR(x, px, tol_m) << at;
      EXPECT_NEAR(y, py, tol_m) << at;
      double lon2 = 0, lat2 = 0;
      EXPECT_EQ(run.inverse(px, py, lon2, lat2), 0) << at;
      double plon = 0, plat = 0;
      if (!proj.inverse(px - sx, py - sy, plon, plat)) {
        ADD_FAILURE() << "PROJ refuses its own point " << at;
        continue;
      }
      EXPECT_NEAR(lat2 / kDeg, plat / kDeg, tol_deg) << at;
      if (std::fabs(lat) < 89.999 * kDeg) {
        EXPECT_NEAR(londiff(lon2, plon) / kDeg, 0.0, tol_deg) << at;
      }
      // Round trip through our own pair.
      EXPECT_EQ(run.inverse(x, y, lon2, lat2), 0) << at;
      EXPECT_NEAR(lat2 / kDeg, lat / kDeg, tol_deg) << "round trip " << at;
      if (std::fabs(lat) < 89.999 * kDeg) {
        EXPECT_NEAR(londiff(lon2, lon) / kDeg, 0.0, tol_deg) << "round trip " << at;
      }
      ++compared;
    }
  }
  return compared;
}

}  // namespace gctptest
