// A small coverage of its own through VPF and back: a point class alone on
// its connected nodes that only some nodes are features of, value
// descriptions of a text and of an integer column, a thematic index and a
// variable-length text. Exported, imported and exported again, the second
// library holds what the first one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "mero_fixture.hpp"
#include "ogdi_layers.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using tooltest::last_line;
using tooltest::run;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// A road of three arcs over four nodes; nodes 2 and 4 are fords, as an
// import leaves a class alone on its nodes: the node's key item names it
// when it is a feature and is 0 when it is not.
const char* const kFords = R"(workspace ws
coverage ws/fords precision=double
  bnd 0 0 30 10
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0
  arc 2 from=2 to=3 left=0 right=0 : 10 0, 20 5
  arc 3 from=3 to=4 left=0 right=0 : 20 5, 30 10
  table aat
    item ROAD C 8 8 -1
    rec FNODE#=1 TNODE#=2 LENGTH=10 FORDS#=1 FORDS-ID=1 ROAD="east"
    rec FNODE#=2 TNODE#=3 LENGTH=11.180339887499 FORDS#=2 FORDS-ID=2 ROAD="east"
    rec FNODE#=3 TNODE#=4 LENGTH=11.180339887499 FORDS#=3 FORDS-ID=3 ROAD="north"
  table nat
    item CND_ID B 4 12 -1
    item CODE C 5 5 -1
    item KIND B 2 6 -1
    item NAME C 40 40 -1
    rec ARC#=1 FORDS#=1 FORDS-ID=0 CND_ID=0
    rec ARC#=1 FORDS#=2 FORDS-ID=1 CND_ID=2 CODE="BH070" KIND=3 NAME="Old mill ford"
    rec ARC#=2 FORDS#=3 FORDS-ID=0 CND_ID=0
    rec ARC#=3 FORDS#=4 FORDS-ID=2 CND_ID=4 CODE="BH070" KIND=1 NAME="Ford at the end of the long north road"
table ws!KINDS
  item VALUE B 2 5 -1
  item DESCRIPTION C 20 20 -1
  rec VALUE=1 DESCRIPTION="Paved"
  rec VALUE=3 DESCRIPTION="Gravel"
table ws!CODES
  item VALUE C 5 5 -1
  item DESCRIPTION C 20 20 -1
  rec VALUE="BH070" DESCRIPTION="Ford"
)";

// The export's control file with the names of the lookup tables.
std::string export_ccf(const std::string& kinds, const std::string& codes) {
  return "EXPORT\nSETVDT fords.pft kind " + kinds + "\nSETVDT fords.pft code " + codes +
         "\nFEATURECLASS NODE fords.pft\n"
         "ITEMBECOMES code code T 5 N \"Ford code\" char.vdt code.tti -\n"
         "ITEMBECOMES kind kind S 1 N \"Ford kind\" int.vdt - -\n"
         "ITEMBECOMES name name T * N \"Ford name\" - - -\n"
         "FEATURECLASS POINT IGNORE\nFEATURECLASS POLY IGNORE\nEND\n";
}

// Rows of a table as texts, one "column=value" list a row.
std::vector<std::vector<std::string>> rows(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (t.status != 1) return out;
  for (std::int32_t r = 1; r <= t.nrows; ++r) out.push_back(merotest::row_texts(t, r));
  vpf::vpf_close_table(t);
  return out;
}

// The rows of a value description table without their ids, as a set.
std::set<std::vector<std::string>> vdt_set(const std::string& path) {
  std::set<std::vector<std::string>> out;
  for (std::vector<std::string> r : rows(path)) {
    r.erase(r.begin());
    out.insert(r);
  }
  return out;
}

// Column name to its type, count, value description table and thematic
// index.
std::map<std::string, std::string> columns(const std::string& path) {
  std::map<std::string, std::string> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (t.status != 1) return out;
  for (const vpf::vpf_column_def& c : t.header)
    out[c.name] = std::string(1, c.type) + "," + std::to_string(c.count) + "," + c.vdt + "," + c.tdx;
  vpf::vpf_close_table(t);
  return out;
}

TEST(NodeClassRoundTrip, FeaturesValueDescriptionsAndColumnsComeBack) {
  testkit::TempDir dir("plx-fords-");
  testkit::spit(dir / "fords.vmfix", kFords);
  const testkit::Outcome b = run(dir, "vmfix", {"build", "fords.vmfix", "."});
  ASSERT_EQ(b.code, 0) << b.out;
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws/fords/prj.adf");
  testkit::spit(dir / "first.ccf", export_ccf("KINDS", "CODES"));
  const std::string first = dir / "one/vdb/lib/fords";
  std::string out = importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/fords", first, "", "first.ccf", "0", "0"});
  ASSERT_EQ(last_line(out), "status: AOK\n") << out;

  // The two fords and no other node are features; every node is in the
  // node table, the fords pointing back at their features.
  const auto fords = rows(first + "/fords.pft");
  ASSERT_EQ(fords.size(), 2u) << out;
  EXPECT_EQ(fords[0], (std::vector<std::string>{"id=1", "cnd_id=2", "code=BH070", "kind=3", "name=Old mill ford"}));
  EXPECT_EQ(fords[1], (std::vector<std::string>{"id=2", "cnd_id=4", "code=BH070", "kind=1",
                                                "name=Ford at the end of the long north road"}));
  vpf::vpf_table_rec cnd = vpf::vpf_open_table(first + "/cnd", vpf::DISK, "rb", "");
  ASSERT_EQ(cnd.status, 1);
  ASSERT_EQ(cnd.nrows, 4);
  const int back = vpf::find_column("fords.pft_id", cnd);
  ASSERT_GE(back, 0);
  const std::int32_t want_back[] = {INT32_MIN, 1, INT32_MIN, 2};
  for (std::int32_t r = 1; r <= 4; ++r) {
    vpf::row_type row = vpf::read_row_at(r, cnd);
    EXPECT_EQ(vpf::table_element_as_int(back, row.get(), cnd, 0), want_back[r - 1]) << "node " << r;
  }
  vpf::vpf_close_table(cnd);
  // The columns as the statements give them, the index made.
  const auto first_columns = columns(first + "/fords.pft");
  EXPECT_EQ(first_columns.at("code"), "T,5,char.vdt,code.tti");
  EXPECT_EQ(first_columns.at("kind"), "S,1,int.vdt,");
  EXPECT_EQ(first_columns.at("name"), "T,-1,,");
  EXPECT_TRUE(fs::exists(first + "/code.tti"));
  const std::set<std::vector<std::string>> chars = {
      {"table=fords.pft", "attribute=code", "value=BH070", "description=Ford"}};
  const std::set<std::vector<std::string>> ints = {
      {"table=fords.pft", "attribute=kind", "value=1", "description=Paved"},
      {"table=fords.pft", "attribute=kind", "value=3", "description=Gravel"}};
  EXPECT_EQ(vdt_set(first + "/char.vdt"), chars);
  EXPECT_EQ(vdt_set(first + "/int.vdt"), ints);

  // In again and out again: the lookup tables the import made of the value
  // description tables name the second export's.
  fs::create_directories(fs::path(dir.path()) / "back");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", first, "back/fords", "imp.ccf", "0"});
  ASSERT_EQ(last_line(out), "status: AOK\n") << out;
  testkit::spit(dir / "second.ccf", export_ccf("FORDS.PFT.KIND", "FORDS.PFT.CODE"));
  const std::string second = dir / "two/vdb/lib/fords";
  out = importtest::vokrun(dir, {"VPFEXPORT", "COVER", "back/fords", second, "", "second.ccf", "0", "0"});
  ASSERT_EQ(last_line(out), "status: AOK\n") << out;
  EXPECT_EQ(rows(second + "/fords.pft"), fords);
  EXPECT_EQ(columns(second + "/fords.pft"), first_columns);
  EXPECT_EQ(rows(second + "/cnd").size(), 4u);
  EXPECT_EQ(vdt_set(second + "/char.vdt"), chars);
  EXPECT_EQ(vdt_set(second + "/int.vdt"), ints);
  EXPECT_TRUE(fs::exists(second + "/code.tti"));

  // And as an independent reader sees them.
  std::string why;
  const auto layers = ogditest::layers(dir / "one/vdb/lib", why);
  if (!why.empty()) GTEST_SKIP() << why << ": the tables were checked without it";
  ASSERT_TRUE(layers.count("fords@fords(*)_point"));
  EXPECT_EQ(layers.at("fords@fords(*)_point").count, 2);
  EXPECT_EQ(ogditest::layers(dir / "two/vdb/lib", why).at("fords@fords(*)_point").count, 2);
  EXPECT_EQ(ogditest::values(dir / "two/vdb/lib", "fords@fords(*)_point"),
            ogditest::values(dir / "one/vdb/lib", "fords@fords(*)_point"));
}

}  // namespace

namespace {

TEST(NodeClassRoundTrip, EdgesBringTheirNodesWhenNoNodeClassGoesOut) {
  // The edges name their start and end nodes: the node table is written
  // although the node class is left out.
  testkit::TempDir dir("plx-fords-");
  testkit::spit(dir / "fords.vmfix", kFords);
  const testkit::Outcome b = run(dir, "vmfix", {"build", "fords.vmfix", "."});
  ASSERT_EQ(b.code, 0) << b.out;
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws/fords/prj.adf");
  testkit::spit(dir / "lines.ccf",
                "EXPORT\nFEATURECLASS ARC roads.lft\nFEATURECLASS NODE IGNORE\nFEATURECLASS POINT IGNORE\n"
                "FEATURECLASS POLY IGNORE\nEND\n");
  const std::string lib = dir / "vdb/lib/fords";
  const std::string out = importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/fords", lib, "", "lines.ccf", "0", "0"});
  ASSERT_EQ(last_line(out), "status: AOK\n") << out;
  EXPECT_EQ(rows(lib + "/roads.lft").size(), 3u);
  const auto nodes = rows(lib + "/cnd");
  ASSERT_EQ(nodes.size(), 4u) << out;
  for (const std::vector<std::string>& edge : rows(lib + "/edg"))
    for (const std::string& cell : edge)
      if (cell.rfind("start_node=", 0) == 0 || cell.rfind("end_node=", 0) == 0) {
        const int node = std::atoi(cell.c_str() + cell.find('=') + 1);
        EXPECT_TRUE(node >= 1 && node <= 4) << cell;
      }
  EXPECT_FALSE(fs::exists(lib + "/cpoint.pft"));
}

}  // namespace
