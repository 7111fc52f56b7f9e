// Coverage exports run through vokrun as the command processor runs them,
// each read back by GDAL's VPF driver (when installed) and by our own VPF
// tools; the winged-edge links of the output walk every ring back to its
// start; and a failing export leaves its target as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "primitive_tables.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "tool_run.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::run;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// Builds a fixture description (text) with the geographic projection file.
void build(const testkit::TempDir& dir, const std::string& description, const std::string& coverage) {
  testkit::spit(dir / "fixture.vmfix", description);
  const Outcome b = run(dir, "vmfix", {"build", "fixture.vmfix", "."});
  ASSERT_EQ(b.code, 0) << b.out;
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws" / coverage / "prj.adf");
}

Outcome export_coverage(const testkit::TempDir& dir, const std::string& coverage, const std::string& library) {
  return run(dir, "vokrun",
             {"plexmor", "VPFEXPORT", "COVER", "ws/" + coverage, library + "/" + coverage, "", "", "0", "0"});
}

using tooltest::tree;

struct ExportCase {
  const char* fixture;
  const char* coverage;
  std::vector<std::string> lines;  // lines the GDAL summary must hold
};

TEST(CoverageExport, EveryFixtureOpensInAVpfReaderWithItsFeaturesAndMeasures) {
  const ExportCase cases[] = {
      {"isl.vmfix",
       "isl",
       {"layer area@isl(*)_area count 2",  // PAT records less the universe polygon
        "  id=1 fac_id=2 name=land area=96.000000 POLYGON ((0 0,0 10,10 10,10 0,0 0),(4 4,6 4,6 6,4 6,4 4))",
        "  id=2 fac_id=3 name=lake area=4.000000 POLYGON ((4 4,4 6,6 6,6 4,4 4))"}},
      {"net.vmfix",
       "net",
       {"layer line@net(*)_line count 4", "  id=1 edg_id=1 name=east length=10.000000 LINESTRING (0 0,10 0)",
        "  id=3 edg_id=3 name=southwest length=14.142136 LINESTRING (-10 -10,-5 -5,0 0)",
        "  id=4 edg_id=4 name=loop length=17.071068 LINESTRING (20 20,25 20,25 25,20 20)"}},
      {"pts.vmfix",
       "pts",
       {"layer epoint@pts(*)_point count 3", "  id=2 end_id=2 kind=tower height=40.0 POINT (20.0 30.5)",
        "  id=3 end_id=3 kind=well height=7.25 POINT (45.25 5.0)"}},
      {"anno.vmfix",
       "anno",
       {"layer line@anno(*)_line count 1", "layer rivers@anno(*)_text count 1",
        "  id=1 txt_id=1 text=Blue River POINT (20 80)", "layer streets@anno(*)_text count 2",
        "  id=2 txt_id=3 text=Oak Ave POINT (50 60)"}},
      // Routes over their sections' join table, regions over their area
      // join table: one feature per region polygon record.
      {"hydro.vmfix",
       "hydro",
       {"layer shore@hydro(*)_line count 2", "  id=1 name=outer length=40.000000 LINESTRING (0 0,0 10,10 10,10 0,0 0)",
        "  id=2 name=inner length=8.000000 LINESTRING (4 4,4 6,6 6,6 4,4 4)", "layer lakes@hydro(*)_area count 3",
        "  id=1 area=0.0 perimeter=0.0 kind=pond area=4.000000 POLYGON ((4 4,4 6,6 6,6 4,4 4))",
        "  id=2 area=0.0 perimeter=0.0 kind=basin area=96.000000 POLYGON ((0 0,0 10,10 10,10 0,0 0),(4 4,6 4,6 6,4 6,4 "
        "4))"}},
  };
  const bool gdal = testkit::have_gdal_python();
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    testkit::TempDir dir("plx-exp-");
    build(dir, testkit::slurp((kData / c.fixture).string()), c.coverage);
    const std::string lib = dir / "db/lib";
    const Outcome r = export_coverage(dir, c.coverage, lib);
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_NE(r.out.find("\n End vpfexport coverage."), std::string::npos) << r.out;
    // Our own tools read every table written.
    EXPECT_EQ(run(dir, "vokdev", {"vpf", "props", dir / "db"}).code, 0);
    for (const fs::path& d : {fs::path(dir / "db"), fs::path(lib), fs::path(lib) / c.coverage})
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.size() < 3 || name.back() == 'x' || name.back() == 'z' ||
            name.find(".t") == name.size() - 3 || (name.size() == 3 && name[2] == 'i'))
          continue;
        const Outcome d2 = run(dir, "vokdev", {"vpf", "dump", e.path().string()});
        EXPECT_EQ(d2.code, 0) << e.path() << "\n" << d2.out;
      }
    if (!gdal) continue;
    const Outcome g =
        testkit::run_shell("/usr/bin/python3 '" + (kData / "ogr_summary.py").string() + "' '" + lib + "' 2>&1");
    for (const std::string& line : c.lines)
      EXPECT_NE(g.out.find(line + "\n"), std::string::npos) << line << "\n" << g.out;
  }
  if (!gdal) GTEST_SKIP() << "GDAL's Python bindings are not installed: only our own readers ran";
}

// The edge table's topology of one row.
plx::walk_edge edge_at(const vpf::vpf_table_rec& t, std::int32_t n) {
  vpf::row_type row = vpf::read_row_at(n, t);
  auto get = [&](const char* name) {
    const int c = vpf::find_column(name, t);
    const std::int32_t v = c < 0 ? 0 : vpf::table_element_as_int(c, row.get(), t, 0);
    return v == INT32_MIN ? 0 : v;
  };
  return {
      n, get("start_node"), get("end_node"), get("right_face"), get("left_face"), get("right_edge"), get("left_edge")};
}

TEST(CoverageExport, EdgesCarryTheirNeighboursAndEveryRingWalksBackToItsStart) {
  struct Case {
    const char* fixture;
    const char* coverage;
    // id, start node, end node, right face, left face, right edge, left edge
    std::vector<plx::walk_edge> edges;
  };
  const Case cases[] = {
      // Nodes 1, 3, 5, 7, 9 become 1 to 5; at node 1 the arcs leave at 0,
      // 90 and 225 degrees; arc 3 starts in a dangle; arc 4 is a lone loop.
      {"net.vmfix",
       "net",
       {{1, 1, 2, 0, 0, 1, 2}, {2, 1, 3, 0, 0, 2, 3}, {3, 4, 1, 0, 0, 1, 3}, {4, 5, 5, 0, 0, 4, 4}}},
      {"isl.vmfix", "isl", {{1, 1, 1, 2, 1, 1, 1}, {2, 2, 2, 3, 2, 2, 2}}},
      // The direction of an arc whose vertex next to the node lies on it
      // comes from the vertex after.
      {"doubled.vmfix", "doubled", {{1, 1, 2, 0, 0, 1, 2}, {2, 3, 1, 0, 0, 3, 2}, {3, 1, 4, 0, 0, 3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    testkit::TempDir dir("plx-ring-");
    build(dir, testkit::slurp((kData / c.fixture).string()), c.coverage);
    const Outcome r = export_coverage(dir, c.coverage, dir / "db/lib");
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    const std::string cov = dir / ("db/lib/" + std::string(c.coverage));
    vpf::vpf_table_rec edg = vpf::vpf_open_table(cov + "/edg", vpf::DISK, "rb", "");
    ASSERT_TRUE(edg.fp);
    ASSERT_EQ(edg.nrows, static_cast<std::int32_t>(c.edges.size()));
    const bool faces = fs::exists(cov + "/fac");
    for (const plx::walk_edge& want : c.edges) {
      const plx::walk_edge got = edge_at(edg, want.id);
      EXPECT_EQ(got.start_node, want.start_node) << "edge " << want.id;
      EXPECT_EQ(got.end_node, want.end_node) << "edge " << want.id;
      EXPECT_EQ(got.right_edge, want.right_edge) << "edge " << want.id;
      EXPECT_EQ(got.left_edge, want.left_edge) << "edge " << want.id;
      if (faces) {
        EXPECT_EQ(got.right_face, want.right_face) << "edge " << want.id;
        EXPECT_EQ(got.left_face, want.left_face) << "edge " << want.id;
      }
    }
    if (!faces) {
      vpf::vpf_close_table(edg);
      continue;
    }
    vpf::vpf_table_rec rng = vpf::vpf_open_table(cov + "/rng", vpf::DISK, "rb", "");
    ASSERT_TRUE(rng.fp);
    const int c_face = vpf::find_column("face_id", rng), c_start = vpf::find_column("start_edge", rng);
    for (std::int32_t ring = 2; ring <= rng.nrows; ++ring) {
      vpf::row_type row = vpf::read_row_at(ring, rng);
      const std::int32_t face = vpf::table_element_as_int(c_face, row.get(), rng, 0);
      const std::int32_t start = vpf::table_element_as_int(c_start, row.get(), rng, 0);
      plx::walk_edge e = edge_at(edg, start);
      std::int32_t node = e.start_node, steps = 0, next = plx::ring_walk_step(e, face, node);
      while (next != start && next > 0 && steps++ <= 2 * edg.nrows)
        next = plx::ring_walk_step(edge_at(edg, next), face, node);
      EXPECT_EQ(next, start) << "ring " << ring << " of face " << face;
    }
    vpf::vpf_close_table(rng);
    vpf::vpf_close_table(edg);
  }
}

// Points exported into a coverage of faces: each entity node names the
// lowest face that holds it. The island's box lies in the square's, one
// node lies in the island's hole in the square, others on borders and
// outside every face (the universe face).
TEST(CoverageExport, EntityNodesNameTheFaceThatHoldsThem) {
  testkit::TempDir dir("plx-endfac-");
  build(dir, testkit::slurp((kData / "isl.vmfix").string()), "isl");
  ASSERT_EQ(last_line(export_coverage(dir, "isl", dir / "db/lib").out), "status: AOK\n");
  const double at[][2] = {{2, 2}, {5, 5}, {4, 5}, {9, 1}, {12, 12}, {0, 0}, {6, 6}, {-1, 5}, {5.5, 4.5}, {10, 10}};
  std::string points = "workspace ws\ncoverage ws/p precision=double\n  bnd -1 -1 12 12\n  tic 1 0 0\n";
  int n = 0;
  for (const auto& xy : at)
    points += "  label " + std::to_string(++n) + " poly=0 : " + std::to_string(xy[0]) + " " + std::to_string(xy[1]) +
              " 0 0 0 0\n";
  fs::remove_all(fs::path(dir.path()) / "ws");
  build(dir, points, "p");
  const Outcome r = run(dir, "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/p", dir / "db/lib/isl", "", "", "0", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  vpf::vpf_table_rec end = vpf::vpf_open_table(dir / "db/lib/isl/end", vpf::DISK, "rb", "");
  ASSERT_TRUE(end.fp);
  const int c = vpf::find_column("containing_face", end);
  ASSERT_GE(c, 0);
  std::vector<std::int32_t> faces;
  for (std::int32_t row_number = 1; row_number <= end.nrows; ++row_number) {
    vpf::row_type row = vpf::read_row_at(row_number, end);
    ASSERT_TRUE(row);
    faces.push_back(vpf::table_element_as_int(c, row.get(), end, 0));
  }
  vpf::vpf_close_table(end);
  EXPECT_EQ(faces, (std::vector<std::int32_t>{2, 3, 2, 2, 1, 1, 3, 1, 3, 2}));
}

TEST(CoverageExport, AFailingExportLeavesANewDatabaseAbsentAndAnExistingLibraryAsItWas) {
  const std::string isl = testkit::slurp((kData / "isl.vmfix").string());
  struct Case {
    const char* name;
    std::string description;
    const char* coverage;
    const char* message;
    const char* status;
  };
  std::string mismatch = isl;
  mismatch.replace(mismatch.find("ISL#=3"), 6, "ISL#=7");
  const Case cases[] = {
      {"PAT and PAL disagree", mismatch, "isl", "  export_face: record mismatch between PAT and PAL file.",
       "status: ERROR\n"},
      {"two-vertex arc back onto a node of three arcs",
       "workspace ws\ncoverage ws/bad precision=double\n  bnd 0 0 10 10\n"
       "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0\n  arc 2 from=1 to=3 left=0 right=0 : 0 0, 0 10\n"
       "  arc 3 from=1 to=4 left=0 right=0 : 0 0, 0 0\n",
       "bad", " Point segment detected.", "status: FATAL\n"},
      {"node 0 after the first arc",
       "workspace ws\ncoverage ws/bad precision=double\n  bnd 0 0 10 10\n"
       "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0\n  arc 2 from=0 to=3 left=0 right=0 : 5 5, 0 10\n",
       "bad", " Cannot build extended node arc list.", "status: ERROR\n"},
      {"primitive table already in the target", testkit::slurp((kData / "pts.vmfix").string()), "pts",
       "Primitive table <", "status: ERROR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir("plx-fail-");
    // An existing library with one coverage in it.
    build(dir, testkit::slurp((kData / "pts.vmfix").string()), "pts");
    ASSERT_EQ(last_line(export_coverage(dir, "pts", dir / "db/lib").out), "status: AOK\n");
    fs::remove_all(fs::path(dir.path()) / "ws");
    build(dir, c.description, c.coverage);
    const auto before = tree(fs::path(dir.path()) / "db");
    ASSERT_FALSE(before.empty());
    const Outcome into_existing = export_coverage(dir, c.coverage, dir / "db/lib");
    EXPECT_NE(into_existing.out.find(c.message), std::string::npos) << into_existing.out;
    EXPECT_EQ(last_line(into_existing.out), c.status) << into_existing.out;
    // vokrun's code for the status: a program that a signal ended has none.
    const int code = std::string(c.status) == "status: FATAL\n" ? 2 : 1;
    EXPECT_EQ(into_existing.code, code) << into_existing.out;
    EXPECT_TRUE(tree(fs::path(dir.path()) / "db") == before) << "the existing library changed";
    if (std::string(c.coverage) == "pts") continue;  // a new database has no table in the way
    const Outcome into_new = export_coverage(dir, c.coverage, dir / "new/db2/lib");
    EXPECT_NE(into_new.out.find(c.message), std::string::npos) << into_new.out;
    EXPECT_EQ(into_new.code, code) << into_new.out;
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "new")) << into_new.out;
    // Nothing is left beside the target either.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".vpfexport-"), std::string::npos) << e.path();
  }
}

}  // namespace

namespace {

std::string text_at(const vpf::vpf_table_rec& t, std::int32_t row_number, const char* column) {
  vpf::row_type row = vpf::read_row_at(row_number, t);
  const int c = vpf::find_column(column, t);
  if (!row || c < 0) return "<none>";
  const auto& v = (*row)[static_cast<std::size_t>(c)].value;
  std::string s(v.begin(), v.end());
  while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
  return s;
}

// A side of the library's extent as stored: one step of single precision
// past the coordinate it covers (a reader takes the extent as open).
namespace {
double just_beyond(std::string_view column, double v) {
  return std::nextafter(static_cast<float>(v), column.substr(1) == "min" ? -FLT_MAX : FLT_MAX);
}
}  // namespace

TEST(CoverageExport, ASecondCoverageJoinsTheLibraryHeaderTables) {
  testkit::TempDir dir("plx-two-");
  build(dir, testkit::slurp((kData / "net.vmfix").string()), "net");
  ASSERT_EQ(last_line(export_coverage(dir, "net", dir / "db/lib").out), "status: AOK\n");
  fs::remove_all(fs::path(dir.path()) / "ws");
  build(dir, testkit::slurp((kData / "isl.vmfix").string()), "isl");
  ASSERT_EQ(last_line(export_coverage(dir, "isl", dir / "db/lib").out), "status: AOK\n");
  const std::string lib = dir / "db/lib";
  vpf::vpf_table_rec lat = vpf::vpf_open_table(dir / "db/lat", vpf::DISK, "rb", "");
  vpf::vpf_table_rec cat = vpf::vpf_open_table(lib + "/cat", vpf::DISK, "rb", "");
  vpf::vpf_table_rec lht = vpf::vpf_open_table(lib + "/lht", vpf::DISK, "rb", "");
  vpf::vpf_table_rec dht = vpf::vpf_open_table(dir / "db/dht", vpf::DISK, "rb", "");
  ASSERT_TRUE(lat.fp && cat.fp && lht.fp && dht.fp);
  // One library row whose extent covers both coverages.
  ASSERT_EQ(lat.nrows, 1);
  vpf::row_type row = vpf::read_row_at(1, lat);
  const struct {
    const char* column;
    double value;
  } bounds[] = {{"xmin", -10}, {"ymin", -10}, {"xmax", 25}, {"ymax", 25}};
  for (const auto& b : bounds)
    EXPECT_EQ(vpf::table_element_as_double(vpf::find_column(b.column, lat), row.get(), lat, 0),
              just_beyond(b.column, b.value))
        << b.column;
  // One coverage row each, with its level; the library's structure code
  // rises to the highest level.
  ASSERT_EQ(cat.nrows, 2);
  EXPECT_EQ(text_at(cat, 1, "coverage_name"), "net");
  EXPECT_EQ(text_at(cat, 2, "coverage_name"), "isl");
  vpf::row_type c2 = vpf::read_row_at(2, cat);
  EXPECT_EQ(vpf::table_element_as_int(vpf::find_column("level", cat), c2.get(), cat, 0), 3);
  EXPECT_EQ(lht.nrows, 1);
  EXPECT_EQ(text_at(lht, 1, "data_struct_code"), "8");
  EXPECT_EQ(text_at(lht, 1, "library_name"), "lib");
  EXPECT_EQ(dht.nrows, 1);
  EXPECT_EQ(text_at(dht, 1, "database_name"), "db");
  for (vpf::vpf_table_rec* t : {&lat, &cat, &lht, &dht}) vpf::vpf_close_table(*t);
}

// The arcs of a coverage imported from a tile reach past its boundary (the
// tile's box), and only some of them carry the key of the feature they came
// from: the library's extent still covers every arc, and every arc becomes a
// feature row that names its own edge, with the edge pointing back at it.
TEST(CoverageExport, ArcsBeyondTheBoundaryAreInTheLibraryAndArcsWithoutAKeyArePrimitivesOnly) {
  testkit::TempDir dir("plx-keys-");
  build(dir, R"(workspace ws
coverage ws/net precision=double
  bnd 0 0 10 10
  tic 1 0 0
  arc 1 from=1 to=3 left=0 right=0 : 0 0, 10 0
  arc 2 from=1 to=5 left=0 right=0 : 0 0, 0 10
  arc 3 from=7 to=1 left=0 right=0 : -10 -10, -5 -5, 0 0
  arc 4 from=9 to=9 left=0 right=0 : 20 20, 25 20, 25 25, 20 20
  table aat
    item EDG_ID B 4 5
    rec FNODE#=1 TNODE#=3 LENGTH=10 NET#=1 NET-ID=11 EDG_ID=1
    rec FNODE#=1 TNODE#=5 LENGTH=10 NET#=2 NET-ID=12 EDG_ID=0
    rec FNODE#=7 TNODE#=1 LENGTH=14.142135623731 NET#=3 NET-ID=13 EDG_ID=3
    rec FNODE#=9 TNODE#=9 LENGTH=17.071067811865 NET#=4 NET-ID=14 EDG_ID=0
)",
        "net");
  const Outcome out = export_coverage(dir, "net", dir / "db/lib");
  ASSERT_EQ(last_line(out.out), "status: AOK\n") << out.out;
  vpf::vpf_table_rec lat = vpf::vpf_open_table(dir / "db/lat", vpf::DISK, "rb", "");
  ASSERT_TRUE(lat.fp);
  ASSERT_EQ(lat.nrows, 1);
  vpf::row_type row = vpf::read_row_at(1, lat);
  const struct {
    const char* column;
    double value;
  } bounds[] = {{"xmin", -10}, {"ymin", -10}, {"xmax", 25}, {"ymax", 25}};
  for (const auto& b : bounds)
    EXPECT_EQ(vpf::table_element_as_double(vpf::find_column(b.column, lat), row.get(), lat, 0),
              just_beyond(b.column, b.value))
        << b.column;
  vpf::vpf_close_table(lat);
  vpf::vpf_table_rec lft = vpf::vpf_open_table(dir / "db/lib/net/line.lft", vpf::DISK, "rb", "");
  vpf::vpf_table_rec edg = vpf::vpf_open_table(dir / "db/lib/net/edg", vpf::DISK, "rb", "");
  ASSERT_TRUE(lft.fp && edg.fp);
  // The arcs whose key item names no edge were no features where they came
  // from: every arc is an edge, only the two keyed ones are features.
  ASSERT_EQ(edg.nrows, 4);
  ASSERT_EQ(lft.nrows, 2);
  const int key = vpf::find_column("edg_id", lft), back = vpf::find_column("line.lft_id", edg);
  ASSERT_GE(key, 0);
  ASSERT_GE(back, 0);
  const std::int32_t keys[] = {1, 3}, backs[] = {1, INT32_MIN, 2, INT32_MIN};
  for (std::int32_t r = 1; r <= 2; ++r) {
    vpf::row_type f = vpf::read_row_at(r, lft);
    ASSERT_TRUE(f);
    EXPECT_EQ(vpf::table_element_as_int(key, f.get(), lft, 0), keys[r - 1]);
  }
  for (std::int32_t r = 1; r <= 4; ++r) {
    vpf::row_type e = vpf::read_row_at(r, edg);
    ASSERT_TRUE(e);
    EXPECT_EQ(vpf::table_element_as_int(back, e.get(), edg, 0), backs[r - 1]) << "edge " << r;
  }
  vpf::vpf_close_table(lft);
  vpf::vpf_close_table(edg);
  EXPECT_EQ(out.out.find("Could not update row"), std::string::npos) << out.out;
}

}  // namespace
