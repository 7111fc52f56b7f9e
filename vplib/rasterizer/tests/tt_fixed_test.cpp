// Fixed-point arithmetic of the TrueType scaler: exact cases, saturation,
// and random operands beside a long double reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "tt_fixed.hpp"

namespace vp::fr {
namespace {

TEST(TtFixed, ExactCasesAndSaturation) {
  struct Case {
    const char* what;
    std::int32_t got, want;
  } cases[] = {
      {"fixmul by one", fs_tt_fixmul(0x10000, -12345), -12345},
      {"fixmul 1.5 rounds up", fs_tt_fixmul(0x8000, 3), 2},
      {"fixmul -1.5 rounds away from zero", fs_tt_fixmul(0x8000, -3), -2},
      {"fixmul by zero", fs_tt_fixmul(0, kTtSatNeg), 0},
      {"fixmul saturates", fs_tt_fixmul(0x7FFF0000, 0x20000), kTtSatPos},
      {"fixmul saturates negative", fs_tt_fixmul(-0x7FFF0000, 0x20000), kTtSatNeg},
      {"fixdiv 1/3", fs_tt_fixdiv(1, 3), 21845},
      {"fixdiv 2/3 rounds", fs_tt_fixdiv(2, 3), 43691},
      {"fixdiv by zero", fs_tt_fixdiv(5, 0), kTtSatPos},
      {"fixdiv overflow", fs_tt_fixdiv(0x40000000, 1), kTtSatPos},
      {"fracdiv by one", fs_tt_fracdiv(0x2D413CCD, 0x40000000), 0x2D413CCD},
      {"fracmul half by half", fs_tt_fracmul(0x20000000, -0x20000000), -0x10000000},
      {"fracmul saturates", fs_tt_fracmul(0x7FFFFFFF, 0x7FFFFFFF), kTtSatPos},
      {"sqrt of one", fs_tt_fracsqrt(0x40000000), 0x40000000},
      {"sqrt of a quarter", fs_tt_fracsqrt(0x10000000), 0x20000000},
      {"sqrt of a half", fs_tt_fracsqrt(0x20000000), 0x2D413CCD},
      {"sqrt of zero", fs_tt_fracsqrt(0), 0},
      {"sqrt of a negative", fs_tt_fracsqrt(-1), kTtSatNeg},
      {"muldiv rounds", fs_tt_muldiv(7, 3, 2), 11},
      {"muldiv negative rounds away", fs_tt_muldiv(-7, 3, 2), -11},
      {"muldiv 64-bit middle", fs_tt_muldiv(0x40000000, 0x40000000, 0x40000000), 0x40000000},
      {"muldiv by zero, positive", fs_tt_muldiv(3, 4, 0), kTtSatPos},
      {"muldiv by zero, negative", fs_tt_muldiv(-3, 4, 0), kTtSatNeg},
      {"muldiv too large", fs_tt_muldiv(0x40000000, 4, 1), kTtSatPos},
      {"muldiv16 sign-extends", fs_tt_muldiv16(100, -2, 4), -50},
      {"vecmul by one", fs_tt_vecmul(-640, 0x4000), -640},
      {"vecmul by -1/2", fs_tt_vecmul(101, -0x2000), -51},
      {"vecmul of the most negative by one", fs_tt_vecmul(INT32_MIN, 0x4000), INT32_MIN},
      {"vecmul of the most negative by -1 wraps", fs_tt_vecmul(INT32_MIN, -0x4000), INT32_MIN},
      {"pixmul of the most negative by one", fs_tt_pixmul(INT32_MIN, 64), INT32_MIN},
      {"dot of unit vectors", fs_tt_dot(0x4000, 0x4000), 0x4000},
      {"dot of a 45 degree pair", fs_tt_dot(0x2D41, 0x2D41), 0x2000},
      {"pixmul 1.5 x 2", fs_tt_pixmul(96, 128), 192},
      {"pixmul negative", fs_tt_pixmul(-96, 128), -192},
      {"pixmul past 46340", fs_tt_pixmul(64 * 1000, 64 * 1000), 64 * 1000000},
      {"pixmul past 46340 negative", fs_tt_pixmul(-64 * 1000, 64 * 1000), -64 * 1000000},
      {"pixdiv", fs_tt_pixdiv(192, 128), 96},
      {"pixdiv truncates toward zero", fs_tt_pixdiv(-100, 128), -50},
      {"pixdiv by zero", fs_tt_pixdiv(64, 0), kTtSatPos},
      {"pixdiv negative by zero", fs_tt_pixdiv(-64, 0), kTtSatNeg},
      {"pixdiv large", fs_tt_pixdiv(0x4000000, 0x1000), 0x100000},
      {"pixdiv large saturates", fs_tt_pixdiv(0x40000000, 2), kTtSatPos},
      {"largest magnitude", fs_tt_max_abs(-7, 5), 7},
      {"largest magnitude of the minimum", fs_tt_max_abs(INT32_MIN, 0), kTtSatPos},
      {"trailing zeros", fs_tt_trailing_zeros(0x50), 4},
      {"power of two", fs_tt_power_of_two(2048 << 16), 27},
      {"not a power of two", fs_tt_power_of_two(1000), -1},
      {"zero is no power of two", fs_tt_power_of_two(0), -1},
      {"bit length", fs_tt_bit_length(0x1FFFFFF), 25},
      {"bit length of zero", fs_tt_bit_length(0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Round half away from zero, saturated to the 31-bit range.
std::int32_t reference(long double v) {
  const long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
  if (r > 0x7FFFFFFF) return kTtSatPos;
  if (r < -0x7FFFFFFF) return kTtSatNeg;
  return static_cast<std::int32_t>(r);
}

TEST(TtFixed, RandomOperandsAgreeWithExactArithmetic) {
  std::mt19937 rng(66);
  std::uniform_int_distribution<std::int32_t> any(-0x7FFFFFFF, 0x7FFFFFFF);
  std::uniform_int_distribution<int> bits(1, 31);
  auto pick = [&] { return any(rng) >> (31 - bits(rng)); };
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t a = pick(), b = pick(), c = pick();
    const long double la = a, lb = b, lc = c;
    ASSERT_EQ(fs_tt_fixmul(a, b), reference(la * lb / 65536)) << a << " " << b;
    ASSERT_EQ(fs_tt_fracmul(a, b), reference(la * lb / 1073741824.0L)) << a << " " << b;
    if (b != 0) {
      ASSERT_EQ(fs_tt_fixdiv(a, b), reference(la * 65536 / lb)) << a << " " << b;
    }
    if (c != 0) {
      ASSERT_EQ(fs_tt_muldiv(a, b, c), reference(la * lb / lc)) << a << " " << b << " " << c;
    }
    if (a >= 0) {
      const long double root = std::sqrt(la * 1073741824.0L);
      ASSERT_LE(std::fabs(fs_tt_fracsqrt(a) - root), 0.5L) << a;
    }
  }
}

}  // namespace
}  // namespace vp::fr
