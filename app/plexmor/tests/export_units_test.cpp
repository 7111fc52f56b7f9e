// Pieces of a coverage export on their own: key widths, column rules, the
// cells of spatial indexes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../src/export_common.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "spatial_index.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"

namespace {

TEST(ExportKeys, TripletWidthsFollowTheIdsSize) {
  const struct {
    std::int32_t id;
    unsigned char type;
  } cases[] = {{0, 0x00}, {-3, 0x00}, {1, 0x40}, {255, 0x40}, {256, 0x80}, {65535, 0x80}, {65536, 0xC0}};
  for (const auto& c : cases) {
    const vpf::vpf_triplet k = plx::xp::id_triplet(c.id);
    EXPECT_EQ(k.type, c.type) << c.id;
    EXPECT_EQ(k.id, c.id > 0 ? c.id : 0) << c.id;
    EXPECT_EQ(k.tile, 0);
    EXPECT_EQ(k.exid, 0);
  }
}

TEST(ExportColumns, MarkersDecideWhichColumnsMayBeLeftOut) {
  const struct {
    int level;
    const char* tile;
    const char* marker;
    int ignorable;
  } cases[] = {{3, "", "O", 1},  {3, "", "OF", 1},    {0, "", "M", 0},  {0, "", "M1", 1}, {1, "", "M1", 0},
               {2, "", "M3", 1}, {3, "", "M3", 0},    {1, "", "M2", 1}, {2, "", "M2", 0}, {0, "", "M0", 0},
               {3, "", "MT", 1}, {3, "t/1", "MT", 0}, {3, "", "MX", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(plx::column_can_be_ignored(c.level, c.tile, c.marker), c.ignorable) << c.marker << " " << c.level;
}

TEST(ExportColumns, PrimitiveClassStatementsDropRetypeOrKeepColumns) {
  using plx::ccf_statement;
  const plx::prim_column right_face{"M3", "right_face", "K", "1", "N", "Right face"};
  const struct {
    ccf_statement statement;
    int level;
    const char* result;  // empty: the column is left out
  } cases[] = {
      {{"IGNORE", plx::kIgnore, 1, {"RIGHT_FACE"}}, 2, ""},
      {{"IGNORE", plx::kIgnore, 1, {"right_face"}}, 3, "right_face=K,1,N,Right face,-,-,-,:"},
      {{"IGNORE", plx::kIgnore, 0, {"right_face"}}, 2, "right_face=K,1,N,Right face,-,-,-,:"},  // not valid
      {{"ITEMBECOMES", plx::kItemBecomes, 1, {"right_face", "rface"}}, 3, ""},
      {{"ITEMBECOMES", plx::kItemBecomes, 1, {"right_face", "#", "I", "#", "#", "Face on the right", "-", "rf.tti"}},
       3,
       "right_face=I,1,N,Face on the right,-,rf.tti,-,:"},
      // A thematic index name that is no plain VPF file name is refused.
      {{"ITEMBECOMES", plx::kItemBecomes, 1, {"right_face", "#", "#", "#", "#", "#", "-", "../rf.tti"}},
       3,
       "right_face=K,1,N,Right face,-,-,-,:"},
  };
  for (const auto& c : cases) {
    plx::ccf_primitive_class block;
    block.type = plx::kPrimEdg;
    block.valid = 1;
    block.statements = {c.statement};
    EXPECT_EQ(plx::primitive_column_def(&block, c.level, "", right_face), c.result) << c.statement.args.at(0);
  }
  // The id column keeps its type and count.
  plx::ccf_primitive_class block;
  block.statements = {{"ITEMBECOMES", plx::kItemBecomes, 1, {"id", "#", "S", "2", "#", "Key"}}};
  EXPECT_EQ(plx::primitive_column_def(&block, 3, "", {"M", "id", "I", "1", "P", "Edge primary key"}),
            "id=I,1,P,Key,-,-,-,:");
}

TEST(SpatialIndexCells, LevelsGrowWithTheCountAndBoxesFallIntoTheirHalves) {
  const struct {
    std::int32_t count;
    int levels;
  } levels[] = {{1, 10}, {8192, 10}, {8193, 11}, {16384, 11}, {16385, 12}, {524288, 16}, {524289, 17}, {9000000, 17}};
  for (const auto& c : levels) EXPECT_EQ(plx::bin_levels(c.count), c.levels) << c.count;
  plx::bin_index bins(10, 0, 0, 256, 256);
  const struct {
    double x1, y1, x2, y2;
    std::int32_t first_cell;  // the cell, or its ancestor at depth 1 or 2
    int depth;
  } boxes[] = {
      {100, 10, 200, 20, 1, 0},    // straddles the middle on x: the whole extent
      {200, 100, 210, 200, 2, 1},  // upper half on x, straddles y: cell 2
      {10, 10, 20, 20, 7, 2},      // lower x, lower y
      {10, 200, 20, 210, 6, 2},    // lower x, upper y
  };
  for (const auto& b : boxes) {
    std::int32_t cell = bins.add(b.x1, b.y1, b.x2, b.y2, 1);
    int depth = 0;
    for (std::int32_t c = cell; c > 1; c /= 2) ++depth;
    while (depth > b.depth) {
      cell /= 2;
      --depth;
    }
    EXPECT_EQ(cell, b.first_cell) << b.x1 << " " << b.y1;
  }
  // A box beyond the extent is held to the byte range, not wrapped.
  EXPECT_GE(bins.add(-50, -50, 400, 400, 2), 1);
}

}  // namespace

namespace {

// A spatial index whose file takes no byte (/dev/full): -1 after the report
// naming the file and the system's reason.
TEST(SpatialIndexCells, AnIndexFileThatCannotBeWrittenIsReported) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const auto write = [](const std::string& path) {
    plx::bin_index bins(2, 0, 0, 10, 10);
    bins.add(1, 1, 2, 2, 1);
    bins.add(6, 6, 8, 8, 2);
    return bins.write(path);
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(write("/dev/full"), -1);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Error: cannot write: No space left on device: /dev/full (spatial index)"), std::string::npos)
      << said;
  testkit::TempDir dir("plx-bins-");
  EXPECT_GT(write(dir / "esi"), 0);
}

}  // namespace

// Folding and keys on a tree of three levels (cells 1 to 7): small
// subtrees move up into their parent, and the keys follow the pre-order of
// the cells that hold primitives, a full cell taking one key for each 100.
TEST(SpatialIndexCells, SmallSubtreesFoldUpAndKeysFollowThePreOrder) {
  const struct {
    const char* what;
    std::vector<std::int32_t> counts, folded;
  } folds[] = {
      {"three in the two children of an empty root", {0, 0, 2, 1, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0, 0}},
      {"more than eight below an empty cell", {0, 0, 5, 4, 0, 0, 0, 0}, {0, -1, 5, 4, 0, 0, 0, 0}},
      {"a cell of eight keeps its children", {0, 8, 1, 0, 0, 0, 0, 0}, {0, 8, 1, 0, 0, 0, 0, 0}},
      {"the leaves of both halves fold up to the root", {0, 0, 0, 0, 1, 0, 0, 1}, {0, 2, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& f : folds) {
    std::vector<std::int32_t> c = f.counts;
    plx::fold_bins(c, 3);
    EXPECT_EQ(c, f.folded) << f.what;
  }
  // Pre-order 1, 2, 4, 5, 3, 6, 7: cell 2 holds 150 and takes keys 2 and
  // 3; an empty cell records the last key handed out before it.
  EXPECT_EQ(plx::order_bins({0, 0, 150, 1, 0, 0, 2, 0}, 3), (std::vector<std::int32_t>{0, 1, 2, 4, 2, 2, 5, 5}));

  std::vector<std::pair<int, int>> v, w;
  for (int i = 0; i < 1000; ++i) v.emplace_back((i * 7919) % 13, (i * 104729) % 1000);
  w = v;
  plx::shellsort(std::span(v), [](const auto& a, const auto& b) { return a < b; });
  std::sort(w.begin(), w.end());
  EXPECT_EQ(v, w);
}
