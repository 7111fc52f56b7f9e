// Font requests made into transformations, and the engine's numeric
// helpers.
#include <gtest/gtest.h>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {
namespace {

FontRequest request(int size = 240) {
  FontRequest r;
  r.typeface = 5720;
  r.vsize = r.hsize = static_cast<std::int16_t>(size);
  r.xres = r.yres = 72;
  r.flags = 0x80 | 0x2000;  // resolutions in dots per inch, TrueType
  return r;
}

OpenFont font(int kind = 0x2000) {
  OpenFont f;
  f.kind = kind;
  return f;
}

class Transforms : public ::testing::Test {
 protected:
  void SetUp() override {
    fr_forget_selection();
    fr_transform = Transform{};
    fs_state = EngineState{};
    fr_slant_word = 0x20000;
  }
};

TEST_F(Transforms, SlantLimits) {
  OpenFont f = font();
  FontRequest r = request();
  r.slant_num = 0x10000;
  r.slant_den = 0x10000;
  EXPECT_EQ(fr_set_font(r, f), 0);  // t = 1
  EXPECT_DOUBLE_EQ(fr_transform.m21, fr_transform.m22);
  r.slant_num = 0x10001;
  EXPECT_EQ(fr_set_font(r, f), kBadSlant);
}

TEST_F(Transforms, OrientationClasses) {
  struct Case {
    std::int32_t cos, sin;
    std::int16_t hsize;
    int orientation;
  };
  // A quarter turn by a positive sine puts the x axis on y and the y axis
  // on -x: m21 < 0, class 2; the other way class 4.
  for (const Case& c : {Case{0x10000, 0, 240, 1}, Case{0, 0x10000, 240, 2}, Case{0, -0x10000, 240, 4},
                        Case{-0x10000, 0, 240, 3}, Case{0, 0x10000, -240, -2}, Case{0xb505, 0xb505, 240, 0}}) {
    fr_forget_selection();
    OpenFont f = font();
    FontRequest r = request();
    r.rot_cos = c.cos;
    r.rot_sin = c.sin;
    r.hsize = c.hsize;
    ASSERT_EQ(fr_set_font(r, f), 0);
    EXPECT_EQ(fr_transform.orientation, c.orientation) << c.cos << " " << c.sin << " " << c.hsize;
  }
  OpenFont f = font();
  FontRequest r = request();
  r.hsize = 0;
  EXPECT_EQ(fr_set_font(r, f), kSingular);
}

TEST_F(Transforms, MatrixAndUnchangedRequests) {
  OpenFont f = font();
  FontRequest r = request(240);  // 240 / 8 = 30 points at 72 dpi: 30 pixels
  ASSERT_EQ(fr_select_font(r, f), 0);
  EXPECT_DOUBLE_EQ(fr_transform.m11, 30.0);
  EXPECT_DOUBLE_EQ(fr_transform.m22, 30.0);
  EXPECT_EQ(fr_transform.x.units, static_cast<std::int16_t>(1000.0 / 30));
  // Resolutions not in dots per inch are taken times 254/10000.
  fr_forget_selection();
  r.flags = 0x2000;
  r.xres = r.yres = 2835;  // dots per metre
  ASSERT_EQ(fr_select_font(r, f), 0);
  EXPECT_NEAR(fr_transform.m11, 30.0 * 2835 * 254 / 10000 / 72, 1e-9);
  // The same sizes, resolutions and flag bits 0x3380: no change, even
  // with another slant.
  const double m21 = fr_transform.m21;
  r.slant_num = 0x8000;
  ASSERT_EQ(fr_select_font(r, f), 0);
  EXPECT_DOUBLE_EQ(fr_transform.m21, m21);
  // A size unit of 1 doubles the divisor.
  r.flags = static_cast<std::uint16_t>(0x2000 | 0x100);
  ASSERT_EQ(fr_select_font(r, f), 0);
  EXPECT_NEAR(fr_transform.m22, 30.0 * 2835 * 254 / 10000 / 72 / 2, 1e-9);
}

TEST_F(Transforms, ResidentFontsTakeAxesQualityAndPrecision) {
  OpenFont f = font(0);
  f.divisor = 8;
  f.xdesign = f.ydesign = 8782 * 72;  // 8782 design units a point at 72 dpi
  FontRequest r = request(8 * 100);
  r.flags = 0x80;
  ASSERT_EQ(fr_set_font(r, f), 0);
  // 8782 units over 100 pixels: 87 units a pixel, quality 2.
  EXPECT_EQ(fr_transform.x.units, 87);
  EXPECT_EQ(fr_transform.quality, 2);
  EXPECT_GT(fr_transform.precision, 0);
  r = request(8 * 200);
  r.flags = 0x80;
  ASSERT_EQ(fr_set_font(r, f), 0);
  EXPECT_EQ(fr_transform.quality, 3);  // 43 units a pixel
  // The request's quality bits win.
  r.flags = 0x80 | 0x4000;
  fr_forget_selection();
  ASSERT_EQ(fr_set_font(r, f), 0);
  EXPECT_EQ(fr_transform.quality, 1);
  // Less than one design unit a pixel: no shift fits the axis.
  f.xdesign = f.ydesign = 7200;
  r = request(8 * 200);
  r.flags = 0x80;
  EXPECT_EQ(fr_set_font(r, f), kAxisShift);
  // Axes that fit, but a slant that takes a row of the matrix past 1.
  r = request(8 * 90);
  r.flags = 0x80;
  r.slant_num = r.slant_den = 0x10000;
  EXPECT_EQ(fr_set_font(r, f), kMatrixTooLarge);
}

TEST_F(Transforms, ReorientationTable) {
  struct Case {
    int code;
    double m11, m12, m21, m22;
  };
  for (const Case& c : {Case{1, 3, 4, -1, -2}, Case{2, -1, -2, 3, 4}, Case{3, -3, -4, -1, -2}, Case{4, 1, 2, -3, -4},
                        Case{5, 3, 4, 1, 2}, Case{6, -1, -2, -3, -4}, Case{7, -3, -4, 1, 2}, Case{9, 0, 0, 0, 0}}) {
    Transform t;
    t.m11 = 1, t.m12 = 2, t.m21 = 3, t.m22 = 4;
    t.orientation_code = c.code;
    fr_reorient(t);
    EXPECT_EQ(t.m11, c.m11) << c.code;
    EXPECT_EQ(t.m12, c.m12) << c.code;
    EXPECT_EQ(t.m21, c.m21) << c.code;
    EXPECT_EQ(t.m22, c.m22) << c.code;
  }
}

TEST(Numeric, HelpersAndThePendingError) {
  fs_state = EngineState{};
  EXPECT_EQ(fs_trunc_short(32767.0), 32767);
  EXPECT_EQ(fs_trunc_short(-1.9), -1);
  EXPECT_EQ(fs_state.pending_error, 0);
  EXPECT_EQ(fs_trunc_short(32767.5), 0);
  EXPECT_EQ(fs_state.pending_error, kErrRange);
  fs_state.pending_error = 0;
  EXPECT_EQ(fs_trunc_short(-32767.5), 0);
  EXPECT_EQ(fs_state.pending_error, kErrRange);
  fs_state.pending_error = 0;
  EXPECT_EQ(fs_safe_div(1, 0), 0);
  EXPECT_EQ(fs_state.pending_error, kErrDivide);
  // A later set-up clears it.
  fr_forget_selection();
  OpenFont f;
  f.kind = 0x2000;
  FontRequest r;
  r.vsize = r.hsize = 80;
  r.xres = r.yres = 72;
  r.flags = 0x2080;
  EXPECT_EQ(fr_set_font(r, f), 0);
  EXPECT_EQ(fs_state.pending_error, 0);
  EXPECT_EQ(fs_fixed_to_float(3, -2), 12.0);
  EXPECT_EQ(fs_fixed_to_float(3, 2), 0.75);
  std::int16_t shift = 0;
  EXPECT_EQ(fs_float_to_fixed(1.0, shift), 16384);
  EXPECT_EQ(shift, 14);
  for (auto [v, s] : std::vector<std::pair<std::int32_t, int>>{{0, 7}, {-5, 7}, {1, 6}, {16383, 0}, {255, 3}})
    EXPECT_EQ(fr_precision_shift(v), s) << v;
  AxisRecord a;
  a.mantissa = 256;
  a.shift = 8;
  a.bias[0] = 128;
  EXPECT_EQ(fs_scale_coord(-300, a, 0), -300);
  EXPECT_EQ(fs_last_pixel(), -300);
}

}  // namespace
}  // namespace vp::fr
