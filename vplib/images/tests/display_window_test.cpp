// The display window and column map, the row conversion hooks and their
// selection, and the one-bit option texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vplib/images.hpp"

namespace {

std::vector<std::uint32_t> col_map(const vp::ImageContext& ctx) {
  const auto* m = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  return std::vector<std::uint32_t>(m, m + ctx.out_cols);
}

struct WindowCase {
  const char* what;
  int cols, rows, bits, type;
  int dev_col, width;
  double scale, start;
  int result;
  // expected when the window exists
  int first_col;
  float col_frac;
  int last_col, out_cols, dev_col0, dev_col1;
  int first_col_byte, first_col_bit, last_col_byte, win_row_bytes;
  std::vector<std::uint32_t> map_start;
};

TEST(DisplayWindow, ColumnsBytesAndTheColumnMap) {
  const std::vector<WindowCase> cases = {
      {"start in the middle of a cell, halves up",
       10,
       4,
       8,
       7,
       0,
       4,
       1.0,
       0.5,
       1,
       1,
       -0.5f,
       6,
       4,
       0,
       3,
       1,
       0,
       6,
       6,
       {0, 1, 2, 3}},
      {"start inside a cell, below the half",
       10,
       4,
       8,
       7,
       0,
       4,
       1.0,
       0.3,
       1,
       0,
       0.3f,
       5,
       4,
       0,
       3,
       0,
       0,
       5,
       6,
       {0, 1, 2, 3}},
      {"an image smaller than the rectangle",
       10,
       4,
       8,
       7,
       5,
       100,
       2.0,
       -0.5,
       1,
       0,
       -0.5f,
       9,
       20,
       5,
       24,
       0,
       0,
       9,
       10,
       {0, 0, 1, 1, 2}},
      {"4-bit window of two columns from column 1",
       3,
       4,
       4,
       7,
       0,
       1,
       1.0,
       0.5,
       1,
       1,
       -0.5f,
       2,
       1,
       0,
       0,
       0,
       4,
       1,
       2,
       {0}},
      {"16-bit values keep both bytes of the last",
       4,
       4,
       16,
       7,
       0,
       4,
       1.0,
       -0.5,
       1,
       0,
       -0.5f,
       3,
       4,
       0,
       3,
       0,
       0,
       7,
       8,
       {0, 1, 2, 3}},
      {"a start left of the image moves the rectangle",
       10,
       4,
       8,
       7,
       10,
       30,
       2.0,
       -3.5,
       1,
       0,
       -0.5f,
       9,
       20,
       16,
       35,
       0,
       0,
       9,
       10,
       {0, 0, 1, 1}},
      {"reduced: columns skipped", 10, 4, 8, 7, 0, 4, 0.5, -0.5, 1, 0, -0.5f, 9, 4, 0, 3, 0, 0, 9, 10, {0, 2, 4, 6}},
      {"a rectangle beside the image", 10, 4, 8, 7, 0, 4, 1.0, 50.0, -1, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, {}},
      {"an empty rectangle", 10, 4, 8, 7, 0, 0, 1.0, -0.5, -1, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, {}},
  };
  for (const WindowCase& c : cases) {
    vp::ImageContext ctx;
    ctx.cols = c.cols, ctx.rows = c.rows, ctx.bits = c.bits;
    const int r = vp::img_set_window(ctx, c.type, c.dev_col, 0, c.width, 4, c.scale, 1.0, c.start, -0.5);
    ASSERT_EQ(r, c.result) << c.what;
    if (r != 1) continue;
    EXPECT_EQ(ctx.first_col, c.first_col) << c.what;
    EXPECT_FLOAT_EQ(ctx.col_frac, c.col_frac) << c.what;
    EXPECT_EQ(ctx.last_col, c.last_col) << c.what;
    EXPECT_EQ(ctx.win_cols, c.last_col - c.first_col + 1) << c.what;
    EXPECT_EQ(ctx.out_cols, c.out_cols) << c.what;
    EXPECT_EQ(ctx.dev_col0, c.dev_col0) << c.what;
    EXPECT_EQ(ctx.dev_col1, c.dev_col1) << c.what;
    EXPECT_EQ(ctx.first_col_byte, c.first_col_byte) << c.what;
    EXPECT_EQ(ctx.first_col_bit, c.first_col_bit) << c.what;
    EXPECT_EQ(ctx.last_col_byte, c.last_col_byte) << c.what;
    EXPECT_EQ(ctx.win_row_bytes, c.win_row_bytes) << c.what;
    EXPECT_EQ(ctx.win_row_words, (c.win_row_bytes + 3) / 4) << c.what;
    const auto map = col_map(ctx);
    ASSERT_GE(map.size(), c.map_start.size()) << c.what;
    EXPECT_EQ(std::vector<std::uint32_t>(map.begin(), map.begin() + std::ptrdiff_t(c.map_start.size())), c.map_start)
        << c.what;
    for (std::uint32_t m : map) EXPECT_LE(m, static_cast<std::uint32_t>(ctx.win_cols - 1)) << c.what;
  }
}

TEST(DisplayWindow, RowsAndReversedColumns) {
  vp::ImageContext ctx;
  ctx.cols = 20, ctx.rows = 30, ctx.bits = 1;
  // Rows as columns: the rectangle shorter than the image is not the
  // image's limit, so the output keeps the rectangle's height.
  ASSERT_EQ(vp::img_set_window(ctx, 1, 0, 7, 20, 5, 1.0, 1.0, -0.5, 2.2), 1);
  EXPECT_EQ(ctx.first_row, 2);
  EXPECT_FLOAT_EQ(ctx.row_frac, 0.2f);
  EXPECT_EQ(ctx.last_row, 2 + 5 + 1);
  EXPECT_EQ(ctx.win_rows, 7);
  EXPECT_EQ(ctx.out_rows, 5);
  EXPECT_EQ(ctx.dev_row0, 7);
  EXPECT_EQ(ctx.dev_row1, 11);
  // Run-length images also keep the window counted from the right.
  EXPECT_EQ(ctx.rev_first_col, 20 - 19 - 1);
  EXPECT_EQ(ctx.rev_last_col, 20 - 0 - 1);
}

// ---- row hooks ----

struct Rows {
  std::vector<std::uint8_t> p8;
  std::vector<std::uint16_t> p16;
  std::vector<std::uint32_t> p32, out, lut, map;
};

void attach(vp::ImageContext& ctx, Rows& r) {
  ctx.cur_pixel8 = r.p8.data();
  ctx.cur_pixel16 = r.p16.data();
  ctx.cur_pixel32 = r.p32.data();
  ctx.cur_out_row = r.out.data();
  ctx.win_cols = static_cast<int>(r.p8.size());
  ctx.out_cols = static_cast<int>(r.out.size());
}

TEST(RowHooks, StretchMovesValuesIntoTheExternalMap) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.bits = 8;
  ctx.cmap.count = 100, ctx.cmap.first = 100, ctx.cmap.last = 199, ctx.cmap.index_base = 1;
  ctx.cmap.outside_index = 0;
  // Named "DEFAULT" the record is not used, whatever it holds.
  std::strcpy(ctx.cmap.name, "DEFAULT");
  vp::img_select_remaps(ctx);
  EXPECT_EQ(ctx.stretch_row, &vp::row_hook_none);
  std::strcpy(ctx.cmap.name, "EXTERNAL");
  ctx.stretch_row = nullptr;
  vp::img_select_remaps(ctx);
  EXPECT_EQ(ctx.stretch_row, &vp::stretch_row8);
  Rows r{{99, 100, 199, 200}, {99, 100, 199, 200}, {99, 100, 199, 0xFFFFFFFFu}, {0, 0, 0, 0}, {}, {}};
  attach(ctx, r);
  vp::stretch_row8(ctx);
  vp::stretch_row16(ctx);
  vp::stretch_row32(ctx);
  EXPECT_EQ(r.p8, (std::vector<std::uint8_t>{0, 1, 100, 0}));
  EXPECT_EQ(r.p16, (std::vector<std::uint16_t>{0, 1, 100, 0}));
  EXPECT_EQ(r.p32, (std::vector<std::uint32_t>{0, 1, 100, 0}));  // -1 compared unsigned: outside

  // A map whose range starts below 0: 8- and 16-bit values are compared as
  // they are (0 is entry 1 - (-5) = 6, 10 the last entry), 32-bit ones
  // unsigned, where -5 lies above every value the row holds here.
  ctx.cmap.count = 16, ctx.cmap.first = -5, ctx.cmap.last = 10;
  Rows low{{0, 10, 11, 255}, {0, 10, 11, 65535}, {0, 10, 11, 0xFFFFFFFBu}, {0, 0, 0, 0}, {}, {}};
  attach(ctx, low);
  vp::stretch_row8(ctx);
  vp::stretch_row16(ctx);
  vp::stretch_row32(ctx);
  EXPECT_EQ(low.p8, (std::vector<std::uint8_t>{6, 16, 0, 0}));
  EXPECT_EQ(low.p16, (std::vector<std::uint16_t>{6, 16, 0, 0}));
  EXPECT_EQ(low.p32, (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

TEST(RowHooks, RemapsClampToTheTable) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.bits = 32;
  const std::int32_t table[3] = {700, 800, 900};
  vp::remap_set_entry(ctx.remap, 0, 3, 10, 12, 0, 0, table);
  std::strcpy(ctx.remap.name, "EXTERNAL");
  vp::img_select_remaps(ctx);
  EXPECT_EQ(ctx.remap_row, &vp::remap_row32);
  Rows r{{5, 11, 50, 12}, {5, 11, 50, 12}, {5, 0x80000001u, static_cast<std::uint32_t>(-5), 11}, {0, 0, 0, 0}, {}, {}};
  attach(ctx, r);
  vp::remap_row8(ctx);
  vp::remap_row16(ctx);
  vp::remap_row32(ctx);
  // 8-bit rows keep the table value's low byte.
  EXPECT_EQ(r.p8, (std::vector<std::uint8_t>{700 & 255, 800 & 255, 900 & 255, 900 & 255}));
  EXPECT_EQ(r.p16, (std::vector<std::uint16_t>{700, 800, 900, 900}));
  // No data passes; -5 is a large unsigned value and takes the maximum.
  EXPECT_EQ(r.p32, (std::vector<std::uint32_t>{700, 0x80000001u, 900, 800}));
}

TEST(RowHooks, ConvertersPickTheWindowColumnOfEachOutputColumn) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.bits = 8;
  ctx.type = 14;
  Rows r;
  r.p8 = {3, 1, 2, 0};
  r.p16 = {3, 1, 2, 0};
  r.p32 = {3, 1, 2, 0};
  r.out.assign(16, 99);
  attach(ctx, r);
  ctx.col_map = vok::img_calloc(16, 4);  // every output column shows window column 0
  ctx.colour_lut = vok::img_calloc(4, 4);
  ctx.colour_lut_count = 3;  // value 3 lies past the table
  auto* lut = reinterpret_cast<std::uint32_t*>(ctx.colour_lut.get());
  lut[0] = 0xA0, lut[1] = 0xA1, lut[2] = 0xA2;
  vp::column_lookup8(ctx);
  EXPECT_EQ(r.out, std::vector<std::uint32_t>(16, 0u)) << "a value past the device table shows colour 0";
  auto* map = reinterpret_cast<std::uint32_t*>(ctx.col_map.get());
  for (int k = 0; k < 16; ++k) map[k] = static_cast<std::uint32_t>(k % 3 + 1);
  vp::column_lookup16(ctx);
  EXPECT_EQ(std::vector<std::uint32_t>(r.out.begin(), r.out.begin() + 4),
            (std::vector<std::uint32_t>{0xA1, 0xA2, 0xA0, 0xA1}));
  vp::column_copy32(ctx);
  EXPECT_EQ(std::vector<std::uint32_t>(r.out.begin(), r.out.begin() + 4), (std::vector<std::uint32_t>{1, 2, 0, 1}));
  vp::lookup_in_place(ctx);
  EXPECT_EQ(std::vector<std::uint32_t>(r.out.begin(), r.out.begin() + 4),
            (std::vector<std::uint32_t>{0xA1, 0xA2, 0xA0, 0xA1}));
}

TEST(RowHooks, SelectionByModeReaderAndWidth) {
  struct Case {
    const char* what;
    int type, bits, direct, has_colour_row, transparent, three_band;
    vp::RowHook want;
  };
  const std::vector<Case> cases = {
      {"direct colour, 8 bits", 14, 8, 0, 0, 0, 0, vp::column_lookup8},
      {"direct colour, 12 bits", 14, 12, 0, 0, 0, 0, vp::column_lookup16},
      {"quantised, 32 bits", 14, 32, 0, 1, 0, 0, vp::column_copy32},
      {"one bit drawn TRANSPARENT keeps 0 and 1", 14, 1, 0, 0, 1, 0, vp::column_copy8},
      {"a TIFF reader placing its own columns, direct colour", 7, 8, 1, 0, 0, 0, vp::lookup_in_place},
      {"a TIFF reader placing its own columns, quantised", 7, 8, 1, 1, 0, 0, vp::row_hook_none},
      {"a BMP in direct mode is not such a reader", 14, 8, 1, 0, 0, 0, vp::column_lookup8},
      {"three bands", 14, 8, 0, 1, 0, 1, vp::column_copy_rgb8},
      {"three bands of 16 bits", 3, 16, 0, 1, 0, 1, vp::column_copy_rgb16},
      {"three TIFF bands in direct mode", 7, 8, 1, 1, 0, 1, vp::row_hook_none},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    vp::img_context_init(ctx);
    ctx.type = c.type, ctx.bits = c.bits, ctx.direct_mode = c.direct;
    ctx.has_colour_row = static_cast<unsigned char>(c.has_colour_row);
    if (c.three_band) vp::img_select_rgb_converters(ctx);
    else vp::img_select_converters(ctx, c.transparent);
    EXPECT_EQ(ctx.to_device_row, c.want) << c.what;
    EXPECT_NE(ctx.remap_row, nullptr) << c.what;
    EXPECT_NE(ctx.stretch_row, nullptr) << c.what;
  }
  // A hook the reader installed stays when its record is not in use.
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.bits = 16;
  ctx.stretch_row = vp::stretch_out_row;
  vp::img_select_remaps(ctx);
  EXPECT_EQ(ctx.stretch_row, &vp::stretch_out_row);
  EXPECT_EQ(ctx.remap_row, &vp::row_hook_none);
}

// ---- one-bit option texts ----

TEST(MonoOptionText, Grammar) {
  struct Case {
    std::string text;
    int result, kind;
    vp::MonoColour first, second;
  };
  const std::string long_word(132, '7');
  const std::vector<Case> cases = {
      {"mono_trn rgb 255 0 0", 1, 1, {0, 0, 255, 0, 0}, {}},
      {"MONO_TRN SHD 3", 1, 1, {1, 3, 0, 0, 0}, {}},
      {"  Mono_Opq   RGB 1 2 3   shd 12   anything after", 1, 2, {0, 0, 1, 2, 3}, {1, 12, 0, 0, 0}},
      {"MONO_TRN RGB 12x 0 7", 1, 1, {0, 0, 12, 0, 7}, {}},  // leading digits of a token
      {"MONO_OPQ SHD 12", -1, 0, {}, {}},                    // the second colour missing
      {"MONO_TRN HSV 1 2 3", -1, 0, {}, {}},
      {"MONO_TRN RGB 1 x 3", -1, 0, {}, {}},
      {"MONO_XXX RGB 1 2 3", -1, 0, {}, {}},
      {"", -1, 0, {}, {}},
      {"MONO_TRN SHD " + long_word, -1, 0, {}, {}},                                // a token over 131 characters
      {"MONO_TRN SHD " + std::string(130, '0') + "5", 1, 1, {1, 5, 0, 0, 0}, {}},  // 131 exactly
  };
  for (const Case& c : cases) {
    vp::MonoOption o;
    ASSERT_EQ(vp::img_parse_mono_option(c.text.c_str(), o), c.result) << c.text;
    if (c.result != 1) continue;
    EXPECT_EQ(o.kind, c.kind) << c.text;
    const auto same = [](const vp::MonoColour& a, const vp::MonoColour& b) {
      return a.is_shade == b.is_shade && a.shade == b.shade && a.r == b.r && a.g == b.g && a.b == b.b;
    };
    EXPECT_TRUE(same(o.first, c.first)) << c.text;
    EXPECT_TRUE(same(o.second, c.second)) << c.text;
  }
  // The prefix test takes only the two spellings of each keyword.
  for (const auto& [text, want] : std::vector<std::pair<const char*, int>>{
           {"MONO_TRN", 1}, {"mono_opq RGB", 1}, {"Mono_Trn RGB 1 2 3", 0}, {" MONO_TRN", 0}, {"MONO_TR", 0}})
    EXPECT_EQ(vp::img_is_mono_option(text), want) << text;
}

}  // namespace
