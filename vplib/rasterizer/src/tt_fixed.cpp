// Fixed-point arithmetic of the TrueType scaler. Magnitudes are taken in 64
// bits so that the most negative 32-bit value needs no special case.
#include <bit>

#include "tt_fixed.hpp"

namespace vp::fr {

namespace {

std::uint64_t mag(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

// A magnitude with the sign of the true result, saturated past 31 bits.
std::int32_t signed_sat(std::uint64_t m, bool negative) {
  if (m > 0x7FFFFFFF) return negative ? kTtSatNeg : kTtSatPos;
  const auto v = static_cast<std::int32_t>(m);
  return negative ? -v : v;
}

}  // namespace

std::int64_t fs_tt_product64(std::int32_t a, std::int32_t b) { return static_cast<std::int64_t>(a) * b; }

std::int32_t fs_tt_divide64(std::int64_t n, std::int32_t d) {
  const bool negative = (n < 0) != (d < 0);
  if (d == 0) return n < 0 ? kTtSatNeg : kTtSatPos;
  const std::uint64_t dm = mag(d);
  const std::uint64_t nm = mag(n) + dm / 2;
  // The quotient has 31 bits at most when the high part is below the divisor.
  if ((nm >> 31) >= dm) return negative ? kTtSatNeg : kTtSatPos;
  return signed_sat(nm / dm, negative);
}

std::int32_t fs_tt_muldiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int64_t p = fs_tt_product64(a, b);
  if (c == 0) return p < 0 ? kTtSatNeg : kTtSatPos;
  return fs_tt_divide64(p, c);
}

std::int32_t fs_tt_muldiv16(std::int32_t a, std::int16_t b, std::int16_t c) { return fs_tt_muldiv(a, b, c); }

std::int32_t fs_tt_fixmul(std::int32_t a, std::int32_t b) {
  if (a == 0 || b == 0) return 0;
  return signed_sat((mag(a) * mag(b) + 0x8000) >> 16, (a < 0) != (b < 0));
}

std::int32_t fs_tt_fixdiv(std::int32_t a, std::int32_t b) {
  return fs_tt_divide64(static_cast<std::int64_t>(a) << 16, b);
}

std::int32_t fs_tt_fracmul(std::int32_t a, std::int32_t b) {
  if (a == 0 || b == 0) return 0;
  return signed_sat((mag(a) * mag(b) + (1u << 29)) >> 30, (a < 0) != (b < 0));
}

std::int32_t fs_tt_fracdiv(std::int32_t a, std::int32_t b) {
  return fs_tt_divide64(static_cast<std::int64_t>(a) * (std::int64_t{1} << 30), b);
}

std::int32_t fs_tt_fracsqrt(std::int32_t a) {
  if (a < 0) return kTtSatNeg;
  // sqrt(a / 2^30) * 2^30 = sqrt(a * 2^30), bit by bit from the top.
  const std::uint64_t x = static_cast<std::uint64_t>(a) << 30;
  std::uint64_t root = 0, rem = x;
  for (std::uint64_t bit = std::uint64_t{1} << 60; bit; bit >>= 2) {
    if (rem >= root + bit) {
      rem -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  if (rem > root) ++root;  // x past root^2 + root: nearer the next integer
  return static_cast<std::int32_t>(root);
}

namespace {
// A magnitude given the sign of a product, in 32 bits as two's complement
// wraps it (negated in 64 bits: the most negative number has no opposite).
std::int32_t signed_result(std::uint32_t m, bool negative) {
  const std::int64_t r = negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
}
}  // namespace

std::int32_t fs_tt_vecmul(std::int32_t a, std::int32_t v) {
  const auto m = static_cast<std::uint32_t>((mag(a) * mag(v) + 0x2000) >> 14);
  return signed_result(m, (a < 0) != (v < 0));
}

std::int32_t fs_tt_dot(std::int16_t u, std::int16_t v) { return (static_cast<std::int32_t>(u) * v + 8192) >> 14; }

std::int32_t fs_tt_pixmul(std::int32_t a, std::int32_t b) {
  const std::uint64_t am = mag(a), bm = mag(b);
  if (am <= 46340 && bm <= 46340) return (a * b + 32) >> 6;
  return signed_result(static_cast<std::uint32_t>((am * bm + 32) >> 6), (a < 0) != (b < 0));
}

std::int32_t fs_tt_pixdiv(std::int32_t a, std::int32_t b) {
  if (b == 0) return a < 0 ? kTtSatNeg : kTtSatPos;
  if (mag(a) <= 0x2000000) return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * 64 / b);
  const bool negative = (a < 0) != (b < 0);
  if ((mag(a) >> 26) >= mag(b)) return negative ? kTtSatNeg : kTtSatPos;
  return signed_sat((mag(a) << 6) / mag(b), negative);
}

std::int32_t fs_tt_max_abs(std::int32_t a, std::int32_t b) {
  const std::uint64_t m = mag(a) > mag(b) ? mag(a) : mag(b);
  return m > 0x7FFFFFFF ? kTtSatPos : static_cast<std::int32_t>(m);
}

int fs_tt_trailing_zeros(std::uint32_t a) { return std::countr_zero(a); }

int fs_tt_power_of_two(std::uint32_t a) { return std::has_single_bit(a) ? std::countr_zero(a) : -1; }

int fs_tt_bit_length(std::uint32_t a) { return std::bit_width(a); }

}  // namespace vp::fr
