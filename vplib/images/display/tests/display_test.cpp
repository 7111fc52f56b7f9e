// Colour assignment against a colour model set by the test, the ordered
// dither, the canvas drawing loop over an image that a test reader serves,
// the hardcopy rows, the one-bit options and the entries' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/image.hpp"
#include "imgdisp/display.hpp"
#include "imgdisp/drawing.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "mapcomp/device_colours.hpp"
#include "mirror_twins.hpp"
#include "vmbase/msg.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/shade_colours.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "xlib/keyedlist.hpp"

namespace {

using vm::base::testing::MessageCapture;

std::uint32_t* lut(vp::ImageContext& ctx) { return reinterpret_cast<std::uint32_t*>(ctx.colour_lut.get()); }

// The colour module of device 1041 as the current device: palette mode with
// a cube and free slots, or true colour.
void palette_model(int colours, int cube, int free) {
  mc::device_colours_reset();
  int status = 0;
  mc::COLOR1041OPEN(1, colours, cube, free, status);
  ASSERT_EQ(status, 0);
}
void true_colour_model() {
  mc::device_colours_reset();
  int status = 0;
  mc::COLOR1041OPEN(2, 16777216, 0, 0, status);
}

// A colour map of n entries, grey or coloured.
void fill_map(vp::ColourMap& m, int n, bool grey) {
  m.count = n;
  m.red = vok::img_calloc(static_cast<std::size_t>(n), 1);
  m.green = vok::img_calloc(static_cast<std::size_t>(n), 1);
  m.blue = vok::img_calloc(static_cast<std::size_t>(n), 1);
  for (int i = 0; i < n; ++i) {
    m.red[i] = static_cast<unsigned char>(i * 7);
    m.green[i] = static_cast<unsigned char>(grey ? i * 7 : i * 3);
    m.blue[i] = static_cast<unsigned char>(grey ? i * 7 : 255 - i);
  }
}

class Colours : public ::testing::Test {
 protected:
  void TearDown() override { mc::device_colours_reset(); }
};

TEST_F(Colours, TheModelChoosesDirectOrQuantisedColour) {
  palette_model(512, 125, 200);
  int kind = -1, levels = -1, cube = -1, free = -1;
  ASSERT_EQ(mc::get_device_color_model(kind, levels, cube, free), 1);
  ASSERT_EQ(cube, 125);
  ASSERT_EQ(free, 200);
  struct Case {
    const char* what;
    int entries;
    bool grey, fixed;
    int has_colour_row, lut_entries;
    vp::ColourRow quantiser;
  };
  const std::vector<Case> cases = {
      {"256 colours: 192 slots of 200", 256, false, false, 0, 256, nullptr},
      {"300 colours: 225 > 200, 900 > 125: 9 bits", 300, false, false, 1, 512,
       vp::colour_quantiser(vp::QuantSource::kMapped, 9)},
      {"300 colours of which shades keep their own", 300, false, true, 0, 300, nullptr},
      {"256 greys: 205 levels >= 96", 256, true, false, 0, 256, nullptr},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    ctx.type = 14, ctx.bits = 16;
    fill_map(ctx.cmap, c.entries, c.grey);
    if (c.fixed) {
      ctx.cmap.has_fixed_colours = 1;
      ctx.cmap.fixed_colour = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(c.entries));
      for (int i = 0; i < c.entries; ++i) ctx.cmap.fixed_colour[i] = i == 5 ? 3 : -1;
    }
    const int colour_class = vp::img_setup_colours(ctx, 0);
    ASSERT_EQ(colour_class, c.grey ? 1 : 2) << c.what;
    EXPECT_EQ(ctx.has_colour_row, c.has_colour_row) << c.what;
    EXPECT_EQ(ctx.colour_lut_count, c.lut_entries) << c.what;
    if (c.quantiser) {
      EXPECT_EQ(ctx.colour_row, c.quantiser) << c.what;
    }
    if (c.fixed) {
      EXPECT_EQ(lut(ctx)[5], 3u) << "a shade's own colour index";
    }
  }
}

TEST_F(Colours, GreyLevelsTrueColourAndTooFewColours) {
  // 125 cube entries give 5 levels, with 95 free slots 100: a 512-entry grey
  // map (192 wanted) is quantised to 7 bits, that is 256 grey levels.
  palette_model(512, 125, 95);
  {
    vp::ImageContext ctx;
    ctx.type = 14, ctx.bits = 9;
    fill_map(ctx.cmap, 512, true);
    ASSERT_EQ(vp::img_setup_colours(ctx, 0), 1);
    EXPECT_EQ(ctx.has_colour_row, 1);
    EXPECT_EQ(ctx.colour_row, vp::grey_quantiser(256));
    EXPECT_EQ(ctx.colour_lut_count, 256);
  }
  // True colour: grey and colour maps direct; packed pixels and three bands
  // quantised by the packer, without a table.
  true_colour_model();
  struct Case {
    const char* what;
    int type, bits, entries;
    bool three_band;
    int has_colour_row, lut_entries;
  };
  for (const Case& c : std::vector<Case>{{"grey", 14, 8, 0, false, 0, 256},
                                         {"colour map", 14, 8, 256, false, 0, 256},
                                         {"packed pixels", 2, 24, 0, false, 1, 0},
                                         {"three bands", 7, 8, 0, true, 1, 0}}) {
    vp::ImageContext ctx;
    ctx.type = c.type, ctx.bits = c.bits;
    if (c.entries) fill_map(ctx.cmap, c.entries, false);
    const int r = c.three_band ? vp::img_setup_rgb_colours(ctx, 0) : vp::img_setup_colours(ctx, 0);
    ASSERT_GE(r, 0) << c.what;
    EXPECT_EQ(ctx.has_colour_row, c.has_colour_row) << c.what;
    EXPECT_EQ(ctx.colour_lut_count, c.lut_entries) << c.what;
  }
  // Shades' colour indices are kept on palette devices only: without a
  // palette the entry shows the shade's own colour.
  {
    vp::ImageContext ctx;
    ctx.type = 14, ctx.bits = 1;
    fill_map(ctx.cmap, 2, false);
    ctx.cmap.has_fixed_colours = 1;
    ctx.cmap.fixed_colour = std::make_unique<std::int32_t[]>(2);
    ctx.cmap.fixed_colour[0] = -1, ctx.cmap.fixed_colour[1] = 3;
    ASSERT_EQ(vp::img_setup_colours(ctx, 0), 2);
    EXPECT_EQ(ctx.has_colour_row, 0);
    const std::uint32_t c = 255u - ctx.cmap.red[1], m = 255u - ctx.cmap.green[1], y = 255u - ctx.cmap.blue[1];
    EXPECT_EQ(lut(ctx)[1], c << 24 | m << 16 | y << 8);
  }
  // One slot in all, and no current device at all.
  palette_model(9, 0, 1);
  {
    MessageCapture messages;
    vp::ImageContext ctx;
    ctx.type = 14, ctx.bits = 8;
    EXPECT_EQ(vp::img_setup_colours(ctx, 0), -1);
    EXPECT_TRUE(messages.contains("No colors available for image display\n")) << messages.text();
  }
  mc::device_colours_reset();
  {
    MessageCapture messages;
    vp::ImageContext ctx;
    ctx.type = 14, ctx.bits = 8;
    EXPECT_EQ(vp::img_setup_colours(ctx, 0), -1);
    EXPECT_TRUE(messages.messages().empty()) << messages.text();
  }
}

TEST_F(Colours, RampsOfImagesWithoutAColourMap) {
  true_colour_model();
  struct Case {
    const char* what;
    int type, bits;
    bool three_band;
    std::int64_t minimum, maximum;
    float scale;
    std::vector<std::pair<int, int>> entries;  // index, value
    int count;
  };
  const std::vector<Case> cases = {
      {"one bit: white then black", 7, 1, false, 0, 0, 0, {{0, 255}, {1, 0}}, 2},
      {"one bit in three bands: a ramp", 7, 1, true, 0, 0, 0, {{0, 0}, {1, 255}}, 2},
      {"eight bits: the identity", 7, 8, false, 0, 0, 0, {{0, 0}, {77, 77}, {255, 255}}, 256},
      {"three bits: steps of 36", 7, 3, false, 0, 0, 0, {{1, 36}, {7, 252}}, 8},
      {"twelve bits: all black", 7, 12, false, 0, 0, 0, {{1, 0}, {4095, 0}}, 4096},
      {"a 32-bit grid: 256 entries", 10, 32, false, 0, 0, 0, {{255, 255}}, 256},
      {"a stretch of one value", 7, 8, false, 10, 10, 1, {{10, 0}, {11, 255}}, 256},
      {"the same in three bands", 7, 8, true, 10, 10, 1, {{9, 0}, {10, 255}}, 256},
      {"a stretch from 10 to 20", 7, 8, false, 10, 20, 25.5f, {{10, 0}, {15, 127}, {19, 229}, {20, 255}}, 256},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    ctx.type = c.type, ctx.bits = c.bits;
    ctx.cmap.stretch_min = c.minimum, ctx.cmap.stretch_max = c.maximum, ctx.cmap.stretch_scale = c.scale;
    for (std::size_t b = 0; b < 3; ++b)
      ctx.cmap.band_min[b] = c.minimum, ctx.cmap.band_max[b] = c.maximum, ctx.cmap.band_scale[b] = c.scale;
    ASSERT_GE(c.three_band ? vp::img_setup_rgb_colours(ctx, 0) : vp::img_setup_colours(ctx, 0), 0) << c.what;
    EXPECT_EQ(ctx.cmap.count, c.count) << c.what;
    for (const auto& [i, v] : c.entries) {
      EXPECT_EQ(ctx.cmap.red[i], v) << c.what << " entry " << i;
      EXPECT_EQ(ctx.cmap.blue[i], v) << c.what << " entry " << i;
    }
  }
  MessageCapture messages;
  vp::ImageContext ctx;
  ctx.type = 7, ctx.bits = 17;
  EXPECT_EQ(vp::img_setup_colours(ctx, 0), -1);
  EXPECT_TRUE(messages.contains("Image has to many unscaled gray levels")) << messages.text();
}

TEST(ColourMaps, GreyBlackWhiteAndBitCounts) {
  struct Case {
    std::vector<std::array<int, 3>> entries;
    int grey, black_white;
  };
  const std::vector<Case> cases = {
      {{}, 1, 0},
      {{{0, 0, 0}, {255, 255, 255}}, 1, 1},
      {{{255, 255, 255}, {0, 0, 0}}, 1, 1},
      {{{0, 0, 0}, {0, 0, 0}}, 1, 0},
      {{{10, 12, 11}, {200, 198, 200}}, 1, 0},  // within 2 of green
      {{{10, 13, 10}}, 0, 0},
      {{{255, 255, 255}, {0, 0, 1}}, 1, 0},
  };
  for (const Case& c : cases) {
    vp::ColourMap m;
    m.count = static_cast<int>(c.entries.size());
    m.red = vok::img_calloc(c.entries.size() + 1, 1);
    m.green = vok::img_calloc(c.entries.size() + 1, 1);
    m.blue = vok::img_calloc(c.entries.size() + 1, 1);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      m.red[i] = static_cast<unsigned char>(c.entries[i][0]);
      m.green[i] = static_cast<unsigned char>(c.entries[i][1]);
      m.blue[i] = static_cast<unsigned char>(c.entries[i][2]);
    }
    EXPECT_EQ(vp::cmap_is_grey(m), c.grey) << c.entries.size();
    EXPECT_EQ(vp::cmap_is_black_white(m), c.black_white) << c.entries.size();
  }
  for (const auto& [n, k] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}, {325, 9}, {256, 8}})
    EXPECT_EQ(vp::bits_for_count(n), k) << n;
}

// ---- dither ----

struct DitherRow {
  vp::ImageContext ctx;
  std::vector<std::uint32_t> in, out;
  std::array<std::vector<std::uint32_t>, 3> bands;
  explicit DitherRow(int columns, std::uint32_t value) : in(static_cast<std::size_t>(columns), value), out(in.size()) {
    ctx.cur_out_row = in.data();
    ctx.cur_out_row2 = out.data();
    ctx.out_cols = columns;
    ctx.colour_lut = vok::img_calloc(4096, 4);
    ctx.colour_lut_count = 4096;
    for (std::uint32_t i = 0; i < 4096; ++i) lut(ctx)[i] = i;  // the index shows through
  }
};

TEST(Dither, ChannelsKeepTheirTopBitsAfterTheMatrixOffset) {
  DitherRow d(4, 0);
  fill_map(d.ctx.cmap, 1, false);
  d.ctx.cmap.red[0] = 200, d.ctx.cmap.green[0] = 100, d.ctx.cmap.blue[0] = 50;
  const vp::ColourRow eight = vp::colour_quantiser(vp::QuantSource::kMapped, 8);
  eight(d.ctx, 0);
  EXPECT_EQ(d.out[0], 205u);  // 214 >> 5, 114 >> 5, 78 >> 6
  eight(d.ctx, 2);
  EXPECT_EQ(d.out[2], 168u);  // 184, 84 and 18 at column 2 of row 2
  EXPECT_EQ(vp::dither_offset(3, 2, 2), -16);
  EXPECT_EQ(vp::dither_offset(2, 2, 2), -32);
  EXPECT_EQ(vp::dither_offset(1, 0, 1), 0);  // the column picks the matrix row
  EXPECT_EQ(vp::dither_offset(1, 1, 0), -48);
  EXPECT_EQ(vp::dither_offset(8, 1, 0), 0);
  // Grey levels: 128 is level 1 of 2 at (0, 0) (128 + 56) and level 0 at
  // (2, 2) (128 - 64); the ends clamp; 256 levels are not dithered.
  struct Case {
    int value, levels, column, row;
    std::uint32_t want;
  };
  for (const Case& c : std::vector<Case>{{128, 2, 0, 0, 1},
                                         {128, 2, 2, 2, 0},
                                         {0, 2, 2, 2, 0},
                                         {250, 2, 0, 0, 1},
                                         {250, 4, 0, 0, 3},
                                         {93, 256, 1, 3, 93},
                                         {93, 16, 0, 0, 6}}) {
    DitherRow g(4, 0);
    fill_map(g.ctx.cmap, 1, true);
    g.ctx.cmap.red[0] = static_cast<unsigned char>(c.value);
    vp::grey_quantiser(c.levels)(g.ctx, c.row);
    EXPECT_EQ(g.out[static_cast<std::size_t>(c.column)], c.want) << c.value << " of " << c.levels;
  }
}

TEST(Dither, IndexSplitsOfEveryWidth) {
  struct Case {
    int bits, red, green, blue;
  };
  const std::vector<Case> splits = {{1, 1, 0, 0},  {2, 1, 1, 0},  {3, 1, 1, 1},  {4, 2, 1, 1},  {5, 2, 2, 1},
                                    {6, 2, 2, 2},  {7, 3, 2, 2},  {8, 3, 3, 2},  {9, 3, 3, 3},  {10, 4, 3, 3},
                                    {11, 4, 4, 3}, {12, 4, 4, 4}, {24, 8, 8, 8}, {13, 4, 4, 4}, {0, 4, 4, 4}};
  for (const Case& c : splits) {
    int r = -1, g = -1, b = -1;
    vp::quantisation_split(c.bits, r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.red, c.green, c.blue})) << c.bits;
    if (c.bits < 2 || c.bits > 13) continue;
    // Column 0 of row 1 has no dither offset in any matrix: the index is the
    // top bits of (200, 100, 50), red highest.
    DitherRow d(1, 0);
    fill_map(d.ctx.cmap, 1, false);
    d.ctx.cmap.red[0] = 200, d.ctx.cmap.green[0] = 100, d.ctx.cmap.blue[0] = 50;
    vp::colour_quantiser(vp::QuantSource::kMapped, c.bits)(d.ctx, 1);
    const std::uint32_t want = (200u >> (8 - c.red)) << (c.green + c.blue) |
                               (c.green ? (100u >> (8 - c.green)) << c.blue : 0) | (c.blue ? 50u >> (8 - c.blue) : 0);
    EXPECT_EQ(d.out[0], want) << c.bits;
  }
}

TEST(Dither, SourceKindsAndTheTrueColourPacker) {
  mc::device_colours_reset();
  mc::set_color_device(9999);  // the display at 24 bits
  // Packed pixels: blue 255, green 128, red 64 and a flag byte on top.
  DitherRow p(2, 0xAB000000u | 255u << 16 | 128u << 8 | 64u);
  vp::colour_quantiser(vp::QuantSource::kPacked, 24)(p.ctx, 0);
  EXPECT_EQ(p.out[0], 255u << 16 | 128u << 8 | 64u);
  EXPECT_EQ(p.in[0] >> 24, 0xABu) << "the image's row is left as it was";
  // With a colour map the three bytes are mapped first.
  fill_map(p.ctx.cmap, 256, false);
  vp::colour_quantiser(vp::QuantSource::kPackedMapped, 24)(p.ctx, 0);
  const std::uint32_t r = p.ctx.cmap.red[64], g = p.ctx.cmap.green[128], b = p.ctx.cmap.blue[255];
  EXPECT_EQ(p.out[1], b << 16 | g << 8 | r);
  // Three bands: each band through its own map; black and white from their
  // mean.
  DitherRow t(4, 0);
  fill_map(t.ctx.cmap, 256, true);
  for (int band = 0; band < 3; ++band) {
    t.bands[static_cast<std::size_t>(band)] = {200, 10, 250, 120};
    t.ctx.cur_out_band[static_cast<std::size_t>(band)] = t.bands[static_cast<std::size_t>(band)].data();
  }
  for (int i = 0; i < 256; ++i)
    t.ctx.cmap.red[i] = t.ctx.cmap.green[i] = t.ctx.cmap.blue[i] = static_cast<unsigned char>(i);
  vp::colour_quantiser(vp::QuantSource::kBands, 1)(t.ctx, 0);
  EXPECT_EQ(t.out, (std::vector<std::uint32_t>{1, 0, 1, 0}));  // 120 - 56 at column 3 of row 0
  mc::device_colours_reset();
}

TEST_F(Colours, TwoIndexBitsHaveNoBlueBit) {
  palette_model(12, 0, 4);  // 4 free slots: 2 index bits
  vp::ImageContext ctx;
  ctx.type = 14, ctx.bits = 8;
  fill_map(ctx.cmap, 16, false);
  ASSERT_EQ(vp::img_setup_colours(ctx, 0), 2);
  ASSERT_EQ(ctx.has_colour_row, 1);
  ASSERT_EQ(ctx.colour_lut_count, 4);
  const vp::ColourMapLayout& m = vp::colour_map();
  const int want[4][3] = {{0, 0, 127}, {0, 255, 127}, {255, 0, 127}, {255, 255, 127}};
  for (int i = 0; i < 4; ++i) {
    const auto slot = static_cast<std::size_t>(lut(ctx)[i]);
    ASSERT_LT(slot, static_cast<std::size_t>(m.total));
    EXPECT_EQ(m.r[slot], want[i][0]) << i;
    EXPECT_EQ(m.g[slot], want[i][1]) << i;
    EXPECT_EQ(m.b[slot], want[i][2]) << i;
  }
}

// ---- an image served by the test: rows of 8-bit values ----

std::vector<int> g_rows_read;
int g_fail_at = -1;

int serve_row(vp::ImageContext& ctx, int row) {
  if (row == g_fail_at) return -1;
  g_rows_read.push_back(row);
  for (int i = 0; i < ctx.win_cols; ++i) ctx.cur_pixel8[i] = static_cast<std::uint8_t>(row * 10 + ctx.first_col + i);
  return 1;
}

// A context over an image of cols x rows served by `serve_row`, its window
// set and its rows allocated ('s' screen, 'p' hardcopy).
void served(vp::ImageContext& ctx, int cols, int rows, int width, int height, double sx, double sy, double col,
            double row, char letter) {
  g_rows_read.clear();
  g_fail_at = -1;
  vp::img_context_init(ctx);
  ctx.type = 14, ctx.cols = cols, ctx.rows = rows, ctx.bits = 8;
  ctx.read_row = serve_row;
  ASSERT_EQ(vp::img_set_window(ctx, 14, 0, 0, width, height, sx, sy, col, row), 1);
  ASSERT_EQ(vp::img_alloc_pixel_row(ctx), 1);
  ASSERT_EQ(vp::img_alloc_output_row(ctx, letter), 1);
}

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::kernel::reset_for_test();
    wsys::CanvasResetForTest();
    wsys::KeyedListResetForTest();
    wsys::ColourResetForTest();
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    paint(win32::RGB(0, 0, 255));  // blue
    ASSERT_EQ(wsys::CanvasCreate(window, 1, 0, 0), 1);
    ASSERT_EQ(wsys::CanvasSelect(1), 1);
    mc::device_colours_reset();
    mc::set_color_device(9999);
  }
  void TearDown() override {
    mc::device_colours_reset();
    wsys::SetDisplayDepth(24);
    wsys::canvas_options().blackBackground = 1;
    wsys::CanvasResetForTest();
    if (window) win32::DestroyWindow(window);
  }
  void paint(win32::COLORREF bgr) {
    win32::HDC dc = win32::GetDC(window);
    win32::HBRUSH brush = win32::CreateSolidBrush(bgr);
    win32::RECT all{0, 0, 64, 64};
    win32::FillRect(dc, &all, brush);
    win32::DeleteObject(brush);
    win32::ReleaseDC(window, dc);
  }
  std::uint32_t pixel(int x, int y) {
    win32::HDC dc = win32::GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    win32::SnapshotPixels(dc, w, h, rgb);
    win32::ReleaseDC(nullptr, dc);
    return rgb[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF;
  }
  // Colours, converters, the device row and the drawing.
  int draw(vp::ImageContext& ctx, double sy, int mode) {
    if (vp::img_setup_display_depth(ctx, mode) != 1) return -9;
    if (vp::img_create_device_row(ctx, mode) < 0) return -8;
    if (vp::img_setup_colours(ctx, mode == 1) < 0) return -7;
    vp::img_select_converters(ctx, mode == 1);
    return vp::img_draw(ctx, 1.0, sy, mode);
  }
  win32::HWND window = nullptr;
};

TEST_F(Canvas, DeviceRowsByDisplayDepth) {
  struct Case {
    int depth, columns, words, block_width;
  };
  for (const Case& c : std::vector<Case>{{8, 100, 25, 100}, {4, 101, 13, 104}, {24, 5, 4, 5}, {1, 33, 2, 64}}) {
    wsys::SetDisplayDepth(c.depth);
    vp::ImageContext ctx;
    ctx.out_cols = c.columns;
    ASSERT_EQ(vp::img_setup_display_depth(ctx, 0), 1) << c.depth;
    ASSERT_EQ(vp::img_create_device_row(ctx, 0), 1) << c.depth;
    const auto* block = static_cast<const wsys::ImageBlock*>(ctx.device_image);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->width, c.block_width) << c.depth;
    EXPECT_EQ(block->height, 1);
    EXPECT_EQ(vp::transparent_rop(), c.depth == 1 ? -1 : 15597702) << c.depth;
    // A second device row replaces the first block, which goes.
    ASSERT_EQ(vp::img_create_device_row(ctx, 0), 1);
    ASSERT_EQ(vp::img_create_device_block(ctx, 0, c.columns, 3), 1);
    EXPECT_EQ(ctx.packed_block_rows, 3);
    EXPECT_EQ(static_cast<const wsys::ImageBlock*>(ctx.device_image)->height, 3);
  }
  wsys::SetDisplayDepth(15);
  MessageCapture messages;
  vp::ImageContext ctx;
  EXPECT_EQ(vp::img_setup_display_depth(ctx, 0), -1);
  EXPECT_TRUE(messages.contains("15-bit displays not supported\n")) << messages.text();
}

TEST_F(Canvas, EnlargedRowsAreReadOnceAndReducedRowsSkipped) {
  struct Case {
    double scale;
    std::vector<int> shown;  // image row of each output row
  };
  for (const Case& c :
       std::vector<Case>{{2.0, {10, 11, 11, 12, 12, 13}}, {0.5, {10, 12, 14, 16}}, {1.0, {10, 11, 12}}}) {
    vp::ImageContext ctx;
    served(ctx, 4, 40, 4, static_cast<int>(c.shown.size()), 1.0, c.scale, -0.5, 10.0, 's');
    ASSERT_EQ(draw(ctx, c.scale, 0), 0);
    std::vector<int> unique = c.shown;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(g_rows_read, unique) << c.scale;
    // Grey values on the screen: column 1 of output row j shows row*10 + 1.
    for (std::size_t j = 0; j < c.shown.size(); ++j) {
      const std::uint32_t v = static_cast<std::uint32_t>(c.shown[j] * 10 + 1);
      EXPECT_EQ(pixel(1, static_cast<int>(j)), v << 16 | v << 8 | v) << c.scale << " row " << j;
    }
  }
  // The image's last row reached before the rectangle is full: no error.
  paint(win32::RGB(0, 0, 255));
  vp::ImageContext ctx;
  served(ctx, 4, 40, 4, 8, 1.0, 1.0, -0.5, 10.0, 's');
  ctx.last_row = 12;
  ASSERT_EQ(draw(ctx, 1.0, 0), 0);
  EXPECT_EQ(g_rows_read, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(pixel(0, 3), 0x0000FFu) << "rows after the last are not drawn";
  // A row that cannot be read ends the drawing with -1.
  vp::ImageContext bad;
  served(bad, 4, 40, 4, 8, 1.0, 1.0, -0.5, 10.0, 's');
  g_fail_at = 12;
  EXPECT_EQ(draw(bad, 1.0, 0), -1);
}

// An image whose transformation turns it upside down (d < 0) is drawn
// flipped: each device row shows the image row the transformation puts
// there, the rows still read once from the first on.
TEST_F(Canvas, AMirroredImageIsDrawnFlipped) {
  testkit::TempDir dir;
  // 4 rows of 3 cells, big-endian, one value a row: white, red, green and
  // yellow of the value table.
  testkit::write_bytes(dir / "g.svf", std::vector<std::uint8_t>{0, 4, 0, 3, 0, 1, 0, 1, 0, 1, 0, 2, 0, 2,
                                                                0, 2, 0, 3, 0, 3, 0, 3, 0, 7, 0, 7, 0, 7});
  const std::string path = dir / "g.svf";
  const std::string blank(128, ' ');
  const int rect[4] = {0, 0, 63, 63};
  const auto column = [&] {
    std::vector<std::uint32_t> c;
    for (int y = 8; y <= 15; ++y) c.push_back(pixel(11, y));
    return c;
  };
  int status = -9;
  const double upright[6] = {1, 0, 0, 1, 10, 10};  // image row r at device row 10 + r
  vp::ROWDSP(5, path, 0, 0, 0, 0, 0, upright, rect, blank, blank, status);
  ASSERT_EQ(status, 0);
  const std::vector<std::uint32_t> up = column();
  paint(win32::RGB(0, 0, 255));
  const double mirrored[6] = {1, 0, 0, -1, 10, 13};  // image row r at device row 13 - r
  vp::ROWDSP(5, path, 0, 0, 0, 0, 0, mirrored, rect, blank, blank, status);
  ASSERT_EQ(status, 0);
  const std::vector<std::uint32_t> down = column();
  // Rows 8, 9, 14 and 15 stay blue; rows 10 to 13 hold the rows reversed.
  const std::uint32_t blue = 0x0000FFu;
  EXPECT_EQ(up[0], blue);
  EXPECT_EQ(up[7], blue);
  for (int i = 2; i <= 5; ++i) EXPECT_NE(up[static_cast<std::size_t>(i)], blue) << "row " << 8 + i;
  EXPECT_NE(up[2], up[5]);
  EXPECT_EQ(down, (std::vector<std::uint32_t>{blue, blue, up[5], up[4], up[3], up[2], blue, blue}));
  // A later display is upright again.
  paint(win32::RGB(0, 0, 255));
  vp::ROWDSP(5, path, 0, 0, 0, 0, 0, upright, rect, blank, blank, status);
  EXPECT_EQ(column(), up);
}

// An SVF image of cols x rows cells of values v(c, r).
template <typename F>
void write_svf(const std::string& path, int cols, int rows, F v) {
  std::vector<std::uint8_t> b{static_cast<std::uint8_t>(rows >> 8), static_cast<std::uint8_t>(rows),
                              static_cast<std::uint8_t>(cols >> 8), static_cast<std::uint8_t>(cols)};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int x = v(c, r);
      b.push_back(static_cast<std::uint8_t>(x >> 8));
      b.push_back(static_cast<std::uint8_t>(x));
    }
  testkit::write_bytes(path, b);
}

// Cells in the SVF colours other than black and blue (entries 0 and 4), no
// two neighbours and no row or column mirrored onto itself alike.
int svf_colour(int c, int r) {
  static const int kEntries[14] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return kEntries[(c + 2 * r + (r * r) % 5) % 14];
}

using mirror_twins::Flip;

// The twin of an image (the same box shown upside down, right to left or
// both) leaves the upright drawing flipped: reduced, enlarged, cut by its
// rectangle and hanging over the canvas's edges.
TEST_F(Canvas, MirroredTwinsDrawTheUprightImageFlipped) {
  testkit::TempDir dir;
  const std::string path = dir / "g.svf";
  constexpr int cols = 7, rows = 10;
  write_svf(path, cols, rows, svf_colour);
  const std::string blank(128, ' ');
  const auto picture = [&] {
    win32::HDC dc = win32::GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    win32::SnapshotPixels(dc, w, h, rgb);
    win32::ReleaseDC(nullptr, dc);
    mirror_twins::Picture p{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) p.pixels.push_back(rgb[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF);
    return p;
  };
  const std::uint32_t blue = 0x0000FFu;
  const auto draw = [&](const mirror_twins::Transform& t, const int(&rect)[4]) {
    paint(win32::RGB(0, 0, 255));
    int status = -9;
    vp::ROWDSP(5, path, 0, 0, 0, 0, 0, t.data(), rect, blank, blank, status);
    EXPECT_EQ(status, 0);
    return picture();
  };
  struct Case {
    double scale, e, f;
    Flip flip;
    int rect[4];
    int dx = 0, dy = 0;  // where the upright drawing shows the whole image
  };
  const Flip rows_only{false, true}, cols_only{true, false}, both{true, true};
  // (At scale 3 a rectangle cutting only the far side of the twin's box is
  // left out: the window's 32-bit width of a cut image may then lose its
  // last column, upright or mirrored alike.)
  const std::vector<Case> cases = {
      {1, 10, 12, rows_only, {0, 0, 63, 63}},
      {1, 10, 12, cols_only, {0, 0, 63, 63}},
      {1, 10, 12, both, {0, 0, 63, 63}},
      {3, 20, 9, rows_only, {0, 0, 63, 63}},
      {3, 20, 9, both, {0, 0, 63, 63}},
      {1.0 / 3, 30, 30, both, {0, 0, 63, 63}},
      {3, 20, 9, both, {25, 15, 40, 30}},
      {3, 20, 9, cols_only, {22, 0, 63, 30}},
      {1, -3, -2, both, {0, 0, 63, 63}, 10, 10},
      {1, 60, 58, both, {0, 0, 63, 63}, -50, -50},
      {1, 60, 58, rows_only, {0, 0, 63, 63}, 0, -50},
  };
  const int whole[4] = {0, 0, 63, 63};
  for (const Case& c : cases) {
    const mirror_twins::Transform t = mirror_twins::upright(c.scale, c.e, c.f);
    const mirror_twins::Picture up = draw(mirror_twins::upright(c.scale, c.e + c.dx, c.f + c.dy), whole);
    EXPECT_NE(up.pixels, std::vector<std::uint32_t>(up.pixels.size(), blue)) << "nothing drawn upright";
    const mirror_twins::Picture down = draw(mirror_twins::twin(t, cols, rows, c.flip), c.rect);
    EXPECT_EQ(
        mirror_twins::difference(down, mirror_twins::flipped(up, c.dx, c.dy, t, cols, rows, c.flip, c.rect, blue)), "")
        << "scale " << c.scale << " at " << c.e << "," << c.f << " flipped " << c.flip.name() << " in " << c.rect[0]
        << "," << c.rect[1] << " " << c.rect[2] << "," << c.rect[3];
  }
}

TEST_F(Canvas, TransparentOneBitRowsAndTheFillMode) {
  // One-bit rows drawn TRANSPARENT: value 0 leaves the canvas, value 1 takes
  // the foreground (the second device colour).
  vp::ImageContext ctx;
  served(ctx, 4, 4, 4, 1, 1.0, 1.0, -0.5, -0.5, 's');
  ctx.bits = 1;
  ctx.read_row = [](vp::ImageContext& c, int) {
    const std::uint8_t v[4] = {0, 1, 0, 1};
    std::memcpy(c.cur_pixel8, v, 4);
    return 1;
  };
  ASSERT_EQ(vp::img_apply_mono_option(ctx, "", 14, 1, "MONO_TRN RGB 0 255 0"), 1);
  ASSERT_EQ(draw(ctx, 1.0, 1), 0);
  EXPECT_EQ(pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(pixel(2, 0), 0x0000FFu);
  // Mode 3 reads no row and fills with the canvas background.
  for (int black : {1, 0}) {
    wsys::canvas_options().blackBackground = black;
    vp::ImageContext fill;
    served(fill, 4, 4, 4, 2, 1.0, 1.0, -0.5, -0.5, 's');
    ASSERT_EQ(draw(fill, 1.0, 3), 0);
    EXPECT_TRUE(g_rows_read.empty());
    EXPECT_EQ(pixel(3, 1), black ? 0u : 0xFFFFFFu);
    EXPECT_EQ(pixel(3, 2), 0x0000FFu);
    EXPECT_EQ(vp::background_colour(), black ? 0u : 16777215u);
  }
}

// ---- hardcopy rows ----

struct Recorded {
  std::vector<std::vector<int>> begin, rows;
  std::vector<std::uint32_t> values;
};

class Hardcopy : public ::testing::Test {
 protected:
  void SetUp() override {
    true_colour_model();
    vp::img_set_hardcopy_output(
        [this](int kind, int c, int r, int w, int h, int x, int y) {
          got.begin.push_back({kind, c, r, w, h, x, y});
        },
        [this](int x, int y, int w, int h, int c, int r, std::span<const std::uint32_t> v) {
          got.rows.push_back({x, y, w, h, c, r});
          got.values.insert(got.values.end(), v.begin(), v.end());
        });
  }
  void TearDown() override {
    vp::img_set_hardcopy_output(nullptr, nullptr);
    vp::imgres_set(1);
    mc::device_colours_reset();
  }
  int plot(vp::ImageContext& ctx, double sx, double sy, int base_row) {
    vp::img_set_hardcopy_depth(ctx);
    if (vp::img_alloc_packed_row(ctx) < 0) return -9;
    const int colour_class = vp::img_setup_colours(ctx, 0);
    if (colour_class < 0) return -8;
    vp::img_select_converters(ctx, 0);
    return vp::img_plot_rows(ctx, sx, sy, base_row, colour_class, 0);
  }
  Recorded got;
};

TEST_F(Hardcopy, SourceRowsRunningOutSendTheUnfinishedBand) {
  // 80 rows at half scale: 40 output rows from every other image row; the
  // image stops at row 40, so 21 rows are made and all of them sent.
  vp::ImageContext ctx;
  served(ctx, 3, 80, 3, 40, 1.0, 0.5, -0.5, -0.5, 'p');
  ctx.last_row = 40;
  ASSERT_EQ(plot(ctx, 1.0, 0.5, 100), 1);
  ASSERT_EQ(got.begin.size(), 1u);
  EXPECT_EQ(got.begin[0], (std::vector<int>{1, 3, 40, 3, 40, 0, 60}));
  ASSERT_EQ(got.rows.size(), 2u);
  EXPECT_EQ(got.rows[0], (std::vector<int>{0, 100 - 16, 3, 16, 3, 16}));
  EXPECT_EQ(got.rows[1], (std::vector<int>{0, 100 - 20, 3, 5, 3, 5}));
  std::vector<int> even;
  for (int s = 0; s <= 40; s += 2) even.push_back(s);
  EXPECT_EQ(g_rows_read, even);
}

TEST_F(Hardcopy, ReductionAtTheDriversResolutionAndUnreadableRows) {
  vp::imgres_set(2);
  vp::ImageContext ctx;
  served(ctx, 6, 4, 6, 4, 1.0, 1.0, -0.5, -0.5, 'p');
  ASSERT_EQ(plot(ctx, 1.0, 1.0, 4), 1);
  ASSERT_EQ(got.begin.size(), 1u);
  EXPECT_EQ(got.begin[0], (std::vector<int>{1, 3, 2, 6, 4, 0, 0}));
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.rows[0], (std::vector<int>{0, 4 - 3, 6, 4, 3, 2}));
  EXPECT_EQ(g_rows_read, (std::vector<int>{0, 2}));
  // Values: rows 0 and 2, columns 0, 2 and 4, as packed CMYK (255 - grey).
  ASSERT_EQ(got.values.size(), 6u);
  EXPECT_EQ(got.values[4] >> 24, 255u - 22u);
  // A row that cannot be read fails the plot.
  vp::ImageContext bad;
  served(bad, 6, 4, 6, 4, 1.0, 1.0, -0.5, -0.5, 'p');
  g_fail_at = 2;
  EXPECT_EQ(plot(bad, 1.0, 1.0, 4), -1);
  // Three bands need a quantiser when the driver enlarges.
  vp::imgres_set(1);
  vp::ImageContext three;
  served(three, 6, 4, 6, 4, 1.0, 1.0, -0.5, -0.5, 'p');
  vp::img_select_converters(three, 0);
  three.has_colour_row = 0;
  EXPECT_EQ(vp::img_plot_rows(three, 1.0, 1.0, 4, 1, 1), -1);
}

TEST_F(Hardcopy, AnInterruptStopsAfterTheRowItCameWith) {
  // The interrupt comes while source row 6 is read: that row is the last
  // one put into the band, and the flush sends the rows counted before it
  // (reducing: output rows 0..2 of 2 x 2 pixels; enlarging: rows 0..5, the
  // band one device row shorter).
  struct Case {
    int res, cols;
    std::vector<int> flush;
    std::vector<int> read;
  };
  const Case cases[] = {{2, 6, {0, 100 - 5, 6, 6, 3, 3}, {0, 2, 4, 6}},
                        {1, 3, {0, 100 - 5, 3, 5, 3, 6}, {0, 1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res);
    vp::imgres_set(c.res);
    got = Recorded{};
    vp::ImageContext ctx;
    served(ctx, c.cols, 40, c.cols, 40, 1.0, 1.0, -0.5, -0.5, 'p');
    ctx.read_row = [](vp::ImageContext& x, int row) {
      const int st = serve_row(x, row);
      if (row == 6) std::raise(SIGINT);
      return st;
    };
    ASSERT_EQ(plot(ctx, 1.0, 1.0, 100), 1);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0], c.flush);
    EXPECT_EQ(g_rows_read, c.read);
  }
}

// ---- one-bit options ----

// What the driver must receive for the twin of an upright plot: the bands
// last first, each band's box mirrored about the middle of the image box
// (twice its middle: sum_x, sum_y), its rows bottom up or right to left;
// the image begun over the same box.
Recorded mirrored_plot(const Recorded& up, int base_row, double sum_x, double sum_y, Flip flip) {
  Recorded m;
  m.begin = up.begin;
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const std::vector<int>& b : up.rows) {
    starts.push_back(at);
    at += static_cast<std::size_t>(b[4]) * static_cast<std::size_t>(b[5]);
  }
  for (std::size_t k = 0; k < up.rows.size(); ++k) {
    const std::size_t index = flip.rows ? up.rows.size() - 1 - k : k;
    std::vector<int> b = up.rows[index];
    const int x = b[0], w = b[2], h = b[3], columns = b[4], rows = b[5];
    const int top = base_row - b[1] - h;
    if (flip.cols) b[0] = static_cast<int>(sum_x) + 1 - x - w;
    if (flip.rows) b[1] = base_row - (static_cast<int>(sum_y) + 1 - top);
    m.rows.push_back(b);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int rr = flip.rows ? rows - 1 - r : r, cc = flip.cols ? columns - 1 - c : c;
        m.values.push_back(up.values[starts[index] + static_cast<std::size_t>(rr) * columns + cc]);
      }
  }
  return m;
}

// The inline image of a PostScript document written without compression:
// its placing line and its rows of hexadecimal data.
struct PsImage {
  std::string placing;
  std::vector<std::string> rows;
};
PsImage ps_image(const std::string& document, int rows) {
  std::istringstream in(document);
  std::string line, data;
  PsImage image;
  bool in_image = false, in_data = false;
  while (std::getline(in, line)) {
    if (line == "/IMGSAVE save def") {
      in_image = true;
      std::getline(in, image.placing);
    } else if (in_image && line.find("imgtrn") != std::string::npos) {
      in_data = true;
    } else if (line == "IMGSAVE restore") {
      break;
    } else if (in_data) {
      data += line;
    }
  }
  if (rows > 0 && data.size() % static_cast<std::size_t>(rows) == 0) {
    const std::size_t n = data.size() / static_cast<std::size_t>(rows);
    for (int r = 0; r < rows; ++r) image.rows.push_back(data.substr(static_cast<std::size_t>(r) * n, n));
  }
  return image;
}

// Hexadecimal pixels of `digits` digits right to left.
std::string reversed_pixels(const std::string& row, std::size_t digits) {
  std::string out;
  for (std::size_t k = row.size(); k >= digits; k -= digits) out += row.substr(k - digits, digits);
  return out;
}

// The plotted twin of an image leaves the upright plot flipped: the bands
// placed where the mirror puts them and, in a PostScript document, the same
// image box with its rows bottom up or its pixels right to left; enlarged
// by the driver and reduced at its resolution, in bands of 16 rows.
TEST_F(Hardcopy, MirroredTwinsPlotTheUprightImageFlipped) {
  testkit::TempDir dir;
  const std::string path = dir / "tall.svf";
  constexpr int cols = 8, rows = 40;
  write_svf(path, cols, rows, svf_colour);
  const std::string blank(128, ' ');
  struct Case {
    double scale, e, f;
    int res;
    Flip flip;
    int rect[4];
  };
  const Flip rows_only{false, true}, cols_only{true, false}, both{true, true};
  // Reduced plots sample the cell under each value's first device pixel:
  // their twins sample the same cells where the image sits in the middle of
  // the rectangle.
  const std::vector<Case> cases = {
      {1, 5, 3, 1, rows_only, {0, 0, 63, 63}}, {1, 5, 3, 1, cols_only, {0, 0, 63, 63}},
      {1, 5, 3, 1, both, {0, 0, 63, 63}},      {3, 10, 20, 1, both, {0, 0, 149, 149}},
      {1, 28, 12, 2, both, {0, 0, 63, 63}},    {1, 28, 12, 2, rows_only, {0, 0, 63, 63}},
  };
  const auto plot = [&](const mirror_twins::Transform& t, const Case& c) {
    got = Recorded{};
    int status = -9;
    vp::IMGPLT(5, path, 0, 0, 0, 0, 0, t.data(), c.rect[3] + 1, c.rect, blank, blank, status);
    EXPECT_EQ(status, 0);
    return got;
  };
  for (const Case& c : cases) {
    vp::imgres_set(c.res);
    const mirror_twins::Transform t = mirror_twins::upright(c.scale, c.e, c.f);
    const std::string what =
        "scale " + std::to_string(c.scale) + " at resolution " + std::to_string(c.res) + " flipped " + c.flip.name();
    const Recorded up = plot(t, c);
    ASSERT_GE(up.rows.size(), 2u) << what;
    const Recorded down = plot(mirror_twins::twin(t, cols, rows, c.flip), c);
    const Recorded want =
        mirrored_plot(up, c.rect[3] + 1, 2 * c.e + c.scale * (cols - 1), 2 * c.f + c.scale * (rows - 1), c.flip);
    EXPECT_EQ(down.begin, want.begin) << what;
    EXPECT_EQ(down.rows, want.rows) << what;
    EXPECT_TRUE(down.values == want.values) << what;
  }
  // The PostScript driver takes the image's box from its beginning and its
  // rows from the top.
  vp::img_set_hardcopy_output(nullptr, nullptr);
  const auto document = [&](const mirror_twins::Transform& t, const Case& c) {
    vp::opt_clear();
    testkit::spit(dir / "o.opt", "COMPRESS 0\n");
    EXPECT_EQ(vp::opt_read_file((dir / "o.opt").c_str()), 0);
    int status = -9;
    vp::UPDOPN(2, vm::CFStr(dir / "out.ps"), status);
    EXPECT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    vp::IMGPLT(5, path, 0, 0, 0, 0, 0, t.data(), c.rect[3] + 1, c.rect, blank, blank, status);
    EXPECT_EQ(status, 0);
    vp::UPDEND();
    vp::opt_clear();
    return testkit::slurp(dir / "out.ps");
  };
  for (const Case& c : cases) {
    vp::imgres_set(c.res);
    const mirror_twins::Transform t = mirror_twins::upright(c.scale, c.e, c.f);
    const int image_rows = c.res == 1 ? rows : rows / c.res;
    const PsImage up = ps_image(document(t, c), image_rows);
    const PsImage down = ps_image(document(mirror_twins::twin(t, cols, rows, c.flip), c), image_rows);
    ASSERT_EQ(up.rows.size(), static_cast<std::size_t>(image_rows)) << c.scale << " " << c.res;
    EXPECT_EQ(down.placing, up.placing);
    std::vector<std::string> want = up.rows;
    if (c.flip.rows) std::reverse(want.begin(), want.end());
    if (c.flip.cols)
      for (std::string& row : want) row = reversed_pixels(row, 6);
    EXPECT_EQ(down.rows, want) << c.scale << " " << c.res << " " << c.flip.name();
  }
}

TEST(MonoOptions, TwoEntryMapsOfTheImage) {
  vp::cshiniC();  // shade symbols 1 to 16
  int shade_index = 0, sr = 0, sg = 0, sb = 0;
  ASSERT_EQ(vp::shade_colour(3, shade_index, sr, sg, sb), 1);
  struct Case {
    const char* text;
    int mode, bits, type, result;
    std::array<int, 3> zero, one;
    std::array<int, 2> fixed;
  };
  const std::vector<Case> cases = {
      {"mono_trn rgb 255 0 0", 1, 1, 14, 1, {255, 255, 255}, {255, 0, 0}, {-1, -1}},
      {"MONO_TRN SHD 3", 2, 1, 14, 1, {255, 255, 255}, {sr, sg, sb}, {-1, shade_index}},
      {"MONO_OPQ SHD 3 RGB 1 2 3", 2, 1, 14, 1, {1, 2, 3}, {sr, sg, sb}, {-1, shade_index}},
      {"MONO_OPQ SHD 1061 SHD 1062", 2, 1, 14, 1, {255, 255, 255}, {0, 0, 0}, {-1, -1}},
      {"MONO_OPQ RGB 0 0 0 RGB 255 255 0", 1, 1, 14, -1, {}, {}, {}},
      {"MONO_OPQ SHD 12", 2, 1, 14, -1, {}, {}, {}},
      {"MONO_TRN RGB 1 2 3", 2, 8, 10, 1, {255, 255, 255}, {1, 2, 3}, {-1, -1}},  // grids of any depth
      {"MONO_TRN RGB 1 2 3", 5, 1, 14, -1, {}, {}, {}},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    ctx.bits = c.bits, ctx.type = c.type;
    ASSERT_EQ(vp::img_apply_mono_option(ctx, "", c.type, c.mode, c.text), c.result) << c.text;
    if (c.result != 1) continue;
    const vp::ColourMap& m = ctx.cmap;
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.first, 0);
    EXPECT_EQ(m.last, 1);
    EXPECT_EQ((std::array<int, 3>{m.red[0], m.green[0], m.blue[0]}), c.zero) << c.text;
    EXPECT_EQ((std::array<int, 3>{m.red[1], m.green[1], m.blue[1]}), c.one) << c.text;
    EXPECT_EQ((std::array<int, 2>{m.fixed_colour[0], m.fixed_colour[1]}), c.fixed) << c.text;
    EXPECT_EQ(m.has_fixed_colours, c.fixed[0] >= 0 || c.fixed[1] >= 0 ? 1 : 0) << c.text;
  }
  // Modes 0 and 3 take no option; an image of 8 bits takes none.
  vp::ImageContext plain;
  plain.bits = 8;
  EXPECT_EQ(vp::img_apply_mono_option(plain, "", 14, 3, "nonsense"), 1);
  EXPECT_EQ(plain.cmap.count, 0);
  MessageCapture messages;
  EXPECT_EQ(vp::img_apply_mono_option(plain, "", 14, 2, "MONO_OPQ RGB 1 2 3 RGB 4 5 6"), -1);
  EXPECT_TRUE(messages.contains("OPAQUE or TRANSPARENT options can only be used on 1-bit images")) << messages.text();
}

TEST(MonoOptions, StandAloneMapsAndWrittenTexts) {
  vp::cshiniC();
  vok::ColourTable maps;
  int first = -1, last = -1, count = -1;
  ASSERT_EQ(vp::img_mono_colour_map("MONO_TRN RGB 10 20 30", maps, first, last, count), 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(maps.red, (std::vector<unsigned char>{255, 10}));
  EXPECT_EQ(maps.blue, (std::vector<unsigned char>{255, 30}));
  ASSERT_EQ(vp::img_mono_colour_map("MONO_OPQ RGB 1 2 3 RGB 4 5 6", maps, first, last, count), 2);
  EXPECT_EQ(maps.green, (std::vector<unsigned char>{5, 2}));
  EXPECT_EQ(vp::img_mono_colour_map("MONO_OPQ RGB 1 2 3", maps, first, last, count), -1);
  // Written texts parse back.
  vp::Colour red{}, blue{};
  int err = 0;
  vp::RGBCLR(255, 0, 0, 0, red, err);
  vp::RGBCLR(0, 0, 255, 0, blue, err);
  std::string text;
  ASSERT_EQ(vp::img_mono_option_text(2, 0, 0, red, 1, 7, blue, text), 1);
  EXPECT_EQ(text, "MONO_OPQ  RGB 255 0 0  SHD  7 ");
  vp::MonoOption o;
  ASSERT_EQ(vp::img_parse_mono_option(text.c_str(), o), 1);
  EXPECT_EQ(o.kind, 2);
  EXPECT_EQ(o.first.r, 255);
  EXPECT_EQ(o.second.is_shade, 1);
  EXPECT_EQ(o.second.shade, 7);
  ASSERT_EQ(vp::img_mono_option_text(1, 1, 4, red, 0, 0, blue, text), 1);
  EXPECT_EQ(text, "MONO_TRN  SHD  4 ");
}

// ---- entries ----

TEST(Entries, RefusalsBeforeAnythingIsOpened) {
  MessageCapture messages;
  // TRANSPARENT cannot be plotted: refused at once, silently.
  EXPECT_EQ(vp::img_plot_image("/nonexistent.tif", 7, 0, 0, 10, 10, 1, 1, -0.5, -0.5, 10, 1, 1, "", ""), -1);
  EXPECT_EQ(vp::img_plot_bands("/nonexistent.tif", 7, 0, 0, 10, 10, 1, 1, -0.5, -0.5, 10, 1, 1, 2, 3, "", ""), -1);
  EXPECT_TRUE(messages.messages().empty()) << messages.text();
  // A text longer than 128 characters: nothing opened, status -1.
  const std::string name(129, 'a');
  int status = 7;
  vp::IMG_DISPLAY_IMAGE_F(name.c_str(), 129, 7, 0, 0, 10, 10, 1.0f, 1.0f, -0.5f, -0.5f, 0, 1, "", 0, "", 0, status);
  EXPECT_EQ(status, -1);
  vp::IMG_PLOT_BANDS_F("x.tif", 5, 7, 0, 0, 10, 10, 1.0f, 1.0f, -0.5f, -0.5f, 10, 0, 1, 2, 3, "", 0,
                       std::string(200, ' ').c_str(), 200, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(messages.messages().empty()) << messages.text();
}

}  // namespace
