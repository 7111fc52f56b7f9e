// The interpreter's rounding modes and the super-rounding byte.
#include <gtest/gtest.h>

#include "tt_round.hpp"

namespace vp::fr {
namespace {

TEST(TtRound, Modes) {
  struct Case {
    TtRoundMode mode;
    std::int32_t v, c, want;
  } cases[] = {
      {kTtRoundUpToGrid, -10, 0, -64},   {kTtRoundUpToGrid, 10, 0, 64},
      {kTtRoundUpToGrid, 64, 0, 64},     {kTtRoundDownToGrid, 10, 0, 0},
      {kTtRoundDownToGrid, -70, 0, -64}, {kTtRoundHalfGrid, 20, 0, 32},
      {kTtRoundHalfGrid, -20, 0, -32},   {kTtRoundHalfGrid, 70, 0, 96},
      {kTtRoundGrid, -1, 0, 0},          {kTtRoundGrid, 31, 0, 0},
      {kTtRoundGrid, 32, 0, 64},         {kTtRoundGrid, -33, 0, -64},
      {kTtRoundGrid, 20, 12, 64},        {kTtRoundGrid, -20, 12, -64},
      {kTtRoundDoubleGrid, 15, 0, 0},    {kTtRoundDoubleGrid, 16, 0, 32},
      {kTtRoundDoubleGrid, -48, 0, -64}, {kTtRoundOff, 17, 3, 20},
      {kTtRoundOff, -17, 3, -20},        {kTtRoundOff, 0, 3, 3},
  };
  for (const Case& c : cases) {
    TtGraphicsState gs;
    gs.round_mode = c.mode;
    EXPECT_EQ(fs_tt_round(gs, c.v, c.c), c.want) << int(c.mode) << " " << c.v << " " << c.c;
  }
}

TEST(TtRound, SuperRounding) {
  TtGraphicsState gs;
  fs_tt_set_super_round(gs, 0x48, false);
  EXPECT_EQ(gs.period, 64);
  EXPECT_EQ(gs.phase, 0);
  EXPECT_EQ(gs.threshold, 32);
  TtGraphicsState grid;
  for (std::int32_t v = -300; v <= 300; v += 7) EXPECT_EQ(fs_tt_round(gs, v, 0), fs_tt_round(grid, v, 0)) << v;
  struct Case {
    std::uint32_t n;
    bool diagonal;
    std::int16_t period, phase, threshold;
    std::vector<std::pair<std::int32_t, std::int32_t>> values;
  } cases[] = {
      // Half-pixel period, phase a quarter of it, threshold period - 1:
      // up to the next phase point.
      {0x10, false, 32, 8, 31, {{1, 8}, {8, 8}, {9, 40}, {40, 40}, {41, 72}, {-1, -8}, {-9, -40}}},
      // Two pixels, phase one pixel, threshold one pixel.
      {0xA8, false, 128, 64, 64, {{0, 64}, {100, 64}, {130, 192}, {-130, -192}}},
      // A period of the square root of 2 over 2: 45 in 26.6; results are
      // multiples of the exact period.
      {0x48, true, 45, 0, 23, {{0, 0}, {20, 0}, {23, 45}, {100, 91}, {-23, -45}}},
  };
  for (const Case& c : cases) {
    TtGraphicsState s;
    fs_tt_set_super_round(s, c.n, c.diagonal);
    EXPECT_EQ(s.period, c.period) << c.n;
    EXPECT_EQ(s.phase, c.phase) << c.n;
    EXPECT_EQ(s.threshold, c.threshold) << c.n;
    for (auto [v, want] : c.values) EXPECT_EQ(fs_tt_round(s, v, 0), want) << c.n << " " << v;
  }
}

}  // namespace
}  // namespace vp::fr
