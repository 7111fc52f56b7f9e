// Unit factors, packed degrees-minutes-seconds, longitude reduction and the series and iterations
// of ellipsoidal projection shared by the package. The formulas are the published ones for these
// quantities: meridian distance, m, t, q and the latitude iterations.
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "gctp/gctp.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

constexpr DefaultFigure kClarke1866{6378206.4,
                                    0.08227185422300323,
                                    0.006768657997291094,
                                    0.998305681878434,
                                    0.002542555507651308,
                                    2.698084527466011e-06,
                                    3.53308873963553e-09,
                                    6370997.0};

DefaultFigure g_figure = kClarke1866;

constexpr double kPi = std::numbers::pi;
// Every latitude iteration gives up after this many passes.
constexpr int kMaxPasses = 15;

}  // namespace

DefaultFigure& default_figure() { return g_figure; }
void reset_default_figure() { g_figure = kClarke1866; }

}  // namespace gctp

namespace vm {

namespace {
// Row/column of a unit code in the factor table, or -1 when illegal.
int unit_index(int code, double factor) {
  if (code >= 0 && code <= 4) return code;
  if (code == 7 && factor > 0.0) return 5;
  return -1;
}
}  // namespace

void UNTFZ0(const int& inunit, const double& infac, const int& iounit, const double& iofac, double& factor,
            int& status) {
  constexpr double kFtM = 0.30480060960121919;
  constexpr double kMFt = 3.2808333333333328;
  // source row, target column: 0 radians, 1 feet, 2 meters, 3 seconds,
  // 4 degrees, 5 = code 7.
  std::array<std::array<double, 6>, 6> table{{
      {1.0, 0.0, 0.0, 206264.80624709631, 57.295779513082309, 0.0},
      {0.0, 1.0, kFtM, 0.0, 0.0, 0.0},
      {0.0, kMFt, 1.0, 0.0, 0.0, 0.0},
      {4.8481368110953598e-06, 0.0, 0.0, 1.0, 0.00027777777777777778, 0.0},
      {0.017453292519943299, 0.0, 0.0, 3600.0, 1.0, 0.0},
      {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
  }};
  const int i = unit_index(inunit, infac);
  const int o = unit_index(iounit, iofac);
  if (i == 5 || o == 5) {
    const double src = i == 5 ? infac : 1.0;
    const double tgt = o == 5 ? iofac : 1.0;
    table[1][5] = kFtM * tgt;
    table[2][5] = tgt;
    table[5][1] = kMFt / src;
    table[5][2] = 1.0 / src;
    table[5][5] = tgt / src;
  }
  if (i < 0 || o < 0) {
    MESRTN("UNTFZ0");
    INFORM("Illegal source or target unit codes.");
    MESINT(inunit);
    MESRTN("UNTFZ0");
    INFORM("Source unit code: %1%.");
    MESINT(iounit);
    MESRTN("UNTFZ0");
    NONFTL("Target unit code: %1%.");
    status = 11;
    return;
  }
  factor = table[static_cast<std::size_t>(i)][static_cast<std::size_t>(o)];
  if (factor == 0.0) {
    MESRTN("UNTFZ0");
    INFORM("Inconsistant unit codes.");
    MESINT(inunit);
    MESRTN("UNTFZ0");
    INFORM("Source code: %1%.");
    MESINT(iounit);
    MESRTN("UNTFZ0");
    NONFTL("Target code: %1%.");
    status = 12;
    return;
  }
  status = 0;
}

void CNVUZ0(const double& value, const int& inunit, const double& infac, double& out, const int& iounit,
            const double& iofac, int& status) {
  status = 0;
  if (inunit == iounit && infac == iofac) {
    out = value;
    return;
  }
  double v = value;
  int src = inunit;
  if (src == gctp::kPackedDms) {
    v = PAKSZ0(value, status);
    if (status != 0) return;
    src = gctp::kSeconds;
  }
  const int tgt = iounit == gctp::kPackedDms ? gctp::kSeconds : iounit;
  double factor = 0.0;
  UNTFZ0(src, infac, tgt, iofac, factor, status);
  if (status != 0) return;
  v *= factor;
  if (iounit == gctp::kPackedDms) {
    v = SPAKZ0(v, status);
    if (status != 0) return;
  }
  out = v;
}

double PAKSZ0(const double& dms, int& status) {
  status = 0;
  const double sign = dms < 0.0 ? -1.0 : 1.0;
  const double mag = std::fabs(dms);
  const double deg = std::trunc(mag / 10000.0);
  const double rest = mag - deg * 10000.0;
  const double min = std::trunc(rest / 100.0);
  const double sec = rest - min * 100.0;
  // A NaN compares false everywhere: test for the good range instead.
  if (!(deg <= 360.0 && min <= 60.0 && sec <= 60.0)) {
    MESDBL(dms, 3);
    MESRTN("PAKSZ0");
    NONFTL("Illegal packed DMS field: %1%.");
    status = 10;
    return 0.0;
  }
  return sign * (3600.0 * deg + 60.0 * min + sec);
}

double SPAKZ0(const double& seconds, int& status) {
  status = 0;
  const double sign = seconds < 0.0 ? -1.0 : 1.0;
  const double mag = std::fabs(seconds);
  const double deg = std::trunc(mag / 3600.0);
  if (!(deg <= 360.0)) {
    MESDBL(seconds, 3);
    MESRTN("SPAKZ0");
    NONFTL("Angle value of %1% is greater than 360 degrees.");
    status = 13;
    return 0.0;
  }
  const double min = std::trunc((mag - 3600.0 * deg) / 60.0);
  const double sec = mag - 3600.0 * deg - 60.0 * min;
  return sign * (10000.0 * deg + 100.0 * min + sec);
}

void DMSTZ0(const double& angle, const int& unit, FStr text, int& status) {
  status = 0;
  const char sign = angle < 0.0 ? '-' : ' ';
  double secs = 0.0;
  const double mag = std::fabs(angle);
  CNVUZ0(mag, unit, 0.0, secs, gctp::kSeconds, 0.0, status);
  if (status != 0) return;
  // Whole ten-thousandths of a second. The remainder modulo 0.0001 is taken
  // on the scaled value: 0.0001 has no exact binary form, so a remainder
  // taken in seconds would turn 15.5 seconds into 15.4999.
  const double units = std::floor(secs * 10000.0 + 1.0e-6);
  const double whole = std::floor(units / 10000.0);
  const long w = static_cast<long>(whole);
  const long deg = w / 3600, min = (w % 3600) / 60, sec = w % 60;
  const double frac = (units - whole * 10000.0) / 10000.0;
  char fbuf[16];
  std::snprintf(fbuf, sizeof fbuf, "%6.4f", frac);  // "0.dddd"; Fortran's F5.4 drops the zero
  const char* f = fbuf[0] == '0' ? fbuf + 1 : fbuf;
  char buf[64];
  std::snprintf(buf, sizeof buf, " %c%03ld %02ld %02ld%5.5s", sign, deg, min, sec, f);
  text.assign(buf);
}

double LONRZ0(const double& lon) {
  // The limit is the single-precision 31.4 of the original package.
  if (std::fabs(lon) > 31.399999618530273) return 2.0 * gctp::kPi;
  double x = lon;
  while (std::fabs(x) > gctp::kPi) x -= std::copysign(2.0 * gctp::kPi, x);
  return x;
}

double ASNCZ0(const double& value) {
  if (std::fabs(value) > 1.0) return std::asin(std::copysign(1.0, value));
  return std::asin(value);
}

double MDC0Z0(const double& es) { return 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es)); }
double MDC1Z0(const double& es) { return 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es)); }
double MDC2Z0(const double& es) { return 0.05859375 * es * es * (1.0 + 0.75 * es); }
double MDC3Z0(const double& es) { return es * es * es * (0.0113932291666667); }

double MDISZ0(const double& e0, const double& e1, const double& e2, const double& e3, const double& phi) {
  return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi) - e3 * std::sin(6.0 * phi);
}

double MFNCZ0(const double& e, const double& sinphi, const double& cosphi) {
  const double con = e * sinphi;
  return cosphi / std::sqrt(1.0 - con * con);
}

double TFNCZ0(const double& e, const double& phi, const double& sinphi) {
  const double con = e * sinphi;
  const double com = 0.5 * e;
  return std::tan(0.5 * (0.5 * gctp::kPi - phi)) / std::pow((1.0 - con) / (1.0 + con), com);
}

double QFNCZ0(const double& e, const double& sinphi, const double& cosphi) {
  (void)cosphi;
  if (e < 1.0e-7) return 2.0 * sinphi;
  const double con = e * sinphi;
  return (1.0 - e * e) * (sinphi / (1.0 - con * con) - (0.5 / e) * std::log((1.0 - con) / (1.0 + con)));
}

double ECFRZ0(const double& e) { return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)); }

double LATQZ0(const double& e, const double& q, int& status) {
  status = 0;
  double phi = ASNCZ0(0.5 * q);
  if (e < 1.0e-7) return phi;
  const double start = phi;
  const double es = e * e;
  for (int pass = 0; pass < gctp::kMaxPasses; ++pass) {
    const double sinphi = std::sin(phi);
    const double cosphi = std::cos(phi);
    const double con = e * sinphi;
    const double w = 1.0 - con * con;
    const double dphi =
        w * w / (2.0 * cosphi) * (q / (1.0 - es) - sinphi / w + 0.5 / e * std::log((1.0 - con) / (1.0 + con)));
    if (!std::isfinite(dphi)) break;
    phi += dphi;
    if (std::fabs(dphi) <= 1.0e-10) return phi;
  }
  status = 21;
  return start;
}

double LATTZ0(const double& e, const double& t, int& status) {
  status = 0;
  const double eccnth = 0.5 * e;
  double phi = 0.5 * gctp::kPi - 2.0 * std::atan(t);
  for (int pass = 0; pass < gctp::kMaxPasses; ++pass) {
    const double con = e * std::sin(phi);
    const double dphi = 0.5 * gctp::kPi - 2.0 * std::atan(t * std::pow((1.0 - con) / (1.0 + con), eccnth)) - phi;
    if (!std::isfinite(dphi)) break;
    phi += dphi;
    if (std::fabs(dphi) <= 1.0e-10) return phi;
  }
  status = 22;
  return 0.0;
}

double LATMZ0(const double& ml, const double& e0, const double& e1, const double& e2, const double& e3, int& status) {
  status = 0;
  double phi = ml;
  for (int pass = 0; pass < gctp::kMaxPasses; ++pass) {
    const double dphi =
        (ml + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi) + e3 * std::sin(6.0 * phi)) / e0 - phi;
    if (!std::isfinite(dphi)) break;
    phi += dphi;
    if (std::fabs(dphi) <= 1.0e-11) return phi;
  }
  status = 23;
  return 0.0;
}

double LATPZ0(const double& es, const double& e0, const double& e1, const double& e2, const double& e3, const double& a,
              const double& b, double& c, int& status) {
  status = 0;
  double phi = a;
  for (int pass = 0; pass < gctp::kMaxPasses; ++pass) {
    const double sinphi = std::sin(phi);
    const double tanphi = std::tan(phi);
    c = tanphi * std::sqrt(1.0 - es * sinphi * sinphi);
    const double sin2ph = std::sin(2.0 * phi);
    const double ml = MDISZ0(e0, e1, e2, e3, phi);
    const double mlp =
        e0 - 2.0 * e1 * std::cos(2.0 * phi) + 4.0 * e2 * std::cos(4.0 * phi) - 6.0 * e3 * std::cos(6.0 * phi);
    const double con1 = 2.0 * ml + c * (ml * ml + b) - 2.0 * a * (c * ml + 1.0);
    const double con2 =
        es * sin2ph * (ml * ml + b - 2.0 * a * ml) / (2.0 * c) + 2.0 * (a - ml) * (c * mlp - 2.0 / sin2ph) - 2.0 * mlp;
    const double dphi = con1 / con2;
    if (!std::isfinite(dphi)) break;
    phi += dphi;
    if (std::fabs(dphi) <= 1.0e-11) return phi;
  }
  status = 24;
  return 0.0;
}

}  // namespace vm
