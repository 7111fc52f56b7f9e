// What the extended projections' files share.
#pragma once

#include <cmath>
#include <numbers>
#include <string_view>

#include "egctp/egctp.hpp"
#include "gctp/projection.hpp"
#include "vmbase/msg.hpp"

namespace egctp {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;

// Reports an initialisation's error and returns 0 (failure).
inline int fail_init(std::string_view routine, std::string_view text) {
  vm::MESRTN(vm::CFStr(routine));
  vm::NONFTL(vm::CFStr(text));
  return 0;
}

inline double sign_of(double a, double b) { return b < 0.0 ? -std::fabs(a) : std::fabs(a); }

// The magnitude held just below 1 (with its sign) when it reaches `limit`.
inline double below_one(double v, double limit = 0.9999999) {
  return std::fabs(v) >= limit ? std::copysign(0.9999999, v) : v;
}

}  // namespace egctp
