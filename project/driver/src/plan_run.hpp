// One point through a planned pair, and the seams and poles of the
// geographic point on its way to the target: inline, so that the point
// routines run the planned road without a call per step.
#pragma once

#include <array>
#include <numbers>

#include "driver/driver.hpp"
#include "gctp/projection.hpp"
#include "pairdrive.hpp"
#include "projectsys/prjcmn.hpp"

namespace prj::detail {

inline constexpr double kSeamPi = std::numbers::pi;
inline constexpr double kSeamEps = 1e-5;
inline constexpr double kNearPole = 1.5707863267948965;  // pi/2 - 1e-5

// The geographic point on its way to the target: kept inside the longitude
// range around the central meridian (seams and poles moved off by 1e-5 to
// the side the source point came from), and the horizon crossing noted.
[[gnu::always_inline]] inline void seams(Pair g, double p0, double p1, double W, double E, bool geographic_target,
                                         Crschk& crs) {
  if (geographic_target) {
    if (g[0] < -kSeamPi + kSeamEps || g[0] > kSeamPi - kSeamEps) {
      if (p0 > kSeamEps) g[0] = kSeamPi - kSeamEps;
      else if (p0 < kSeamEps) g[0] = -kSeamPi + kSeamEps;
      crs.Crsnow = 1;
    }
    return;
  }
  double& lon = g[0];
  double& lat = g[1];
  if (lon < W - kSeamEps) {
    lon += 2 * kSeamPi;
    crs.Crsnow = 1;
  }
  if (lon > E + kSeamEps) {
    lon -= 2 * kSeamPi;
    crs.Crsnow = 1;
  }
  const bool west_seam = W - kSeamEps < lon && lon < W + kSeamEps;
  const bool east_seam = E - kSeamEps < lon && lon < E + kSeamEps;
  if (west_seam || east_seam) {
    if (p0 > kSeamEps) lon = E - kSeamEps;
    else if (p0 < -kSeamEps) lon = W + kSeamEps;
    else lon = west_seam ? W + kSeamEps : E - kSeamEps;  // keep it on its own side
  }
  const bool south_pole = -kSeamPi / 2 - kSeamEps < lat && lat < -kSeamPi / 2 + kSeamEps;
  const bool north_pole = kSeamPi / 2 - kSeamEps < lat && lat < kSeamPi / 2 + kSeamEps;
  if (south_pole || north_pole) {
    if (p1 > kSeamEps) lat = kNearPole;
    else if (p1 < -kSeamEps) lat = -kNearPole;
    else lat = north_pole ? kNearPole : -kNearPole;
  }
}

[[gnu::always_inline]] inline void run_plan(const DriverPlan& k, double cm, double in0, double in1, double& out0,
                                            double& out1, int& IFLG) {
  Crschk& crs = crschk;
  crs.Crsnow = 0;
  const double p0 = in0 * k.source_factor, p1 = in1 * k.source_factor;
  std::array<double, 2> g{p0, p1};
  if (k.insys != 0) {
    IFLG = gctp::checked_inverse(*static_cast<const gctp::Core*>(k.inverse), p0, p1, g[0], g[1]);
    if (IFLG != 0) {
      out0 = 0.0 * k.target_factor;  // what the target units' check of GTRNZ0 leaves
      return;
    }
  }
  IFLG = 0;
  if (k.datum_shift) {
    int dst = 0;
    DATSHT(k.indat, k.iodat, g, dst);
    if (dst != 0) {
      IFLG = kDatumShiftFailed;
      out0 = g[0];
      out1 = g[1];
      return;
    }
  }
  seams(g, p0, p1, cm - kSeamPi, cm + kSeamPi, k.iosys == 0, crs);
  if (k.iosys != 0) {
    IFLG = gctp::checked_forward(*static_cast<const gctp::Core*>(k.forward), g[0], g[1], g[0], g[1]);
    if (IFLG != 0) {
      out0 = g[0];
      out1 = g[1];
      return;
    }
  }
  out0 = g[0] * k.target_factor;
  out1 = g[1] * k.target_factor;
}

inline void run_plan(const DriverPlan& k, double cm, CPair CRDIN, Pair CRDIO, int& IFLG) {
  run_plan(k, cm, CRDIN[0], CRDIN[1], CRDIO[0], CRDIO[1], IFLG);
}

}  // namespace prj::detail
