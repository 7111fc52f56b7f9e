// Grids opened for display: one band of a grid file, a stack's band and the
// grid held in memory, read row by row through their remaps and colour maps,
// with the entries predicted from the cells and the grid's statistics.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace {

constexpr int kCols = 5, kRows = 3;

std::string write_grid(const testkit::TempDir& dir, const char* name, int type, const std::vector<double>& cells,
                       std::vector<bool> missing = {}) {
  if (missing.empty()) missing.assign(cells.size(), false);
  std::string reason;
  const std::string path = dir / name;
  EXPECT_TRUE(vm::GridWrite(path, type, kCols, kRows, 0, 0, 30, 30, cells, missing, reason)) << reason;
  return path;
}

// Population statistics of the cells with a value.
void statistics(const std::vector<double>& cells, const std::vector<bool>& missing, double& mean, double& sd) {
  double s = 0, q = 0;
  int n = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!missing.empty() && missing[i]) continue;
    s += cells[i];
    q += cells[i] * cells[i];
    ++n;
  }
  mean = s / n;
  sd = std::sqrt(std::max(0.0, q / n - mean * mean));
}

std::vector<std::uint32_t> read_rows(vp::ImageContext& ctx) {
  std::vector<std::uint32_t> out;
  for (int r = 0; r < ctx.rows; ++r) {
    EXPECT_EQ(ctx.read_row(ctx, r), 1) << r;
    for (int c = 0; c < ctx.win_cols; ++c) out.push_back(ctx.bits == 8 ? ctx.cur_pixel8[c] : ctx.cur_pixel32[c]);
  }
  return out;
}

struct Opened {
  vp::ImageContext ctx;
  ~Opened() { vp::grid_close(ctx); }
};

TEST(GridOpen, LinearGreyAndFloatCellsGiveTheStretchOfMeanAndTwoDeviations) {
  testkit::TempDir dir;
  std::vector<double> cells(kCols * kRows);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = -500.5 + 97.25 * static_cast<double>(i * i % 11);
  std::vector<bool> missing(cells.size(), false);
  missing[7] = true;
  const std::string path = write_grid(dir, "elev", vm::kCellFloat, cells, missing);
  for (const char* option : {"LINEAR", "LINEAR WRAP"}) {
    Opened o;
    std::string colours = "";
    ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, option, colours), 1);
    EXPECT_EQ(colours, "GRAY");
    EXPECT_EQ(o.ctx.cols, kCols);
    EXPECT_EQ(o.ctx.rows, kRows);
    EXPECT_EQ(o.ctx.bits, 32);
    EXPECT_EQ(o.ctx.cmap.count, 257);
    double mean = 0, sd = 0;
    statistics(cells, missing, mean, sd);
    const double lo = mean - 2 * sd, hi = mean + 2 * sd, f = 255.0 / (hi - lo);
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (missing[i]) {
        expected.push_back(0);
        continue;
      }
      const double x = std::clamp(static_cast<double>(static_cast<float>(cells[i])), lo, hi);
      expected.push_back(static_cast<std::uint32_t>(std::trunc((x - lo) * f)) + 1);
    }
    EXPECT_EQ(read_rows(o.ctx), expected) << option;
  }
}

TEST(GridOpen, IntegerCellsByteAccessIdentityBinaryAndNominal) {
  testkit::TempDir dir;
  std::vector<double> cells(kCols * kRows);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>(i % 18);
  std::vector<bool> missing(cells.size(), false);
  missing[0] = true;
  const std::string path = write_grid(dir, "soils", vm::kCellInt, cells, missing);
  struct Case {
    const char* remap;
    const char* colours;
    bool binary;
  };
  for (const Case& k :
       {Case{"", "NOMINAL", false}, Case{"IDENTITY WRAP", "NOMINAL", false}, Case{"BINARY", "GRAY", true}}) {
    Opened o;
    std::string colours = k.colours;
    ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, k.remap, colours), 1) << k.remap;
    EXPECT_EQ(o.ctx.bits, 8);  // all cells in 0..254
    const bool wrap = std::strstr(k.remap, "WRAP") != nullptr;
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int v = static_cast<int>(cells[i]);
      if (k.binary) expected.push_back(!missing[i] && v != 0 ? 1 : 0);
      else if (missing[i]) expected.push_back(0);
      else if (v <= 15) expected.push_back(static_cast<std::uint32_t>(v + 1));
      else if (wrap) expected.push_back(static_cast<std::uint32_t>(v % 16 + 1));
      else expected.push_back(0);
    }
    EXPECT_EQ(read_rows(o.ctx), expected) << k.remap;
  }
}

// In direct mode an integer grid, kept by runs, is read a row of runs at a
// time: the run lengths land in raw_row and the remapped run values are
// spread over the output columns. Three runs (5 cells of 7, 10 of 9, 1 of 7)
// shown at window columns 0, 4, 5 and 15 with the nominal colours, at 8-bit
// access and, with a cell past 254, at 32 bits.
TEST(GridOpen, DirectRowsOfAGridKeptByRunsAreReadAsRuns) {
  testkit::TempDir dir;
  struct Case {
    int middle, bits;
    std::vector<std::uint32_t> entries;
  };
  for (const Case& k : {Case{9, 8, {8, 8, 10, 8}}, Case{300, 32, {8, 8, 0, 8}}}) {
    SCOPED_TRACE(k.bits);
    std::vector<double> cells(16, 7.0);
    for (int c = 5; c < 15; ++c) cells[static_cast<std::size_t>(c)] = k.middle;
    std::string reason;
    const std::string path = dir / ("runs" + std::to_string(k.bits));
    ASSERT_TRUE(vm::GridWrite(path, vm::kCellInt, 16, 1, 0, 0, 30, 30, cells, std::vector<bool>(16), reason)) << reason;
    Opened o;
    std::string colours = "NOMINAL";
    ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, "IDENTITY", colours), 1);
    ASSERT_EQ(o.ctx.bits, k.bits);
    o.ctx.direct_mode = 1;
    o.ctx.out_cols = 4;
    o.ctx.col_map = vok::img_calloc(4, 4);
    auto* map = reinterpret_cast<std::uint32_t*>(o.ctx.col_map.get());
    const std::uint32_t shown[4] = {0, 4, 5, 15};
    std::copy(std::begin(shown), std::end(shown), map);
    std::vector<std::uint32_t> out(4, 99);
    o.ctx.cur_out_row = out.data();
    ASSERT_EQ(o.ctx.read_row(o.ctx, 0), 1);
    EXPECT_EQ(out, k.entries);
    std::vector<int> lengths;
    for (int i = 0; i < 3; ++i) {
      if (k.bits == 8) lengths.push_back(reinterpret_cast<const std::uint16_t*>(o.ctx.raw_row.get())[i]);
      else lengths.push_back(reinterpret_cast<const std::int32_t*>(o.ctx.raw_row.get())[i]);
    }
    EXPECT_EQ(lengths, (std::vector<int>{5, 10, 1}));
  }
}

TEST(GridOpen, LinearIntegerGreyOfBytesIsShownThroughTheStretch) {
  testkit::TempDir dir;
  std::vector<double> cells(kCols * kRows);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>(10 * i);
  std::vector<bool> missing(cells.size(), false);
  missing[3] = true;
  const std::string path = write_grid(dir, "bytes", vm::kCellInt, cells, missing);
  Opened o;
  std::string colours = "GRAY";
  ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, "LINEAR", colours), 1);
  EXPECT_EQ(o.ctx.cmap.count, 0);
  double mean = 0, sd = 0;
  statistics(cells, missing, mean, sd);
  EXPECT_EQ(o.ctx.cmap.stretch_min, static_cast<std::int64_t>(std::clamp(std::trunc(mean - 2 * sd), 0.0, 255.0)));
  EXPECT_EQ(o.ctx.cmap.stretch_max, static_cast<std::int64_t>(std::clamp(std::trunc(mean + 2 * sd), 0.0, 255.0)));
  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i < cells.size(); ++i)
    expected.push_back(missing[i] ? 0 : static_cast<std::uint32_t>(cells[i]));
  EXPECT_EQ(read_rows(o.ctx), expected);  // only the no-data cell changes
}

TEST(GridOpen, StackBandsMissingStatisticsAndColourNames) {
  testkit::TempDir dir;
  std::vector<double> a(kCols * kRows, 3), b(kCols * kRows, 9);
  write_grid(dir, "ga", vm::kCellInt, a);
  write_grid(dir, "gb", vm::kCellInt, b);
  std::string reason;
  ASSERT_TRUE(vm::StackWrite(dir / "stk", {"ga", "gb"}, reason)) << reason;
  {
    Opened o;
    std::string colours = "no_such_colour_file";
    ASSERT_EQ(vp::grid_open_image(o.ctx, (dir / "stk").c_str(), 2, 1, "", colours), 1);
    EXPECT_EQ(colours, "NOMINAL");
    EXPECT_EQ(read_rows(o.ctx), std::vector<std::uint32_t>(kCols * kRows, 10));
  }
  Opened o;
  std::string colours = "GRAY";
  EXPECT_EQ(vp::grid_open_image(o.ctx, (dir / "stk").c_str(), 3, 1, "", colours), -1);
  EXPECT_EQ(vp::grid_open_image(o.ctx, (dir / "stk").c_str(), 0, 1, "", colours), -1);
  EXPECT_EQ(vp::grid_open_image(o.ctx, (dir / "none").c_str(), 1, 1, "", colours), -1);
  // A remap table that does not exist: identity display.
  ASSERT_EQ(vp::grid_open_image(o.ctx, (dir / "ga").c_str(), 1, 1, "soilremap", colours), 1);
  EXPECT_EQ(o.ctx.grid_block->remap_kind, 1);
  EXPECT_EQ(read_rows(o.ctx), std::vector<std::uint32_t>(kCols * kRows, 4));
}

TEST(GridOpen, MemoryGridEqualsTheSameGridFromAFile) {
  testkit::TempDir dir;
  std::vector<double> cells(kCols * kRows);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>((i * 7) % 13);
  const std::string path = write_grid(dir, "g", vm::kCellInt, cells);
  std::vector<std::uint32_t> from_file;
  {
    Opened o;
    std::string colours = "NOMINAL";
    ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, "", colours), 1);
    from_file = read_rows(o.ctx);
  }
  std::vector<std::vector<std::int32_t>> rows(kRows, std::vector<std::int32_t>(kCols));
  std::vector<const std::int32_t*> pointers;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) rows[r][c] = static_cast<std::int32_t>(cells[r * kCols + c]);
    pointers.push_back(rows[r].data());
  }
  std::array<unsigned char, 256> header{};
  const std::int32_t integer = 1;
  std::memcpy(header.data() + 16, &integer, 4);
  ASSERT_EQ(vp::grid_memory_define(kRows, kCols, header), 1);
  ASSERT_EQ(vp::grid_memory_rows(0, kRows - 1, pointers), 1);
  Opened o;
  std::string colours = "_SHADESET_";
  EXPECT_EQ(vp::grid_open_image(o.ctx, "__grdmem__", 1, 1, "LINEAR", colours), -1);  // refused in memory
  // The shadeset's colours need shade symbols; the entries do not.
  if (vp::grid_open_image(o.ctx, "__grdmem__", 1, 1, "", colours) == 1) {
    ASSERT_EQ(vp::grid_set_window(o.ctx, 0, 0, kCols, kRows), 1);
    o.ctx.cmap.first = 0;
    o.ctx.cmap.last = 15;
    EXPECT_EQ(read_rows(o.ctx), from_file);
  }
  vp::grid_memory_forget();
  EXPECT_EQ(vp::grid_open_image(o.ctx, "__grdmem__", 1, 1, "", colours), -1);
}

TEST(GridOpen, WindowBoxIsTheCellRectangleShrunkByAFiftieth) {
  vp::GridBlock b;
  b.cell_width = b.cell_height = 30;
  b.box = {0, 0, 600, 1000};
  double box[4] = {};
  vp::grid_window_box_for(b, 2, 3, 10, 5, box);
  EXPECT_DOUBLE_EQ(box[0], 60.6);
  EXPECT_DOUBLE_EQ(box[2], 359.4);
  EXPECT_DOUBLE_EQ(box[1], 760.6);
  EXPECT_DOUBLE_EQ(box[3], 909.4);
}

TEST(GridOpen, EqualAreaAndMemoryTableRemaps) {
  testkit::TempDir dir;
  std::vector<double> cells(kCols * kRows);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>(i < 10 ? 1 : 400);
  const std::string path = write_grid(dir, "ea", vm::kCellInt, cells);
  {
    Opened o;
    std::string colours = "GRAY";
    ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, "EQUALAREA", colours), 1);
    std::vector<std::uint32_t> expected;
    for (double c : cells) expected.push_back(c == 1 ? 170 + 1 : 255 + 1);  // 10 of 15, then all
    EXPECT_EQ(read_rows(o.ctx), expected);
  }
  ASSERT_EQ(vp::grid_memory_remap_create(2), 1);
  ASSERT_EQ(vp::grid_memory_remap_add(0, 0, 5, 3), 1);
  ASSERT_EQ(vp::grid_memory_remap_add(1, 300, 500, 7), 1);
  Opened o;
  std::string colours = "NOMINAL";
  ASSERT_EQ(vp::grid_open_image(o.ctx, path.c_str(), 1, 1, "MEMORYTABLE", colours), 1);
  std::vector<std::uint32_t> expected;
  for (double c : cells) expected.push_back(c == 1 ? 4 : 8);
  EXPECT_EQ(read_rows(o.ctx), expected);
}

}  // namespace
