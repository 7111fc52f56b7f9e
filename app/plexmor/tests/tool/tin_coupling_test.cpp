// Elevations of exported primitive tables from a TIN: every coordinate of a
// three-dimensional edge table inside the TIN takes the surface's z, and a
// TIN that does not exist leaves the table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tin_coupling.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;

// The test copies this tile's edge table into a temporary folder, because export_tin_z rewrites
// the table it is given in place.
const fs::path kTile = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash/elev/f/j/hb/1500";

// A plane comes out the same whichever way the TIN's triangles are cut, so the expected z needs no
// knowledge of them. Between the corners used below it runs from 392 at (-99, 30) to 404 at (-96,
// 32), well away from zero, which keeps the relative error in read_edges meaningful.
double plane(double x, double y) { return 2.0 * x + 3.0 * y + 500.0; }

struct Coords {
  int rows = 0, points = 0;
  int off = 0;  // points whose z is not on the plane (1e-4 relative), or none
};

// Row numbers start at 1. A row that cannot be fetched ends the walk, so a damaged table shows as
// a smaller row count when two results are compared.
Coords read_edges(const fs::path& dir) {
  Coords c;
  vpf::vpf_table_rec t = vpf::vpf_open_table((dir / "edg").string(), vpf::DISK, "rb", "");
  EXPECT_EQ(t.status, 1);
  const int col = vpf::find_column("COORDINATES", t);
  EXPECT_GE(col, 0);
  for (int32_t j = 1; j <= t.nrows; ++j) {
    vpf::row_type row = vpf::fetch_row(j, t);
    if (!row) break;
    ++c.rows;
    const vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
    for (int32_t k = 0; k < f.count; ++k) {
      float p[3];
      // A coordinate is three packed 4-byte floats, so the one at k = 2 starts at byte 24. Copying
      // avoids reading floats from a byte buffer that may not be aligned for them.
      std::memcpy(p, f.value.data() + 12 * k, sizeof p);
      const double d = std::abs(p[2] - plane(p[0], p[1])) / std::abs(plane(p[0], p[1]));
      // Written as a negation so that a z that is not a number counts as off: each comparison with
      // NaN is false. Near z = 398 the tolerance is about 0.04.
      if (!(d < 1e-4)) ++c.off;
      ++c.points;
    }
  }
  vpf::vpf_close_table(t);
  return c;
}

TEST(TinCoupling, ExportedEdgesTakeTheirZFromTheTin) {
  if (!fs::is_directory(kTile)) GTEST_SKIP() << "no VPF test library at " << kTile;
  testkit::TempDir dir{"plx-tinz-"};
  const fs::path prim = dir / "prim";
  fs::create_directories(prim);
  // Edge rows vary in length, so the table travels with its index, edx.
  for (const char* f : {"edg.", "edx."}) fs::copy_file(kTile / f, prim / f);
  // A plane over the tile and well beyond it.
  std::string xyz;
  // Four corner points, such as -99 30 392, enclose the whole tile, so no edge coordinate falls
  // outside the TIN.
  for (const double x : {-99.0, -96.0})
    for (const double y : {30.0, 32.0})
      xyz += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(plane(x, y)) + "\n";
  testkit::spit(dir / "plane.xyz", xyz);
  const std::string tin = dir / "plane";
  const auto r =
      testkit::run_shell("'" + testkit::vokdev() + "' tin insert '" + (dir / "plane.xyz") + "' '" + tin + "' 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;

  const Coords before = read_edges(prim);
  ASSERT_GT(before.points, 0);
  // With every point off at the start, the zero expected at the end can only come from the export.
  ASSERT_EQ(before.off, before.points);  // the sample's own z are not on the plane

  vm::base::testing::MessageCapture cap;
  plx::export_tin_z(prim.string(), dir / "none", 1);
  EXPECT_TRUE(cap.contains(" TIN " + (dir / "none") + " does not exist.")) << cap.text();
  EXPECT_EQ(read_edges(prim).off, before.points);

  plx::export_tin_z(prim.string(), tin, 1);
  EXPECT_TRUE(cap.contains(" Updating Z values for ")) << cap.text();
  const Coords after = read_edges(prim);
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.points, before.points);
  EXPECT_EQ(after.off, 0);
}

// The coordinate cursor walks every row of a Z or a Y column whatever its
// coordinate count, and the z it is given reaches the table; a table of
// two-dimensional coordinates opens without a cursor and stays as it was.
TEST(TinCoupling, CoordinateCursorRewritesEveryCoordinateOfEveryRow) {
  testkit::TempDir dir{"plx-tincur-"};
  // Coordinate k of row r gets k + 10r, a small whole number that float holds exactly, so the
  // checks can use equality. It is never negative, so the initial -5 cannot pass for a result.
  const auto z_of = [](double x, double y) { return x + 10.0 * y; };
  struct Table {
    const char* name;
    const char* column;  // header of the coordinate column
    std::vector<int> counts;
  };
  // Z holds float triples and Y double triples; a star lets the count vary by row, while end has
  // exactly one coordinate in each. The empty middle row of cnd must still be visited and written
  // back.
  const Table tables[] = {
      {"edg", "coordinates=Z,*,N,c,-,-,-,:", {2, 256, 1}},
      {"end", "coordinate=Y,1,N,c,-,-,-,:", {1, 1, 1}},
      {"cnd", "shape_line=Y,*,N,c,-,-,-,:", {3, 0, 256}},
  };
  for (const Table& tb : tables) {
    SCOPED_TRACE(tb.name);
    const std::string path = dir / tb.name;
    const bool single = std::string(tb.column).find("=Z") != std::string::npos;
    {
      // The handle lives in this inner block, so it is gone before the cursor opens the same path.
      vpf::table_handle t =
          vpf::vpf_open_table(path, vpf::DISK, "wb", std::string("L;t;-;id=I,1,P,id,-,-,-,:") + tb.column + ";");
      ASSERT_TRUE(t.fp);
      vpf::row_type row = vpf::row_malloc_init(t);
      for (std::size_t r = 0; r < tb.counts.size(); ++r) {
        const std::int32_t id = static_cast<std::int32_t>(r) + 1, n = tb.counts[r];
        vpf::put_table_element(0, row.get(), t, &id, 1);
        std::vector<float> f;
        std::vector<double> d;
        for (int k = 0; k < n; ++k)
          for (const double v : {double(k), double(r), -5.0}) f.push_back(float(v)), d.push_back(v);
        if (single) vpf::put_table_element(1, row.get(), t, f.data(), n);
        else vpf::put_table_element(1, row.get(), t, d.data(), n);
        ASSERT_GE(vpf::write_next_row(row.get(), t), 0);
      }
    }
    plx::coordinate_cursor c;
    ASSERT_TRUE(plx::open_coordinate_table(path, c));
    int rows = 0;
    while (plx::next_coordinate_row(c)) {
      ++rows;
      std::size_t seen = 0;
      // The reader has to match the column's type. Each z set belongs to the coordinate just
      // returned, and the row is written only after its last one.
      if (single)
        while (const auto v = plx::next_z_coordinate(c)) plx::set_coordinate_z(c, z_of((*v)[0], (*v)[1])), ++seen;
      else
        while (const auto v = plx::next_y_coordinate(c)) plx::set_coordinate_z(c, z_of((*v)[0], (*v)[1])), ++seen;
      EXPECT_EQ(seen, static_cast<std::size_t>(tb.counts[static_cast<std::size_t>(rows - 1)]));
      ASSERT_TRUE(plx::write_coordinate_row(c));
    }
    EXPECT_EQ(rows, static_cast<int>(tb.counts.size()));
    ASSERT_TRUE(plx::close_coordinate_table(c));

    // Reading through a fresh handle checks what reached the file, not what the cursor held in
    // memory.
    vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
    ASSERT_EQ(t.nrows, static_cast<std::int32_t>(tb.counts.size()));
    for (std::int32_t j = 1; j <= t.nrows; ++j) {
      vpf::row_type row = vpf::fetch_row(j, t);
      ASSERT_TRUE(row);
      const vpf::row_field& f = (*row)[1];
      ASSERT_EQ(f.count, tb.counts[static_cast<std::size_t>(j - 1)]);
      for (std::int32_t k = 0; k < f.count; ++k) {
        double p[3];
        // Floats are widened to double so that both column types share the checks below; the
        // stride is 12 bytes for Z and 24 for Y.
        if (single) {
          float q[3];
          std::memcpy(q, f.value.data() + 12 * k, sizeof q);
          p[0] = q[0], p[1] = q[1], p[2] = q[2];
        } else {
          std::memcpy(p, f.value.data() + 24 * k, sizeof p);
        }
        EXPECT_EQ(p[0], k);
        // Rows count from 1 but y was written from 0, so row 2 holds y = 1, and its coordinate 3
        // must come back with z = 13.
        EXPECT_EQ(p[1], j - 1);
        EXPECT_EQ(p[2], z_of(p[0], p[1])) << "row " << j << " coordinate " << k;
      }
    }
  }

  const std::string flat = dir / "txt";
  {
    vpf::table_handle t =
        vpf::vpf_open_table(flat, vpf::DISK, "wb", "L;t;-;id=I,1,P,id,-,-,-,:shape_line=C,*,N,c,-,-,-,:;");
    ASSERT_TRUE(t.fp);
    vpf::row_type row = vpf::row_malloc_init(t);
    const std::int32_t id = 1;
    const float xy[4] = {1, 2, 3, 4};
    vpf::put_table_element(0, row.get(), t, &id, 1);
    // The count is in coordinates, not numbers: four floats make two x, y pairs.
    vpf::put_table_element(1, row.get(), t, xy, 2);
    ASSERT_GE(vpf::write_next_row(row.get(), t), 0);
  }
  const std::string before = testkit::slurp(flat);
  plx::coordinate_cursor c;
  EXPECT_FALSE(plx::open_coordinate_table(flat, c));
  // The table itself did open, and only the cursor was declined for want of a z, so it still has
  // to be closed.
  EXPECT_EQ(c.table.status, 1);
  EXPECT_TRUE(plx::close_coordinate_table(c));
  EXPECT_EQ(testkit::slurp(flat), before);
}

}  // namespace
