// Text attributes, the text environment sent to the device, the mode
// commands, and saving and restoring the whole environment.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "kernel_fixture.hpp"

namespace {

using TextState = KernelTest;

int error() { return vp::IERRNM(1); }

TEST_F(TextState, RefusedArgumentsLeaveTheirErrorAndChangeNothing) {
  open();
  struct Case {
    const char* what;
    void (*call)();
    int error;
  };
  const Case cases[] = {
      {"negative size number", [] { vp::TXSIZE(-1, 1.0f, 1.0f); }, 14101},
      {"cursor mode 0", [] { vp::TXICUR(0); }, 13401},
      {"cursor mode 10", [] { vp::TXICUR(10); }, 13401},
      {"slant of a right angle in degrees",
       [] {
         vp::DEGREE();
         vp::TXSLNT(90.0f);
       },
       13201},
      {"pen type 3", [] { vp::PENTYP(3, 5.0f); }, 14701},
      {"pen value below 1, tested first", [] { vp::PENTYP(3, 0.5f); }, 14702},
      {"escape above 127 by character", [] { vp::TXESC("\xe9"); }, 14501},
      {"escape above 127 by code", [] { vp::ATXESC(128); }, 24251},
      {"font cursor 4", [] { vp::TXFCUR(4); }, 13501},
      {"quality 5", [] { vp::TXQUAL(5); }, 13001},
      {"pattern 25", [] { vp::PATERN(25, 0.0f, 1.0f); }, 28801},
      {"spacing 0", [] { vp::PATERN(3, 0.0f, 0.0f); }, 28803},
      {"panels on a device that cannot fill", [] { vp::PNQUAL(1); }, 4151},
      {"negative graphic input", [] { vp::SETGIN(-1); }, 4801},
      {"aspect", [] { vp::ASPECT(); }, 11321},
  };
  for (const Case& c : cases) {
    vp::iglsta.angle_factor = 1.0f;
    const vp::IglSta before = vp::iglsta;
    c.call();
    EXPECT_EQ(error(), c.error) << c.what;
    EXPECT_EQ(vp::iglsta.text_size, before.text_size) << c.what;
    EXPECT_EQ(vp::iglsta.text_slant, before.text_slant) << c.what;
    EXPECT_EQ(vp::iglsta.text_cursor_mode, before.text_cursor_mode) << c.what;
    EXPECT_EQ(vp::iglsta.pen_type, before.pen_type) << c.what;
    EXPECT_EQ(vp::iglsta.text_escape, before.text_escape) << c.what;
    EXPECT_EQ(vp::iglsta.hatch_spacing, before.hatch_spacing) << c.what;
  }
}

TEST_F(TextState, SizeNumbersAndExplicitSizes) {
  open("sizes=1/2/2.5/4");
  const float cw = vp::iglsta.character_metrics[0], ch = vp::iglsta.character_metrics[1];
  struct Case {
    int k;
    float w, h;
    int number;
    float width, height;
  };
  vp::iglsta.page_units = 2.0f;
  const Case cases[] = {
      {0, 0.0f, 0.0f, 1, cw, ch},                // no size at all: size number 1
      {3, 9.0f, 9.0f, 3, 2.5f * cw, 2.5f * ch},  // the third hardware factor
      {6, 0.0f, 0.0f, 6, 6.0f * cw, 6.0f * ch},  // beyond the hardware sizes
      {0, 2.0f, 0.0f, 0, 4.0f, 4.0f * ch / cw},  // height from the width, page units applied
      {0, 0.0f, 3.0f, 0, cw * 6.0f / ch, 6.0f},  // width from the height
  };
  for (const Case& c : cases) {
    vp::TXSIZE(c.k, c.w, c.h);
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(vp::iglsta.text_size_number, c.number) << c.k;
    EXPECT_FLOAT_EQ(vp::iglsta.text_size[0], c.width) << c.k;
    EXPECT_FLOAT_EQ(vp::iglsta.text_size[1], c.height) << c.k;
  }
  // Once sent, the same size again leaves the environment as it was.
  vp::TXENVT();
  EXPECT_EQ(vp::iglsta.text_changed, 0);
  vp::TXSIZE(0, 0.0f, 3.0f);
  EXPECT_EQ(vp::iglsta.text_changed, 0);
  vp::TXSIZE(0, 0.0f, 3.5f);
  EXPECT_EQ(vp::iglsta.text_changed, 1);
}

TEST_F(TextState, GapsCursorModesAndSlant) {
  open();
  vp::TXGAP(-99.0f, 1.5f);
  const auto& m = vp::iglsta.character_metrics;
  EXPECT_FLOAT_EQ(vp::iglsta.text_gaps[0], m[2] / m[0]);
  EXPECT_FLOAT_EQ(vp::iglsta.text_gaps[1], 0.5f);
  vp::TXGAP(1.0f, -100.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.text_gaps[0], 0.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.text_gaps[1], m[3] / m[1]);
  const std::array<std::array<float, 2>, 9> fractions{
      {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}}};
  for (int mode = 1; mode <= 9; ++mode) {
    vp::TXICUR(mode);
    EXPECT_EQ(vp::iglsta.text_cursor_fractions, fractions[static_cast<std::size_t>(mode - 1)]) << mode;
  }
  vp::DEGREE();
  vp::TXSLNT(30.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.text_slant, 30.0f * vp::iglsta.pi / 180.0f);
  // The same colour twice changes nothing.
  vp::iglsta.text_changed = 0;
  vp::TXTCLR(vp::iglsta.text_colour);
  EXPECT_EQ(vp::iglsta.text_changed, 0);
  vp::TXTCLR({7, 0, 0});
  EXPECT_EQ(vp::iglsta.text_changed, 1);
}

TEST_F(TextState, TransformedTextKeepsItsShapeInTheWorld) {
  open();
  gdu_world();
  vp::SCALE(1.0f, 2.0f);
  vp::NEWTRN();
  vp::iglsta.text_transformed = 1;
  vp::TXSIZE(0, 1.0f, 1.0f);
  EXPECT_NEAR(vp::iglsta.text_size[1] / vp::iglsta.text_size[0], 2.0f, 1e-5);
  vp::TXANGL(0.0f);
  EXPECT_NEAR(vp::iglsta.text_size[1] / vp::iglsta.text_size[0], 2.0f, 1e-5);
  EXPECT_NEAR(vp::iglsta.text_slant, 0.0f, 1e-6);
}

// The inquiry of text that follows the transformation gives its sizes and
// angle back in the world: a world scaled by 2 in y shows the GDU height 4
// of a 2-by-2 world size as 2 again, and a world angle of 30 degrees,
// slanted on the device, stays 30 without slant.
TEST_F(TextState, InquiryOfTransformedTextIsInWorldUnits) {
  open();
  gdu_world();
  vp::SCALE(1.0f, 2.0f);
  vp::NEWTRN();
  vp::iglsta.text_transformed = 1;
  vp::DEGREE();
  vp::TXSIZE(0, 2.0f, 2.0f);
  vp::TXANGL(30.0f);
  EXPECT_GT(std::fabs(vp::iglsta.text_slant), 0.01f) << "slanted on the device";
  EXPECT_NEAR(vp::VALOF(37), 2.0f, 1e-4);
  EXPECT_NEAR(vp::VALOF(38), 2.0f, 1e-4);
  EXPECT_NEAR(vp::VALOF(35), 30.0f, 1e-3);
  EXPECT_NEAR(vp::VALOF(36), 0.0f, 1e-3);
  vp::iglsta.text_transformed = 0;
  EXPECT_NEAR(vp::VALOF(37), vp::iglsta.text_size[0] / vp::iglsta.page_units, 1e-6) << "page units";
}

// The device requests TXENVT makes and the precision it chooses.
TEST_F(TextState, PrecisionFollowsQualityAndTheDevice) {
  struct Case {
    const char* device;
    int quality;
    float angle;  // degrees
    int spacing;
    float gap;  // TXGAP's character gap; -99 the device's own
    int precision;
  };
  const Case cases[] = {
      {"sizes=1", 4, 0.0f, 1, -99.0f, 3},             // always software
      {"sizes=1", 2, 30.0f, 1, -99.0f, 2},            // cannot rotate: placed one by one
      {"sizes=1", 3, 30.0f, 1, -99.0f, 3},            // cannot rotate: stroked
      {"sizes=1,rotates=1", 3, 30.0f, 1, -99.0f, 1},  // rotates: whole strings
      {"sizes=1", 3, 0.0f, 1, 1.5f, 2},               // a gap the device cannot set
      {"sizes=1,gaps=1", 3, 0.0f, 2, 1.5f, 1},        // proportional, the device takes the gap
      {"sizes=1", 3, 0.0f, 2, 1.5f, 3},               // proportional, the kernel would have to place
  };
  for (const Case& c : cases) {
    SetUp();
    open(c.device);
    vp::TXQUAL(c.quality);
    vp::TXSIZE(1, 0.0f, 0.0f);  // the device's first hardware size
    vp::DEGREE();
    vp::TXANGL(c.angle);
    vp::TXGAP(c.gap, -99.0f);
    vp::iglsta.text_spacing = c.spacing;
    lines.clear();
    vp::TXENVT();
    EXPECT_EQ(vp::iglsta.text_precision, c.precision) << c.device << " quality " << c.quality;
    EXPECT_EQ(vp::iglsta.text_changed, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DEV O 7 3 1 0 0") << c.device;
    if (c.quality == 4) {
      EXPECT_EQ(lines.size(), 1u);
    }
  }
}

TEST_F(TextState, AnglesAreSentOnlyWhenTheyChangeByMoreThanTwoDegrees) {
  open("sizes=1,rotates=1");
  vp::TXQUAL(2);
  vp::DEGREE();
  auto sent = [&](float degrees) {
    vp::TXANGL(degrees);
    lines.clear();
    vp::TXENVT();
    for (const std::string& l : lines)
      if (l.rfind("DEV O 3 ", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(sent(10.0f));
  EXPECT_FALSE(sent(11.0f));
  EXPECT_TRUE(sent(14.0f));
}

TEST_F(TextState, SavedTextBlock) {
  open();
  std::array<float, 64> a{};
  vp::SVETXT(20, a);
  EXPECT_EQ(error(), 16401);
  EXPECT_EQ(a[0], 4.0f);
  EXPECT_EQ(a[19], 0.0f);  // A(20) not stored
  a.fill(0.0f);
  vp::iglsta.tab_stops[19] = 12.5f;
  vp::SVETXT(63, a);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(a[1], 63.0f);
  EXPECT_EQ(a[50], 12.5f);
  EXPECT_EQ(a[62], -9999.0f);
}

// Every setting a whole environment holds, set away from its default.
void change_everything() {
  vp::LINCLR({3, 4, 5});
  vp::MRKCLR({6, 7, 8});
  vp::SHDCLR({9, 1, 2});
  vp::DASHPT(3);
  vp::CLIP();
  vp::PIVOT(2.0f, 3.0f);
  vp::ROTATE(0.5f, 0.0f);
  vp::PENSIZ(0.5f, 0.75f);
  vp::PENCAP(2);
  vp::DEGREE();
  vp::VECREL();
  vp::TXFONT(0);
  vp::TXSIZE(0, 2.0f, 3.0f);
  vp::TXANGL(12.0f);
  vp::TXSLNT(10.0f);
  vp::TXGAP(1.5f, 2.5f);
  vp::TXPROP();
  vp::TXTCLR({2, 0, 0});
  vp::TXTMSK(1, 0.25f, {4, 0, 0});
  vp::TXICUR(5);
  vp::TXTDIR(2);
  vp::TXFCUR(2);
  vp::PENTYP(2, 3.0f);
  vp::ATXESC(64);
  vp::TXQUAL(3);
  vp::MARGIN(40.0f);
  vp::iglsta.tab_stops[3] = 7.0f;
  vp::iglsta.marker_size = {1.5f, 2.5f};
  vp::iglsta.marker_mask_mode = 1;
  vp::iglsta.fill_tile = 2;
  vp::iglsta.tile_size = {0.5f, 0.25f};
}

TEST_F(TextState, SaveChangeRestoreGivesEverySettingBack) {
  open();
  change_everything();
  ASSERT_EQ(error(), 0);
  std::vector<float> saved(200);
  vp::SVEALL(200, saved);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(saved[1], 119.0f);
  const vp::IglSta before = vp::iglsta;
  // Back to a fresh kernel, then restore.
  SetUp();
  open();
  vp::RESTOR(saved);
  EXPECT_EQ(error(), 0);
  std::vector<float> again(200);
  vp::SVEALL(200, again);
  EXPECT_EQ(again, saved);
  const vp::IglSta& s = vp::iglsta;
  EXPECT_EQ(s.line_colour, before.line_colour);
  EXPECT_EQ(s.dash_pattern, 3);
  EXPECT_EQ(s.clip_on, 1);
  EXPECT_EQ(s.ctm, before.ctm);
  EXPECT_EQ(s.text_size, before.text_size);
  EXPECT_EQ(s.text_angle, before.text_angle);
  EXPECT_EQ(s.text_colour, before.text_colour);
  EXPECT_EQ(s.text_mask_colour, before.text_mask_colour);
  EXPECT_EQ(s.text_direction, 2);
  EXPECT_EQ(s.text_margin_width, before.text_margin_width);
  EXPECT_EQ(s.pen_widths, before.pen_widths);
}

TEST_F(TextState, DamagedArraysAreRefused) {
  open();
  std::vector<float> whole(200);
  vp::SVEALL(200, whole);
  ASSERT_EQ(error(), 0);
  struct Case {
    const char* what;
    std::vector<float> array;
    int error;
  };
  std::vector<float> wrong_length = whole;
  wrong_length[3] = 40.0f;  // graphics block's element 2
  std::vector<float> past_end(whole.begin(), whole.begin() + 60);
  past_end[0] = 1.0f;
  past_end[1] = 119.0f;
  std::vector<float> huge = {2.0f, 1.0e30f, 0.0f};
  std::vector<float> not_a_number = {4.0f, std::nanf(""), 0.0f};
  std::vector<float> graphics_past_end(whole.begin() + 2, whole.begin() + 30);
  const Case cases[] = {
      {"graphics block's marker not where it says", wrong_length, 15101},
      {"whole environment running past the array", past_end, 15101},
      {"huge block length", huge, 15101},
      {"block length no number", not_a_number, 15101},
      {"graphics block cut short", graphics_past_end, 15101},
      {"kind 5", {5.0f, 3.0f, -9999.0f}, 0},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    vp::RESTOR(c.array);
    EXPECT_EQ(error(), c.error) << c.what;
  }
}

TEST_F(TextState, ShortGraphicsBlockTakesTheTailDefaults) {
  open();
  vp::PENSIZ(0.5f, 0.75f);
  vp::iglsta.fill_tile = 3;
  std::vector<float> a(42);
  vp::SVEGRA(42, a);
  ASSERT_EQ(error(), 0);
  a.resize(29);
  a[1] = 29.0f;
  a[28] = -9999.0f;
  vp::RESTOR(a);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(vp::iglsta.pen_widths, (std::array<float, 2>{-1.0f, -1.0f}));
  EXPECT_EQ(vp::iglsta.pen_cap, -1.0f);
  EXPECT_EQ(vp::iglsta.fill_tile, 0);
}

TEST_F(TextState, UnitCommands) {
  open("cm=25.4");
  vp::MILLIM();
  EXPECT_FLOAT_EQ(vp::iglsta.page_units, 100.0f / 254.0f);
  vp::DEGREE();
  vp::PATERN(24, 45.0f, 2.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.hatch_angle[24], vp::iglsta.pi / 4.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.hatch_spacing[24], 2.0f * vp::iglsta.page_units);
  struct Case {
    void (*call)();
    float factor;
  };
  const Case cases[] = {{vp::RADIAN, 1.0f},
                        {vp::DEGREE, 3.1415927f / 180.0f},
                        {vp::GRADS, 3.1415927f * 2.0f / 400.0f},
                        {vp::PIRAD, 3.1415927f}};
  for (const Case& c : cases) {
    c.call();
    EXPECT_FLOAT_EQ(vp::iglsta.angle_factor, c.factor);
  }
}

}  // namespace
