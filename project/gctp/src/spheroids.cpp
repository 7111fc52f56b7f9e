// The spheroid table of the transformation driver and the setting that
// completes a side's parameters from it (and rewrites the package's default
// figure for codes 0 and below).
#include <array>
#include <cmath>
#include <cstdlib>

#include "gctp/gctp.hpp"

namespace {

struct Axes {
  double a, b;
};

// Codes 0 to 27.
constexpr std::array<Axes, 28> kSpheroids{{
    {6378206.4, 6356583.8},           // CLARKE1866
    {6378249.145, 6356514.86955},     // CLARKE1880
    {6377397.155, 6356078.96284},     // BESSEL
    {6378157.5, 6356772.2},           // INTERNATIONAL1967
    {6378388.0, 6356911.94613},       // INTERNATIONAL1909
    {6378135.0, 6356750.519915},      // WGS1972
    {6377276.3452, 6356075.4133},     // EVEREST
    {6378145.0, 6356759.769356},      // WGS1966
    {6378137.0, 6356752.31414},       // GRS1980
    {6377563.396, 6356256.91},        // AIRY
    {6377304.063, 6356103.039},       // MODIFIEDEVEREST
    {6377340.189, 6356034.44793853},  // MODAIRY
    {6376896.0, 6355834.8467},        // WALBECK
    {6378155.0, 6356773.3205},        // SOUTHEASTASIA
    {6378160.0, 6356774.719},         // AUSTRALIANNATIONAL
    {6378245.0, 6356863.0188},        // KRASOVSKY
    {6378270.0, 6356794.343479},      // HOUGH
    {6378166.0, 6356784.283666},      // MERCURY1960
    {6378150.0, 6356768.337303},      // MERCURY1968
    {6370997.0, 6370997.0},           // SPHERE
    {6378206.4, 6356583.8},           // SPHERE=VOLUME
    {6378206.4, 6356583.8},           // SPHERE=RADIUS
    {6378166.0, 6356784.28},          // FISCHER1960
    {6378150.0, 6356768.33},          // FISCHER1968
    {6378200.0, 6356818.17},          // HELMERT1906
    {6378155.0, 6356773.32},          // MODIFIEDFISCHER1960
    {6378160.0, 6356774.72},          // SOUTHAMERICAN1969
    // WGS84 as the package's table has always held it: b is 6356753.39,
    // not the 6356752.3142 of a (1 - f) with 1/f = 298.257223563; stored
    // coordinates were computed with this figure.
    {6378137.0, 6356753.39},  // WGS84
}};

}  // namespace

void vm::SPHDZ0(int& code, const int& system, std::span<double, 15> parm) {
  (void)system;  // not used
  if (code >= 0 && parm[0] != 0.0) return;
  int k = std::abs(code);
  if (k > 27) {
    k = 0;
    code = 0;
  }
  const Axes& s = kSpheroids[static_cast<std::size_t>(k)];
  const double es = (s.a * s.a - s.b * s.b) / (s.a * s.a);
  if (code <= 0) {
    gctp::DefaultFigure& f = gctp::default_figure();
    f.a = s.a;
    f.e = std::sqrt(es);
    f.es = es;
    f.e0 = MDC0Z0(es);
    f.e1 = MDC1Z0(es);
    f.e2 = MDC2Z0(es);
    f.e3 = MDC3Z0(es);
    f.radius = es == 0.0 ? s.a : 6370997.0;
  }
  parm[0] = s.a;
  parm[1] = es;
}
