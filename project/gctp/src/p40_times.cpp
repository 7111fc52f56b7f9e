// The Times projection on the sphere, with the constants of its published
// form (x from 2.33246 and 1.086778 over pi).
// Formulas: An Album of Map Projections (1989), the Times projection.
#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kPiHeld = 3.1415926535898;

}  // namespace
}  // namespace gctp

void vm::PRJTIM(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  const double r = parm[0] > 0.0 ? parm[0] : 6370997.0;
  const double lon0 = parm[2], x0 = parm[9], y0 = parm[10];
  const double k = 1.0 + std::sin(45.0 * kPiHeld / 180.0);
  const auto s_of = [](double t) {
    const double v = std::sin(45.0 * kPiHeld / 180.0 * t);
    return v * v;
  };
  if (!std::isfinite(r)) {
    status = further::improper("PRJTIM", 40);
    return;
  }
  // Success leaves the caller's status as it was.
  int st = 0;
  if (flag == 0) {
    const double dl = in[0] - lon0, phi = in[1];
    const double t = std::sin(phi / 2.0) / std::cos(phi / 2.0);
    st = further::put(out, x0 + dl / kPiHeld * r * (2.33246 - 1.086778 * s_of(t)), y0 + r * k * t);
  } else {
    const double phi = 2.0 * std::atan((in[1] - y0) / (r * k));
    const double t = std::sin(phi / 2.0) / std::cos(phi / 2.0);
    double lon = (in[0] - x0) * kPiHeld / (r * (2.33246 - 1.086778 * s_of(t))) + lon0;
    if (lon > kPiHeld)
      lon -= 2.0 * kPiHeld;
    else if (lon < -kPiHeld)
      lon += 2.0 * kPiHeld;
    st = further::put(out, lon, phi);
  }
  if (st != 0) status = st;
}

namespace gctp {
namespace {

void prompts_times(Prompts& r) {
  r.radius("Radius of the sphere of reference in meters", 1);
  r.PRMDMS("Longitude of projection center", 3);
  r.PRMDBL("False easting (meters)", 10);
  r.PRMDBL("False northing (meters)", 11);
  r.meridian(3);
}

}  // namespace

extern const ProjectionInfo kTimes{.code = 40,
                                .keyword = "TIMES",
                                .title = "Times",
                                .slots = slot_bits({1, 3, 10, 11}),
                                .prompts = &prompts_times,
                                .further = &vm::PRJTIM};

}  // namespace gctp
