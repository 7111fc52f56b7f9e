// Modified stereographic conformal projection of Alaska: the conformal sphere's stereographic
// projection about 64 N, 152 W followed by the complex polynomial of the published Alaska
// coefficients. The polynomial terms are formed in single precision as the projection's published
// coefficients are.
// Formulas: Map Projections: A Working Manual (1987), chapter 26.
#include <algorithm>
#include <array>
#include <complex>

#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kLat0 = 1.117010721276371, kLon0 = -2.652900463031381;
const std::array<std::complex<float>, 6> kAb{
    std::complex<float>(0.9945303f, 0.0f),        std::complex<float>(0.0052083f, -0.0027404f),
    std::complex<float>(0.0072721f, 0.0048181f),  std::complex<float>(-0.0151089f, -0.1932526f),
    std::complex<float>(0.0642675f, -0.1381226f), std::complex<float>(0.3582802f, -0.2884586f)};

}  // namespace
}  // namespace gctp

namespace gctp {
namespace {

// The constants of a call: the figure and the conformal latitude of the
// centre.
class AlaskaGrid final : public Core {
 public:
  double a = 0, es = 0, s0 = 0, c0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double dl = vm::PRJLON(lon - kLon0);
    const double chi = vm::CNFLAT(es, lat);
    const double k = 2.0 / (1.0 + s0 * std::sin(chi) + c0 * std::cos(chi) * std::cos(dl));
    const std::complex<float> w(static_cast<float>(k * std::cos(chi) * std::sin(dl)),
                                static_cast<float>(k * (c0 * std::sin(chi) - s0 * std::cos(chi) * std::cos(dl))));
    std::complex<double> z(0.0, 0.0);
    std::complex<float> pw(1.0f, 0.0f);
    for (const auto& c : kAb) {
      pw *= w;
      z += std::complex<double>(c * pw);
    }
    x = a * z.real();
    y = a * z.imag();
    return 0;
  }

  int inverse(double x, double y, double& lon_out, double& lat_out) const override {
    const std::complex<double> target(static_cast<float>(x / a), static_cast<float>(y / a));
    std::complex<double> z = target;
    bool converged = false;
    for (int count = 1; count <= 50 && std::isfinite(z.real()) && std::isfinite(z.imag()); ++count) {
      std::complex<double> fz(0.0, 0.0), dfz(0.0, 0.0), pw(1.0, 0.0);
      for (std::size_t n = 1; n <= 6; ++n) {
        const std::complex<double> c(kAb[n - 1]);
        const std::complex<double> nc(std::complex<float>(static_cast<float>(n)) * kAb[n - 1]);
        dfz += nc * pw;
        pw *= z;
        fz += c * pw;
      }
      const std::complex<double> delta = -(fz - target) / dfz;
      if (std::abs(delta) <= 1.0e-8) {
        converged = true;
        break;
      }
      z += delta;
    }
    if (!converged) return further::unconverged_status(44);
    const double rho = std::abs(z);
    if (rho <= 1.0e-8) {
      lon_out = kLon0;
      lat_out = kLat0;
      return 0;
    }
    const double c = 2.0 * std::atan(rho / 2.0);
    const double chi = std::asin(std::clamp(std::cos(c) * s0 + z.imag() * std::sin(c) * c0 / rho, -1.0, 1.0));
    const double lon =
        vm::PRJLON(kLon0 + std::atan2(z.real() * std::sin(c), rho * c0 * std::cos(c) - z.imag() * s0 * std::sin(c)));
    lon_out = lon;
    lat_out = vm::GEOLAT(es, chi);
    return 0;
  }
};

int setup(const Setup& s, AlaskaGrid& g) {
  const further::Ellipse f = further::semi_minor_rule(s.parm);
  if (!further::usable(f)) return further::improper(s.routine, 44);
  g.a = f.a;
  g.es = f.es;
  const double chi0 = vm::CNFLAT(g.es, kLat0);
  g.s0 = std::sin(chi0);
  g.c0 = std::cos(chi0);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJASK(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  AlaskaGrid g;
  if ((status = setup(Setup{parm, flag == 0 ? Dir::Forward : Dir::Inverse, "PRJASK"}, g)) != 0) return;
  status = further::run(g, flag, in, out);
}

namespace gctp {
extern const ProjectionInfo kAlaskaGrid{.code = 44,
                                        .keyword = "ALASKA_GRID",
                                        .title = "Modified stereographic conformal of Alaska",
                                        .slots = slot_bits({1, 2}),
                                        .prompts = &prompts::none,
                                        .keeps_rest = true,
                                        .further = &vm::PRJASK};

}  // namespace gctp
