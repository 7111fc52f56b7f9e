#include <cmath>

#include "kernel_fixture.hpp"
#include "vplib/workstations.hpp"

using State = KernelTest;

TEST_F(State, ErrorNumbersPackAndConvert) {
  struct Case {
    int f, e, packed;
  } cases[] = {{50, 21, 5021}, {949, 1, 62951}, {946, 1, 62651}, {320, 5, 32005}, {321, 1, 151}};
  for (const Case& c : cases) {
    vp::IGLERR(c.f, c.e);
    EXPECT_EQ(vp::IERRNM(0), c.packed) << c.f << "/" << c.e;
  }
  vp::IGLERR(949, 1);
  vp::ERRCNV(949, 20);
  EXPECT_EQ(vp::IERRNM(0), 2001);
  EXPECT_EQ(vp::iglsta.error_converted, 1);
  // Another function's error is left as it is.
  vp::IGLERR(50, 21);
  vp::ERRCNV(949, 20);
  EXPECT_EQ(vp::IERRNM(0), 5021);
  EXPECT_EQ(vp::iglsta.error_converted, 0);
  // A folded code converts to a folded code.
  vp::IGLERR(561, 3);
  vp::ERRCNV(561, 949);
  EXPECT_EQ(vp::IERRNM(0), 62953);
}

TEST_F(State, IerrnmClearsOnlyWhenAsked) {
  vp::IGLERR(73, 1);
  EXPECT_EQ(vp::IERRNM(0), 7301);
  EXPECT_EQ(vp::IERRNM(0), 7301);
  EXPECT_EQ(vp::IERRNM(1), 7301);
  EXPECT_EQ(vp::IERRNM(0), 0);
}

TEST_F(State, ValofRefusesUnknownAndReservedCodes) {
  struct Case {
    int key, error;
  } cases[] = {{0, 3801}, {122, 3801}, {-5, 3801}, {52, 3811}, {53, 3811}, {57, 3811}, {114, 3811}};
  for (const Case& c : cases) {
    vp::iglsta.error_origin = 0;
    EXPECT_EQ(vp::VALOF(c.key), 0.0f) << c.key;
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.key;
    EXPECT_EQ(vp::iglsta.error_origin, 1);
  }
}

TEST_F(State, ValofAnswersTheStateFields) {
  open("groups=1,polylines=1,limit=-1");
  vp::IglSta& s = vp::iglsta;
  s.grain = 0.2f;
  EXPECT_FLOAT_EQ(vp::VALOF(34), 0.0f);
  s.grain = 1.8f;
  EXPECT_FLOAT_EQ(vp::VALOF(34), 1.0f);
  EXPECT_EQ(vp::VALOF(121), 1.0f);  // device_groups
  EXPECT_EQ(vp::VALOF(115), 1.0f);
  EXPECT_EQ(vp::VALOF(118), -1.0f);
  EXPECT_EQ(vp::VALOF(1), 99.0f);
  EXPECT_EQ(vp::VALOF(119), -1.0f);
  s.text_gaps = {0.25f, 0.5f};
  EXPECT_FLOAT_EQ(vp::VALOF(46), 1.25f);
  EXPECT_FLOAT_EQ(vp::VALOF(47), 1.5f);
  s.text_spacing = 3;
  EXPECT_EQ(vp::VALOF(39), 2.0f);
  s.window_rect = {8.0f, 2.0f, 9.0f, 3.0f};  // stored x2, x1, y2, y1
  EXPECT_EQ(vp::VALOF(22), 2.0f);
  EXPECT_EQ(vp::VALOF(23), 8.0f);
  EXPECT_EQ(vp::VALOF(24), 3.0f);
  EXPECT_EQ(vp::VALOF(25), 9.0f);
  float v = 0;
  vp::VALOFS(121, v);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(vp::IERRNM(0), 0);
}

TEST_F(State, RasterStepAfterResetWithoutDevice) {
  vp::iglsta.device_resolution = 300.0f;
  vp::DUMTRM();
  vp::iglsta.page_units = 1.0f;
  EXPECT_FLOAT_EQ(vp::VALOF(6), 100.0f / 780.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.device_width, 100.0f);
  EXPECT_FLOAT_EQ(vp::iglsta.device_height, 100.0f);
}

TEST_F(State, MarginInquiryIgnoresRelativeMode) {
  gdu_world();
  vp::iglsta.text_margin = {30.0f, 40.0f};
  const float x = vp::VALOF(48), y = vp::VALOF(49);
  vp::iglsta.positions = {0, 7.0f, 0, 9.0f};
  vp::iglsta.relative_mode = 1;
  EXPECT_FLOAT_EQ(vp::VALOF(48), x);
  EXPECT_FLOAT_EQ(vp::VALOF(49), y);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  EXPECT_FLOAT_EQ(x, 30.0f);
  EXPECT_FLOAT_EQ(y, 40.0f);
}

TEST_F(State, DumtrmResetsTheDeviceState) {
  vp::IglSta& s = vp::iglsta;
  s.line_colour = {5, 0, 0};
  s.marker_colour = {5, 0, 0};
  s.hardware_dashes = 4;
  s.device_clips = s.device_groups = s.device_dots = s.device_pictures = 1;
  s.fill_outline = 0;
  s.pen_cap = 2.0f;
  s.output_enabled = 0;
  s.device_width = 150.0f;
  s.device_height = 120.0f;
  vp::pen_table[3] = {7, 1.0f, 2.0f};
  vp::wsfields.graphic_input = 1;
  vp::DUMTRM();
  EXPECT_EQ(vp::wsfields.graphic_input, 0) << "the terminal's graphic input goes with its device";
  EXPECT_EQ(s.line_colour, vp::kColourOne);
  EXPECT_EQ(s.marker_colour, (vp::Colour{0, 0, 0}));
  EXPECT_EQ(s.hardware_dashes, -1);
  EXPECT_EQ(s.device_clips + s.device_groups + s.device_dots + s.device_pictures, 0);
  EXPECT_EQ(s.fill_outline, 1);
  EXPECT_EQ(s.output_enabled, 1);
  EXPECT_EQ(s.pen_cap, -1.0f);
  EXPECT_EQ(vp::pen_table[3].colour, 0);
  EXPECT_EQ(vp::pen_table[3].a, 100.0f);
  // A surface of at least 100 GDU each way is kept.
  EXPECT_EQ(s.device_width, 150.0f);
  EXPECT_EQ(s.device_height, 120.0f);
}
