// Cell layers: creation, windows beyond the layer, the strip cache with its
// write-back, and reopening.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/nodata.hpp"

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
    for (int k = 0; k < count; ++k) ASSERT_EQ(out[static_cast<std::size_t>(k)], std::uint32_t(r * 10000 + from + k)) << k;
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
  for (int k = kTileSide; k < kTileSide + 4; ++k) EXPECT_EQ(out[static_cast<std::size_t>(k)], std::uint32_t(kMissingInt));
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
