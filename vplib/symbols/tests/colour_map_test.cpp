#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

struct Sizes {
  int fixed, grey, cube, total, reserved, max;
};

Sizes lay_out(Sizes s) {
  EXPECT_EQ(vp::clrm_layout(s.fixed, s.grey, s.cube, s.total, s.reserved, s.max), 1);
  return s;
}

TEST(ColourMapLayout, RangesFollowEachOtherFromSlotZero) {
  struct Case {
    Sizes in;
    int fixed, free, grey, cube, side, match_start, match_end;
  } cases[] = {
      {{16, 0, 216, 256, 0, 256}, 16, 24, 0, 216, 6, 16, 39},
      {{0, 0, 7, 256, 0, 256}, 0, 256, 0, 0, 0, 0, 255},  // no cube: matching from slot 0
      {{0, 0, 8, 8, 0, 8}, 0, 8, 0, 0, 0, 0, 7},          // no cube on 8 slots
      {{8, 16, 125, 256, 10, 256}, 8, 97, 16, 125, 5, 8, 120},
      {{8, 1, 27, 64, 0, 64}, 8, 29, 0, 27, 3, 8, 36},           // a grey ramp of 1 is none
      {{300, 0, 27, 0, 0, 256}, 0, 229, 0, 27, 3, 0, 228},       // fixed beyond max, total 0 = max
      {{4, 0, 64, 20000, 0, 9000}, 4, 8124, 0, 64, 4, 4, 8127},  // total capped at 8192
      // Cubes larger than the room left are cut to the largest cube that fits.
      {{16, 0, 512, 256, 0, 256}, 16, 24, 0, 216, 6, 16, 39},
      {{16, 10, 512, 256, 8, 256}, 16, 16, 0, 216, 6, 16, 31},
      {{250, 4, 64, 256, 0, 256}, 250, 6, 0, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    const Sizes s = lay_out(c.in);
    const vp::ColourMapLayout& m = vp::colour_map();
    SCOPED_TRACE(testing::Message() << c.in.fixed << " " << c.in.grey << " " << c.in.cube << " " << c.in.total);
    EXPECT_EQ(m.fixed, c.fixed);
    EXPECT_EQ(m.free, c.free);
    EXPECT_EQ(m.grey, c.grey);
    EXPECT_EQ(m.cube, c.cube);
    EXPECT_EQ(s.cube, c.cube);
    EXPECT_EQ(m.cube_side, c.side);
    EXPECT_EQ(m.match_start, c.match_start);
    EXPECT_EQ(m.match_end, c.match_end);
    EXPECT_GE(s.grey, 0);
    EXPECT_LE(m.cube_start + m.cube, m.total);
    EXPECT_EQ(vp::clrm_cube_count(), c.cube);
    EXPECT_EQ(vp::clrm_free_count(), c.free);
  }
}

TEST(ColourMapLayout, FixedGreyAndCubeSlotsGetTheirColours) {
  lay_out({70, 5, 27, 200, 0, 256});
  const vp::ColourMapLayout& m = vp::colour_map();
  int r, g, b;
  struct Slot {
    int i, r, g, b, state;
  } slots[] = {
      {0, 0, 0, 0, 2},      {1, 255, 255, 255, 2}, {8, 255, 76, 0, 2},      {15, 153, 153, 153, 2},
      {16, 85, 0, 0, 2},    {31, 85, 255, 255, 2}, {63, 255, 255, 255, 2},  {64, 0, 0, 0, 2},  // 64 mod 64
      {69, 0, 255, 255, 2}, {70, 0, 0, 0, -1},                                                 // free
      {168, 0, 0, 0, 2},    {169, 63, 63, 63, 2},  {172, 255, 255, 255, 2},                    // grey ramp 168..172
      {173, 0, 0, 0, 1},    {174, 0, 0, 127, 1},   {199, 255, 255, 255, 1},                    // cube 173..199
  };
  for (const Slot& s : slots) {
    vp::clrm_get_default(s.i, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{s.r, s.g, s.b})) << "slot " << s.i;
    EXPECT_EQ(m.state[static_cast<std::size_t>(s.i)], s.state) << "slot " << s.i;
  }
  EXPECT_EQ(vp::clrm_level_count(), 5 + 3);
  vp::clrm_get_default(200, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
}

TEST(ColourMapLayout, CubeSlotsOfColoursAndClampedChannels) {
  lay_out({16, 0, 216, 256, 0, 256});
  const int start = vp::colour_map().cube_start;
  EXPECT_EQ(vp::clrm_cube_slot(255, 255, 255), 255);
  EXPECT_EQ(vp::clrm_cube_slot(128, 0, 0), start + 36 * 3);
  EXPECT_EQ(vp::clrm_cube_slot(25, 26, 0), start + 0 + 6);
  EXPECT_EQ(vp::clrm_cube_slot(300, -40, 1000), vp::clrm_cube_slot(255, 0, 255));
  EXPECT_EQ(vp::clrm_cube_slot(-1, -1, -1), start);
}

TEST(ColourMapLayout, FreeSlotsCycleThroughAllocationAndRelease) {
  lay_out({4, 0, 0, 8, 0, 8});
  EXPECT_EQ(vp::clrm_define(8, 1, 2, 3), -1);
  EXPECT_EQ(vp::clrm_define(-1, 1, 2, 3), -1);
  EXPECT_EQ(vp::clrm_define(5, 1, 2, 3), 1);
  EXPECT_EQ(vp::clrm_alloc(9, 9, 9), 4);
  EXPECT_EQ(vp::clrm_alloc(9, 9, 9), 6);
  const std::uint8_t rs[] = {1, 2, 3}, gs[] = {4, 5, 6}, bs[] = {7, 8, 9};
  int idx[3] = {-9, -9, -9};
  EXPECT_EQ(vp::clrm_alloc_many(3, idx, rs, gs, bs), 1);
  EXPECT_EQ(idx[0], 7);
  EXPECT_EQ(vp::clrm_alloc(0, 0, 0), -1);
  vp::colour_map().in_use[5] = 1;
  vp::clrm_release_unused();
  EXPECT_EQ(vp::clrm_alloc(10, 20, 30), 4);
  EXPECT_EQ(vp::clrm_alloc(10, 20, 30), 6);
  vp::clrm_release_all();
  EXPECT_EQ(vp::colour_map().in_use[5], 0);
  EXPECT_EQ(vp::clrm_alloc(10, 20, 30), 4);
  EXPECT_EQ(vp::clrm_define_slot0(7, 8, 9), 1);
  int r, g, b;
  vp::CLRZRO(r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{7, 8, 9}));
}

TEST(ColourMapLayout, SmallHelpers) {
  struct {
    int a, root, log2;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {7, 1, 2}, {8, 2, 3}, {26, 2, 4}, {27, 3, 4}, {1000, 10, 9}, {8192, 20, 13}};
  for (const auto& c : cases) {
    EXPECT_EQ(vp::cube_root_floor(c.a), c.root) << c.a;
    EXPECT_EQ(vp::int_log2(c.a), c.log2) << c.a;
  }
  struct {
    int c, m, y, k, r, g, b;
  } cmyk[] = {{0, 0, 0, 0, 255, 255, 255},
              {32000, 0, 0, 0, 0, 255, 255},
              {0, 0, 0, 16000, 127, 127, 127},
              {-50, 8000, 32000, -3, 255, 191, 0}};
  for (const auto& c : cmyk) {
    int r, g, b;
    vp::cmyk_to_rgb(c.c, c.m, c.y, c.k, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{c.r, c.g, c.b}));
  }
  float h, s, v;
  vp::rgb_to_hsv(0, 0, 255, h, s, v);
  EXPECT_FLOAT_EQ(h, 240.0f / 360.0f);
  vp::rgb_to_hsv(80, 80, 80, h, s, v);
  EXPECT_EQ(h, -1.0f);
}

// The distances as the colour map defines them, from the slot's stored values.
float distance(int space, int r, int g, int b, std::size_t k) {
  const vp::ColourMapLayout& m = vp::colour_map();
  float th, ts, tv;
  vp::rgb_to_hsv(r, g, b, th, ts, tv);
  const float sh = m.h[k];
  double e = std::fabs(static_cast<double>(th) - sh);
  if (e >= 0.5) e = 1 - e;
  const bool equal = th == sh, grey = th < 0 || sh < 0;
  switch (space) {
    case 0: {
      const double hh = equal ? 0 : grey ? 0.5 : 2 * e;
      return static_cast<float>(2 * hh + std::fabs(static_cast<double>(tv) - m.v[k]) +
                                std::fabs(static_cast<double>(ts) - m.s[k]));
    }
    case 1: {
      const double hh = equal ? 0 : grey ? 0.5 : e;
      return static_cast<float>(std::pow(static_cast<double>(tv) - m.v[k], 2) +
                                std::pow(static_cast<double>(ts) - m.s[k], 2) + hh * hh);
    }
    case 2:
      return static_cast<float>((b - m.b[k]) * (b - m.b[k]) + (g - m.g[k]) * (g - m.g[k]) +
                                (r - m.r[k]) * (r - m.r[k]));
    default: return static_cast<float>(360 * (equal ? 0 : grey ? 0.5 : e));
  }
}

TEST(ColourMatching, DistancesOfTheFourSpaces) {
  lay_out({0, 0, 0, 8, 0, 8});
  vp::clrm_define(0, 255, 0, 0);  // hue 0
  vp::clrm_define(1, 128, 128, 128);
  float d;
  EXPECT_NEAR(vp::clrm_distance(3, 90, 90, 90, 0), 180.0f, 1e-4);  // grey target, coloured slot
  EXPECT_NEAR(vp::clrm_distance(3, 90, 90, 90, 1), 0.0f, 1e-4);
  EXPECT_NEAR(vp::clrm_distance(3, 0, 255, 255, 0), 180.0f, 1e-4);  // hue 0.5 the shorter way
  EXPECT_NEAR(vp::clrm_distance(3, 255, 0, 255, 0), 60.0f, 1e-4);   // hue 5/6 wraps to 1/6
  EXPECT_NEAR(vp::clrm_distance(2, 250, 3, 4, 0), 25 + 9 + 16, 1e-4);
  EXPECT_NEAR(vp::clrm_distance(0, 255, 0, 255, 0), 2 * (2.0f / 6), 1e-4);
  EXPECT_NEAR(vp::clrm_distance(0, 128, 128, 128, 0), 2 * 0.5f + (1 - 128 / 255.0f) + 1, 1e-4);
  EXPECT_NEAR(vp::clrm_distance(1, 255, 0, 255, 0), 1.0f / 36, 1e-4);
  vp::colour_map().match_space = 7;
  EXPECT_EQ(vp::clrm_match(1, 2, 3, d), 1);
  vp::colour_map().match_space = 0;
}

TEST(ColourMatching, TiesGoToTheLowerSlotAndTheCubeWinsItsTie) {
  lay_out({0, 0, 0, 8, 0, 8});
  float d;
  EXPECT_EQ(vp::clrm_match_rgb(1, 2, 3, d), -1);
  EXPECT_FLOAT_EQ(d, 10000.0f);
  vp::clrm_define(3, 10, 0, 0);
  vp::clrm_define(5, 0, 10, 0);
  EXPECT_EQ(vp::clrm_match_rgb(5, 5, 0, d), 3);
  EXPECT_FLOAT_EQ(d, 50.0f);

  lay_out({0, 0, 27, 64, 0, 64});  // cube 0, 127, 255 per channel from slot 37
  vp::clrm_define(0, 127, 127, 127);
  EXPECT_EQ(vp::clrm_match_rgb(127, 127, 127, d), 37 + 13);   // equal: the cube slot wins
  EXPECT_EQ(vp::clrm_match_near(127, 127, 127, d), 37 + 13);  // below the threshold in the cube
  vp::clrm_define(0, 120, 127, 127);
  EXPECT_EQ(vp::clrm_match_rgb(121, 127, 127, d), 0);
  EXPECT_FLOAT_EQ(d, 1.0f);
}

// Every slot measured as the rules say: the nearest search and the
// threshold search on random layouts and colours.
TEST(ColourMatching, SearchesAgreeWithAScanOfEverySlot) {
  std::mt19937 rng(12345);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int layout = 0; layout < 60; ++layout) {
    Sizes s = lay_out({pick(0, 20), pick(0, 12), pick(0, 1) ? pick(8, 130) : 0, pick(9, 300), pick(0, 5), 300});
    const vp::ColourMapLayout& m = vp::colour_map();
    for (int i = 0, n = pick(0, m.free); i < n; ++i)
      if (pick(0, 3) == 0) vp::clrm_alloc(pick(0, 4) * 60, pick(0, 4) * 60, pick(0, 4) * 60);  // repeats make ties
      else vp::clrm_alloc(pick(0, 255), pick(0, 255), pick(0, 255));
    vp::colour_map().threshold = pick(0, 1) ? 0.0001f : 0.02f;
    for (int t = 0; t < 150; ++t) {
      const int r = pick(0, 255), g = pick(0, 255), b = pick(0, 255);
      for (int space = 0; space < 4; ++space) {
        int best = -1;
        float best_d = 10000;
        int first_below = -1;
        for (int i = m.match_start; i <= m.match_end; ++i) {
          if (m.state[static_cast<std::size_t>(i)] == -1) continue;
          const float d = distance(space, r, g, b, static_cast<std::size_t>(i));
          if (first_below < 0 && d < m.threshold) first_below = i;
          if (best < 0 || d < best_d) best = i, best_d = d;
        }
        int cube = -1;
        float cube_d = 0;
        if (m.cube > 0) {
          const auto k = [&](int v) { return static_cast<int>(v / (255.0 / (m.cube_side - 1)) + 0.5); };
          cube = m.cube_start + m.cube_side * m.cube_side * k(r) + m.cube_side * k(g) + k(b);
          cube_d = distance(space, r, g, b, static_cast<std::size_t>(cube));
        }
        int want_nearest = best;
        if (cube >= 0 && (best < 0 || cube_d <= best_d)) want_nearest = cube;
        int want_near = want_nearest;
        if (cube >= 0 && cube_d < m.threshold) want_near = cube;
        else if (first_below >= 0) want_near = first_below;
        vp::colour_map().match_space = space;
        float d;
        ASSERT_EQ(vp::clrm_match(r, g, b, d), want_nearest)
            << "space " << space << " colour " << r << " " << g << " " << b << " layout " << s.fixed << " " << s.grey
            << " " << s.cube << " " << s.total;
        ASSERT_EQ(vp::clrm_match_near(r, g, b, d), want_near)
            << "space " << space << " colour " << r << " " << g << " " << b;
      }
    }
  }
  vp::colour_map().match_space = 0;
  vp::colour_map().threshold = 0.0001f;
}

TEST(ColourMapLayout, DefaultsBeforeALayoutAreTheFirstEight) {
  vp::ColourMapLayout& m = vp::colour_map();
  m.initialised = false;
  int r, g, b;
  vp::clrm_get_default(7, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 0}));
  vp::clrm_get_default(8, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
}

}  // namespace

namespace {

TEST(ColourMatching, PromptedMatchSpaceIsReadFromTheStandardInput) {
  testkit::TempDir dir{"vpsymbols-prompt-"};
  const int before = vp::colour_map().match_space;
  struct Case {
    const char* input;
    int want;
  } cases[] = {{"2\n", 2}, {"  3", 3}, {"x\n", 3}, {"", 3}};  // no number: the space stays
  for (const Case& c : cases) {
    testkit::spit(dir / "in.txt", c.input);
    ASSERT_NE(std::freopen((dir / "in.txt").c_str(), "r", stdin), nullptr);
    testing::internal::CaptureStdout();
    vp::clrm_prompt_space();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "enter match space, 0 == 2HSV, 1 == HSV, 2 == RGB 3 == HUE\n");
    EXPECT_EQ(vp::colour_map().match_space, c.want) << c.input;
  }
  std::freopen("/dev/null", "r", stdin);
  vp::colour_map().match_space = before;
}

}  // namespace
