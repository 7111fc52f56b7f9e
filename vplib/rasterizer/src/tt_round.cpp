// The interpreter's rounding functions.
#include "tt_round.hpp"

#include "tt_fixed.hpp"

namespace vp::fr {

namespace {

// A result whose sign differs from a non-zero v's becomes `pos` (v > 0) or
// `neg`.
std::int32_t keep_sign(std::int32_t v, std::int64_t r, std::int32_t pos, std::int32_t neg) {
  if (v > 0 && r < 0) return pos;
  if (v < 0 && r > 0) return neg;
  if (r > kTtSatPos) return kTtSatPos;
  if (r < kTtSatNeg) return kTtSatNeg;
  return static_cast<std::int32_t>(r);
}

std::int64_t floor_to(std::int64_t x, std::int64_t step) { return x & ~(step - 1); }

std::int32_t super45(const TtGraphicsState& gs, std::int64_t m, std::int32_t c) {
  const std::int64_t x = m + c + gs.threshold - gs.phase;
  const std::int32_t xs = x > kTtSatPos ? kTtSatPos : x < kTtSatNeg ? kTtSatNeg : static_cast<std::int32_t>(x);
  const std::int32_t q = fs_tt_fracdiv(xs, gs.period45);
  return fs_tt_fracmul(q & ~63, gs.period45) + gs.phase;
}

}  // namespace

std::int32_t fs_tt_round(const TtGraphicsState& gs, std::int32_t v, std::int32_t c) {
  const std::int64_t w = v, k = c;
  const bool neg = v < 0;
  switch (gs.round_mode) {
    case kTtRoundHalfGrid: return keep_sign(v, neg ? -(floor_to(k - w, 64) + 32) : floor_to(w + k, 64) + 32, 32, -32);
    case kTtRoundGrid: return keep_sign(v, neg ? -floor_to(k - w + 32, 64) : floor_to(w + k + 32, 64), 0, 0);
    case kTtRoundDoubleGrid: return keep_sign(v, neg ? -floor_to(k - w + 16, 32) : floor_to(w + k + 16, 32), 0, 0);
    case kTtRoundDownToGrid: return keep_sign(v, neg ? -floor_to(k - w, 64) : floor_to(w + k, 64), 0, 0);
    case kTtRoundUpToGrid: return keep_sign(v, neg ? floor_to(w - k, 64) : floor_to(w + k + 63, 64), 0, 0);
    case kTtRoundOff: return keep_sign(v, neg ? w - k : w + k, 0, 0);
    case kTtRoundSuper: {
      const std::int64_t t = gs.threshold - gs.phase;
      const std::int64_t r =
          neg ? -((t + k - w) & gs.period_mask) - gs.phase : ((w + k + t) & gs.period_mask) + gs.phase;
      return keep_sign(v, r, gs.phase, -gs.phase);
    }
    case kTtRoundSuper45: {
      const std::int64_t r = neg ? -static_cast<std::int64_t>(super45(gs, -w, c)) : super45(gs, w, c);
      return keep_sign(v, r, gs.phase, -gs.phase);
    }
  }
  return v;
}

void fs_tt_set_super_round(TtGraphicsState& gs, std::uint32_t n, bool diagonal) {
  static constexpr std::int32_t kPeriods[4] = {32, 64, 128, 999};
  static constexpr std::int32_t kDiagonal[4] = {0x16A09E66, 0x2D413CCD, 0x5A82799A,
                                                static_cast<std::int32_t>(999u << 24)};
  const int p = static_cast<int>(n >> 6 & 3);
  std::int32_t period = kPeriods[p];
  if (diagonal) {
    gs.period45 = kDiagonal[p];
    period = (gs.period45 + 0x800000) >> 24;
  }
  std::int32_t phase = 0;
  switch (n >> 4 & 3) {
    case 1: phase = (period + 2) >> 2; break;
    case 2: phase = (period + 1) >> 1; break;
    case 3: phase = (3 * period + 2) >> 2; break;
    default: break;
  }
  const std::int32_t t = static_cast<std::int32_t>(n & 15);
  const std::int32_t threshold = t == 0 ? period - 1 : (period * (t - 4) + 4) >> 3;
  gs.period = static_cast<std::int16_t>(period);
  gs.phase = static_cast<std::int16_t>(phase);
  gs.threshold = static_cast<std::int16_t>(threshold);
  gs.period_mask = -period;
  gs.round_mode = diagonal ? kTtRoundSuper45 : kTtRoundSuper;
}

}  // namespace vp::fr
