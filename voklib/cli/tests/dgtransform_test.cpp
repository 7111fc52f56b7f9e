#include "voklib/dgtransform.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "oracle.hpp"
#include "vmbase/msg.hpp"
#include "voklib/digitizer.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using vok::DGAPLY;
using vok::DGMATX;
using vok::DGTRAN;

struct Registration {
  double scale = -1, rmsd = -1, rms = -1;
  std::vector<double> errd, err;
  int status = 9;
};

Registration register_points(int type, const std::vector<double>& map, const std::vector<double>& dig) {
  Registration r;
  const int n = static_cast<int>(dig.size() / 2);
  r.errd.assign(static_cast<std::size_t>(n), -1.0);
  r.err.assign(static_cast<std::size_t>(n), -1.0);
  DGTRAN(n, map, dig, type, r.scale, r.rmsd, r.rms, r.errd, r.err, r.status);
  return r;
}

std::array<double, 8> installed(int& type) {
  std::array<double, 8> m{};
  DGMATX(2, type, m);
  return m;
}

int fatal_code(auto&& body) {
  ExitTrap trap;
  try {
    body();
  } catch (const ProcessExit& e) {
    return e.code;
  }
  return 0;
}

TEST(DigitizerTransformation, IdentityInstallAndReturn) {
  std::array<double, 8> m = {2, 3, 4, 5, 6, 7, 0.5, 0.25};
  int type = 2;
  DGMATX(1, type, m);
  vok::DGIDEN();
  int t = 0;
  EXPECT_EQ(installed(t), (std::array<double, 8>{1, 0, 0, 1, 0, 0, 0.5, 0.25}));  // g, h kept
  EXPECT_EQ(t, 1);
  double x = 0, y = 0;
  DGAPLY(12.5, -3.25, x, y);
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, -3.25);

  DGMATX(1, type, m);
  EXPECT_EQ(installed(t), m);
  EXPECT_EQ(t, 2);
  DGAPLY(1, 2, x, y);  // w = 0.5 + 0.5 + 1
  EXPECT_DOUBLE_EQ(x, (2 + 8 + 6) / 2.0);
  EXPECT_DOUBLE_EQ(y, (3 + 10 + 7) / 2.0);
  int other = 3;
  std::array<double, 8> junk = {9, 9, 9, 9, 9, 9, 9, 9};
  DGMATX(7, other, junk);  // other codes do nothing
  EXPECT_EQ(installed(t), m);
  EXPECT_EQ(junk[0], 9);
  EXPECT_EQ(other, 3);
}

TEST(DigitizerTransformation, InvalidTypesAreFatal) {
  MessageCapture cap;
  for (int bad : {0, 4, -1}) {
    std::array<double, 8> m{};
    int type = bad;
    EXPECT_EQ(fatal_code([&] { DGMATX(1, type, m); }), 3) << bad;
    const std::vector<double> pts = {0, 0, 1, 0, 0, 1};
    EXPECT_EQ(fatal_code([&] { register_points(bad, pts, pts); }), 3) << bad;
  }
  EXPECT_TRUE(cap.contains("Invalid TRNTYP (DGMATX)"));
  EXPECT_TRUE(cap.contains("Invalid TRNTYP (DGTRAN)"));
  int type = 0;
  std::array<double, 8> m{};
  DGMATX(2, type, m);  // returning never checks
}

TEST(DigitizerTransformation, RegistrationOfTranslationSimilarityAndProjective) {
  // Type 1, a translation: exact, scale 1.
  auto r = register_points(1, {10, 20, 11, 20, 10, 21}, {0, 0, 1, 0, 0, 1});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.rms, 0.0);
  EXPECT_EQ(r.rmsd, 0.0);
  EXPECT_EQ(r.scale, 1.0);

  // Type 3, tablet points twice as far apart as the map points, with noise.
  auto half = [](double x, double y, double& X, double& Y) {
    X = 0.3 * x - 0.4 * y + 7;
    Y = 0.4 * x + 0.3 * y - 2;
  };
  const auto s = oracle::noisy(8, half, 0.01, 4);
  r = register_points(3, s.to, s.from);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.scale, 0.5, 1e-3);
  EXPECT_GT(r.rms, 0.0);
  EXPECT_DOUBLE_EQ(r.rmsd, r.rms / r.scale);
  EXPECT_EQ(r.errd[0], -1.0);  // not set for a similarity
  int t = 0;
  const auto m = installed(t);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(m[0], m[3]);
  EXPECT_EQ(m[1], -m[2]);
  EXPECT_EQ(m[6], 0.0);
  double sum = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    double X = 0, Y = 0;
    DGAPLY(s.from[2 * i], s.from[2 * i + 1], X, Y);
    EXPECT_NEAR(std::hypot(X - s.to[2 * i], Y - s.to[2 * i + 1]), r.err[i], 1e-12);
    sum += r.err[i] * r.err[i];
  }
  EXPECT_NEAR(r.rms, std::sqrt(sum / 8), 1e-15);

  // Type 2 from exactly four points: residuals vanish both ways.
  const std::vector<double> dig = {1, 1, 30, 2, 3, 25, 28, 27};
  std::vector<double> map;
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = dig[2 * i], y = dig[2 * i + 1], w = 0.003 * x + 0.001 * y + 1;
    map.push_back((250 * x + 3 * y + 480000) / w);
    map.push_back((-2 * x + 248 * y + 4100000) / w);
  }
  r = register_points(2, map, dig);
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(r.rms, 1e-6);   // map units of 1e6
  EXPECT_LT(r.rmsd, 1e-7);  // tablet units; the normal equations square the condition
  for (double e : r.errd) EXPECT_LT(e, 1e-7);
  installed(t);
  EXPECT_EQ(t, 2);
}

TEST(DigitizerTransformation, ProjectiveScaleIgnoresARepeatedFirstPoint) {
  // A pure scale by 3, registered as projective; the third tablet point
  // repeats the first and would divide 0 by 0.
  const std::vector<double> dig = {0, 0, 10, 0, 0, 0, 0, 10, 10, 10, 5, 2};
  std::vector<double> map;
  for (std::size_t i = 0; i < dig.size(); i += 2) {
    map.push_back(3 * dig[i] + 100);
    map.push_back(3 * dig[i + 1] + 200);
  }
  const auto r = register_points(2, map, dig);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.scale, 3.0, 1e-12);
  EXPECT_LT(r.rms, 1e-9);
}

TEST(DigitizerTransformation, FailedFitsKeepTheTransformation) {
  std::array<double, 8> m = {1, 2, 3, 4, 5, 6, 0, 0};
  int type = 1;
  DGMATX(1, type, m);
  // Collinear tablet points: no fit of any type.
  for (int t : {1, 2, 3}) {
    const std::vector<double> dig = {0, 0, 1, 1, 2, 2, 3, 3};
    const auto r =
        register_points(t, {0, 0, 1, 2, 3, 4, 5, 6}, t == 3 ? std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1} : dig);
    EXPECT_EQ(r.status, -1) << t;
    EXPECT_EQ(r.rms, -1.0) << t;
    int got = 0;
    EXPECT_EQ(installed(got), m) << t;
    EXPECT_EQ(got, 1) << t;
  }
  // Map points on a line: the forward fit holds, the inverse cannot.
  const auto r = register_points(1, {0, 0, 1, 0, 1, 0, 2, 0}, {0, 0, 1, 0, 0, 1, 1, 1});
  EXPECT_EQ(r.status, -1);
  EXPECT_NEAR(r.rms, 0.0, 1e-12);
  EXPECT_EQ(r.rmsd, -1.0);
  int got = 0;
  EXPECT_NEAR(installed(got)[2], 1.0, 1e-12);
}

TEST(DigitizerTransformation, AffineRegistrationAgreesWithGdal) {
  auto tablet_to_map = [](double x, double y, double& X, double& Y) {
    X = 250.0 * x + 10.0 * y + 480000.0;
    Y = -8.0 * x + 251.0 * y + 4100000.0;
  };
  const auto p = oracle::noisy(7, tablet_to_map, 5.0, 5);
  std::string gcps;
  for (std::size_t i = 0; i < 7; ++i)
    gcps += " -gcp " + oracle::num(p.from[2 * i]) + " " + oracle::num(p.from[2 * i + 1]) + " " +
            oracle::num(p.to[2 * i]) + " " + oracle::num(p.to[2 * i + 1]);
  std::string fwd_in, inv_in;
  for (std::size_t i = 0; i < 7; ++i) {
    fwd_in += oracle::num(p.from[2 * i]) + " " + oracle::num(p.from[2 * i + 1]) + "\\n";
    inv_in += oracle::num(p.to[2 * i]) + " " + oracle::num(p.to[2 * i + 1]) + "\\n";
  }
  const auto fwd = oracle::run("printf '" + fwd_in + "' | gdaltransform -order 1" + gcps);
  if (!fwd) GTEST_SKIP() << "gdaltransform is not available";
  const auto inv = oracle::run("printf '" + inv_in + "' | gdaltransform -i -order 1" + gcps);
  ASSERT_TRUE(inv);
  const auto f = oracle::numbers(*fwd), b = oracle::numbers(*inv);
  ASSERT_EQ(f.size(), 21u);
  ASSERT_EQ(b.size(), 21u);

  const auto r = register_points(1, p.to, p.from);
  ASSERT_EQ(r.status, 0);
  double sf = 0, sb = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    double X = 0, Y = 0;
    DGAPLY(p.from[2 * i], p.from[2 * i + 1], X, Y);
    EXPECT_NEAR(X, f[3 * i], 1e-6);
    EXPECT_NEAR(Y, f[3 * i + 1], 1e-6);
    const double ef = std::hypot(f[3 * i] - p.to[2 * i], f[3 * i + 1] - p.to[2 * i + 1]);
    const double eb = std::hypot(b[3 * i] - p.from[2 * i], b[3 * i + 1] - p.from[2 * i + 1]);
    EXPECT_NEAR(r.err[i], ef, 1e-6);
    EXPECT_NEAR(r.errd[i], eb, 1e-8);
    sf += ef * ef;
    sb += eb * eb;
  }
  EXPECT_NEAR(r.rms, std::sqrt(sf / 7), 1e-6);
  EXPECT_NEAR(r.rmsd, std::sqrt(sb / 7), 1e-8);
  EXPECT_NEAR(r.scale, std::sqrt(250.0 * 251.0 + 80.0), 0.5);
}

TEST(DigitizerTransformation, NoDigitizerAnswersMinusNine) {
  double x = 1.5, y = 2.5;
  int key = 4, status = 0;
  vok::DGINTF(2, x, y, key, status);
  EXPECT_EQ(status, -9);
  EXPECT_EQ(key, 4);
  EXPECT_EQ(x, 1.5);
}

}  // namespace
