// Two-point equidistant on the sphere.
// Formulas: An Album of Map Projections (1989), the two-point equidistant projection.
#include <algorithm>
#include <array>
#include <utility>

#include "extended.hpp"

namespace egctp {
namespace {

struct C2poin {
  double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0, dl = 0, z0 = 0, ang_a = 0, ang_b = 0;
  double sin_a = 0, cos_a = 0, sin_b = 0, cos_b = 0;
  double a2z = 0, z02 = 0, z02x4 = 0, z02x2 = 0, z04 = 0, half = 0, mhalf = 0, sdcc = 0, cs_ab = 0, cs_ba = 0;
};

// The angles opposite the first two sides of a spherical triangle that is
// thin (a point near the base great circle, which the triangle test with its
// tolerance refuses although the point is sound); false when the sides form
// no triangle at all.
bool thin_triangle(double s1, double s2, double s3, double& a1, double& a2) {
  const double h = (s1 + s2 + s3) / 2.0;
  const auto half = [&](double si, double sj) {
    const double x = std::sin(h - si) * std::sin(h - sj) / (std::sin(si) * std::sin(sj));
    return std::clamp(x, 0.0, 1.0);
  };
  constexpr double kSlack = 1.0e-9;
  if (h - s1 < -kSlack || h - s2 < -kSlack || h - s3 < -kSlack) return false;
  const double x1 = half(s2, s3), x2 = half(s3, s1);
  if (!(std::isfinite(x1) && std::isfinite(x2))) return false;
  a1 = 2.0 * std::asin(std::sqrt(x1));
  a2 = 2.0 * std::asin(std::sqrt(x2));
  return true;
}

}  // namespace
}  // namespace egctp

namespace vm {

int I2POIN(const gctp::Setup& setup, egctp::C2poin& rec) {
  const gctp::Parms p = setup.parm;
  using namespace egctp;
  const double a = compro.a;
  C2poin r;
  r.lon_a = p[2];
  r.lat_a = p[3];
  r.lon_b = p[4];
  r.lat_b = p[5];
  if (!(r.lon_b > r.lon_a)) return fail_init("I2POIN", "Base point A must be west of basepoint B");
  r.sin_a = std::sin(r.lat_a);
  r.cos_a = std::cos(r.lat_a);
  r.sin_b = std::sin(r.lat_b);
  r.cos_b = std::cos(r.lat_b);
  r.dl = REDANG(r.lon_b - r.lon_a);
  r.z0 = ACOSCL(r.cos_b * r.cos_a * std::cos(r.dl) + r.sin_b * r.sin_a);
  r.ang_a = ACOSCL((r.sin_b - r.sin_a * std::cos(r.z0)) / (r.cos_a * std::sin(r.z0)));
  // The full turn as the published routine writes it, 6.2831852, a little
  // short of 2 pi.
  r.ang_b = 6.2831852 - ACOSCL((r.sin_a - r.sin_b * std::cos(r.z0)) / (r.cos_b * std::sin(r.z0)));
  // Coincident or antipodal base points fix no great circle.
  if (!(r.z0 > 1.0e-10 && kPi - r.z0 > 1.0e-10 && std::isfinite(r.ang_a) && std::isfinite(r.ang_b)))
    return fail_init("I2POIN", "Base point A must be west of basepoint B");
  r.a2z = a / (2.0 * r.z0);
  r.z02 = r.z0 * r.z0;
  r.z02x4 = 4.0 * r.z02;
  r.z02x2 = 2.0 * r.z02;
  r.z04 = r.z02 * r.z02;
  r.half = a * r.z0 / 2.0;
  r.mhalf = -a * r.z0 / 2.0;
  r.sdcc = std::sin(r.dl) * r.cos_b * r.cos_a;
  r.cs_ab = r.cos_a * r.sin_b;
  r.cs_ba = r.cos_b * r.sin_a;
  rec = r;
  return 1;
}

int F2POIN(const egctp::C2poin& rec, const double& lon, const double& phi, double& x, double& y, int& arc) {
  using namespace egctp;
  const C2poin& r = rec;
  const double za = ACOSCL(r.cos_a * std::cos(phi) * std::cos(REDANG(lon - r.lon_a)) + r.sin_a * std::sin(phi));
  const double zb = ACOSCL(r.cos_b * std::cos(phi) * std::cos(REDANG(lon - r.lon_b)) + r.sin_b * std::sin(phi));
  const double xx = (za * za - zb * zb) * r.a2z;
  const double s = xx >= r.half ? za - zb : xx <= r.mhalf ? zb - za : za + zb;
  double yy = 0;
  if (!(std::fabs(s - r.z0) < 1.0e-6)) {
    const double t = r.z02 - za * za + zb * zb;
    const double q = r.z02x4 * zb * zb - t * t;
    if (q < 0.0) return 0;
    yy = std::sqrt(q) * r.a2z;
    const double side =
        (r.cs_ba * std::sin(REDANG(lon - r.lon_b)) - r.cs_ab * std::sin(REDANG(lon - r.lon_a))) * std::cos(phi) +
        r.sdcc * std::sin(phi);
    if (side < 0.0) yy = -yy;
  }
  arc = 1;
  if (std::fabs(r.z0 + zb + za - 2.0 * kPi) <= 1.0e-6) {
    arc = 2;
    yy = std::fabs(yy);
  }
  x = xx;
  y = yy;
  return 1;
}

int F2POIN_plain(const egctp::C2poin& rec, const double& lon, const double& phi, double& x, double& y) {
  int arc = 1;
  return F2POIN(rec, lon, phi, x, y, arc);
}

int R2POIN(const egctp::C2poin& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const C2poin& r = rec;
  const double a = compro.a;
  const double xx = x * 2.0 * r.z0 / a, yy = y * 2.0 * r.z0 / a;
  const double zb2 = (yy * yy - (r.z02x2 - xx) * xx + r.z04) / r.z02x4;
  const double za2 = zb2 + xx;
  if (!(zb2 >= 0.0 && za2 >= 0.0)) return 0;
  const double za = std::sqrt(za2), zb = std::sqrt(zb2);
  double at_b = 0, at_a = 0, at_c = 0;
  if (TRISPH(za, zb, r.z0, 0.0001, at_b, at_a, at_c) != 1 && !thin_triangle(za, zb, r.z0, at_b, at_a)) return 0;
  double az_a = 0, az_b = 0;
  if (yy > 0.0) {
    az_a = REDANG(r.ang_a - at_a);
    az_b = REDANG(at_b + r.ang_b);
  } else {
    az_a = REDANG(r.ang_a + at_a);
    az_b = REDANG(r.ang_b - at_b);
  }
  const double cola = ACOSCL(std::cos(za) * r.sin_a + std::sin(za) * r.cos_a * std::cos(az_a));
  const double colb = ACOSCL(std::cos(zb) * r.sin_b + std::sin(zb) * r.cos_b * std::cos(az_b));
  if (colb - cola > 0.0001) return 0;
  const double phi = kHalfPi - (cola + colb) / 2.0;
  const double da = std::fabs(ACOSCL((std::cos(za) - r.sin_a * std::sin(phi)) / (r.cos_a * std::cos(phi))));
  const double db = std::fabs(ACOSCL((std::cos(zb) - r.sin_b * std::sin(phi)) / (r.cos_b * std::cos(phi))));
  const std::array<double, 2> ca{REDANG(r.lon_a - da), REDANG(r.lon_a + da)};
  const std::array<double, 2> cb{REDANG(r.lon_b - db), REDANG(r.lon_b + db)};
  double best = 1e32, sum = 0;
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
    double va = ca[static_cast<std::size_t>(i)], vb = cb[static_cast<std::size_t>(j)];
    double diff = std::fabs(va - vb);
    if (std::fabs(diff - 2.0 * kPi) < 0.0001 && std::fabs(std::fabs(va) - kPi) < 0.0001 &&
        std::fabs(std::fabs(vb) - kPi) < 0.0001) {
      vb = -vb;
      diff -= 2.0 * kPi;
    }
    if (std::fabs(diff) < best) {
      best = std::fabs(diff);
      sum = va + vb;
    }
  }
  lon = sum / 2.0;
  lat = phi;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_two_point(gctp::Prompts& r) {
  r.PRMDMS("Longitude of point A", 3);
  r.PRMDMS("Latitude of point A", 4);
  r.PRMDMS("Longitude of point B", 5);
  r.PRMDMS("Latitude of point B", 6);
}

const Extended kRoutines{&Record<C2poin, &vm::I2POIN, &vm::F2POIN_plain, &vm::R2POIN, &vm::F2POIN>::make};
}  // namespace

extern const gctp::ProjectionInfo kTwoPoint{.code = 25,
                                            .keyword = "TWO_POINT_EQUIDIST",
                                            .title = "Two-point equidistant",
                                            .slots = gctp::slot_bits({1, 2, 3, 4, 5, 6}),
                                            .prompts = &prompts_two_point,
                                            .extended = &kRoutines};
}  // namespace egctp
