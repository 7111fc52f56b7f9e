// What the extended projections' files share.
#pragma once

#include <cmath>
#include <memory>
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

// The constants of the extended projections that keep only a centre.
struct Centre {
  double lon0 = 0, lat1 = 0;
};

// The record of one initialisation of an extended projection.
class Projection : public gctp::Core {
 public:
  // The forward with the far-arc indication of code 25 (1 ordinary, 2 the
  // far arc of the base great circle); the other codes answer 1.
  virtual int forward_arc(double lon, double lat, double& x, double& y, int& arc) const {
    arc = 1;
    return forward(lon, lat, x, y);
  }
};

// The record of a projection whose constants are `C`, set up by `Init`
// (setup, constants) and transformed by `Forward` and `Inverse` (constants,
// input pair, output pair), which answer 1 on success and 0 on failure as
// the extended routines do; `ForwardArc` adds the far-arc indication.
template <class C, auto Init, auto Forward, auto Inverse, auto ForwardArc = nullptr>
class Record final : public Projection {
 public:
  int forward(double lon, double lat, double& x, double& y) const override {
    return Forward(r_, lon, lat, x, y) == 1 ? 0 : 1;
  }
  int inverse(double x, double y, double& lon, double& lat) const override {
    return Inverse(r_, x, y, lon, lat) == 1 ? 0 : 1;
  }
  int forward_arc(double lon, double lat, double& x, double& y, int& arc) const override {
    if constexpr (ForwardArc != nullptr) return ForwardArc(r_, lon, lat, x, y, arc) == 1 ? 0 : 1;
    else return Projection::forward_arc(lon, lat, x, y, arc);
  }

  static int make(const gctp::Setup& s, std::unique_ptr<gctp::Core>& out) {
    auto p = std::make_unique<Record>();
    if (Init(s, p->r_) != 1) return 1;
    out = std::move(p);
    return 0;
  }

 private:
  C r_{};
};

}  // namespace egctp
