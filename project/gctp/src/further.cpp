// The longitude normaliser and the series the further projections share.
#include <array>
#include <cstring>

#include "further_scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {

void pack_geocentric(OutPair pair, float x, float y, float z) {
  const std::array<float, 4> v{x, y, z, 0.0f};
  static_assert(sizeof(v) == 2 * sizeof(double));
  std::memcpy(pair.data(), v.data(), sizeof(v));
}

void unpack_geocentric(InPair pair, float& x, float& y, float& z) {
  std::array<float, 4> v{};
  std::memcpy(v.data(), pair.data(), sizeof(v));
  x = v[0];
  y = v[1];
  z = v[2];
}

namespace further {

int improper(std::string_view routine, int code) {
  vm::MESRTN(vm::CFStr(routine));
  vm::NONFTL("Improper parameter.");
  return improper_status(code);
}

double mlf(double es, double phi) {
  const double e4 = es * es, e6 = e4 * es;
  return mlf_factor(es) * phi - (3.0 * es / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
         (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) - (35.0 * e6 / 3072.0) * std::sin(6.0 * phi);
}

double footpoint(double es, double mu) {
  const double r = std::sqrt(1.0 - es);
  const double e1 = (1.0 - r) / (1.0 + r);
  const double e2 = e1 * e1, e3 = e2 * e1, e4 = e3 * e1;
  return mu + (3.0 * e1 / 2.0 - 27.0 * e3 / 32.0) * std::sin(2.0 * mu) +
         (21.0 * e2 / 16.0 - 55.0 * e4 / 32.0) * std::sin(4.0 * mu) + (151.0 * e3 / 96.0) * std::sin(6.0 * mu) +
         (1097.0 * e4 / 512.0) * std::sin(8.0 * mu);
}

}  // namespace further
}  // namespace gctp

double vm::PRJLON(const double& lon) {
  // A value that is no number or far outside one turn would not end the
  // reduction in reasonable time: fold it with the remainder first.
  double x = lon;
  if (!std::isfinite(x)) return x;
  if (std::fabs(x) > 64.0 * gctp::kPi) x = std::remainder(x, 2.0 * gctp::kPi);
  while (x < -gctp::kPi) x += 2.0 * gctp::kPi;
  while (x > gctp::kPi) x -= 2.0 * gctp::kPi;
  return x;
}

double vm::PRJTSF(const double& e, const double& phi) {
  const double s = std::sin(phi);
  return std::sqrt(((1.0 - s) / (1.0 + s)) * std::pow((1.0 + e * s) / (1.0 - e * s), e));
}

double vm::CNFLAT(const double& es, const double& phi) {
  const double e2 = es, e4 = es * es, e6 = e4 * es, e8 = e6 * es;
  return phi -
         e2 * (0.5 + e2 * (0.20833333333333334 + e2 * (0.09375 + 0.04878472222222222 * e2))) * std::sin(2.0 * phi) +
         e4 * (0.10416666666666667 + e2 * (0.0875 + 0.06050347222222222 * e2)) * std::sin(4.0 * phi) -
         e6 * (0.027083333333333334 + 0.03430059523809524 * e2) * std::sin(6.0 * phi) +
         0.007669890873015873 * e8 * std::sin(8.0 * phi);
}

double vm::GEOLAT(const double& es, const double& chi) {
  const double e2 = es, e4 = es * es, e6 = e4 * es, e8 = e6 * es;
  return chi +
         e2 * (0.5 + e2 * (0.20833333333333334 + e2 * (0.08333333333333333 + 0.03611111111111111 * e2))) *
             std::sin(2.0 * chi) +
         e4 * (0.14583333333333334 + e2 * (0.12083333333333333 + 0.07039930555555556 * e2)) * std::sin(4.0 * chi) +
         e6 * (0.058333333333333334 + 0.07232142857142858 * e2) * std::sin(6.0 * chi) +
         0.026531498015873015 * e8 * std::sin(8.0 * chi);
}
