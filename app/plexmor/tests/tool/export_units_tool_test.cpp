// The spatial index and ring cleaning over a coverage exported by plexmor,
// run as a program through vokrun on a coverage that the fixture tool builds.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../src/export_common.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "spatial_index.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// The export of a fixture's coverage into the library db/lib of `dir`.
testkit::Outcome run_export(const testkit::TempDir& dir, const char* fixture, const char* coverage) {
  testkit::spit(dir / "f.vmfix", testkit::slurp((kData / fixture).string()));
  testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmfix") + "' build f.vmfix . >/dev/null 2>&1");
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws" / coverage / "prj.adf");
  return testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vokrun") +
                            "' plexmor VPFEXPORT COVER ws/" + coverage + " '" + (dir / "db/lib") + "/" + coverage +
                            "' '' '' 0 0 </dev/null 2>&1");
}

std::string export_fixture(const testkit::TempDir& dir, const char* fixture, const char* coverage) {
  const testkit::Outcome r = run_export(dir, fixture, coverage);
  EXPECT_NE(r.out.find("status: AOK"), std::string::npos) << r.out;
  return dir / (std::string("db/lib/") + coverage);
}

TEST(SpatialIndexFile, HeaderDirectoryAndRecordsDescribeTheEdges) {
  testkit::TempDir dir("plx-si-");
  const std::string cov = export_fixture(dir, "net.vmfix", "net");
  // Four edges fold into the whole extent's cell: one directory cell.
  ASSERT_EQ(plx::create_spatial_index(cov, "", 1), 1);
  const std::string first = testkit::slurp(cov + "/esi");
  testkit::spit(cov + "/esi", "kept");
  EXPECT_EQ(plx::create_spatial_index(cov, "", 1), 1) << "an existing index is left alone";
  EXPECT_EQ(testkit::slurp(cov + "/esi"), "kept");
  testkit::spit(cov + "/esi", first);
  EXPECT_EQ(plx::create_spatial_index(cov, "", 9), 0);
  const std::string f = testkit::slurp(cov + "/esi");
  ASSERT_GE(f.size(), 24u);
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
  };
  auto f32 = [&](std::size_t at) {
    float v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
  };
  EXPECT_EQ(i32(0), 4);
  EXPECT_FLOAT_EQ(f32(4), -10);
  EXPECT_FLOAT_EQ(f32(8), -10);
  EXPECT_FLOAT_EQ(f32(12), 25);
  EXPECT_FLOAT_EQ(f32(16), 25);
  const std::int32_t cells = i32(20);
  ASSERT_EQ(f.size(), 24u + 8u * static_cast<std::size_t>(cells) + 8u * 4u);
  // Every edge appears once, in the cell that the directory gives it.
  std::vector<int> seen(5, 0);
  std::int32_t total = 0;
  for (std::int32_t c = 0; c < cells; ++c) {
    const std::int32_t offset = i32(24 + 8 * static_cast<std::size_t>(c)),
                       count = i32(28 + 8 * static_cast<std::size_t>(c));
    total += count;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::size_t at = 24u + 8u * static_cast<std::size_t>(cells) + static_cast<std::size_t>(offset) +
                             8u * static_cast<std::size_t>(k);
      const std::int32_t id = i32(at + 4);
      ASSERT_TRUE(id >= 1 && id <= 4) << id;
      ++seen[static_cast<std::size_t>(id)];
      EXPECT_LE(static_cast<unsigned char>(f[at]), static_cast<unsigned char>(f[at + 2]));
    }
  }
  EXPECT_EQ(total, 4);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST(NodeArcDump, ListsEveryNodeWithItsArcsAndTheCounters) {
  testkit::TempDir dir("plx-nat-");
  testkit::spit(dir / "f.vmfix", testkit::slurp((kData / "net.vmfix").string()));
  testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmfix") + "' build f.vmfix . >/dev/null 2>&1");
  auto vokdev = [&](const std::string& words) {
    return testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::vokdev() + "' nat ws/net " + words + " 2>&1");
  };
  // Node 1 carries arcs 1 and 2 leaving and 3 arriving, the loop arc 4 is
  // alone at node 9, and nodes 2, 4, 6 and 8 carry nothing.
  const testkit::Outcome dump = vokdev("NATDMP");
  EXPECT_EQ(dump.code, 0);
  EXPECT_EQ(dump.out,
            "NNODES =  5   JNEXT= 0\n"
            "NDAHGH =  9\n"
            " <NODE>  <ARC> \n"
            "1 3\n2 0\n3 1\n4 0\n5 2\n6 0\n7 -3\n8 0\n9 4\n"
            "NXAHGH =  4\n"
            " <ARC>  <FN_NXTARC>  <TN_NXTARC> \n"
            "1 0 0\n2 -1 0\n3 0 -2\n4 0 -4\n"
            "PTNHGH =  9\n"
            " <NODE>  <X>    <Y> \n"
            "1 0 0\n2 0 0\n3 10 0\n4 0 0\n5 0 10\n6 0 0\n7 -10 -10\n8 0 0\n9 20 20\n");
  EXPECT_EQ(vokdev("NATCNT").out, "5 9 4 9\n");
  EXPECT_EQ(vokdev("NATLST 1").out, "status 0 count 3: -3 2 1\n");
  EXPECT_EQ(vokdev("NATLST 9").out, "status 0 count 2: -4 4\n");
  const testkit::Outcome high = vokdev("NATLST 10");
  EXPECT_EQ(high.code, 1);
  EXPECT_EQ(high.out, " Node ID too large.\nstatus -1 count 0:\n");
  EXPECT_EQ(vokdev("NATLST x").code, 2);
}

TEST(RingCleaning, BadRingsAreDroppedWhileEveryFaceKeepsItsRow) {
  testkit::TempDir dir("plx-clean-");
  const std::string cov = export_fixture(dir, "isl.vmfix", "isl");
  const std::string fac_before = testkit::slurp(cov + "/fac"), rng_before = testkit::slurp(cov + "/rng");
  // Clean tables stay byte for byte. The cleaned copies are built as
  // rng.clean and fac.clean beside them (what a killed run left there is
  // written over) and are gone afterwards.
  testkit::spit(cov + "/rng.clean", "left by a killed run");
  testkit::spit(cov + "/fac.clean", "left by a killed run");
  int dropped = -1;
  EXPECT_EQ(plx::clean_rings(cov, nullptr, &dropped), 0);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(testkit::slurp(cov + "/fac"), fac_before);
  EXPECT_EQ(testkit::slurp(cov + "/rng"), rng_before);
  EXPECT_FALSE(fs::exists(cov + "/rng.clean"));
  EXPECT_FALSE(fs::exists(cov + "/fac.clean"));
  // The island edge loses its links: the island ring of face 2 and the only
  // ring of face 3 cannot close.
  vpf::vpf_table_rec edg = vpf::vpf_open_table(cov + "/edg", vpf::DISK, "r+b", "");
  ASSERT_TRUE(edg.fp);
  vpf::row_type row = vpf::read_row_at(2, edg);
  const vpf::vpf_triplet none{};
  vpf::put_table_element(vpf::find_column("right_edge", edg), row.get(), edg, &none, 1);
  vpf::put_table_element(vpf::find_column("left_edge", edg), row.get(), edg, &none, 1);
  vpf::write_row(2, row.get(), edg);
  vpf::vpf_close_table(edg);
  EXPECT_EQ(plx::clean_rings(cov, nullptr, &dropped), 2);
  EXPECT_EQ(dropped, 2);
  // The rebuilt tables are as readable as every other table of the coverage.
  const fs::perms usual = fs::status(cov + "/fbr").permissions();
  EXPECT_EQ(fs::status(cov + "/fac").permissions(), usual);
  EXPECT_EQ(fs::status(cov + "/rng").permissions(), usual);
  vpf::vpf_table_rec fac = vpf::vpf_open_table(cov + "/fac", vpf::DISK, "rb", "");
  vpf::vpf_table_rec rng = vpf::vpf_open_table(cov + "/rng", vpf::DISK, "rb", "");
  ASSERT_TRUE(fac.fp && rng.fp);
  EXPECT_EQ(fac.nrows, 3) << "face ids are row numbers: no face row is dropped";
  EXPECT_EQ(rng.nrows, 3);
  const int ptr = vpf::find_column("ring_ptr", fac);
  const std::int32_t want_ptr[] = {1, 3, INT32_MIN};
  for (std::int32_t f = 1; f <= 3; ++f) {
    vpf::row_type r = vpf::read_row_at(f, fac);
    EXPECT_EQ(vpf::table_element_as_int(ptr, r.get(), fac, 0), want_ptr[f - 1]) << "face " << f;
  }
  vpf::vpf_close_table(fac);
  vpf::vpf_close_table(rng);
  for (const auto& e : fs::directory_iterator(cov)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE((n.size() <= 3 || n.find('.') != std::string::npos) && n != "rng.clean" && n != "fac.clean")
        << "left behind: " << n;
  }
}

// A polygon whose record holds no arc gets its face bounds and no face row:
// the faces after it sit one row early, so the ring check walks the rings
// of face 4 as face 3 and says so, naming the edge table where the user
// finds it (not the folder the export works in), and the area features,
// which look for their faces by row, find the coverage damaged.
TEST(RingCleaning, AFaceWithoutRingsIsNamedAndTheWalkReportsTheUsersFolder) {
  testkit::TempDir dir("plx-weird-");
  const testkit::Outcome r = run_export(dir, "weird.vmfix", "isl");
  EXPECT_NE(r.out.find("  export_face: weird face, no rings at record <3>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TOPOLOGY ERROR!  " + (dir / "db/lib/isl") + "/EDG\nEdge: 2   face: 3   left: 2   right: 4\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find(".vpfexport-stage"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status: ERROR"), std::string::npos) << r.out;
}

}  // namespace
