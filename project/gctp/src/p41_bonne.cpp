// Bonne on the ellipsoid, the sinusoidal projection when the standard parallel is the equator. The
// constants are kept between calls and rebuilt when the switch word is 0. They are also rebuilt
// when the parameters they were derived from change: the two sides of a pair may both be Bonne with
// their own parameters, and each side's points must be projected with its own constants.
// Formulas: Map Projections: A Working Manual (1987), the Bonne chapter.
#include <array>
#include <cmath>

#include "further_scheme.hpp"

namespace gctp {
namespace {

// The constants kept between calls, behind the package's record interface.
struct Record final : Core {
  std::array<double, 6> key{};  // slots 1, 2, 3, 4, 10, 11 of the derivation
  DefaultFigure figure{};       // the default figure when slot 1 took it
  bool valid = false;
  Figure f{};
  double lon0 = 0, lat1 = 0, x0 = 0, y0 = 0, m1 = 0, ml1 = 0, apex = 0;

  int forward(double lon, double lat, double& x, double& y) const override;
  int inverse(double x, double y, double& lon, double& lat) const override;
};

Record& record() {
  static Record r;
  return r;
}

bool same_figure(const DefaultFigure& a, const DefaultFigure& b) {
  return a.a == b.a && a.es == b.es && a.radius == b.radius;
}

std::array<double, 6> key_of(Parms p) { return {p[0], p[1], p[2], p[3], p[9], p[10]}; }

int setup(int& sw, Parms p) {
  Record& r = record();
  const bool takes_default = !(p[0] > 0.0);
  if (sw != 0 && r.valid && r.key == key_of(p) && (!takes_default || same_figure(r.figure, default_figure()))) return 0;
  Record fresh;
  const Setup s{p, Dir::Forward, "PRJBON"};
  if (spheroid(s, fresh.f, further::improper_status(41)) != 0) return further::improper_status(41);
  fresh.key = key_of(p);
  fresh.figure = default_figure();
  fresh.lon0 = p[2];
  fresh.lat1 = p[3];
  fresh.x0 = p[9];
  fresh.y0 = p[10];
  if (!(std::isfinite(fresh.lon0) && std::fabs(fresh.lat1) < kHalfPi - kEps)) return further::improper("PRJBON", 41);
  const double sin1 = std::sin(fresh.lat1), cos1 = std::cos(fresh.lat1);
  fresh.m1 = vm::MFNCZ0(fresh.f.e, sin1, cos1);
  fresh.ml1 = vm::MDISZ0(fresh.f.e0, fresh.f.e1, fresh.f.e2, fresh.f.e3, fresh.lat1);
  if (fresh.lat1 != 0.0) fresh.apex = fresh.f.a * fresh.m1 / sin1;
  fresh.valid = true;
  r = fresh;
  sw = 1;
  return 0;
}

int Record::forward(double lon, double lat, double& x_out, double& y_out) const {
  using vm::LONRZ0, vm::MDISZ0, vm::MFNCZ0;
  const Record& r = *this;
  const double a = r.f.a, e = r.f.e;
  if (!(std::fabs(lat) <= kHalfPi + kEps)) {
    return further::kNoPoint;
  }
  const double dl = LONRZ0(lon - r.lon0);
  const double m = MFNCZ0(e, std::sin(lat), std::cos(lat));
  const double ml = a * MDISZ0(r.f.e0, r.f.e1, r.f.e2, r.f.e3, lat);
  double x = 0, y = 0;
  if (r.lat1 == 0.0) {
    x = a * m * dl;
    y = ml;
  } else {
    const double rho = r.apex + a * r.ml1 - ml;
    const double big_e = a * m * dl / rho;
    x = std::fabs(std::sin(lat)) > 1.0 - 1.0e-10 ? 0.0 : rho * std::sin(big_e);
    y = r.apex - rho * std::cos(big_e);
  }
  x_out = x + r.x0;
  y_out = y + r.y0;
  return 0;
}

int Record::inverse(double px, double py, double& lon_out, double& lat_out) const {
  using vm::LONRZ0, vm::MFNCZ0;
  const Record& r = *this;
  const double a = r.f.a, e = r.f.e, es = r.f.es;
  const double dx = px - r.x0, dy = py - r.y0;
  double phi = 0, lon = 0;
  if (r.lat1 == 0.0) {
    phi = further::footpoint(es, dy / (a * further::mlf_factor(es)));
    if (!(std::fabs(phi) <= kHalfPi + kEps)) {
      return further::kNoPoint;
    }
    // At a pole every longitude is the pole: give the central meridian.
    const double c = std::cos(phi);
    lon = std::fabs(c) < kEps ? r.lon0
                              : LONRZ0(r.lon0 + dx * std::sqrt(1.0 - es * std::sin(phi) * std::sin(phi)) / (a * c));
  } else {
    const double s = SIGN(1.0, r.lat1);
    const double rho = s * std::sqrt(dx * dx + (r.apex - dy) * (r.apex - dy));
    const double ml = r.apex + a * r.ml1 - rho;
    phi = further::footpoint(es, ml / (a * further::mlf_factor(es)));
    if (!(std::fabs(phi) <= kHalfPi + kEps)) {
      return further::kNoPoint;
    }
    const double m = MFNCZ0(e, std::sin(phi), std::cos(phi));
    lon = std::fabs(m) < kEps ? r.lon0 : LONRZ0(r.lon0 + rho * std::atan2(s * dx, s * (r.apex - dy)) / (a * m));
  }
  lon_out = lon;
  lat_out = phi;
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJBON(int& sw, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  if ((status = setup(sw, parm)) != 0) return;
  if (!further::finite(in[0], in[1])) {
    status = further::kNoPoint;
    return;
  }
  status = further::run(record(), flag, in, out);
}

namespace gctp {
extern const ProjectionInfo kBonne{.code = 41,
                                   .keyword = "BONNE",
                                   .title = "Bonne",
                                   .slots = slot_bits({1, 2, 3, 4, 10, 11}),
                                   .prompts = &prompts::further_centre,
                                   .further = &vm::PRJBON};

}  // namespace gctp
