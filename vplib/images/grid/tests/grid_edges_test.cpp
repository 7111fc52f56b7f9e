// The stretch and band factors grids get from their statistics when they
// open: one band under LINEAR, zero-one data, hue, saturation and value
// stacks, and constant bands.
#include <gtest/gtest.h>

#include <string>

#include "vmfix/vmfix.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace {

constexpr const char* kGrids = R"(
workspace ws
grid ws/mid cell=30 origin=0,0 type=int
  row 80 120 80 120
  row 120 80 120 80
grid ws/zeroone cell=30 origin=0,0 type=int
  row 0 1 1 0
  row 1 1 0 *
grid ws/hue cell=30 origin=0,0 type=int
  row 0 90 180 360
  row 45 135 270 300
grid ws/sat cell=30 origin=0,0 type=int
  row 0 50 100 25
  row 75 10 20 30
grid ws/seven cell=30 origin=0,0 type=int
  row 7 7 7 7
  row 7 7 7 7
stack ws/hsv : ws/hue ws/sat ws/sat
stack ws/rgb : ws/mid ws/seven ws/zeroone
)";

struct Opened {
  vp::ImageContext ctx;
  bool bands = false;
  ~Opened() { bands ? vp::grid_close_bands(ctx) : vp::grid_close(ctx); }
};

TEST(GridEdges, OneBandStretchesFromTheStatistics) {
  vmfix::TempWorkspace w(kGrids);
  ASSERT_TRUE(w.ok()) << w.error();
  {
    // Mean 100, standard deviation 20: LINEAR over 60 to 140.
    Opened o;
    std::string colours = "GRAY";
    ASSERT_EQ(vp::grid_open_image(o.ctx, (w / "ws/mid").c_str(), 1, 1, "LINEAR", colours), 1);
    const vp::GridBlock& b = *o.ctx.grid_block;
    EXPECT_DOUBLE_EQ(b.linear_min, 60.0);
    EXPECT_DOUBLE_EQ(b.linear_max, 140.0);
    EXPECT_DOUBLE_EQ(b.linear_factor, 255.0 / 80.0);
    EXPECT_EQ(o.ctx.cmap.count, 0);  // grey bytes: the stretch instead of a map
    EXPECT_EQ(o.ctx.cmap.stretch_min, 60);
    EXPECT_EQ(o.ctx.cmap.stretch_max, 140);
    EXPECT_FLOAT_EQ(o.ctx.cmap.stretch_scale, 255.0f / 80.0f);
  }
  {
    // Zero-one data keep 0 and 1 and are spread over the grey ramp.
    Opened o;
    std::string colours = "";
    ASSERT_EQ(vp::grid_open_image(o.ctx, (w / "ws/zeroone").c_str(), 1, 1, "LINEAR", colours), 1);
    EXPECT_EQ(colours, "GRAY");
    EXPECT_EQ(o.ctx.cmap.stretch_min, 0);
    EXPECT_EQ(o.ctx.cmap.stretch_max, 1);
    EXPECT_FLOAT_EQ(o.ctx.cmap.stretch_scale, 255.0f);
  }
}

TEST(GridEdges, BandFactorsOfHueSaturationValueAndOfConstantBands) {
  vmfix::TempWorkspace w(kGrids);
  ASSERT_TRUE(w.ok()) << w.error();
  {
    // Hue statistics 0 to 360: 359 / 360; saturation 0 to 100: 99 / 100.
    Opened o;
    o.bands = true;
    ASSERT_EQ(vp::grid_open_bands(o.ctx, (w / "ws/hsv").c_str(), 1, 2, 3, 1, "IDENTITY", "HSV"), 1);
    const vp::GridBlock& b = *o.ctx.grid_block;
    EXPECT_EQ(b.three_band_model, 2);
    EXPECT_DOUBLE_EQ(b.band[0].linear_factor, 359.0 / 360.0);
    EXPECT_DOUBLE_EQ(b.band[1].linear_factor, 99.0 / 100.0);
    EXPECT_DOUBLE_EQ(b.band[2].linear_factor, 99.0 / 100.0);
    EXPECT_EQ(o.ctx.cmap.count, 257) << "HSV is shown through the grey ramp";
  }
  // LINEAR on three byte bands: the constant band (7 to 7) has no range,
  // so its factor is 1.0 and its minimum 0.
  Opened o;
  o.bands = true;
  ASSERT_EQ(vp::grid_open_bands(o.ctx, (w / "ws/rgb").c_str(), 1, 2, 3, 1, "LINEAR", "RGB"), 1);
  const vp::GridBlock& b = *o.ctx.grid_block;
  EXPECT_EQ(o.ctx.bits, 8);
  EXPECT_DOUBLE_EQ(b.band[0].linear_factor, 255.0 / 80.0);
  EXPECT_DOUBLE_EQ(b.band[1].linear_factor, 1.0);
  EXPECT_DOUBLE_EQ(b.band_stat_min[1], 0.0);
  EXPECT_EQ(o.ctx.cmap.band_min[0], 60);
  EXPECT_EQ(o.ctx.cmap.band_max[0], 140);
  EXPECT_FLOAT_EQ(o.ctx.cmap.band_scale[0], 255.0f / 80.0f);
  EXPECT_EQ(o.ctx.cmap.band_min[1], 0);
  EXPECT_EQ(o.ctx.cmap.band_max[1], 7);
}

}  // namespace
