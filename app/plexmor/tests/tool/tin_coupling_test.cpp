// Elevations of exported primitive tables from a TIN: every coordinate of a
// three-dimensional edge table inside the TIN takes the surface's z, and a
// TIN that does not exist leaves the table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "tin_coupling.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kTile = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash/elev/f/j/hb/1500";

double plane(double x, double y) { return 2.0 * x + 3.0 * y + 500.0; }

struct Coords {
  int rows = 0, points = 0;
  int off = 0;  // points whose z is not on the plane (1e-4 relative), or none
};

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
      std::memcpy(p, f.value.data() + 12 * k, sizeof p);
      const double d = std::abs(p[2] - plane(p[0], p[1])) / std::abs(plane(p[0], p[1]));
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
  for (const char* f : {"edg.", "edx."}) fs::copy_file(kTile / f, prim / f);
  // A plane over the tile and well beyond it.
  std::string xyz;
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

}  // namespace
