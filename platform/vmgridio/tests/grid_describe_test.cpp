// Grids and stacks as a whole: their descriptions and statistics, and the
// refusals of damaged ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/grid_lists.hpp"

namespace {

using namespace vm;

struct Described {
  double cell[2], box[4], zmin, zmax, mean, stdv;
  int size[2], type, classes, vat, st;
};

Described describe(const std::string& name) {
  Described d{};
  GRDDSD(CFStr(name), d.cell, d.size, d.box, d.zmin, d.zmax, d.mean, d.stdv, d.type, d.classes, d.vat, d.st);
  return d;
}

bool write(const std::string& name, int type, int cols, int rows, double x0, double y0, double cx, double cy,
           const std::vector<double>& v, const std::vector<bool>& missing) {
  std::string reason;
  return GridWrite(name, type, cols, rows, x0, y0, cx, cy, v, missing, reason);
}

TEST(GridDescribe, StatisticsCountOnlyCellsWithAValue) {
  testkit::TempDir dir;
  // 1 2 3 / 4 * 6: five values, mean 3.2, population variance 2.96.
  ASSERT_TRUE(
      write(dir / "g", kCellInt, 3, 2, 0, 0, 10, 5, {1, 2, 3, 4, 99, 6}, {false, false, false, false, true, false}));
  EXPECT_TRUE(GRDEXI(CFStr(dir / "g")));
  const Described d = describe(dir / "g");
  ASSERT_EQ(d.st, 0);
  EXPECT_EQ(d.size[0], 2);
  EXPECT_EQ(d.size[1], 3);
  EXPECT_EQ(d.box[2], 30);
  EXPECT_EQ(d.box[3], 10);
  EXPECT_EQ(d.zmin, 1);
  EXPECT_EQ(d.zmax, 6);
  EXPECT_DOUBLE_EQ(d.mean, 3.2);
  EXPECT_DOUBLE_EQ(d.stdv, std::sqrt(2.96));
  EXPECT_EQ(d.type, kCellInt);
  EXPECT_EQ(d.classes, 5);
  EXPECT_EQ(d.vat, 8);

  // No value at all: statistics 0; a float grid has no classes.
  ASSERT_TRUE(write(dir / "e", kCellFloat, 2, 1, 0, 0, 1, 1, {0, 0}, {true, true}));
  const Described e = describe(dir / "e");
  EXPECT_EQ(e.st, 0);
  EXPECT_EQ(e.mean, 0);
  EXPECT_EQ(e.stdv, 0);
  EXPECT_EQ(e.classes, 0);
  EXPECT_EQ(e.vat, 0);
}

TEST(GridDescribe, DamagedGridsAreRefused) {
  testkit::TempDir dir;
  ASSERT_TRUE(write(dir / "g", kCellInt, 2, 2, 0, 0, 1, 1, {1, 2, 3, 4}, {false, false, false, false}));
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"a size past the limit", "ncols 2", "ncols 99999999"},
      {"a size the cells do not fill", "nrows 2", "nrows 3"},
      {"a cell size of no number", "cx 1", "cx nan"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "d");
    std::filesystem::copy(dir / "g", dir / "d");
    std::string h = testkit::slurp(dir / "d/hdr");
    const std::size_t p = h.find(c.from);
    ASSERT_NE(p, std::string::npos) << h;
    h.replace(p, std::string(c.from).size(), c.to);
    testkit::spit(dir / "d/hdr", h);
    EXPECT_EQ(describe(dir / "d").st, -1) << c.what;
  }
  // A directory with only the marker is no readable grid.
  std::filesystem::create_directory(dir / "m");
  testkit::spit(dir / "m/hdr.adf", "");
  EXPECT_EQ(describe(dir / "m").st, -1);
}

TEST(GridDescribe, StacksAndTheirCommonArea) {
  testkit::TempDir dir;
  ASSERT_TRUE(write(dir / "a", kCellInt, 3, 2, 0, 0, 10, 5, {1, 2, 3, 4, 5, 6}, std::vector<bool>(6, false)));
  ASSERT_TRUE(write(dir / "b", kCellFloat, 2, 2, 20, 0, 10, 10, {1, 2, 3, 4}, std::vector<bool>(4, false)));
  ASSERT_TRUE(write(dir / "c", kCellInt, 1, 1, 500, 500, 10, 10, {1}, {false}));
  std::string reason;
  ASSERT_TRUE(StackWrite(dir / "ab", {"a", "b"}, reason)) << reason;
  ASSERT_TRUE(StackWrite(dir / "ac", {"a", "c"}, reason)) << reason;
  EXPECT_FALSE(StackWrite(dir / "bad", {"../a"}, reason));
  EXPECT_TRUE(STKEXI(CFStr(dir / "ab")));
  double box[4], cell[2];
  ASSERT_EQ(StackBnd(dir / "ab", box), 0);
  EXPECT_EQ(box[0], 20);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 10);
  EXPECT_EQ(StackBnd(dir / "ac", box), -2);
  ASSERT_EQ(StackCellSize(dir / "ab", cell), 0);
  EXPECT_EQ(cell[1], 5);
  int type = 0, depth = 0, h = 0;
  ASSERT_EQ(StackDtypeDepth(dir / "ab", type, depth), 0);
  EXPECT_EQ(type, kCellFloat);
  EXPECT_EQ(StackNumLyr(dir / "ab"), 2);
  ASSERT_EQ(StakOpen(dir / "ab", "INDEX", 1, h), 0);
  EXPECT_EQ(MeroNbytes(h), 8);
  StakClose(h);
  EXPECT_EQ(MeroNbytes(h), -1);
  EXPECT_EQ(StakOpen(dir / "ab", "OTHER", 1, h), -1);

  // Layer lists that would leave the stack's directory, or list nothing.
  for (const char* list : {"vok stack 1\nlayer ../a\n", "vok stack 1\n", "vok stack 2\nlayer a\n", "layer a\n",
                           "vok stack 1\nlayer a extra\n", "vok stack 1\nlayer /etc\n"}) {
    std::filesystem::create_directories(dir / "x");
    testkit::spit(dir / "x/stk.adf", list);
    std::vector<std::string> layers;
    EXPECT_FALSE(StackLayers(dir / "x", layers)) << list;
    EXPECT_EQ(StackExists(dir / "x"), 0) << list;
  }
}

}  // namespace
