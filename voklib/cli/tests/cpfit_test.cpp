#include "cpfit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "oracle.hpp"

namespace {

using vok::ORIAFF;
using vok::ORIPRJ;
using vok::ORISIM;

void expect_near_rel(const std::vector<double>& want, const double* got, std::size_t n, double tol, const char* what) {
  ASSERT_GE(want.size(), n) << what;
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_NEAR(got[i], want[i], tol * (1.0 + std::abs(want[i]))) << what << " coefficient " << i;
}

TEST(ControlPointFit, AffineRecognisesTranslationAndScaleExactly) {
  struct Case {
    const char* what;
    std::vector<double> from, to;
    std::array<double, 6> coef;
  };
  const Case cases[] = {
      {"translation", {0, 0, 1, 0, 0, 1}, {10, 20, 11, 20, 10, 21}, {1, 0, 0, 1, 10, 20}},
      {"scale about the first point", {0, 0, 1, 0, 0, 1}, {0, 0, 2, 0, 0, 2}, {2, 0, 0, 2, 0, 0}},
      // The scale holds about the first point wherever it lies.
      {"moved scale", {5, 5, 6, 5, 5, 7}, {1, 1, 4, 1, 1, 7}, {3, 0, 0, 3, -14, -14}},
      {"a single point", {3, 4}, {7, 9}, {1, 0, 0, 1, 4, 5}},
  };
  for (const auto& c : cases) {
    std::array<double, 6> coef{};
    int status = 9;
    const int n = static_cast<int>(c.from.size() / 2);
    ORIAFF(n, c.to, c.from, coef, status);
    ASSERT_EQ(status, 0) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(coef[i], c.coef[i]) << c.what << " " << i;
  }
}

TEST(ControlPointFit, SpecialCaseTolerances) {
  struct Case {
    const char* what;
    std::vector<double> from, to;
    int status;
    double k;
  };
  const Case cases[] = {
      {"equal within 1e-13", {0, 0, 1, 2}, {0, 0, 1 + 1e-14, 2}, 0, 1},
      {"not equal", {0, 0, 1, 2}, {0, 0, 1 + 1e-10, 2}, -1, 0},
      {"uniform scale", {0, 0, -4, 2, 1, 0}, {0, 0, -2, 1, 0.5, 0}, 0, 0.5},
      {"zero from with non-zero to", {0, 0, 1, 0}, {0, 0, 2, 1e-12}, -1, 0},
      {"non-zero from with zero to", {0, 0, 1, 1}, {0, 0, 2, 0}, -1, 0},
      {"all from at the origin", {0, 0, 0, 0}, {0, 0, 1, 1}, -1, 0},
  };
  for (const auto& c : cases) {
    std::array<double, 6> coef = {7, 7, 7, 7, 7, 7};
    int status = 9;
    vok::ORISPC(static_cast<int>(c.from.size() / 2), c.from, c.to, coef, status);
    EXPECT_EQ(status, c.status) << c.what;
    if (status == 0) {
      EXPECT_EQ(coef[0], c.k) << c.what;
      EXPECT_EQ(coef[3], c.k) << c.what;
      EXPECT_EQ(coef[1], 0.0) << c.what;
      EXPECT_EQ(coef[4], 0.0) << c.what;
    }
  }
}

TEST(ControlPointFit, SingularSystemsFailAndLeaveCoefficients) {
  struct Case {
    const char* what;
    std::vector<double> from, to;
    bool similarity_too;  // a similarity is fixed by two distinct points
  };
  // 0.1, 0.3, ... are not exact in binary, so the last two sets are
  // collinear only up to rounding: a pivot of rounding noise, not exactly 0.
  const Case cases[] = {
      {"two points", {0, 0, 1, 0}, {0, 0, 0, 1}, false},
      {"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, {5, 1, 6, 4, 9, 2, 1, 1}, false},
      {"collinear up to rounding", {0.1, 0.3, 0.2, 0.6, 0.3, 0.9, 0.7, 2.1}, {1, 2, 3, 4, 6, 5, 7, 9}, false},
      {"two places", {1.1, 2.3, 1.1, 2.3, 1.1, 2.3, 4.7, 0.3}, {0, 0, 1, 1, 2, 0, 3, 3}, false},
      {"one place", {2.2, 2.2, 2.2, 2.2, 2.2, 2.2}, {0, 0, 1, 1, 2, 0}, true},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.from.size() / 2);
    std::array<double, 6> aff = {7, 7, 7, 7, 7, 7};
    std::array<double, 4> sim = {7, 7, 7, 7};
    std::array<double, 8> prj = {7, 7, 7, 7, 7, 7, 7, 7};
    int st = 9;
    ORIAFF(n, c.to, c.from, aff, st);
    EXPECT_EQ(st, -1) << c.what;
    EXPECT_EQ(aff, (std::array<double, 6>{7, 7, 7, 7, 7, 7})) << c.what;
    ORIPRJ(n, c.to, c.from, prj, st);
    EXPECT_EQ(st, -1) << c.what;
    EXPECT_EQ(prj[0], 7) << c.what;
    if (c.similarity_too) {
      ORISIM(n, c.to, c.from, sim, st);
      EXPECT_EQ(st, -1) << c.what;
    }
  }
  int st = 9;
  std::array<double, 6> aff{};
  const std::vector<double> none;
  ORIAFF(0, none, none, aff, st);
  EXPECT_EQ(st, -1);
  ORIAFF(3, std::vector<double>{0, 0, 1, 0}, std::vector<double>{0, 0, 1, 0}, aff, st);
  EXPECT_EQ(st, -1);  // more points than the lists hold
}

TEST(ControlPointFit, ExactlyDeterminedFitsReproduceTheTransformation) {
  // A projective transformation through four points, and a similarity that
  // rotates by 90 degrees about the origin.
  const double h[8] = {2.0, 0.3, -0.4, 1.5, 10.0, -5.0, 0.01, -0.02};
  std::vector<double> from = {0, 0, 10, 1, 2, 12, 11, 9}, to;
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = from[2 * i], y = from[2 * i + 1], w = h[6] * x + h[7] * y + 1;
    to.push_back((h[0] * x + h[2] * y + h[4]) / w);
    to.push_back((h[1] * x + h[3] * y + h[5]) / w);
  }
  std::array<double, 8> prj{};
  int st = 9;
  ORIPRJ(4, to, from, prj, st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(prj[i], h[i], 1e-9 * (1 + std::abs(h[i]))) << i;

  std::array<double, 4> sim{};
  ORISIM(3, std::vector<double>{0, 0, -1, 0, -1, 1}, std::vector<double>{0, 0, 0, 1, 1, 1}, sim, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(sim[0], 0.0, 1e-15);
  EXPECT_NEAR(sim[1], -1.0, 1e-15);
  EXPECT_NEAR(sim[2], 0.0, 1e-15);
  EXPECT_NEAR(sim[3], 0.0, 1e-15);
}

TEST(ControlPointFit, LeastSquaresAgreesWithNumpy) {
  // Tablet-like points onto map coordinates far from the origin.
  auto affine = [](double x, double y, double& X, double& Y) {
    X = 1000.5 * x - 12.25 * y + 500000.0;
    Y = 15.0 * x + 998.0 * y + 4200000.0;
  };
  auto similarity = [](double x, double y, double& X, double& Y) {
    X = 0.8 * x + 0.6 * y + 20.0;
    Y = -0.6 * x + 0.8 * y - 7.0;
  };
  auto projective = [](double x, double y, double& X, double& Y) {
    const double w = 0.002 * x - 0.001 * y + 1;
    X = (3.0 * x + 0.2 * y + 100.0) / w;
    Y = (-0.1 * x + 2.5 * y + 50.0) / w;
  };
  const auto a = oracle::noisy(12, affine, 2.0, 1);
  const auto s = oracle::noisy(9, similarity, 0.05, 2);
  const auto p = oracle::noisy(15, projective, 0.05, 3);
  const auto want_a = oracle::numpy_fit("aff", a.from, a.to);
  if (!want_a) GTEST_SKIP() << "python3 with numpy is not available";
  const auto want_s = oracle::numpy_fit("sim", s.from, s.to);
  const auto want_p = oracle::numpy_fit("prj", p.from, p.to);
  ASSERT_TRUE(want_s && want_p);

  std::array<double, 6> aff{};
  std::array<double, 4> sim{};
  std::array<double, 8> prj{};
  int st = 9;
  ORIAFF(12, a.to, a.from, aff, st);
  ASSERT_EQ(st, 0);
  expect_near_rel(*want_a, aff.data(), 6, 1e-9, "affine");
  ORISIM(9, s.to, s.from, sim, st);
  ASSERT_EQ(st, 0);
  expect_near_rel(*want_s, sim.data(), 4, 1e-9, "similarity");
  ORIPRJ(15, p.to, p.from, prj, st);
  ASSERT_EQ(st, 0);
  expect_near_rel(*want_p, prj.data(), 8, 1e-7, "projective");
}

TEST(ControlPointFit, SolversUseRowsInOrderAndKeepRightHandSidesOnFailure) {
  vok::OriMat3 a = {{{2, 1, 1}, {4, 3, 3}, {8, 7, 9}}};
  vok::OriRhs3 b = {{{4, 10, 24}, {1, 1, 1}}};  // solutions (1, 1, 1) and (1, -1, 0)
  int st = 9;
  vok::ORISL3(a, b, st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[0][i], 1.0, 1e-14);
  EXPECT_NEAR(b[1][0], 1.0, 1e-14);
  EXPECT_NEAR(b[1][1], -1.0, 1e-14);
  EXPECT_NEAR(b[1][2], 0.0, 1e-14);

  // Solvable with a row exchange, but the rows are taken as they come.
  vok::OriMat4 m = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  std::array<double, 4> r = {1, 2, 3, 4};
  vok::ORISL4(m, r, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(r, (std::array<double, 4>{1, 2, 3, 4}));
}

}  // namespace
