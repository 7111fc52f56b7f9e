// The value stretches of band-interleaved images and raster products: one
// band by the image's stretch, three bands by their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vplib/images.hpp"

namespace {

TEST(BandRows, StretchesOfOneAndThreeBands) {
  vp::ImageContext ctx;
  std::vector<std::uint16_t> row = {50, 100, 600, 1100, 2000};
  ctx.win_cols = int(row.size());
  ctx.cur_pixel16 = row.data();
  ctx.cmap.stretch_min = 100;
  ctx.cmap.stretch_max = 1100;
  ctx.cmap.stretch_scale = 0.256f;
  vp::bil_scale_row16(ctx);
  // The top of the stretch (1000 x 0.256 = 256) shows white, not black.
  EXPECT_EQ(row, (std::vector<std::uint16_t>{0, 0, 128, 255, 255}));

  // 32-bit values above 2^31 keep their place in the range; the top is white.
  std::vector<std::uint32_t> wide = {0, 2147483648u, 4000000000u, 4294967295u};
  ctx.win_cols = 4;
  ctx.cur_pixel32 = wide.data();
  ctx.cmap.stretch_min = 0;
  ctx.cmap.stretch_max = 4294967295LL;
  ctx.cmap.stretch_scale = float(256.0 / 4294967296.0);
  vp::bil_scale_row32(ctx);
  EXPECT_EQ(wide, (std::vector<std::uint32_t>{0, 128, 238, 255}));

  // Three bands alike: each band's top shows 255.
  std::vector<std::uint16_t> bands[3] = {{100, 1100}, {0, 65535}, {10, 20}};
  for (std::size_t k = 0; k < 3; ++k) ctx.cur_band16[k] = bands[k].data();
  ctx.win_cols = 2;
  ctx.cmap.band_min = {100, 0, 10};
  ctx.cmap.band_max = {1100, 65535, 20};
  ctx.cmap.band_scale = {0.256f, float(256.0 / 65535.0), 25.6f};
  vp::bil_scale_rgb16(ctx);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(bands[k], (std::vector<std::uint16_t>{0, 255})) << "band " << k;

  // Raster products: band 0 scaled by 0.5 from 100, band 1 left, band 2 by 2.
  unsigned char raw[6 * 2 * 3] = {};
  std::uint16_t values[3][2] = {{300, 700}, {300, 700}, {105, 300}};
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 2; ++i) reinterpret_cast<std::uint16_t*>(raw)[b * 2 + i] = values[b][i];
  vp::ImageContext p;
  p.raw_row = vok::img_calloc_words(sizeof raw);
  std::copy(raw, raw + sizeof raw, p.raw_row.get());
  p.byte_order = 18761;
  p.win_cols = 2;
  p.red_offset = 0;
  p.green_offset = 4;
  p.blue_offset = 8;
  p.cmap.band_scale = {0.5f, 0.0f, 2.0f};
  p.cmap.band_min = {100, 0, 100};
  vp::rgb_stretch16(p);
  EXPECT_EQ(p.cur_band16[0][0], 100);
  EXPECT_EQ(p.cur_band16[0][1], 44);  // 300 AND 0xFF
  EXPECT_EQ(p.cur_band16[1][1], 700);
  EXPECT_EQ(p.cur_band16[2][0], 10);
  EXPECT_EQ(p.cur_band16[2][1], 144);  // 400 AND 0xFF
}

}  // namespace

namespace {

TEST(GrassCells, BigEndianValuesWithASignInFourBytes) {
  struct Case {
    int n;
    unsigned char bytes[4];
    std::int32_t value;
  } cases[] = {
      {1, {0xFF}, 255},
      {2, {0x01, 0x02}, 258},
      {3, {0x01, 0x00, 0x02}, 65538},
      {4, {0x00, 0x00, 0x00, 0x05}, 5},
      {4, {0x80, 0x00, 0x00, 0x05}, -5},
      {4, {0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(vp::grass_cell_value(c.n, c.bytes), c.value) << c.n;
}

}  // namespace
