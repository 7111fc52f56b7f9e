// Fixed-point arithmetic of the TrueType scaler and its interpreter: 26.6
// pixels, 16.16 factors, 2.14 unit vectors and 2.30 intermediate values.
// Every value is a signed 32-bit integer; products are exact 64-bit values,
// and saturated results are 0x7FFFFFFF or its negation 0x80000001.
#pragma once

#include <cstdint>

namespace vp::fr {

inline constexpr std::int32_t kTtSatPos = 0x7FFFFFFF;
inline constexpr std::int32_t kTtSatNeg = -0x7FFFFFFF;  // 0x80000001

std::int64_t fs_tt_product64(std::int32_t a, std::int32_t b);
// n / d rounded to nearest (half the divisor added to the magnitude),
// saturated when the quotient does not fit in 31 bits or d is 0.
std::int32_t fs_tt_divide64(std::int64_t n, std::int32_t d);
std::int32_t fs_tt_muldiv(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t fs_tt_muldiv16(std::int32_t a, std::int16_t b, std::int16_t c);
std::int32_t fs_tt_fixmul(std::int32_t a, std::int32_t b);   // 16.16
std::int32_t fs_tt_fixdiv(std::int32_t a, std::int32_t b);   // 16.16
std::int32_t fs_tt_fracmul(std::int32_t a, std::int32_t b);  // 2.30
std::int32_t fs_tt_fracdiv(std::int32_t a, std::int32_t b);  // 2.30
std::int32_t fs_tt_fracsqrt(std::int32_t a);                 // 2.30
std::int32_t fs_tt_vecmul(std::int32_t a, std::int32_t v);   // v in 2.14
std::int32_t fs_tt_dot(std::int16_t u, std::int16_t v);      // 2.14 x 2.14
std::int32_t fs_tt_pixmul(std::int32_t a, std::int32_t b);   // 26.6
std::int32_t fs_tt_pixdiv(std::int32_t a, std::int32_t b);   // 26.6
std::int32_t fs_tt_max_abs(std::int32_t a, std::int32_t b);
int fs_tt_trailing_zeros(std::uint32_t a);  // 32 for 0
int fs_tt_power_of_two(std::uint32_t a);    // e when a = 2^e, else -1
int fs_tt_bit_length(std::uint32_t a);

}  // namespace vp::fr
