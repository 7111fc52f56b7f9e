// The Times projection on the sphere, with the constants of its published
// form (x from 2.33246 and 1.086778 over pi).
// Formulas: An Album of Map Projections (1989), the Times projection.
#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kPiHeld = 3.1415926535898;

double s_of(double t) {
  const double v = std::sin(45.0 * kPiHeld / 180.0 * t);
  return v * v;
}

// The constants of a call: the sphere's radius, the central meridian and
// the false origin.
class Times final : public Core {
 public:
  double r = 0, lon0 = 0, x0 = 0, y0 = 0, k = 0;

  int forward(double lon, double phi, double& x, double& y) const override {
    const double dl = lon - lon0;
    const double t = std::sin(phi / 2.0) / std::cos(phi / 2.0);
    x = x0 + dl / kPiHeld * r * (2.33246 - 1.086778 * s_of(t));
    y = y0 + r * k * t;
    return 0;
  }

  int inverse(double x, double y, double& lon_out, double& lat_out) const override {
    const double phi = 2.0 * std::atan((y - y0) / (r * k));
    const double t = std::sin(phi / 2.0) / std::cos(phi / 2.0);
    double lon = (x - x0) * kPiHeld / (r * (2.33246 - 1.086778 * s_of(t))) + lon0;
    if (lon > kPiHeld) lon -= 2.0 * kPiHeld;
    else if (lon < -kPiHeld) lon += 2.0 * kPiHeld;
    lon_out = lon;
    lat_out = phi;
    return 0;
  }
};

int setup(const Setup& s, Times& c) {
  c.r = s.slot(1) > 0.0 ? s.slot(1) : 6370997.0;
  c.lon0 = s.slot(3);
  c.x0 = s.slot(10);
  c.y0 = s.slot(11);
  c.k = 1.0 + std::sin(45.0 * kPiHeld / 180.0);
  if (!std::isfinite(c.r)) return further::improper(s.routine, 40);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJTIM(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Times c;
  if (int st = setup(Setup{parm, flag == 0 ? Dir::Forward : Dir::Inverse, "PRJTIM"}, c); st != 0) {
    status = st;
    return;
  }
  // Success leaves the caller's status as it was.
  if (int st = further::run(c, flag, in, out); st != 0) status = st;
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
