// The trapezoids of the polygon fill against the geometry engine's area
// (through ogrinfo's SQLite dialect): rings that overlap one another are
// filled by the even-odd rule, which is their symmetric difference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/run_program.hpp"
#include "vplib/cgm.hpp"

namespace {

using namespace vp::cgm;

void add_area(void* user, int n, const double* xy, int& status) {
  status = 0;
  double a = 0;
  for (int i = 0; i + 1 < n; ++i) a += xy[2 * i] * xy[2 * i + 3] - xy[2 * i + 2] * xy[2 * i + 1];
  *static_cast<double*>(user) += std::fabs(a) / 2;
}

std::string wkt(const std::vector<double>& ring) {
  std::ostringstream s;
  s.precision(17);
  s << "POLYGON((";
  for (std::size_t k = 0; k < ring.size(); k += 2) s << ring[k] << " " << ring[k + 1] << ",";
  s << ring[0] << " " << ring[1] << "))";
  return s.str();
}

TEST(CgmFillOracle, EvenOddAreaOfOverlappingRings) {
  if (testkit::run_shell("command -v ogrinfo >/dev/null 2>&1").code != 0) GTEST_SKIP() << "ogrinfo not installed";
  std::mt19937 rng(1288);
  std::uniform_real_distribution<double> u(0, 1);
  for (int t = 0; t < 30; ++t) {
    SCOPED_TRACE("set " + std::to_string(t));
    // Star-shaped rings (angles in order, random radii) are simple.
    const int rings = 1 + static_cast<int>(rng() % 3);
    std::vector<double> xy;
    std::vector<int> flags;
    std::string geometry;
    for (int r = 0; r < rings; ++r) {
      const int n = 3 + static_cast<int>(rng() % 20);
      const double cx = 30 + 40 * u(rng), cy = 30 + 40 * u(rng);
      std::vector<double> ring;
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * (k + 0.8 * u(rng)) / n, rad = 5 + 25 * u(rng);
        ring.insert(ring.end(), {cx + rad * std::cos(a), cy + rad * std::sin(a)});
        flags.push_back(k + 1 == n ? 3 : 1);
      }
      xy.insert(xy.end(), ring.begin(), ring.end());
      const std::string g = "ST_GeomFromText('" + wkt(ring) + "')";
      geometry = geometry.empty() ? g : "ST_SymDifference(" + geometry + ", " + g + ")";
    }
    double ours = 0;
    ASSERT_EQ(fill_polygon_set(&ours, static_cast<int>(xy.size() / 2), xy.data(), flags.data(), 1024, add_area), 0);
    const auto r =
        testkit::run_shell("ogrinfo :memory: -q -dialect sqlite -sql \"SELECT ST_Area(" + geometry + ") AS a\" 2>&1");
    const std::size_t at = r.out.find("a (Real) = ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double want = std::stod(r.out.substr(at + 11));
    EXPECT_NEAR(ours, want, 1e-6 * want);
  }
}

}  // namespace
