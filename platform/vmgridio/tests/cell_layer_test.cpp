// Cell layers: creation, windows beyond the layer, the strip cache with its
// write-back, and reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/nodata.hpp"
#include "vmgridio/window_rectangles.hpp"

namespace {

using namespace vm;

std::int32_t get_int(int layer, int c, int r) {
  std::int32_t v = 0;
  GetWindowCell(layer, c, r, &v);
  return v;
}

TEST(CellLayer, CellsWrittenThroughTheStripCacheAreKept) {
  testkit::TempDir dir;
  const std::string name = dir / "g";
  // Wider than a tile and taller than the cache holds strips.
  const int nc = kTileSide + 10, nr = kStripCache + 6;
  int layer = CellLayerCreate(name, kCellInt, nc, nr, 1000, 2000, 2, 3);
  ASSERT_GT(layer, 0);
  EXPECT_EQ(CellLayerCreate(name, kCellInt, 2, 2, 0, 0, 1, 1), -1);  // exists
  EXPECT_EQ(CellLyrEvalType(layer), kCellInt);
  EXPECT_EQ(get_int(layer, 0, 0), kMissingInt);
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      const std::int32_t v = r * 1000 + c;
      PutWindowCell(layer, c, r, &v);
    }
  }
  long reads = 0, writes = 0;
  CellLayerStripCounts(layer, reads, writes);
  EXPECT_EQ(reads, 2L * nr);                 // each strip read once, row by row
  EXPECT_EQ(writes, 2L * nr - kStripCache);  // the strips pushed out were written back
  EXPECT_EQ(get_int(layer, 5, 0), 5);        // from the file again
  ASSERT_TRUE(CellLayerClose(layer));

  layer = CellLayerOpen(name, false);
  ASSERT_GT(layer, 0);
  double cx = 0, cy = 0, box[4];
  CellLyrCellSize(layer, cx, cy);
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 3);
  PrivateWindowBox(layer, box);
  EXPECT_EQ(box[0], 1000);
  EXPECT_EQ(box[1], 2000);
  EXPECT_EQ(box[2], 1000 + 2 * nc);
  EXPECT_EQ(box[3], 2000 + 3 * nr);
  for (int r : {0, 17, nr - 1}) {
    for (int c : {0, kTileSide - 1, kTileSide, nc - 1}) EXPECT_EQ(get_int(layer, c, r), r * 1000 + c);
  }
  // A window reaching past the layer shows missing cells there.
  const double wider[4] = {996, 2000.0 + 3 * (nr - 2), 1004, 2000.0 + 3 * nr + 3};
  ASSERT_TRUE(SetPrivateWindow(layer, wider));
  EXPECT_EQ(PrivateWindowCols(layer), 4);
  EXPECT_EQ(PrivateWindowRows(layer), 3);
  EXPECT_EQ(get_int(layer, 0, 0), kMissingInt);
  EXPECT_EQ(get_int(layer, 2, 1), 0);
  EXPECT_EQ(get_int(layer, 3, 2), 1001);
  const double empty[4] = {1000, 2000, 1000, 2010};
  EXPECT_FALSE(SetPrivateWindow(layer, empty));
  const std::int32_t v = 7;
  PutWindowCell(layer, 2, 1, &v);  // opened for reading: not written
  ASSERT_TRUE(CellLayerClose(layer));
  layer = CellLayerOpen(name, false);
  EXPECT_EQ(get_int(layer, 0, 0), 0);
  CellLayerClose(layer);
  EXPECT_EQ(CellLayerOpen(dir / "none", false), -1);
}

// Spans of a strip's width or more are read from the file in one piece,
// except where a cached strip holds cells not yet written back.
TEST(CellLayer, SpansReadInOnePieceAndCellsNotYetWrittenBack) {
  testkit::TempDir dir;
  const std::string name = dir / "g";
  const int nc = 3 * kTileSide + 5, nr = 3;
  int layer = CellLayerCreate(name, kCellInt, nc, nr, 0, 0, 1, 1);
  ASSERT_GT(layer, 0);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const std::int32_t v = r * 10000 + c;
      PutWindowCell(layer, c, r, &v);
    }
  std::vector<std::uint32_t> out(static_cast<std::size_t>(nc) + 4);
  const auto expect_row = [&](int r, int from, int count) {
    for (int k = 0; k < count; ++k)
      ASSERT_EQ(out[static_cast<std::size_t>(k)], std::uint32_t(r * 10000 + from + k)) << k;
  };
  // Every strip is still only in the cache.
  ASSERT_TRUE(GetWindowCells(layer, 0, 1, nc, out.data()));
  expect_row(1, 0, nc);
  ASSERT_TRUE(CellLayerClose(layer));

  layer = CellLayerOpen(name, false);
  ASSERT_GT(layer, 0);
  ASSERT_TRUE(GetWindowCells(layer, 3, 2, nc - 3, out.data()));
  expect_row(2, 3, nc - 3);
  long reads = 0, writes = 0;
  CellLayerStripCounts(layer, reads, writes);
  EXPECT_EQ(reads, 1);
  // Past the layer's last column: missing.
  ASSERT_TRUE(GetWindowCells(layer, nc - kTileSide, 0, kTileSide + 4, out.data()));
  expect_row(0, nc - kTileSide, kTileSide);
  for (int k = kTileSide; k < kTileSide + 4; ++k)
    EXPECT_EQ(out[static_cast<std::size_t>(k)], std::uint32_t(kMissingInt));
  CellLayerClose(layer);
}

// Pieces of window rows come from each row's span across the window, read
// once; against a model of the layer, with windows reaching past it and cells
// changed but not yet written back, pushed out of the strip cache and written
// back between the reads.
TEST(CellLayer, PartsOfRowsFromCachedSpansEqualTheLayer) {
  testkit::TempDir dir;
  const std::string name = dir / "g";
  const int nc = 3 * kTileSide + 37, nr = 90;
  int layer = CellLayerCreate(name, kCellInt, nc, nr, 0, 0, 1, 1);
  ASSERT_GT(layer, 0);
  std::vector<std::int32_t> model(static_cast<std::size_t>(nc) * nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const std::int32_t v = r * 10000 + c;
      PutWindowCell(layer, c, r, &v);
      model[static_cast<std::size_t>(r) * nc + c] = v;
    }
  ASSERT_TRUE(CellLayerClose(layer));
  layer = CellLayerOpen(name, true);
  ASSERT_GT(layer, 0);

  std::mt19937 rng(81);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int wc0 = 0, wr0 = 0, wcols = nc, wrows = nr;
  const auto expected = [&](int column, int row, int c) -> std::uint32_t {
    const int lc = wc0 + column + c, lr = wr0 + row;
    if (lc < 0 || lr < 0 || lc >= nc || lr >= nr) return static_cast<std::uint32_t>(kMissingInt);
    return static_cast<std::uint32_t>(model[static_cast<std::size_t>(lr) * nc + lc]);
  };
  std::vector<std::uint32_t> got, old;
  for (int step = 0; step < 3000; ++step) {
    const int what = pick(0, 19);
    if (what == 0) {  // a new window, sometimes past the layer's sides
      wc0 = pick(-40, nc - 10);
      wr0 = pick(-10, nr - 5);
      wcols = pick(1, nc + 80);
      wrows = pick(1, nr + 20);
      const double box[4] = {double(wc0), double(nr - wr0 - wrows), double(wc0 + wcols), double(nr - wr0)};
      ASSERT_TRUE(SetPrivateWindow(layer, box));
      ASSERT_EQ(PrivateWindowCols(layer), wcols);
    } else if (what <= 4) {  // a few cells changed, left in the strip cache
      for (int k = pick(1, 6); k > 0; --k) {
        const int column = pick(0, wcols - 1), row = pick(0, wrows - 1);
        const std::int32_t v = pick(-5000000, 5000000);
        PutWindowCell(layer, column, row, &v);
        const int lc = wc0 + column, lr = wr0 + row;
        if (lc >= 0 && lr >= 0 && lc < nc && lr < nr) model[static_cast<std::size_t>(lr) * nc + lc] = v;
      }
    } else if (what == 5) {  // cells read one by one push strips out (and write them back)
      const int row = pick(0, wrows - 1);
      for (int column = 0; column < wcols; column += 7) {
        std::uint32_t w = 0;
        GetWindowCell(layer, column, row, &w);
        ASSERT_EQ(w, expected(column, row, 0));
      }
    } else {  // a span: a tile's part of a row, or the whole row
      const int row = pick(-2, wrows + 1);
      const int column = what < 16 ? pick(0, wcols - 1) : 0;
      const int count = what < 16 ? pick(1, std::max(1, wcols - column)) : wcols;
      got.assign(static_cast<std::size_t>(count), 0);
      old.assign(static_cast<std::size_t>(count), 0);
      ASSERT_TRUE(GetWindowCells(layer, column, row, count, got.data()));
      for (int c = 0; c < count; ++c) GetWindowCell(layer, column + c, row, &old[static_cast<std::size_t>(c)]);
      for (int c = 0; c < count; ++c) {
        ASSERT_EQ(got[static_cast<std::size_t>(c)], old[static_cast<std::size_t>(c)]) << step << " " << c;
        ASSERT_EQ(got[static_cast<std::size_t>(c)], expected(column, row, c)) << step << " " << c;
      }
    }
    ASSERT_LE(CellLayerRowSpanBytes(layer), kRowSpanCacheBytes);
  }
  ASSERT_TRUE(CellLayerClose(layer));

  // After the write-back, tiles of 100 columns along the same rows read each
  // row once, and the bound holds.
  layer = CellLayerOpen(name, false);
  ASSERT_GT(layer, 0);
  const std::int64_t row_bytes = std::int64_t{nc} * 4;
  CellLayerSetRowSpanBound(layer, 5 * row_bytes);
  std::vector<std::int32_t> tile(100 * 20);
  long reads = 0, writes = 0;
  for (int tc = 0; tc * 100 < nc; ++tc) {
    const int cols = std::min(100, nc - tc * 100);
    ASSERT_EQ(GetWindowRectangle(layer, tc * 100, 30, cols, 4, tile.data(), 100), 1);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < cols; ++c)
        ASSERT_EQ(tile[static_cast<std::size_t>(r) * 100 + c],
                  model[static_cast<std::size_t>(30 + r) * nc + tc * 100 + c]);
  }
  CellLayerStripCounts(layer, reads, writes);
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(CellLayerRowSpanBytes(layer), 4 * row_bytes);
  for (int tc = 0; tc * 100 < nc; ++tc) {
    const int cols = std::min(100, nc - tc * 100);
    ASSERT_EQ(GetWindowRectangle(layer, tc * 100, 30, cols, 20, tile.data(), 100), 1);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < cols; ++c)
        ASSERT_EQ(tile[static_cast<std::size_t>(r) * 100 + c],
                  model[static_cast<std::size_t>(30 + r) * nc + tc * 100 + c]);
    ASSERT_LE(CellLayerRowSpanBytes(layer), 5 * row_bytes);
  }
  CellLayerStripCounts(layer, reads, writes);
  EXPECT_GT(reads, 4 + 20);  // five rows kept: the tiles' rows are read again
  EXPECT_EQ(CellLayerRowSpanBytes(layer), 5 * row_bytes);
  // A whole window row goes straight to the file, past the row spans.
  CellLayerSetRowSpanBound(layer, 0);
  EXPECT_EQ(CellLayerRowSpanBytes(layer), 0);
  got.assign(static_cast<std::size_t>(nc), 0);
  ASSERT_TRUE(GetWindowCells(layer, 0, 60, nc, got.data()));
  ASSERT_TRUE(GetWindowCells(layer, 5, 61, 300, got.data()));  // too big for the bound: as before
  for (int c = 0; c < 300; ++c) ASSERT_EQ(got[static_cast<std::size_t>(c)], std::uint32_t(model[61 * nc + 5 + c]));
  EXPECT_EQ(CellLayerRowSpanBytes(layer), 0);
  CellLayerClose(layer);
}

TEST(CellLayer, FloatLayersAndTheirMissingValue) {
  testkit::TempDir dir;
  const int layer = CellLayerCreate(dir / "f", kCellFloat, 3, 2, 0, 0, 1, 1);
  ASSERT_GT(layer, 0);
  float v = 0;
  GetWindowCell(layer, 1, 1, &v);
  EXPECT_EQ(v, kMissingFloat);
  GetWindowCell(layer, -1, 0, &v);
  EXPECT_EQ(v, kMissingFloat);
  const float x = 2.5f;
  PutWindowCell(layer, 2, 1, &x);
  GetWindowCell(layer, 2, 1, &v);
  EXPECT_EQ(v, 2.5f);
  EXPECT_TRUE(CellLayerClose(layer));
  EXPECT_FALSE(CellLayerClose(layer));
  EXPECT_EQ(CellLayerCreate(dir / "bad", 3, 3, 2, 0, 0, 1, 1), -1);
  EXPECT_EQ(CellLayerCreate(dir / "bad", kCellFloat, 0, 2, 0, 0, 1, 1), -1);
  EXPECT_EQ(CellLayerCreate(dir / "bad", kCellFloat, 2, 2, 0, 0, -1, 1), -1);
}

}  // namespace
