// Space oblique Mercator for the Landsat orbits. The record is rebuilt for every point.
// Formulas: Map Projections: A Working Manual (1987), the space oblique Mercator chapter.
#include <algorithm>

#include "further_scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

constexpr double kDegRad = 0.017453292519943295;

// The constants of a call, behind the package's record interface.
struct Som final : Core {
  double a = 0, es = 0, x0 = 0, y0 = 0, lonterm = 0;
  double p21 = 0, sa = 0, ca = 0, w = 0, q = 0, t = 0, u = 0, xj = 0;
  double b = 0, a2 = 0, a4 = 0, c1 = 0, c3 = 0;

  double s_of(double l) const {
    const double s = std::sin(l);
    return p21 * sa * std::cos(l) * std::sqrt((1.0 + t * s * s) / ((1.0 + w * s * s) * (1.0 + q * s * s)));
  }

  int forward(double lon, double lat, double& x, double& y) const override;
  int inverse(double x, double y, double& lon, double& lat) const override;
};

void SOMSER(const Som& r, double& fb, double& fa2, double& fa4, double& fc1, double& fc3, double deg) {
  const double l = deg * kDegRad;
  const double s = std::sin(l), s2 = s * s;
  const double big_s = r.s_of(l);
  const double h = std::sqrt((1.0 + r.q * s2) / (1.0 + r.w * s2)) *
                   ((1.0 + r.w * s2) / ((1.0 + r.q * s2) * (1.0 + r.q * s2)) - r.p21 * r.ca);
  const double root = std::sqrt(r.xj * r.xj + big_s * big_s);
  fb = (h * r.xj - big_s * big_s) / root;
  fa2 = fb * std::cos(2.0 * l);
  fa4 = fb * std::cos(4.0 * l);
  const double fc = big_s * (h + r.xj) / root;
  fc1 = fc * std::cos(l);
  fc3 = fc * std::cos(3.0 * l);
}

int SOMINI(Parms p, Som& r) {
  r.a = p[0];
  r.es = p[1];
  r.x0 = p[6];
  r.y0 = p[7];
  if (!(std::isfinite(r.a) && r.a > 0.0 && r.es >= 0.0 && r.es < 1.0 && std::isfinite(p[2]) && std::isfinite(p[3]) &&
        std::fabs(p[2]) < 1.0e6 && std::fabs(p[3]) < 1.0e6))
    return further::improper("PRJSOM", 39);
  const long satellite = static_cast<long>(p[2] + 1.0e-7);
  const long path = static_cast<long>(p[3] + 1.0e-7);
  double period = 0, incl = 0;
  if (satellite <= 3) {
    period = 103.2669323;
    incl = 99.092;
    r.lonterm = (128.87 - 360.0 * static_cast<double>(path) / 251.0) * kDegRad;
  } else {
    period = 98.8841202;
    incl = 98.2;
    r.lonterm = (129.3 - 360.0 * static_cast<double>(path) / 233.0) * kDegRad;
  }
  const double es = r.es;
  r.p21 = period / 1440.0;
  r.sa = std::sin(incl * kDegRad);
  r.ca = std::cos(incl * kDegRad);
  const double one = 1.0 - es;
  r.w = std::pow((1.0 - es * r.ca * r.ca) / one, 2.0) - 1.0;
  r.q = es * r.sa * r.sa / one;
  r.t = es * r.sa * r.sa * (2.0 - es) / (one * one);
  r.u = es * r.ca * r.ca / one;
  r.xj = one * one * one;
  double sb = 0, sa2 = 0, sa4 = 0, sc1 = 0, sc3 = 0, fb = 0, fa2 = 0, fa4 = 0, fc1 = 0, fc3 = 0;
  const auto add = [&](double deg, double weight) {
    SOMSER(r, fb, fa2, fa4, fc1, fc3, deg);
    sb += weight * fb;
    sa2 += weight * fa2;
    sa4 += weight * fa4;
    sc1 += weight * fc1;
    sc3 += weight * fc3;
  };
  add(0.0, 1.0);
  for (double deg : {9.0, 27.0, 45.0, 63.0, 81.0}) add(deg, 4.0);
  for (double deg : {18.0, 36.0, 54.0, 72.0}) add(deg, 2.0);
  add(90.0, 1.0);
  r.b = sb / 30.0;
  r.a2 = sa2 / 30.0;
  r.a4 = sa4 / 60.0;
  r.c1 = sc1 / 15.0;
  r.c3 = sc3 / 45.0;
  return 0;
}

int SOMFWD(const Som& r, double lon, double lat, double& x, double& y) {
  const double es = r.es;
  const double dlon = lon - r.lonterm;
  const double limit = (1.0 - 1.0e-7) * kHalfPi;
  const double phi = std::clamp(lat, -limit, limit);
  double l0 = phi >= 0.0 ? kHalfPi : 1.5 * kPi;
  double l = 0, lamt = 0;
  const double pi1 = (1.0 / 248.0 + 0.5161290322580645) * kPi, pi2 = pi1 + 2.0 * kPi;
  for (int pass = 1; pass <= 3; ++pass) {
    const double cl = std::cos(r.p21 * l0 + dlon);
    const double fac = l0 - std::sin(l0) * SIGN(1.0, cl) * kHalfPi;
    double sav = l0;
    for (int step = 0; step <= 100; ++step) {
      lamt = r.p21 * sav + dlon;
      if (std::fabs(std::cos(lamt)) < 1.0e-7) {
        l = sav;
        break;
      }
      l = std::atan(((1.0 - es) * std::tan(phi) * r.sa + std::sin(lamt) * r.ca) / std::cos(lamt)) + fac;
      if (std::fabs(std::fabs(sav) - std::fabs(l)) < 1.0e-7) break;
      sav = l;
    }
    if (pass == 3 || (pi1 < l && l < pi2)) break;
    if (l <= pi1) l0 = 2.5 * kPi;
    else if (l >= pi2) l0 = kHalfPi;
  }
  const double phid = vm::ASNCZ0(((1.0 - es) * r.ca * std::sin(phi) - r.sa * std::cos(phi) * std::sin(lamt)) /
                                 std::sqrt(1.0 - es * std::sin(phi) * std::sin(phi)));
  const double tanph = std::log(std::tan(kPi / 4.0 + phid / 2.0));
  const double s = r.s_of(l);
  const double d = std::sqrt(r.xj * r.xj + s * s);
  x = r.x0 + r.a * (r.b * l + r.a2 * std::sin(2.0 * l) + r.a4 * std::sin(4.0 * l) - tanph * s / d);
  y = r.y0 + r.a * (r.c1 * std::sin(l) + r.c3 * std::sin(3.0 * l) + tanph * r.xj / d);
  return 0;
}

int SOMINV(const Som& r, double xin, double yin, double& lon, double& lat) {
  const double es = r.es;
  const double x = (xin - r.x0) / r.a, y = (yin - r.y0) / r.a;
  double l = x / r.b, s = 0;
  bool converged = false;
  for (int step = 0; step < 100; ++step) {
    s = r.s_of(l);
    const double next = (x + y * s / r.xj - r.a2 * std::sin(2.0 * l) - r.a4 * std::sin(4.0 * l) -
                         (s / r.xj) * (r.c1 * std::sin(l) + r.c3 * std::sin(3.0 * l))) /
                        r.b;
    if (std::fabs(next - l) < 1.0e-7) {
      converged = true;
      break;
    }
    l = next;
  }
  if (!converged) return further::unconverged_status(39);
  const double fac =
      std::exp(std::sqrt(1.0 + s * s / (r.xj * r.xj)) * (y - r.c1 * std::sin(l) - r.c3 * std::sin(3.0 * l)));
  const double tlat = 2.0 * (std::atan(fac) - kPi / 4.0);
  const double dd = std::sin(l) * std::sin(l);
  if (std::fabs(std::cos(l)) < 1.0e-7) l -= 1.0e-7;
  const double k = std::sin(tlat), k2 = k * k;
  double xl = std::atan(((1.0 - k2 / (1.0 - es)) * std::tan(l) * r.ca -
                         k * r.sa * std::sqrt(std::max((1.0 + r.q * dd) * (1.0 - k2) - k2 * r.u, 0.0)) / std::cos(l)) /
                        (1.0 - k2 * (1.0 + r.u)));
  const auto sgn = [](double v) { return v < 0.0 ? -1.0 : 1.0; };
  xl -= kHalfPi * (1.0 - sgn(std::cos(l))) * sgn(xl);
  if (std::fabs(r.sa) < 1.0e-7) lat = vm::ASNCZ0(k / std::sqrt((1.0 - es) * (1.0 - es) + es * k2));
  else lat = std::atan((std::tan(l) * std::cos(xl) - r.ca * std::sin(xl)) / ((1.0 - es) * r.sa));
  lon = vm::LONRZ0(xl - r.p21 * l + r.lonterm);
  return 0;
}

int Som::forward(double lon, double lat, double& x, double& y) const { return SOMFWD(*this, lon, lat, x, y); }
int Som::inverse(double x, double y, double& lon, double& lat) const { return SOMINV(*this, x, y, lon, lat); }

}  // namespace
}  // namespace gctp

void vm::PRJSOM(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Som r;
  if ((status = gctp::SOMINI(parm, r)) != 0) return;
  if (!further::finite(in[0], in[1])) {
    status = further::kNoPoint;
    return;
  }
  status = further::run(r, flag, in, out);
}

int vm::SOMINI(gctp::Parms parm, std::unique_ptr<gctp::Core>& record) {
  auto r = std::make_unique<gctp::Som>();
  if (const int status = gctp::SOMINI(parm, *r); status != 0) return status;
  record = std::move(r);
  return 0;
}

int vm::SOMFWD(const gctp::Core& record, gctp::InPair in, gctp::OutPair out) {
  if (!gctp::further::finite(in[0], in[1])) return gctp::further::kNoPoint;
  return gctp::further::run(record, 0, in, out);
}

int vm::SOMINV(const gctp::Core& record, gctp::InPair in, gctp::OutPair out) {
  if (!gctp::further::finite(in[0], in[1])) return gctp::further::kNoPoint;
  return gctp::further::run(record, 1, in, out);
}

bool vm::SOMSER(const gctp::Core& record, double& fb, double& fa2, double& fa4, double& fc1, double& fc3,
                const double& deg) {
  const auto* r = dynamic_cast<const gctp::Som*>(&record);
  if (r == nullptr) return false;
  gctp::SOMSER(*r, fb, fa2, fa4, fc1, fc3, deg);
  return true;
}

namespace gctp {
namespace {

void prompts_som(Prompts& r) {
  if (r.slot(3) == 0.0) r.slot(3) = 1.0;
  if (r.slot(4) == 0.0) r.slot(4) = 1.0;
  int vehicle = 0;
  if (!r.choice_int("LANDSAT vehicle ID (1,2,3,4,5)", static_cast<int>(r.slot(3)), vehicle)) return;
  if (vehicle < 1 || vehicle > 5) {
    vm::MESINT(vehicle);
    r.error("%1% is an illegal vehicle ID.");
    return;
  }
  r.slot(3) = vehicle;
  const bool late = vehicle >= 4;
  int path = 0;
  if (!r.choice_int(late ? "Orbital path number (1-233)" : "Orbital path number (1-251)", static_cast<int>(r.slot(4)),
                    path))
    return;
  if (path < 1 || path > (late ? 233 : 251)) {
    vm::MESINT(path);
    r.error("Path %1% is out of range.");
    return;
  }
  r.slot(4) = path;
}

}  // namespace

extern const ProjectionInfo kSpaceObliqueMercator{.code = 39,
                                                  .keyword = "SPACE_OBLIQUE_MERCA",
                                                  .title = "Space oblique Mercator",
                                                  .slots = slot_bits({1, 2, 3, 4, 7, 8}),
                                                  .prompts = &prompts_som,
                                                  .further = &vm::PRJSOM};

}  // namespace gctp
