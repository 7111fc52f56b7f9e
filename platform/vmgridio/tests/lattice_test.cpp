// Lattices: creation, windows, row writing, bounds, reopening, scratch
// names and the checks made on a header read from disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"

namespace {

using namespace vm;

TEST(Lattice, WrittenRowsReadBackThroughWindows) {
  testkit::TempDir dir;
  const std::string name = dir / "lat";
  int ch = 0, st = 0;
  LATCRE(CFStr(name), 4, 3, 100, 200, 10, 5, ch, st);
  ASSERT_EQ(st, 0);
  // Rows from the top: 1..4, 5..8, 9..12.
  for (int r = 0; r < 3; ++r) {
    const float v[4] = {float(4 * r + 1), float(4 * r + 2), float(4 * r + 3), float(4 * r + 4)};
    LATWT(ch, 0, v, 4);
  }
  // A window of the two right columns of the two lower rows, asked a little
  // off the node lines.
  const double box[4] = {119, 199, 131, 206};
  double set[4];
  int rows = 0, cols = 0;
  LATWIN(ch, box, rows, cols, set, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 2);
  EXPECT_DOUBLE_EQ(set[0], 120);
  EXPECT_DOUBLE_EQ(set[1], 200);
  EXPECT_DOUBLE_EQ(set[2], 130);
  EXPECT_DOUBLE_EQ(set[3], 205);
  float v = 0;
  LATGET(ch, 1, 1, v);
  EXPECT_EQ(v, 7);
  LATGET(ch, 2, 2, v);
  EXPECT_EQ(v, 12);
  LATGET(ch, 3, 1, v);  // beyond the window
  EXPECT_EQ(v, kMissingFloat);
  // Writing through the window replaces only its cells.
  const float w[2] = {-1, kMissingFloat};
  LATWT(ch, 0, w, 2);
  LATBNW(ch, 0, 30, 10, 0, 10, 5, st);
  EXPECT_EQ(st, 0);
  LATBNW(ch, 0, 40, 10, 0, 10, 5, st);  // five columns: refused
  EXPECT_NE(st, 0);
  LATCLS(ch, st);
  EXPECT_EQ(st, 0);

  int ncols = 0;
  LATOPR(CFStr(name), 128, ch, ncols, st);
  ASSERT_EQ(st, 0);
  int nc = 0, nr = 0;
  double x0, y0, cx, cy;
  float zmin, zmax;
  LATHDR(ch, nc, nr, x0, y0, cx, cy, zmin, zmax);
  EXPECT_EQ(nc, 4);
  EXPECT_EQ(nr, 3);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(zmin, -1);  // the range of the values written, without the missing one
  EXPECT_EQ(zmax, 12);
  LATGET(ch, 3, 2, v);
  EXPECT_EQ(v, -1);
  LATGET(ch, 4, 2, v);
  EXPECT_EQ(v, kMissingFloat);
  LATGET(ch, 4, 3, v);
  EXPECT_EQ(v, 12);
  // A window outside the lattice is clamped to its border nodes.
  const double far[4] = {-100, -100, -50, -50};
  LATWIN(ch, far, rows, cols, set, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 1);
  LATCLS(ch, st);
  EXPECT_EQ(st, 0);
  LATCLS(ch, st);  // a closed channel
  EXPECT_NE(st, 0);
}

TEST(Lattice, ScratchNamesAreMadeExclusivelyAndRemovedWithTheLattice) {
  char a[128], b[128];
  LATSCR(FStr(a));
  LATSCR(FStr(b));
  const std::string na = FStr(a).str(), nb = FStr(b).str();
  ASSERT_FALSE(na.empty());
  EXPECT_NE(na, nb);
  const std::string parent = std::filesystem::path(na).parent_path();
  struct stat st {};
  ASSERT_EQ(::stat(parent.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the scratch directory is private";
  int ch = 0, s = 0;
  LATCRE(CFStr(na), 2, 2, 0, 0, 1, 1, ch, s);
  ASSERT_EQ(s, 0);
  int ch2 = 0;
  LATCRE(CFStr(na), 2, 2, 0, 0, 1, 1, ch2, s);  // exists already
  EXPECT_NE(s, 0);
  LATCLS(ch, s);
  bool exists = false;
  LATEXI(CFStr(na), exists);
  EXPECT_TRUE(exists);
  LATDEL(CFStr(na), s);
  EXPECT_EQ(s, 0);
  LATEXI(CFStr(na), exists);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(std::filesystem::exists(parent));
  // A directory that is not a lattice is not deleted.
  testkit::TempDir dir;
  LATDEL(CFStr(dir.path()), s);
  EXPECT_NE(s, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path()));
  LATDEL(CFStr(nb), s);  // never created
  EXPECT_NE(s, 0);
}

TEST(Lattice, DamagedHeadersAreRefused) {
  testkit::TempDir dir;
  const std::string name = dir / "lat";
  int ch = 0, st = 0;
  LATCRE(CFStr(name), 3, 2, 0, 0, 1, 1, ch, st);
  ASSERT_EQ(st, 0);
  LATCLS(ch, st);
  const std::string good = testkit::slurp(name + "/hdr");
  struct Case {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"more columns than cells", "ncols 3", "ncols 4"},     {"no rows", "nrows 2", "nrows 0"},
      {"a huge side", "nrows 2", "nrows 99999999999"},       {"a negative cell size", "cx 1", "cx -1"},
      {"a cell size that is no number", "cy 1", "cy x"},     {"another kind", "vok lattice 1", "vok grid 1"},
      {"another version", "vok lattice 1", "vok lattice 2"}, {"a missing origin", "x0 0\n", ""},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    testkit::spit(name + "/hdr", text);
    int ncols = 0;
    LATOPR(CFStr(name), 128, ch, ncols, st);
    EXPECT_NE(st, 0) << c.what;
    bool exists = true;
    LATEXI(CFStr(name), exists);
    EXPECT_FALSE(exists) << c.what;
  }
}

TEST(Lattice, CellOfAPointAndBack) {
  struct Case {
    double x, y;
    int col, row;
  } cases[] = {
      {0, 0, 1, 5}, {10, 40, 2, 1}, {14.9, 25.1, 2, 2}, {15.1, 24.9, 3, 3}, {-4, -4, 1, 5},
  };
  for (const Case& c : cases) {
    int col = 0, row = 0;
    XYCR(c.x, c.y, 0, 0, 10, 10, 5, col, row);
    EXPECT_EQ(col, c.col) << c.x;
    EXPECT_EQ(row, c.row) << c.y;
    double x = 0, y = 0;
    CRXY(col, row, 0, 0, 10, 10, 5, x, y);
    EXPECT_LE(std::abs(x - c.x), 5) << c.x;
    EXPECT_LE(std::abs(y - c.y), 5) << c.y;
  }
}

}  // namespace
