// Grids for display: colour maps by name and the no-data colour, the grid
// held in memory, the remap option words, row transforms, the fold into
// entry numbers, spreading over output columns and the MEMORYTABLE ranges.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "vmgridio/nodata.hpp"
#include "vmgridio/remap.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/images.hpp"

namespace {

std::int32_t real_bits(float x) {
  std::int32_t w = 0;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

struct NodataReset {
  ~NodataReset() { vp::grid_set_nodata_colour(-1, 0, vp::Colour{}); }
};

TEST(GridColourMaps, NamesSelectTheGreyRampTheNominalTableOrAFile) {
  NodataReset reset;
  vp::grid_set_nodata_colour(-1, 0, vp::Colour{});
  for (const char* name : {"GRAY", "GRAYSCALE", "grayish"}) {
    vok::ColourTable maps;
    int first = -9, last = -9, cls = -9;
    ASSERT_EQ(vp::grid_colour_map_by_name(name, maps, first, last, cls), 257) << name;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 255);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(maps.red[0], 0);
    EXPECT_EQ(maps.green[1], 0);
    EXPECT_EQ(maps.blue[256], 255);
    EXPECT_EQ(maps.red[101], 100);
  }
  vok::ColourTable maps;
  int first = 0, last = 0, cls = 0;
  ASSERT_EQ(vp::grid_colour_map_by_name("NOMINAL", maps, first, last, cls), 17);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 15);
  EXPECT_EQ(cls, 2);
  EXPECT_EQ((std::array<int, 3>{maps.red[9], maps.green[9], maps.blue[9]}), (std::array<int, 3>{255, 165, 0}));
  EXPECT_EQ((std::array<int, 3>{maps.red[16], maps.green[16], maps.blue[16]}), (std::array<int, 3>{105, 105, 105}));
  // Gray is neither keyword: a colour file of that name, which is not there.
  EXPECT_EQ(vp::grid_colour_map_by_name("Gray", maps, first, last, cls), -1);
  EXPECT_EQ(vp::grid_colour_map_by_name("/nonexistent/clr.x", maps, first, last, cls), -1);
}

TEST(GridColourMaps, NodataColourModes) {
  NodataReset reset;
  vok::ColourTable maps;
  int first = 0, last = 0, cls = 0;
  // Mode 1, value 7: entry 0 takes entry 8, yellow.
  ASSERT_EQ(vp::grid_set_nodata_colour(1, 7, vp::Colour{}), 1);
  ASSERT_EQ(vp::grid_colour_map_by_name("NOMINAL", maps, first, last, cls), 17);
  EXPECT_EQ((std::array<int, 3>{maps.red[0], maps.green[0], maps.blue[0]}), (std::array<int, 3>{255, 255, 0}));
  int value = -5, r = -5, g = -5, b = -5;
  EXPECT_EQ(vp::grid_get_nodata_colour(value, r, g, b), 1);
  EXPECT_EQ(value, 7);
  // A negative value is refused; the mode stays 1 with the earlier value.
  EXPECT_EQ(vp::grid_set_nodata_colour(1, -2, vp::Colour{}), -1);
  EXPECT_EQ(vp::grid_get_nodata_colour(value, r, g, b), 1);
  EXPECT_EQ(value, 7);
  // Value 20 lies past the map's last value: entry 0 stays black.
  ASSERT_EQ(vp::grid_set_nodata_colour(1, 20, vp::Colour{}), 1);
  ASSERT_EQ(vp::grid_colour_map_by_name("NOMINAL", maps, first, last, cls), 17);
  EXPECT_EQ((std::array<int, 3>{maps.red[0], maps.green[0], maps.blue[0]}), (std::array<int, 3>{0, 0, 0}));
  // Mode 2: black, and the setting is present.
  vp::grid_set_nodata_colour(2, 0, vp::Colour{});
  EXPECT_EQ(vp::grid_nodata_mode_is_2(), 1);
  // Mode 3: the stored colour, the fixed colour of entry 0 none.
  vp::Colour word{-1, 0, 0};  // a process colour of no ink: white
  ASSERT_EQ(vp::grid_set_nodata_colour(3, 0, word), 1);
  EXPECT_EQ(vp::grid_nodata_mode_is_2(), 0);
  EXPECT_EQ(vp::grid_get_nodata_colour(value, r, g, b), 3);
  std::vector<std::int32_t> fixed{5, 6, 7};
  vok::ColourTable small;
  small.red = {9, 1, 2};
  small.green = {9, 1, 2};
  small.blue = {9, 1, 2};
  vp::grid_apply_nodata_colour(small, &fixed, 0, 1);
  EXPECT_EQ(fixed[0], -1);
  EXPECT_EQ((std::array<int, 3>{small.red[0], small.green[0], small.blue[0]}), (std::array<int, 3>{r, g, b}));
}

TEST(GridMemory, DefineRowsWindowAndForget) {
  std::array<unsigned char, 256> header{};
  header[0] = 2;
  const std::vector<std::int32_t> row0{1, 2, 3, 4}, row1{5, 6, 7, 8};
  const std::array<const std::int32_t*, 2> rows{row0.data(), row1.data()};
  ASSERT_EQ(vp::grid_memory_define(2, 4, header), 1);
  std::array<std::int32_t, 4> out{};
  EXPECT_EQ(vp::grid_memory_read_row(0, out.data()), -1);  // no rows handed over yet
  ASSERT_EQ(vp::grid_memory_rows(0, 1, rows), 1);
  EXPECT_EQ(vp::grid_memory_is_name("__grdmem__"), 1);
  EXPECT_EQ(vp::grid_memory_is_name("__grdmem__tail"), 1);
  EXPECT_EQ(vp::grid_memory_is_name("__GRDMEM__"), 0);
  vp::GridBlock block;
  int nrows = 0, ncols = 0;
  ASSERT_EQ(vp::grid_memory_open(block, nrows, ncols), 1);
  EXPECT_EQ(nrows, 2);
  EXPECT_EQ(ncols, 4);
  EXPECT_EQ(block.header[0], 2);
  ASSERT_EQ(vp::grid_memory_window(1, 0, 2, 2), 1);
  ASSERT_EQ(vp::grid_memory_read_row(1, out.data()), 1);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[1], 7);
  EXPECT_EQ(vp::grid_memory_read_row(2, out.data()), -1);
  // Windows: 0 columns at column 0 reads nothing; past the grid refused.
  struct Case {
    int c, r, nc, nr, result;
  };
  for (const Case& k : {Case{0, 0, 0, 1, 1}, Case{4, 0, 1, 1, -1}, Case{0, 2, 1, 1, -1}, Case{3, 0, 2, 1, -1},
                        Case{0, 1, 4, 2, -1}, Case{-1, 0, 1, 1, -1}}) {
    EXPECT_EQ(vp::grid_memory_window(k.c, k.r, k.nc, k.nr), k.result) << k.c << " " << k.r << " " << k.nc;
  }
  vp::grid_memory_window(0, 0, 0, 1);
  out.fill(-3);
  EXPECT_EQ(vp::grid_memory_read_row(0, out.data()), 1);
  EXPECT_EQ(out[0], -3);
  vp::grid_memory_forget();
  EXPECT_EQ(vp::grid_memory_open(block, nrows, ncols), -1);
  EXPECT_EQ(vp::grid_memory_window(0, 0, 1, 1), -1);
}

TEST(GridRemap, OptionWordsAndKinds) {
  struct Case {
    const char* option;
    const char* word;
    int wrap, kind;
  };
  for (const Case& k :
       {Case{"LINEAR", "LINEAR", 0, 2}, Case{"LINEAR WRAPPED", "LINEAR", 1, 2}, Case{"LINEAR X", "LINEAR", 1, 2},
        Case{"LINEAR WRAP", "LINEAR", 1, 2}, Case{"LINEAR NOWRAPPING", "LINEAR", 0, 2}, Case{"", " ", 0, 1},
        Case{"   ", " ", 0, 1}, Case{"identity", "identity", 0, 1}, Case{"EQUALAREA", "EQUALAREA", 0, 3},
        Case{"MEMORYTABLE WRAP", "MEMORYTABLE", 1, 5}, Case{"binary", "binary", 0, 10}, Case{"Linear", "Linear", 0, 4},
        Case{"soils.rmp NOWRAP", "soils.rmp", 0, 4}}) {
    char word[128] = {};
    EXPECT_EQ(vp::grid_parse_remap(k.option, word), k.wrap) << k.option;
    EXPECT_STREQ(word, k.word) << k.option;
    EXPECT_EQ(vp::grid_remap_kind(word), k.kind) << k.option;
  }
  char text[128] = {};
  vp::grid_remap_text("LINEAR", 1, text);
  EXPECT_STREQ(text, "LINEAR WRAP");
  vp::grid_remap_text("LINEAR", 7, text);
  EXPECT_STREQ(text, "LINEAR NOWRAP");
}

vp::ImageContext& context_with(int first, int last, int wrap, int kind) {
  static vp::ImageContext ctx;
  if (!ctx.grid_block) ctx.grid_block = std::make_unique<vp::GridBlock>();
  ctx.cmap.first = first;
  ctx.cmap.last = last;
  ctx.grid_block->wrap = wrap;
  ctx.grid_block->remap_kind = kind;
  return ctx;
}

TEST(GridRemap, FoldWrapsByReflectionOrDropsOutsideValues) {
  std::vector<std::int32_t> row{1, 10, 11, 25, 0, -3, vp::kGridIntNoData};
  grid_fold_row(context_with(1, 10, 1, 2), row.data(), static_cast<int>(row.size()));
  EXPECT_EQ(row, (std::vector<std::int32_t>{1, 10, 1, 5, 2, 5, 0}));
  row = {1, 10, 11, 0, vp::kGridIntNoData};
  grid_fold_row(context_with(1, 10, 0, 2), row.data(), static_cast<int>(row.size()));
  EXPECT_EQ(row, (std::vector<std::int32_t>{1, 10, 0, 0, 0}));
  row = {0, 1, 0};  // BINARY rows are the entries
  grid_fold_row(context_with(0, 255, 0, 10), row.data(), 3);
  EXPECT_EQ(row, (std::vector<std::int32_t>{0, 1, 0}));
}

TEST(GridRemap, LinearStretchSixtyToOneFortyAndTheByteForm) {
  vp::GridBlock block;
  block.linear_min = 60;
  block.linear_max = 140;
  block.linear_factor = 255.0 / 80.0;
  std::vector<std::int32_t> ints{0, 60, 100, 140, 200, vp::kGridIntNoData};
  vp::grid_linear_int_row(block, ints.data(), 6);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{0, 0, 127, 255, 255, vp::kGridIntNoData}));
  std::vector<std::int32_t> reals{real_bits(59.5f), real_bits(100.9f), real_bits(139.99f),
                                  real_bits(vm::kMissingFloat)};
  vp::grid_linear_float_row(block, reals.data(), 4);
  EXPECT_EQ(reals, (std::vector<std::int32_t>{0, 130, 254, vp::kGridIntNoData}));
  std::vector<std::uint8_t> bytes{10, 100, 150, 255};
  vp::grid_linear_byte_row(block, bytes.data(), 4);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 127, 255, 255}));
  // The fold then takes a cell that maps to 255 for no-data.
  vp::grid_fold_byte_row(context_with(0, 255, 0, 2), bytes.data(), 4);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 128, 0, 0}));
}

TEST(GridRemap, IdentityBinaryAndClearOfRealAndIntegerCells) {
  vp::GridBlock block;
  std::vector<std::int32_t> reals{real_bits(3.0e9f), real_bits(-3.0e9f), real_bits(-7.9f),
                                  real_bits(vm::kMissingFloat)};
  vp::grid_float_to_int_row(block, reals.data(), 4);
  EXPECT_EQ(reals, (std::vector<std::int32_t>{2147483646, -2147483646, -7, vp::kGridIntNoData}));
  std::vector<std::int32_t> rb{real_bits(0.0f), real_bits(0.25f), real_bits(vm::kMissingFloat)};
  vp::grid_binary_float_row(block, rb.data(), 3);
  EXPECT_EQ(rb, (std::vector<std::int32_t>{0, 1, 0}));
  std::vector<std::int32_t> ib{0, -4, vp::kGridIntNoData};
  vp::grid_binary_int_row(block, ib.data(), 3);
  EXPECT_EQ(ib, (std::vector<std::int32_t>{0, 1, 0}));
  std::vector<std::uint8_t> bb{0, 9, 255};
  vp::grid_binary_byte_row(block, bb.data(), 3);
  EXPECT_EQ(bb, (std::vector<std::uint8_t>{0, 1, 0}));
  std::vector<std::int32_t> direct{0, 255, vp::kGridIntNoData};
  vp::grid_clear_nodata_row(block, direct.data(), 3);
  EXPECT_EQ(direct, (std::vector<std::int32_t>{0, 255, 0}));
}

TEST(GridRemap, TablesByLookupAndByTheRemapChannel) {
  vp::GridBlock block;
  const std::vector<std::int32_t> table{10, 20, 30};
  block.remap_access = 1;
  block.lookup = table.data();
  block.table_first = 5;
  block.table_last = 7;
  std::vector<std::int32_t> ints{5, 7, 8, 4, vp::kGridIntNoData};
  vp::grid_table_int_row(block, ints.data(), 5);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{10, 30, vp::kGridIntNoData, vp::kGridIntNoData, vp::kGridIntNoData}));
  std::vector<std::int32_t> reals{real_bits(6.5f), real_bits(7.5f), real_bits(vm::kMissingFloat)};
  vp::grid_table_float_row(block, reals.data(), 3);
  EXPECT_EQ(reals, (std::vector<std::int32_t>{20, vp::kGridIntNoData, vp::kGridIntNoData}));
  std::vector<std::uint8_t> bytes{5, 9, 255};
  vp::grid_table_byte_row(block, bytes.data(), 3);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{10, 255, 255}));
  // Without a lookup table: the channel's values one by one.
  const std::vector<float> lo{0.5f, 10.0f}, hi{2.5f, 20.0f};
  const std::vector<std::int32_t> v{3, 4};
  const int handle = vm::RMPMemoInit(lo, hi, v);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(vm::RMPAccessType(handle), 2);
  block.remap_access = 2;
  block.lookup = nullptr;
  block.remap_handle = handle;
  reals = {real_bits(1.0f), real_bits(15.0f), real_bits(5.0f)};
  vp::grid_table_float_row(block, reals.data(), 3);
  EXPECT_EQ(reals, (std::vector<std::int32_t>{3, 4, vp::kGridIntNoData}));
  vm::RMPChannelFree(handle);
  EXPECT_EQ(vm::RMPAccessType(handle), -1);
}

TEST(GridRemap, EqualAreaSpreadsTheCumulativeShare) {
  const std::vector<double> cells{1, 1, 2, 3, 3, 3, 3, 9};
  const int handle = vm::RMPEqualInit(cells, true, 256);
  ASSERT_GT(handle, 0);
  int first = 0, last = 0;
  std::vector<std::int32_t> table;
  ASSERT_EQ(vm::RMPLookupTable(handle, first, last, table), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(table[0], 64);   // 2 of 8
  EXPECT_EQ(table[2], 224);  // 7 of 8
  EXPECT_EQ(table[8], 255);  // all: the top level
  EXPECT_EQ(table[5], 224);  // no cell of 6: the share below
  vm::RMPChannelFree(handle);
  EXPECT_EQ(vm::RMPEqualInit(std::vector<double>{}, true, 256), -1);
}

TEST(GridRemap, HueSaturationValueBands) {
  std::vector<std::int32_t> h{0, 120, vp::kGridIntNoData}, s{100, 100, 50}, v{100, 50, 50};
  vp::grid_hsv_rows(h.data(), s.data(), v.data(), 3);
  EXPECT_EQ((std::vector<std::int32_t>{h[0], s[0], v[0]}), (std::vector<std::int32_t>{255, 0, 0}));
  EXPECT_EQ((std::vector<std::int32_t>{h[1], s[1], v[1]}), (std::vector<std::int32_t>{0, 127, 0}));
  EXPECT_EQ(h[2], vp::kGridIntNoData);
  EXPECT_EQ(s[2], 50);
  std::vector<std::uint8_t> hb{240, 0}, sb{100, 255}, vb{100, 10};
  vp::grid_hsv_byte_rows(hb.data(), sb.data(), vb.data(), 2);
  EXPECT_EQ((std::vector<int>{hb[0], sb[0], vb[0]}), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ((std::vector<int>{hb[1], sb[1], vb[1]}), (std::vector<int>{0, 255, 10}));
}

TEST(GridRemap, RunsAndColumnsSpreadOverTheOutput) {
  vp::ImageContext& ctx = context_with(0, 255, 0, 1);
  ctx.out_cols = 4;
  ctx.col_map = vok::img_calloc(4, sizeof(std::uint32_t));
  auto* map = reinterpret_cast<std::uint32_t*>(ctx.col_map.get());
  map[0] = 0;
  map[1] = 4;
  map[2] = 5;
  map[3] = 15;
  const std::vector<std::int32_t> lengths{5, 10, 1};
  std::vector<std::int32_t> values{7, 9, 7};
  vp::grid_fold_row(ctx, values.data(), 3);
  std::array<std::uint32_t, 4> out{};
  ASSERT_EQ(vp::grid_expand_runs(ctx, lengths.data(), values.data(), 3, out.data()), 1);
  EXPECT_EQ(out, (std::array<std::uint32_t, 4>{8, 8, 10, 8}));
  const std::vector<std::uint16_t> l16{5, 10};
  const std::vector<std::uint8_t> v8{1, 2};
  ASSERT_EQ(vp::grid_expand_byte_runs(ctx, l16.data(), v8.data(), 2, out.data()), 1);
  EXPECT_EQ(out, (std::array<std::uint32_t, 4>{1, 1, 2, 0}));  // column 15 lies past the runs
  std::vector<std::int32_t> row(16);
  for (int i = 0; i < 16; ++i) row[i] = i * 2;
  ASSERT_EQ(vp::grid_pick_columns(ctx, row.data(), out.data()), 1);
  EXPECT_EQ(out, (std::array<std::uint32_t, 4>{0, 8, 10, 30}));
  ctx.col_map.reset();
  EXPECT_EQ(vp::grid_pick_columns(ctx, row.data(), out.data()), -1);
  EXPECT_EQ(vp::grid_expand_runs(ctx, lengths.data(), values.data(), 3, out.data()), -1);
}

TEST(GridRemap, MemoryTableRanges) {
  EXPECT_EQ(vp::grid_memory_remap_create(0), -1);
  std::vector<float> lo, hi;
  std::vector<std::int32_t> v;
  ASSERT_EQ(vp::grid_memory_remap_create(3), 1);
  EXPECT_EQ(vp::grid_memory_remap_get(lo, hi, v), -1);
  EXPECT_EQ(vp::grid_memory_remap_add(0, 5, 1, 100), 1);  // swapped to [1, 5]
  EXPECT_EQ(vp::grid_memory_remap_add(1, 10, 20, 200), 1);
  EXPECT_EQ(vp::grid_memory_remap_add(2, 2, 3, 300), -1);  // inside [1, 5]
  EXPECT_EQ(vp::grid_memory_remap_add(2, 4, 8, 400), 1);   // starts inside, ends beyond
  EXPECT_EQ(vp::grid_memory_remap_add(2, 0, 1, 500), -1);  // full
  EXPECT_EQ(vp::grid_memory_remap_add(3, 0, 1, 500), -1);  // index outside
  ASSERT_EQ(vp::grid_memory_remap_get(lo, hi, v), 3);
  EXPECT_EQ(lo, (std::vector<float>{1, 4, 10}));
  EXPECT_EQ(hi, (std::vector<float>{5, 8, 20}));
  EXPECT_EQ(v, (std::vector<std::int32_t>{100, 400, 200}));
  // A one-point range refuses any range starting at its point.
  ASSERT_EQ(vp::grid_memory_remap_create(2), 1);
  EXPECT_EQ(vp::grid_memory_remap_add(0, 7, 7, 1), 1);
  EXPECT_EQ(vp::grid_memory_remap_add(1, 7, 9, 2), -1);
}

}  // namespace
