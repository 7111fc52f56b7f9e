// What the drivers decide before they convert: the import selection, the
// export's topology level, the SETVDT column, the grt and tile checks.
#include "plexmor/drivers.hpp"
#include "convmap.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ccf_fixture.hpp"
#include "testkit/files.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_text.hpp"

namespace {

namespace fs = std::filesystem;
using plx::ConvCtrlPtr;
using plx::import_flags;

// The sample data may be absent; the tests that read it check for this directory first and skip
// themselves.
const fs::path kVpf = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2";

class Drivers : public plx::testing::CcfTest {
 protected:
  // An empty body stands for a run without a control file and gives a null record. Otherwise the
  // text goes through the reader, whose status starts at 1 here so that the reader must set it to
  // 0. A failed read is reported but does not stop the caller.
  ConvCtrlPtr ccf(const std::string& body) {
    if (body.empty()) return nullptr;
    int st = 1;
    ConvCtrlPtr cc = read(body, st);
    EXPECT_EQ(st, 0) << body;
    return cc;
  }
};

// Eight digits in the order text, entity nodes, connected nodes, edges, faces, then text, line and
// area features; 1 means skipped. "00001001" thus skips faces and area features and imports the
// rest.
std::string flags_text(const import_flags& f) {
  return std::to_string(f.skip_text) + std::to_string(f.skip_entity_nodes) + std::to_string(f.skip_connected_nodes) +
         std::to_string(f.skip_edges) + std::to_string(f.skip_faces) + std::to_string(f.skip_text_features) +
         std::to_string(f.skip_line_features) + std::to_string(f.skip_area_features);
}

// A part is skipped when its table is missing or an import block ignores it. Ignoring AREA drops
// faces and area features and lowers the result from 3 to 2. With edg and fac alone, the same
// block gives "11101101" and 0, since the connected nodes are missing too. Ignoring LINE drops the
// line features but keeps the edges, so the result stays 3.
TEST_F(Drivers, ImportSelectionByTablesPresentAndImportBlocks) {
  struct Case {
    std::vector<const char*> tables;
    const char* ccf;
    const char* flags;  // text, entity, connected, edges, faces, text f., line f., area f.
    int type;
  };
  const Case cases[] = {
      {{"txt", "end", "cnd", "edg", "fac"}, "", "00000000", 3},
      {{"txt", "end", "cnd", "edg", "fac"}, "IMPORT\nFEATURECLASS AREA IGNORE\nEND\n", "00001001", 2},
      {{"edg", "fac"}, "IMPORT\nFEATURECLASS AREA IGNORE\nEND\n", "11101101", 0},
      {{"edg", "cnd"}, "", "11001101", 1},
      {{"txt", "end", "cnd", "edg", "fac"}, "IMPORT\nFEATURECLASS LINE IGNORE\nEND\n", "00000010", 3},
      // Only the first block of a type decides.
      {{"txt", "end", "cnd", "edg", "fac"},
       "IMPORT\nFEATURECLASS TEXT IGNORE\nFEATURECLASS TEXT\nFEATURECLASS EPOINT IGNORE\nEND\n",
       "11000100",
       3},
      {{"end"}, "IMPORT\nFEATURECLASS LINE\nEND\n", "10111111", 0},
      {{}, "", "11111111", 0},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir("plx-sel-");
    fs::create_directories(dir / "cov/t1");
    // Empty files are enough, because the selection goes by which table files exist and not by
    // their contents.
    for (const char* t : c.tables) testkit::spit(dir / ("cov/t1/" + std::string(t)), "");
    ConvCtrlPtr cc = ccf(c.ccf);
    import_flags f;
    EXPECT_EQ(plx::import_selection(dir / "cov", "t1", cc.get(), f), c.type) << c.ccf;
    EXPECT_EQ(flags_text(f), c.flags) << c.ccf;
  }
}

TEST_F(Drivers, ImportSelectionOfTheSampleTile) {
  if (!fs::exists(kVpf)) GTEST_SKIP() << "no VPF sample";
  import_flags f;
  EXPECT_EQ(plx::import_selection((kVpf / "texash/pop").string(), "f/j/hb/1500", nullptr, f), 3);
  EXPECT_EQ(flags_text(f), "00000000");
  // The same tile with all its tables, now with areas ignored, must give the same flags and result
  // as the matching case built from empty files.
  ConvCtrlPtr cc = ccf("IMPORT\nFEATURECLASS AREA IGNORE\nEND\n");
  EXPECT_EQ(plx::import_selection((kVpf / "texash/pop").string(), "f/j/hb/1500", cc.get(), f), 2);
  EXPECT_EQ(flags_text(f), "00001001");
}

// Lines give level 1 if they have nodes and 0 if their ends are node 0; polygons raise it to 3.
// Ignoring the polygons brings 3 down to 2, not to 1, so the level still depends on the coverage
// having them. Ignoring arcs and polygons together gives 0.
TEST_F(Drivers, ExportTopologyLevelByCoverageAndFeatureClassBlocks) {
  const std::string arcs = "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 5 0\n";
  const std::string nodeless = "  arc 1 from=0 to=0 left=0 right=0 : 0 0, 5 0\n";
  const std::string polys = "  pal box=0,0,5,5 : 1 1 0\n";
  struct Case {
    std::string features;
    const char* extra_file;  // a subclass file in the coverage, or ""
    const char* ccf;
    int level;
  };
  const Case cases[] = {
      {arcs, "", "", 1},
      {nodeless, "", "", 0},
      {arcs + polys, "", "", 3},
      {arcs + polys, "", "EXPORT\nFEATURECLASS poly IGNORE\nEND\n", 2},
      {arcs + polys, "", "EXPORT\nFEATURECLASS arc IGNORE\nFEATURECLASS poly IGNORE\nEND\n", 0},
      {arcs, "", "EXPORT\nFEATURECLASS arc IGNORE\nEND\n", 0},
      // A block that is not valid does not count.
      {arcs, "", "EXPORT\nFEATURECLASS arc bad/name.lft\nEND\n", 1},
      // A route subclass without a block of its own keeps the lines.
      {arcs, "bus.rat", "EXPORT\nFEATURECLASS arc IGNORE\nEND\n", 1},
      {arcs, "bus.rat", "EXPORT\nFEATURECLASS arc IGNORE\nFEATURECLASS route.bus IGNORE\nEND\n", 0},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir("plx-level-");
    std::string error;
    ASSERT_TRUE(
        vmfix::build("workspace ws\ncoverage ws/c precision=single\n  bnd 0 0 5 5\n" + c.features, dir.path(), error))
        << error;
    // The subclass file is empty: its name in the coverage directory is what makes the route
    // subclass bus known.
    if (*c.extra_file) testkit::spit(dir / ("ws/c/" + std::string(c.extra_file)), "");
    ConvCtrlPtr cc = ccf(c.ccf);
    EXPECT_EQ(plx::export_topology_level((dir / "ws/c").c_str(), cc.get()), c.level)
        << c.features << c.extra_file << " " << c.ccf;
  }
}

// Both tables rename an item called class, so the answer has to come from the block whose table
// matches: ROADS.LFT gives ROAD_CLASS and area.aft gives AREA_CLASS. Table and column are matched
// whatever their case, and a name found comes back in capitals. Without a match the column is
// returned just as it was passed.
TEST_F(Drivers, SetvdtColumnComesFromTheTablesItemBecomes) {
  ConvCtrlPtr cc =
      ccf("EXPORT\nFEATURECLASS arc roads.lft\nITEMBECOMES width\nITEMBECOMES class road_class\n"
          "FEATURECLASS poly area.aft\nITEMBECOMES class area_class\nEND\n");
  EXPECT_EQ(plx::setvdt_column(cc.get(), "ROADS.LFT", "Class"), "ROAD_CLASS");
  EXPECT_EQ(plx::setvdt_column(cc.get(), "area.aft", "class"), "AREA_CLASS");
  EXPECT_EQ(plx::setvdt_column(cc.get(), "roads.lft", "width"), "width");  // one argument only: not valid
  EXPECT_EQ(plx::setvdt_column(cc.get(), "other.lft", "class"), "class");
  EXPECT_EQ(plx::setvdt_column(nullptr, "roads.lft", "class"), "class");
}

// Where the library has no grt, or its grt has no projection column, there is nothing to compare
// and the check passes with 0. Once a code is stored, a different projection fails with -1 and the
// report names both.
TEST_F(Drivers, AnExistingGrtMustNameTheCoveragesProjection) {
  testkit::TempDir dir("plx-grt-");
  // A library without a grt, one whose grt has no PROJECTION_CODE, one with "TC".
  fs::create_directories(dir / "none");
  fs::create_directories(dir / "plain");
  fs::create_directories(dir / "tc");
  {
    vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "plain/grt", vpf::DISK, "wb",
                                               "L;grt;-;id=I,1,P,Row,-,-,-,:units=T,3,N,Units,-,-,-,:;");
    ASSERT_TRUE(t.fp);
    // The table is closed before the variable is used for the next one, and both are closed before
    // check_grt opens them by path.
    vpf::vpf_close_table(t);
    t = vpf::vpf_open_table(dir / "tc/grt", vpf::DISK, "wb",
                            "L;grt;-;id=I,1,P,Row,-,-,-,:projection_code=T,2,N,Code,-,-,-,:;");
    ASSERT_TRUE(t.fp);
    vpf::row_type row = vpf::row_alloc(t);
    // Values are given as text for both columns, the integer id included.
    vpf::init_vpf_col(t, row.get(), "id", "1");
    vpf::init_vpf_col(t, row.get(), "projection_code", "TC");
    vpf::write_next_row(row.get(), t);
    vpf::row_free(row, t.nfields);
    vpf::vpf_close_table(t);
  }
  struct Case {
    const char* library;
    int projection;
    int result;
    const char* message;
  };
  // Projection 9 agrees with the stored TC, and 5 is reported as MC. Projection 0 has no code to
  // show, so its parentheses are empty, yet it still counts as a mismatch.
  const Case cases[] = {
      {"none", 9, 0, ""},
      {"plain", 9, 0, ""},
      {"tc", 9, 0, ""},
      {"tc", 5, -1, " VOK projection (MC) does not match existing VPF projection (TC)"},
      {"tc", 0, -1, " VOK projection () does not match existing VPF projection (TC)"},
      {"tc", 7, -1, " Unsupported VPF projection <00>."},
      {"tc", 60, -1, " Can not export VOK coverage ws/c."},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a report left by an earlier one cannot satisfy the check on
    // this one.
    cap_.clear();
    EXPECT_EQ(plx::check_grt("ws/c", dir / c.library, c.projection, 3), c.result) << c.library << c.projection;
    if (*c.message) {
      EXPECT_TRUE(said(c.message)) << messages();
    }
  }
}

// The results tell the failures apart: -1 when the library has no tileref coverage, -2 when the
// tile is not listed there, and -4 when the coverage to export does not exist, even though the
// tile is listed.
TEST_F(Drivers, TheTileOfATiledExportMustBeListed) {
  if (!fs::exists(kVpf)) GTEST_SKIP() << "no VPF sample";
  testkit::TempDir dir("plx-tile-");
  std::string error;
  ASSERT_TRUE(
      vmfix::build("workspace ws\ncoverage ws/c precision=double\n  bnd -97.2 30 -97 30.3\n", dir.path(), error))
      << error;
  const std::string lib = (kVpf / "texash").string(), cov = dir / "ws/c";
  // The names of tileref.aft are matched whatever their case and separator.
  for (const char* tile : {"F/J/HB/1500", "f/j/hb/1500", "f\\j\\hb\\1500", "F/J/HB/1500/", "./F/J/HB/1500"})
    EXPECT_EQ(plx::check_tile(cov.c_str(), lib, "pop", tile), 0) << tile << "\n" << messages();
  // The whole name must match: neither a leading part of a listed tile nor a listed name with one
  // more digit is accepted.
  EXPECT_EQ(plx::check_tile(cov.c_str(), lib, "pop", "F/J/HB"), -2);
  EXPECT_EQ(plx::check_tile(cov.c_str(), lib, "pop", "F/J/HB/15000"), -2);
  // The name comes back as the table spells it, in capitals with forward slashes, and not as the
  // caller typed it. An empty string means that the tile is not listed or that there is no tileref
  // to look in.
  EXPECT_EQ(plx::tileref_tile_name(lib, "f\\j\\hb\\1500"), "F/J/HB/1500");
  EXPECT_EQ(plx::tileref_tile_name(lib, "f/j/hb/9999"), "");
  EXPECT_EQ(plx::tileref_tile_name(dir.path(), "F/J/HB/1500"), "");
  EXPECT_EQ(plx::check_tile(cov.c_str(), lib, "pop", "f/j/hb/9999"), -2);
  EXPECT_TRUE(said("Tile <f/j/hb/9999> does not exist in the tileref.aft")) << messages();
  EXPECT_EQ(plx::check_tile(cov.c_str(), dir.path(), "pop", "F/J/HB/1500"), -1);
  EXPECT_TRUE(said(" TILEREF coverage does not exist under <" + dir.path() + ">")) << messages();
  EXPECT_EQ(plx::check_tile((dir / "ws/none").c_str(), lib, "pop", "F/J/HB/1500"), -4);
}

TEST_F(Drivers, NarrativeStatementsOfTheExportPickTheirDirectoryAndRefuseBadArguments) {
  struct Case {
    const char* line;
    const char* report;  // the report before the statement is skipped or carried out
    int result;
  };
  // Each statement is refused with -1 before a narrative is written. The argument numbers in the
  // reports count from the directory word: in "TILE n.doc f many" TILE is 1 and many is 4.
  const Case cases[] = {
      {"CREATE NARRATIVE PLANET n f", "", -1},  // not valid: left to the reader's report
      {"CREATE NARRATIVE TILE ../../etc/n f", "vxcove:vxcoveC: Illegal SETNARRATIVE argument 2: ../../etc/n", -1},
      {"CREATE NARRATIVE TILE n.doc f many", "vxcove:vxcoveC: Illegal SETNARRATIVE argument 4: many", -1},
  };
  for (const Case& c : cases) {
    ConvCtrlPtr cc = ccf("EXPORT\n" + std::string(c.line) + "\nEND\n");
    ASSERT_TRUE(cc);
    // Clearing comes after the control file is read, so the report looked for below must come from
    // vxcove_narrative and not from the reader.
    cap_.clear();
    EXPECT_EQ(
        plx::vxcove_narrative(cc->export_statements.at(0), "/db", "/db/lib", "/db/lib/cov", "/db/lib/cov/t", cc.get()),
        c.result)
        << c.line;
    if (*c.report) {
      EXPECT_TRUE(said(c.report)) << messages();
    }
  }
  // A good statement reaches the narrative writer, after the report that
  // names the table; a text file that is not there is reported, and the
  // statement fails (which fails the export).
  ConvCtrlPtr cc = ccf("EXPORT\nCREATE NARRATIVE LIBRARY LibNar notes.txt 72 d\nEND\n");
  cap_.clear();
  // The directories need not exist here, as the missing text file ends the statement. The table
  // name is put in lower case on the way: LibNar is reported as libnar.
  EXPECT_EQ(plx::vxcove_narrative(cc->export_statements.at(0), "/db", "/db/lib", "/c", "/t", cc.get()), -1);
  EXPECT_TRUE(said(" Creating Narrative table libnar...")) << messages();
  EXPECT_TRUE(said("create_narrative: Unable to open file <notes.txt>")) << messages();
}

TEST(ConvmapDump, ShowsEachEntryAndItsTripletParts) {
  plx::convmap map(2);
  map[0] = {0, "id", 0, std::string("ID"), 1, std::nullopt, 0};
  // An entry without a second name leaves that column blank, and its three triplet bytes 1, 0, 1
  // are printed side by side as "( 101 )". The first entry has no triplet and ends after its last
  // number.
  map[1] = {1, "edg_id", -1, std::nullopt, 0, std::array<unsigned char, 3>{1, 0, 1}, 1};
  EXPECT_EQ(plx::convmap_dump_text(map, 2),
            "\n  0 id                0 ID                1  0"
            "\n  1 edg_id           -1                   0  1 ( 101 ) \n");
  // The count passed in limits the dump, not the size of the map: with 0 the two entries are left
  // out and just the closing newline remains.
  EXPECT_EQ(plx::convmap_dump_text(map, 0), "\n");
}

}  // namespace
