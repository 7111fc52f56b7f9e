// The extended projection dispatcher, the figure setup and its axes table,
// and the numerical helpers the extended projections share.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "extended.hpp"
#include "gctp/projection.hpp"

namespace egctp {

namespace {

constexpr double kPi = std::numbers::pi;

struct Axes {
  double a, b;
};
constexpr std::array<Axes, 28> kAxes{
    {{6378206.4, 6356583.8},       {6378249.145, 6356514.86955}, {6377397.155, 6356078.96284},
     {6378157.5, 6356772.2},       {6378388.0, 6356911.94613},   {6378135.0, 6356750.519915},
     {6377276.3452, 6356075.4133}, {6378145.0, 6356759.769356},  {6378137.0, 6356752.31414},
     {6377563.396, 6356256.91},    {6377304.063, 6356103.039},   {6377341.89, 6356036.143},
     {6376896.0, 6355834.8467},    {6378155.0, 6356773.3205},    {6378160.0, 6356774.719},
     {6378245.0, 6356863.0188},    {6378270.0, 6356794.343479},  {6378166.0, 6356784.283666},
     {6378150.0, 6356768.337303},  {6370997.0, 6370997.0},       {6378206.4, 6356583.8},
     {6378206.4, 6356583.8},       {6378166.0, 6356784.28},      {6378150.0, 6356768.33},
     {6378200.0, 6356818.17},      {6378155.0, 6356773.32},      {6378160.0, 6356774.72},
     {6378137.0, 6356753.39}}};  // WGS84 as the table holds it, not a (1 - f)

bool extended_code(int code) { return code >= 22 && code <= 37; }
bool unit_ok(int code, int unit) { return code == 21 ? unit == 0 : (unit == 1 || unit == 2 || unit == 7); }

// The record of the last initialisation of any caller.
std::unique_ptr<gctp::Core>& current() {
  static std::unique_ptr<gctp::Core> r;
  return r;
}

}  // namespace

constinit Compro compro;

const Extended* extended(int code) {
  if (!extended_code(code)) return nullptr;
  const gctp::ProjectionInfo* p = gctp::projection(code);
  return p ? p->extended : nullptr;
}

// Code 21, the geographic longitude and latitude in radians that the
// extended routines take and give.
extern const gctp::ProjectionInfo kExtendedGeographic{
    .code = 21, .keyword = "", .title = "Geographic (radians)", .slots = 0};

}  // namespace egctp

int egctp::init_record(int code, const int& incode, const int&, gctp::Parms parm, std::unique_ptr<gctp::Core>& record) {
  const Extended* p = extended(code);
  if (p == nullptr) return 0;
  const gctp::Setup setup{parm, incode == 21 ? gctp::Dir::Forward : gctp::Dir::Inverse, "EGTRAN"};
  std::unique_ptr<gctp::Core> fresh;
  if (p->make(setup, fresh) != 0) return 0;
  record = std::move(fresh);
  return 1;
}

int egctp::forward_record(const gctp::Core& record, const double& lon, const double& lat, double& x, double& y,
                          int& arc) {
  const auto* p = dynamic_cast<const Projection*>(&record);
  if (p == nullptr) return 0;
  return p->forward_arc(lon, lat, x, y, arc) == 0 ? 1 : 0;
}

int egctp::inverse_record(const gctp::Core& record, const double& x, const double& y, double& lon, double& lat) {
  return record.inverse(x, y, lon, lat) == 0 ? 1 : 0;
}

int vm::ECHKSU(const int& incode, const int& inunit, const int& iocode, const int& iounit) {
  using namespace egctp;
  int status = 0;
  if (!unit_ok(incode, inunit)) status = 3;
  if (!unit_ok(iocode, iounit)) status = 4;
  if (status != 0) return status;
  if (incode == 21 && iocode == 21) return 0;
  if (incode == 21 && !extended_code(iocode)) return 2;
  if (incode != 21 && !extended_code(incode)) return 1;
  return 0;
}

int vm::ESPHER(const int& code, gctp::Parms parm) {
  using namespace egctp;
  Compro& c = compro;
  double a = 0, b = 0;
  bool sphere = false;
  // A figure in the slots: slot 2 at least 1 the semi-minor axis, from 0 to
  // below 1 the squared eccentricity. Slots that give no real figure (a
  // negative eccentricity squared, b above a, values that are no numbers)
  // leave the code's row of the table to decide.
  if (parm[0] > 0.0 && code != 19 && std::isfinite(parm[0])) {
    const double s2 = parm[1];
    const double bb = s2 >= 1.0 ? s2 : (s2 >= 0.0 ? parm[0] * std::sqrt(1.0 - s2) : -1.0);
    if (bb > 0.0 && bb <= parm[0]) {
      a = parm[0];
      b = bb;
    }
  }
  if (a == 0.0) {
    // A code without a row takes Clarke 1866, row 0.
    const int row = std::abs(code) <= 27 ? std::abs(code) : 0;
    if (row == 19) {
      sphere = true;
      a = 6370997.0;
    } else {
      a = kAxes[static_cast<std::size_t>(row)].a;
      b = kAxes[static_cast<std::size_t>(row)].b;
    }
  }
  c.a = a;
  if (sphere) {
    c.es = c.e = c.e_half = c.c2 = c.c4 = c.c6 = c.c8 = 0.0;
    c.ellipsoid = 0;
  } else {
    const double es = (a * a - b * b) / (a * a);
    const double e4 = es * es, e6 = e4 * es, e8 = e6 * es;
    c.es = es;
    c.e = std::sqrt(es);
    c.e_half = c.e / 2.0;
    c.c2 = es / 2.0 + 0.20833333 * e4 + 0.083333 * e6 + 0.0361 * e8;
    c.c4 = 0.14583333 * e4 + 0.120833 * e6 + 0.0704 * e8;
    c.c6 = 0.05833 * e6 + 0.072 * e8;
    c.c8 = 0.027 * e8;
    c.ellipsoid = 1;
  }
  c.spheroid = code;
  return 1;
}

void vm::EGTRAN(int& sw, gctp::InPair in, const int& incode, const int& inzone, gctp::Parms inparm, const int& inunit,
                const int& insph, gctp::OutPair out, const int& iocode, const int& iozone, gctp::Parms ioparm,
                const int& iounit, const int& iosph, int& status) {
  using namespace egctp;
  status = ECHKSU(incode, inunit, iocode, iounit);
  if (status != 0) return;
  Compro& c = compro;
  ESPHER(insph, inparm);
  bool changed = false;
  if (incode == 21 && iosph != c.spheroid) {
    ESPHER(iosph, ioparm);
    changed = true;
  } else if (iocode == 21 && insph != c.spheroid) {
    ESPHER(insph, inparm);
    changed = true;
  }
  const int zone_in = std::abs(inzone);
  if (incode == 21 && iocode == 21) {
    out[0] = in[0];
    out[1] = in[1];
    return;
  }
  const bool fwd = incode == 21;
  const int code = fwd ? iocode : incode;
  const int zone = fwd ? iozone : zone_in;
  const gctp::Parms parm = fwd ? ioparm : inparm;
  const Extended& p = *extended(code);
  // The record belongs to the last initialisation of any caller: a code,
  // zone, direction or figure other than the one last initialised, a switch
  // word other than the zone or a second figure setup initialises again.
  const int dir = fwd ? 1 : 2;
  if (code != c.last_code || zone != c.last_zone || dir != c.last_dir || sw != zone || changed || c.a != c.last_a ||
      c.es != c.last_es) {
    std::unique_ptr<gctp::Core> fresh;
    const gctp::Setup setup{parm, fwd ? gctp::Dir::Forward : gctp::Dir::Inverse, "EGTRAN"};
    if (p.make(setup, fresh) != 0) {
      c.last_code = 0;
      c.last_zone = 0;
      c.last_dir = 0;
      status = 12;
      return;
    }
    current() = std::move(fresh);
    c.last_code = code;
    c.last_zone = zone;
    c.last_dir = dir;
    c.last_a = c.a;
    c.last_es = c.es;
    sw = zone;
  }
  const double a = in[0], b = in[1];
  if (!(std::isfinite(a) && std::isfinite(b))) {
    status = 11;
    return;
  }
  double x = 0, y = 0;
  int arc = 1;
  int ok = 0;
  const Projection& record = static_cast<const Projection&>(*current());
  if (fwd) ok = record.forward_arc(a, b, x, y, arc) == 0 ? 1 : 0;
  else ok = record.inverse(a, b, x, y) == 0 ? 1 : 0;
  if (ok == 1 && !fwd) x = REDANG(x);
  if (ok != 1 || !(std::isfinite(x) && std::isfinite(y))) {
    status = 11;
    return;
  }
  out[0] = x;
  out[1] = y;
  if (arc == 2) status = 50;
}

double vm::REDANG(const double& angle) {
  double x = angle;
  if (!std::isfinite(x)) return x;
  if (std::fabs(x) > 64.0 * egctp::kPi) x = std::remainder(x, 2.0 * egctp::kPi);
  while (std::fabs(x) > egctp::kPi) x += x > egctp::kPi ? -2.0 * egctp::kPi : 2.0 * egctp::kPi;
  return x;
}

double vm::BT0(const double& phi) {
  const double e = egctp::compro.e, s = std::sin(phi);
  return std::sqrt(((1.0 - s) / (1.0 + s)) * std::pow((1.0 + e * s) / (1.0 - e * s), e));
}

double vm::PHIOFT(const double& t) {
  const egctp::Compro& c = egctp::compro;
  const double chi = egctp::kPi / 2.0 - 2.0 * std::atan(t);
  return chi + c.c2 * std::sin(2.0 * chi) + c.c4 * std::sin(4.0 * chi) + c.c6 * std::sin(6.0 * chi) +
         c.c8 * std::sin(8.0 * chi);
}

double vm::QAUTHL(const double& phi) {
  const egctp::Compro& c = egctp::compro;
  const double s = std::sin(phi), e = c.e, es = c.es;
  // The sphere's limit of the formula, which divides by e.
  if (e < 1.0e-7) return 2.0 * s;
  return (1.0 - es) * (s / (1.0 - es * s * s) - (1.0 / (2.0 * e)) * std::log((1.0 - e * s) / (1.0 + e * s)));
}

double vm::COMBET(const double& qp, const double& phi) {
  const double r = std::clamp(QAUTHL(phi) / qp, -1.0, 1.0);
  return std::atan2(r, std::sqrt(1.0 - r * r));
}

double vm::PHIAUT(const double& beta) {
  const double es = egctp::compro.es;
  return beta + es * ((0.333333333333 + es * (0.172222222222 + 0.102579365079 * es)) * std::sin(2.0 * beta) +
                      es * (0.0638888888889 + 0.0664021164021 * es) * std::sin(4.0 * beta) +
                      0.0167768959436 * es * es * std::sin(6.0 * beta));
}

double vm::EGCDIS(const double& lon1, const double& lat1, const double& lon2, const double& lat2) {
  const double cd = std::cos(lon2 - lon1) * std::cos(lat2) * std::cos(lat1) + std::sin(lat2) * std::sin(lat1);
  if (1.0 - cd * cd <= 0.0) return 0.0;
  return std::atan2(std::sqrt(1.0 - cd * cd), cd);
}

int vm::TRIPLN(const double& s1, const double& s2, const double& s3, const double&, double& a1, double& a2,
               double& a3) {
  const double h = (s1 + s2 + s3) / 2.0;
  std::array<double, 3> d{h - s1, h - s2, h - s3}, ang{};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t i = (k + 1) % 3, j = (k + 2) % 3;
    const double x = d[k] > 0.0 ? d[i] * d[j] / (d[k] * h) : 0.0;
    if (!(d[k] > 0.0 && x > 0.0)) {
      a1 = a2 = a3 = 0.0;
      return 0;
    }
    ang[k] = 2.0 * std::atan(std::sqrt(x));
  }
  a1 = ang[0];
  a2 = ang[1];
  a3 = ang[2];
  return 1;
}

int vm::TRISPH(const double& s1, const double& s2, const double& s3, const double& tol, double& a1, double& a2,
               double& a3) {
  const std::array<double, 3> s{s1, s2, s3};
  const double h = (s1 + s2 + s3) / 2.0;
  std::array<double, 3> d{s1 - h, s2 - h, s3 - h}, ang{};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t i = (k + 1) % 3, j = (k + 2) % 3;
    const double x = std::sin(d[i]) * std::sin(d[j]) / (std::sin(s[i]) * std::sin(s[j]));
    if (!(tol <= x && tol <= 1.0 - x)) {
      a1 = a2 = a3 = 0.0;
      return 0;
    }
    ang[k] = 2.0 * std::atan(std::sqrt(x) / std::sqrt(1.0 - x));
  }
  a1 = ang[0];
  a2 = ang[1];
  a3 = ang[2];
  return 1;
}

double vm::ACOSCL(const double& x) {
  const double m = std::min(std::fabs(x), 1.0);
  return std::atan2(std::sqrt(1.0 - m * m), x);
}

double vm::ASINCL(const double& x) {
  const double m = std::min(std::fabs(x), 1.0);
  return std::atan2(x, std::sqrt(1.0 - m * m));
}
