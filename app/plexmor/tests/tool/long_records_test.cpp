// Attribute tables whose records are longer than an item definition record
// (144 bytes): the face and connected node exports read the items they use
// wherever they lie in the record, and the complex feature import writes
// every column of its rows, also those past the first 144 bytes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "coverage_import.hpp"
#include "import_fixture.hpp"
#include "mero_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::run;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// A square with an island in it: PAL records 1 (the universe), 2 and 3.
const char* const kIsland = R"(workspace ws
coverage ws/isl precision=double
  bnd 0 0 10 10
  tic 1 0 0
  arc 1 from=1 to=1 left=1 right=2 : 0 0, 0 10, 10 10, 10 0, 0 0
  arc 2 from=3 to=3 left=2 right=3 : 4 4, 4 6, 6 6, 6 4, 4 4
  label 1 poly=2 : 2 2 0 0 0 0
  label 2 poly=3 : 5 5 0 0 0 0
  pal box=0,0,10,10 : -1 1 2
  pal box=0,0,10,10 : 1 1 1, 0 0 0, -2 3 3
  pal box=4,4,6,6 : 2 3 2
)";

// Two arcs over three nodes.
const char* const kNetwork = R"(workspace ws
coverage ws/net precision=double
  bnd 0 0 20 10
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0
  arc 2 from=2 to=3 left=0 right=0 : 10 0, 20 10
  table aat
    rec FNODE#=1 TNODE#=2 LENGTH=10 NET#=1 NET-ID=11
    rec FNODE#=2 TNODE#=3 LENGTH=14.142135623731 NET#=2 NET-ID=12
)";

// A 200-character item, then the standard items; or the standard items
// after it, past byte 144 of the record.
const std::string kPad = std::string(190, 'x') + "-the-end";

const std::string kPatAfter = std::string("  table pat\n    item NAME C 200 200 -1\n") +
                              "    rec AREA=-100 PERIMETER=40 ISL#=1 ISL-ID=0\n"
                              "    rec AREA=96 PERIMETER=48 ISL#=2 ISL-ID=21 NAME=\"" +
                              kPad + "\"\n    rec AREA=4 PERIMETER=8 ISL#=3 ISL-ID=22 NAME=\"" + kPad + "\"\n";
const std::string kPatBehind = std::string("table ws!ISL.PAT\n  item NAME C 200 200 -1\n") +
                               "  item AREA F 8 18 5\n  item PERIMETER F 8 18 5\n"
                               "  item ISL# B 4 12 -1\n  item ISL-ID B 4 12 -1\n"
                               "  rec AREA=-100 PERIMETER=40 ISL#=1 ISL-ID=0\n"
                               "  rec AREA=96 PERIMETER=48 ISL#=2 ISL-ID=21 NAME=\"" +
                               kPad + "\"\n  rec AREA=4 PERIMETER=8 ISL#=3 ISL-ID=22 NAME=\"" + kPad + "\"\n";
const std::string kNatAfter =
    std::string("  table nat\n    item NAME C 200 200 -1\n") + "    rec ARC#=1 NET#=1 NET-ID=31 NAME=\"" + kPad +
    "\"\n    rec ARC#=2 NET#=2 NET-ID=32\n    rec ARC#=2 NET#=3 NET-ID=33 NAME=\"" + kPad + "\"\n";
const std::string kNatBehind = std::string("table ws!NET.NAT\n  item NAME C 200 200 -1\n") +
                               "  item ARC# B 4 12 -1\n  item NET# B 4 12 -1\n  item NET-ID B 4 12 -1\n"
                               "  rec ARC#=1 NET#=1 NET-ID=31 NAME=\"" +
                               kPad + "\"\n  rec ARC#=2 NET#=2 NET-ID=32\n  rec ARC#=2 NET#=3 NET-ID=33 NAME=\"" +
                               kPad + "\"\n";

std::int32_t int_at(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, const char* column) {
  const int c = vpf::find_column(column, t);
  return c < 0 ? INT32_MIN : vpf::table_element_as_int(c, row, t, 0);
}

// One export case: the coverage's attribute table, and per row of the
// primitive table written its id and the values of two columns.
struct ExportCase {
  const char* name;
  std::string description;
  const char* coverage;
  int table_kind;
  const char* primitive;
  const char* columns[2];
  std::vector<std::vector<std::int32_t>> rows;
};

void export_and_check(const ExportCase& c) {
  testkit::TempDir dir("plx-long-");
  testkit::spit(dir / "fixture.vmfix", c.description);
  const Outcome b = run(dir, "vmfix", {"build", "fixture.vmfix", "."});
  ASSERT_EQ(b.code, 0) << b.out;
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws" / c.coverage / "prj.adf");
  {
    importtest::Table t(dir / ("ws/" + std::string(c.coverage)), c.table_kind, "");
    ASSERT_GT(t.ch, 0);
    EXPECT_GT(t.reclen, 200) << "the table's records are longer than 152 bytes";
  }
  const Outcome r = run(dir, "vokrun",
                        {"plexmor", "VPFEXPORT", "COVER", "ws/" + std::string(c.coverage),
                         dir / ("db/lib/" + std::string(c.coverage)), "", "", "0", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  EXPECT_EQ(r.out.find("mismatch"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
  const std::string path = dir / ("db/lib/" + std::string(c.coverage) + "/" + c.primitive);
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp) << r.out;
  EXPECT_EQ(t.nrows, static_cast<std::int32_t>(c.rows.size())) << r.out;
  for (const std::vector<std::int32_t>& want : c.rows) {
    if (want[0] > t.nrows) break;
    vpf::row_type row = vpf::read_row_at(want[0], t);
    ASSERT_TRUE(row);
    EXPECT_EQ(int_at(t, row.get(), "id"), want[0]) << c.primitive << " row " << want[0];
    EXPECT_EQ(int_at(t, row.get(), c.columns[0]), want[1]) << c.primitive << " row " << want[0];
    EXPECT_EQ(int_at(t, row.get(), c.columns[1]), want[2]) << c.primitive << " row " << want[0];
  }
  vpf::vpf_close_table(t);
}

TEST(LongAttributeRecords, ThePrimitiveExportsReadTheirItemsAnywhereInARecordOfThreeHundredBytes) {
  // Faces: the ring of each and its feature, the face number checked
  // against the PAT's ISL#. Nodes: id from NET#, first edge from ARC#, and
  // the point feature of each.
  const std::vector<std::vector<std::int32_t>> faces{{1, 1, INT32_MIN}, {2, 3, 1}, {3, 5, 2}};
  const std::vector<std::vector<std::int32_t>> nodes{{1, 1, 1}, {2, 2, 2}, {3, 2, 3}};
  const ExportCase cases[] = {
      {"PAT, a long item after the standard ones",
       kIsland + kPatAfter,
       "isl",
       3,
       "fac",
       {"ring_ptr", "area.aft_id"},
       faces},
      {"PAT, the standard items past byte 144",
       kIsland + kPatBehind,
       "isl",
       3,
       "fac",
       {"ring_ptr", "area.aft_id"},
       faces},
      {"NAT, a long item after the standard ones",
       kNetwork + kNatAfter,
       "net",
       4,
       "cnd",
       {"first_edge", "cpoint.pft_id"},
       nodes},
      {"NAT, the standard items past byte 144",
       kNetwork + kNatBehind,
       "net",
       4,
       "cnd",
       {"first_edge", "cpoint.pft_id"},
       nodes},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    export_and_check(c);
  }
}

// A VPF coverage of three entity nodes and a complex feature class whose
// rows reach them through their key: three 100-character columns before
// the last one, a number, make the imported record over 300 bytes.
TEST(LongAttributeRecords, AComplexFeatureImportWritesTheColumnsPastByte144) {
  testkit::TempDir dir("plx-long-cft-");
  const importtest::node_library lib(
      dir, {{"1", "cx", "cx.cft", "end_id", "end", "id"}, {"2", "cx", "end", "id", "cx.cft", "end_id"}}, 3);
  const std::string &library = lib.library, &vpf_cov = lib.vpf_cov, &cov = lib.cov;
  std::string header = "L;cx;-;id=I,1,P,a,-,-,-,:";
  for (int k = 1; k <= 3; ++k) header += "t" + std::to_string(k) + "=T,100,N,c,-,-,-,:";
  header += "end_id=I,1,N,d,-,-,-,:depth=I,1,N,e,-,-,-,:;";
  const char* const nodes[] = {"3", "1", "2"};
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < 3; ++r) {
    std::vector<std::string> row{std::to_string(r + 1)};
    for (int k = 1; k <= 3; ++k)
      row.push_back(std::string(95, static_cast<char>('a' + k)) + "-r" + std::to_string(r + 1));
    row.push_back(nodes[r]);
    row.push_back(std::to_string(1000 * (r + 1) + 7));
    rows.push_back(row);
  }
  merotest::make_table(vpf_cov + "/cx.cft", header, rows);
  vm::base::testing::MessageCapture cap;
  testing::internal::CaptureStderr();
  ASSERT_EQ(plx::import_cft(library, "", vpf_cov, cov, 0, nullptr, 0, 0, 0, 0, 0), 0) << cap.text();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(cap.contains("encode error")) << cap.text();
  importtest::Table t(cov, "PTS.CCX");
  ASSERT_GT(t.ch, 0) << cap.text();
  EXPECT_GT(t.reclen, 300);
  ASSERT_EQ(t.nrec, 3) << cap.text();
  // The records follow the nodes: node 1 is row 2's, node 2 row 3's, node 3
  // row 1's.
  const int row_of_record[] = {1, 2, 0};
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(row_of_record[j - 1])];
    ASSERT_TRUE(t.get(j));
    EXPECT_EQ(t.text("T1"), row[1]);
    EXPECT_EQ(t.text("T3"), row[3]);
    EXPECT_EQ(t.text("END_ID"), row[4]);
    EXPECT_EQ(t.text("DEPTH"), row[5]);
  }
}

}  // namespace
