// Coverages whose classes the VPF export writes in ways of their own,
// exported and imported again: annotation subclasses (text feature tables
// tied to the text primitives by their key alone) and route systems whose
// sections make a line join table (routes without ONE). What comes back
// must be what went out; GDAL's VPF reader (OGDI driver), when installed,
// must read the routes of the join table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "ogdi_layers.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_tidx.hpp"

namespace {

namespace fs = std::filesystem;

std::string vmdump(const testkit::TempDir& dir, const std::string& ws, const std::string& option = "") {
  return testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmdump") + "' " + ws + " " + option +
                            " 2>&1")
      .out;
}

// The texts of a workspace's annotation subclasses: "subclass string"
// with the shape after the annotation's own placing point, one entry a
// text; the default annotation ("-") is left out.
std::multiset<std::string> subclass_texts(const std::string& dump) {
  std::multiset<std::string> out;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("  anno ", 0) != 0 || line.rfind("  anno - ", 0) == 0) continue;
    const std::size_t quote = line.find('"'), colon = line.rfind(" : "), first = line.find(", ", colon);
    out.insert(line.substr(7, line.find(' ', 7) - 7) + " " + line.substr(quote, colon - quote) +
               (first == std::string::npos ? "" : line.substr(first)));
  }
  return out;
}

// Lines of the dump that start with `prefix`.
int count_lines(const std::string& dump, const std::string& prefix) {
  int n = 0;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The workspace ws of `fixture` with the one coverage `cov` in geographic
// degrees, and an empty workspace back; then `cov` exported without a
// control file into the library vdb/lib. The export's output, or the
// failure of a step.
std::string build_and_export(const testkit::TempDir& dir, const std::string& fixture, const std::string& cov) {
  testkit::spit(dir / "ws.vmfix", fixture);
  testkit::spit(dir / "back.vmfix", "workspace back\n");
  for (const char* f : {"ws.vmfix", "back.vmfix"}) {
    const testkit::Outcome b = tooltest::run(dir, "vmfix", {"build", f, "."});
    if (b.code != 0) return b.out;
  }
  fs::copy_file(fs::path(VOK_SOURCE_DIR) / "tests/data/export/geo.prj", dir / ("ws/" + cov + "/prj.adf"));
  return importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/" + cov, dir / ("vdb/lib/" + cov), "", "", "0", "0"});
}

const char* const kHeader =
    "workspace ws\ncoverage ws/names precision=double\n  bnd 0 0 20 10\n  tic 1 0 0\n"
    "  tic 2 20 10\n";

std::string anno(const char* subclass, int id, const char* text, double x, double y) {
  std::ostringstream o;
  o << "  anno " << subclass << " id=" << id << " level=1 symbol=1 gap=-100 height=0.5 offx=0 offy=0 word=0 ppw=1 \""
    << text << "\" : 0 0, " << x << " " << y << ", " << x + 2 << " " << y << "\n";
  return o.str();
}

TEST(AnnotationRoundTrip, SubclassesComeBackAsTheyWentOut) {
  const struct {
    const char* name;
    std::string texts;
    std::map<std::string, int> subclasses;  // what must come back, with its texts
  } cases[] = {
      {"two subclasses",
       anno("towns", 1, "Alder", 1, 1) + anno("towns", 2, "Birch", 5, 1) + anno("rivers", 1, "Wye", 1, 5) +
           anno("rivers", 2, "Usk", 5, 5) + anno("rivers", 3, "Taff", 9, 5),
       {{"rivers", 3}, {"towns", 2}}},
      // The annotation without subclass goes out as text.tft and comes back
      // as the default annotation alone, not once more as a subclass.
      {"no subclass", anno("-", 1, "Alone", 3, 3), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir("plx-anno-");
    std::string out = build_and_export(dir, std::string(kHeader) + c.texts, "names");
    const std::string lib = dir / "vdb/lib";
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", lib + "/names", "back/names", dir / "imp.ccf", "0"});
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    const std::string in = vmdump(dir, "ws"), back = vmdump(dir, "back");
    EXPECT_EQ(subclass_texts(back), subclass_texts(in)) << back;
    std::map<std::string, int> got;
    for (const std::string& t : subclass_texts(back)) ++got[t.substr(0, t.find(' '))];
    EXPECT_EQ(got, c.subclasses);
    // Every text is also in the default annotation, once.
    EXPECT_EQ(count_lines(back, "  anno - "), count_lines(in, "  anno "));
    EXPECT_EQ(vmdump(dir, "back", "--check"), "consistent\n");
  }
}

// Three arcs; the route system bus has route 1 over arcs 1 and 2 and
// route 2 over arc 3.
const char* const kRoutes = R"(workspace ws
coverage ws/net precision=double
  bnd 0 0 20 10
  tic 1 0 0
  tic 2 20 10
  arc 1 from=1 to=2 left=0 right=0 : 1 1, 5 1
  arc 2 from=2 to=3 left=0 right=0 : 5 1, 9 4
  arc 3 from=4 to=5 left=0 right=0 : 12 6, 18 6
  table aat
    item NAME C 12 12 -1
    rec FNODE#=1 TNODE#=2 LENGTH=4 NET#=1 NET-ID=1 NAME="first"
    rec FNODE#=2 TNODE#=3 LENGTH=5 NET#=2 NET-ID=2 NAME="second"
    rec FNODE#=4 TNODE#=5 LENGTH=6 NET#=3 NET-ID=3 NAME="third"
  table rat bus
    item LINE C 12 12 -1
    rec BUS#=1 BUS-ID=1 LINE="red"
    rec BUS#=2 BUS-ID=2 LINE="blue"
  table sec bus
    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=4 F-POS=0 T-POS=100 BUS#=1 BUS-ID=1
    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=4 T-MEAS=9 F-POS=0 T-POS=100 BUS#=2 BUS-ID=2
    rec ROUTELINK#=2 ARCLINK#=3 F-MEAS=0 T-MEAS=6 F-POS=0 T-POS=100 BUS#=3 BUS-ID=3
)";

// The records of one attribute table of a coverage in the dump.
int table_records(const std::string& dump, const std::string& table_line) {
  const std::size_t at = dump.find(table_line + "\n");
  if (at == std::string::npos) return -1;
  std::istringstream in(dump.substr(at + table_line.size() + 1));
  std::string line;
  int n = 0;
  while (std::getline(in, line) && line.rfind("  table ", 0) != 0 && line.rfind("coverage ", 0) != 0)
    n += line.rfind("    rec ", 0) == 0 ? 1 : 0;
  return n;
}

TEST(RouteRoundTrip, SectionJoinTableReadsWholeAndComesBack) {
  testkit::TempDir dir("plx-routes-");
  // Without a block for the routes: the sections make the join table.
  std::string out = build_and_export(dir, kRoutes, "net");
  const std::string lib = dir / "vdb/lib";
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  vpf::vpf_table_rec ljt = vpf::vpf_open_table(lib + "/net/bus.ljt", vpf::DISK, "rb", "");
  ASSERT_EQ(ljt.status, 1);
  EXPECT_EQ(ljt.nrows, 3);
  // Only names a VPF reader takes: no "#" in a column name.
  for (int c = 0; c < ljt.nfields; ++c)
    EXPECT_EQ(ljt.header[static_cast<std::size_t>(c)].name.find('#'), std::string::npos)
        << ljt.header[static_cast<std::size_t>(c)].name;
  EXPECT_GE(vpf::find_column("bus.lft_id", ljt), 0);
  EXPECT_GE(vpf::find_column("edg_id", ljt), 0);
  vpf::vpf_close_table(ljt);
  // Our import gives back both routes over their three sections.
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", lib + "/net", "back/net", dir / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  const std::string back = vmdump(dir, "back");
  EXPECT_EQ(table_records(back, "  table rat bus"), 2) << back;
  EXPECT_EQ(table_records(back, "  table sec bus"), 3) << back;
  EXPECT_EQ(vmdump(dir, "back", "--check"), "consistent\n");
  // The independent reader: every route over all of its sections, not only
  // the first rows. (It gives a route as one line or, reading row by row,
  // as one line for each section; its summary counts the join rows.)
  std::string why;
  const std::map<std::string, ogditest::Layer> layers = ogditest::layers(lib, why);
  if (!why.empty()) GTEST_SKIP() << why << ": the export and import were checked without it";
  ASSERT_TRUE(layers.count("bus@net(*)_line"));
  const testkit::Outcome r =
      testkit::run_shell("ogrinfo -ro -q '" + ogditest::url_of(lib) + "' 'bus@net(*)_line' 2>&1");
  std::map<std::string, std::set<std::string>> vertices;  // route name: its vertices
  std::istringstream in(r.out);
  std::string text, name;
  while (std::getline(in, text)) {
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    if (text.rfind("  line (String) = ", 0) == 0) name = text.substr(18, text.find_last_not_of(' ') - 17);
    if (text.rfind("  LINESTRING (", 0) != 0) continue;
    std::istringstream points(text.substr(14, text.size() - 15));
    for (std::string p; std::getline(points, p, ',');) vertices[name].insert(p);
  }
  const std::map<std::string, std::set<std::string>> want = {{"red", {"1 1", "5 1", "9 4"}},
                                                             {"blue", {"12 6", "18 6"}}};
  EXPECT_EQ(vertices, want) << r.out;
}

TEST(RouteRoundTrip, AnIndexedKeyOfRoutesByTheirFirstSectionFindsEachRoute) {
  // Each route keyed by the arc of its first section (ONE), its key and
  // tile indexed: the keys are filled in after the rows are written, and
  // the indexes find each route by the key it holds, not by its row.
  for (const char* tile : {"", "T1"}) {
    SCOPED_TRACE(*tile ? "tiled" : "untiled");
    testkit::TempDir dir("plx-route-index-");
    testkit::spit(dir / "ws.vmfix", kRoutes);
    ASSERT_EQ(tooltest::run(dir, "vmfix", {"build", "ws.vmfix", "."}).code, 0);
    fs::copy_file(fs::path(VOK_SOURCE_DIR) / "tests/data/export/geo.prj", dir / "ws/net/prj.adf");
    std::string lib = dir / "vdb/lib";
    if (*tile) {
      // A tile reference of one tile around the routes.
      testkit::spit(dir / "tref.vmfix",
                    "workspace ws\ncoverage ws/tref precision=double\n  bnd 0 0 20 10\n  tic 1 0 0\n  tic 2 20 10\n"
                    "  arc 1 from=1 to=1 left=2 right=1 : 0 0, 0 10, 20 10, 20 0, 0 0\n"
                    "  label 1 poly=2 : 10 5 0 0 0 0\n  pal box=0,0,20,10 : 1 1 2\n  pal box=0,0,20,10 : -1 1 1\n"
                    "  table pat\n    item TILE_NAME C 12 12 -1\n"
                    "    rec AREA=-200 PERIMETER=60 TREF#=1 TREF-ID=0\n"
                    "    rec AREA=200 PERIMETER=60 TREF#=2 TREF-ID=1 TILE_NAME=\"T1\"\n");
      ASSERT_EQ(tooltest::run(dir, "vmfix", {"build", "tref.vmfix", "."}).code, 0);
      fs::copy_file(fs::path(VOK_SOURCE_DIR) / "tests/data/export/geo.prj", dir / "ws/tref/prj.adf");
      testkit::spit(dir / "tref.ccf",
                    "EXPORT\nFEATURECLASS POLY tileref.aft\nFEATURECLASS ARC IGNORE\nFEATURECLASS NODE IGNORE\n"
                    "FEATURECLASS POINT IGNORE\nFEATURECLASS ANNO IGNORE\nEND\n");
      const std::string out =
          importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/tref", lib + "/tileref", "", dir / "tref.ccf", "0", "0"});
      ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    }
    testkit::spit(dir / "exp.ccf", std::string("EXPORT\nFEATURECLASS ROUTE.BUS bus.lft # ONE\n") +
                                       "ADDCOLUMN edg_id I 1 N \"Edge\" - edg_id.lti -\n" +
                                       (*tile ? "ADDCOLUMN tile_id I 1 N \"Tile\" - tile_id.lti -\n" : "") +
                                       "FEATURECLASS ARC IGNORE\nFEATURECLASS POLY IGNORE\nFEATURECLASS NODE IGNORE\n"
                                       "FEATURECLASS POINT IGNORE\nFEATURECLASS ANNO IGNORE\nEND\n");
    const std::string out =
        importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/net", lib + "/net", tile, dir / "exp.ccf", "0", "0"});
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    vpf::vpf_table_rec lft = vpf::vpf_open_table(lib + "/net/bus.lft", vpf::DISK, "rb", "");
    ASSERT_EQ(lft.status, 1);
    ASSERT_EQ(lft.nrows, 2);
    std::vector<std::string> columns = {"edg_id"};
    if (*tile) columns.push_back("tile_id");
    for (const std::string& column : columns) {
      SCOPED_TRACE(column);
      const int c = vpf::find_column(column, lft);
      ASSERT_GE(c, 0);
      for (int32_t r = 1; r <= 2; ++r) {
        vpf::row_type row = vpf::read_row_at(r, lft);
        ASSERT_TRUE(row);
        const int32_t key = vpf::table_element_as_int(c, row.get(), lft, 0);
        // Route 1 begins on arc 1, route 2 on arc 3 (the tile is tile 1).
        EXPECT_EQ(key, column == "tile_id" ? 1 : r == 1 ? 1 : 3) << r;
        const vpf::vpf_bitset found = vpf::search_thematic_index(lib + "/net/" + column + ".lti", &key);
        ASSERT_GE(found.size, r);
        EXPECT_TRUE(vpf::set_contains(found, r)) << r;
      }
    }
    vpf::vpf_close_table(lft);
  }
}

}  // namespace
