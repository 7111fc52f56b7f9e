// Descriptions build datasets that print back as the same description.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

using testkit::slurp;

// Every file of two trees, byte for byte, except where a stored external
// path names its own tree.
void expect_same_tree(const fs::path& a, const fs::path& b) {
  std::size_t files = 0;
  for (const auto& de : fs::recursive_directory_iterator(a)) {
    if (!de.is_regular_file()) continue;
    const fs::path rel = fs::relative(de.path(), a);
    if (rel.extension() == ".lck") continue;
    ASSERT_TRUE(fs::exists(b / rel)) << rel;
    std::string x = slurp(de.path()), y = slurp(b / rel);
    const std::string pa = a.string(), pb = b.string();
    if (x.rfind(pa, 0) == 0 && y.rfind(pb, 0) == 0) {
      x = x.substr(pa.size());
      y = y.substr(pb.size());
      x.erase(x.find_last_not_of(' ') + 1);
      y.erase(y.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(x, y) << rel;
    ++files;
  }
  EXPECT_GT(files, 10u);
}

// Single precision, subclasses, regions, a polygon of more than one block,
// deleted records and redefined items.
std::string rich_description() {
  std::ostringstream d;
  d << "workspace w1\n"
       "coverage w1/parcels precision=single\n"
       "  tic 1 0.1 0.2\n"
       "  bnd 0 0 10.5 10.25\n"
       "  tol 1 1 0.5\n  tol 2 0 0\n  tol 3 0 0\n  tol 4 1 0.001\n  tol 5 0 0\n"
       "  tol 6 0 0\n  tol 7 0 0\n  tol 8 0 0\n  tol 9 0 0\n  tol 10 0 0\n"
       "  arc 1 from=1 to=1 left=0 right=1 : 0.1 0.1, 10.3 0.1, 10.3 10.3, 0.1 0.1\n"
       "  label 1 poly=2 : 5.5 5.5 1 2 -666 4.25\n"
       "  pal box=0.1,0.1,10.3,10.3 :";
  for (int i = 1; i <= 12001; ++i) d << (i > 1 ? ", " : " ") << (i % 7 == 0 ? 0 : i) << ' ' << i % 5 << " 1";
  d << "\n"
       "  cnt 5.5 5.5 : 1 2 3\n"
       "  anno - id=1 level=2 symbol=3 gap=-100 height=1.25 offx=0.5 offy=-0.5 word=0 ppw=2,1 skip=1,3 arrows=1,1,2,2 "
       "\"say \\\"hi\\\"\" : 1 1, 2 2, 3 3\n"
       "  anno streets id=7 level=1 symbol=1 gap=0.25 height=3 offx=0 offy=0 word=0 ppw=1 \"Elm\" : 4 4\n"
       "  rxp lakes 1 2\n"
       "  rxp lakes 1 3\n"
       "  table pat\n"
       "    item AREA F 4 12 3\n    item PERIMETER F 4 12 3\n    item PARCELS# B 4 12 -1\n"
       "    item PARCELS-ID B 4 12 -1\n    item OWNER C 10 10 -1\n    item INIT C 1 1 -1 at=17\n"
       "    rec AREA=0 PERIMETER=0 PARCELS#=1 PARCELS-ID=0 OWNER=\"\"\n"
       "    rec AREA=106.09 PERIMETER=40.8 PARCELS#=2 PARCELS-ID=1 OWNER=\"Smith\"\n"
       "    deleted 1\n"
       "  table tat streets\n"
       "    item STREETS# B 4 12 -1\n    item STREETS-ID B 4 12 -1\n"
       "    rec STREETS#=1 STREETS-ID=7\n"
       "workspace w2\n"
       "table w2!EMPTY.LUT\n"
       "  item K I 2 2 -1\n";
  return d.str();
}

}  // namespace

TEST(Fixtures, TheSamplePrintsBackIdenticallyAndChecksConsistent) {
  const std::string sample = slurp(fs::path(VOK_SOURCE_DIR) / "../../samples/demo.vmfix");
  ASSERT_FALSE(sample.empty());
  vmfix::TempWorkspace a(sample);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(vmfix::dump(a.path()), sample);
  std::string report;
  EXPECT_TRUE(vmfix::check(a.path(), report)) << report;
  vmfix::TempWorkspace b(vmfix::dump(a.path()));
  ASSERT_TRUE(b.ok()) << b.error();
  expect_same_tree(a.path(), b.path());
  // What the sample holds: a double-precision coverage and a table with
  // one item of every type.
  EXPECT_EQ(vm::ctypeC((a / "ws/roads").c_str()), 2);
  int ch = 0, n = 0, L = 0;
  ASSERT_EQ(vm::feat::table_open(a / "ws", "VOK", "CODES.LUT", 1, ch, n, L), 0);
  std::set<int> types;
  for (const auto& d : vm::feat::table_items(ch)) types.insert(d.type);
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6}));
  vm::feat::table_close(ch);
}

TEST(Fixtures, RichDescriptionRoundTrips) {
  const std::string desc = rich_description();
  vmfix::TempWorkspace a(desc);
  ASSERT_TRUE(a.ok()) << a.error();
  const std::string once = vmfix::dump(a.path());
  EXPECT_EQ(once, desc);
  vmfix::TempWorkspace b(once);
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(vmfix::dump(b.path()), once);
  expect_same_tree(a.path(), b.path());
  std::string report;
  EXPECT_TRUE(vmfix::check(b.path(), report)) << report;
}

TEST(Fixtures, GridsAndStacksRoundTrip) {
  const std::string desc =
      "workspace ws\n"
      "grid ws/elev cell=10,5 origin=-20,100 type=int\n"
      "  row 1 2 *\n"
      "  row -4 5 6\n"
      "grid ws/temp cell=2.5,2.5 origin=0,0 type=float\n"
      "  row 1.5 *\n"
      "stack ws/both : ws/elev ws/temp\n";
  vmfix::TempWorkspace a(desc);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(vmfix::dump(a.path()), desc);
  std::string report;
  EXPECT_TRUE(vmfix::check(a.path(), report)) << report;
}

TEST(Fixtures, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* desc;
    const char* needle;
  };
  const Case cases[] = {
      {"workspace w\ncoverage w/c\n  arc 1 : 0 0, 1\n", "line 3"},
      {"workspace w\ncoverage w/c\n  arc x : 0 0\n", "not a number"},
      {"workspace w\ntable w!T\n  item A C 4\n  rec B=1\n", "unknown item B"},
      {"workspace w\ntable w!T\n  item A Q 4\n", "type is one of"},
      {"workspace w\n  tic 1 0 0\n", "no coverage"},
      {"workspace w\ntable w!T\n  item A C 4\n  rec A=\"open\n", "unbalanced quotes"},
      {"frobnicate\n", "unknown line"},
      {"workspace w\ncoverage w/c precision=triple\n", "precision"},
      {"workspace w\n  row 1 2\n", "no grid"},
      {"workspace w\ngrid w/g cell=1 origin=0,0\n  row 1 2\n  row 3\n", "same number of cells"},
      {"workspace w\ngrid w/g cell=1 origin=0,0 type=int\n  row 1.5\n", "not an integer"},
      {"workspace w\ngrid w/g cell=0 origin=0,0\n  row 1\n", "positive"},
      {"workspace w\ngrid w/g cell=1\n  row 1\n", "origin="},
      {"workspace w\ngrid w/g cell=1 origin=0,0\n", "no rows"},
      {"workspace w\nstack w/s : elsewhere/g\n", "beside it"},
  };
  for (const Case& c : cases) {
    vmfix::TempWorkspace w(c.desc);
    EXPECT_FALSE(w.ok()) << c.desc;
    EXPECT_NE(w.error().find(c.needle), std::string::npos) << c.desc << " -> " << w.error();
  }
}

TEST(Fixtures, CheckFindsDamageOrphansAndLeftovers) {
  vmfix::TempWorkspace w(rich_description());
  ASSERT_TRUE(w.ok()) << w.error();
  std::string report;
  ASSERT_TRUE(vmfix::check(w.path(), report)) << report;
  std::ofstream(w.path() / "w1" / "mero" / "vok0042.nit") << "x";
  std::ofstream(w.path() / "w1" / "mero" / "vok.dir.tmp.99") << "x";
  fs::resize_file(w.path() / "w1" / "parcels" / "arc.adf", 70);
  EXPECT_FALSE(vmfix::check(w.path(), report));
  EXPECT_NE(report.find("vok0042.nit: orphan file"), std::string::npos) << report;
  EXPECT_NE(report.find("left-over temporary file"), std::string::npos) << report;
  EXPECT_NE(report.find("arc.adf"), std::string::npos) << report;
}

// Damage that no reader of the files would see: each case is a seed of the
// feature files' fuzz target (its first byte picks the file), put in place
// of a file of the sample.
TEST(Fixtures, CheckFindsBytesAfterTheLastRecordAndMissingItemDefinitions) {
  const std::string sample = slurp(fs::path(VOK_SOURCE_DIR) / "../../samples/demo.vmfix");
  const fs::path seeds = fs::path(VOK_SOURCE_DIR) / "../../platform/vmfeat/fuzz/seeds/features";
  struct Case {
    const char* seed;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"arc_bytes_after_last_record.seed", "ws/roads/arc.adf", "arc.adf: 8 bytes after the last record"},
      {"nit_shorter_than_directory.seed", "ws/mero/vok0003.nit", "Damaged item file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    vmfix::TempWorkspace w(sample);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string seed = slurp(seeds / c.seed);
    ASSERT_FALSE(seed.empty());
    std::ofstream(w.path() / c.file, std::ios::binary | std::ios::trunc) << seed.substr(1);
    std::string report;
    EXPECT_FALSE(vmfix::check(w.path(), report));
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
  }
  // The seed the damaged arc file grew from is a whole record file.
  vmfix::TempWorkspace w(sample);
  std::ofstream(w.path() / "ws/roads/arc.adf", std::ios::binary | std::ios::trunc)
      << slurp(seeds / "arc.seed").substr(1);
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

namespace {

TEST(FixtureTool, BuildsUnderARelativeFolder) {
  testkit::TempDir dir("vmfix-rel-");
  const std::string sample = std::string(VOK_SOURCE_DIR) + "/../../samples/demo.vmfix";
  const testkit::Outcome built = testkit::run_shell("cd '" + dir.path() + "' && mkdir out && '" +
                                                    testkit::built("vmfix") + "' build '" + sample + "' out 2>&1");
  EXPECT_EQ(built.code, 0) << built.out;
  const testkit::Outcome checked =
      testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmdump") + "' out/ws --check 2>&1");
  EXPECT_EQ(checked.code, 0) << checked.out;
  EXPECT_NE(checked.out.find("consistent"), std::string::npos) << checked.out;
}

// A table's data file cut by whole records, and one grown by them: the
// check exits 1 naming the table, the file and both sizes.
TEST(FixtureTool, CheckNamesADataFileShorterOrLongerThanItsRecords) {
  testkit::TempDir dir("vmfix-size-");
  std::string error;
  ASSERT_TRUE(
      vmfix::build("workspace ws\ntable ws!CODES\n  item K I 4 4 -1\n  rec K=1\n  rec K=2\n  rec K=3\n"
                   "table ws!NAMES\n  item N C 6 6 -1\n  rec N=\"one\"\n  rec N=\"two\"\n",
                   dir.path(), error))
      << error;
  std::vector<vm::feat::DirEntry> entries;
  const fs::path md = fs::path(dir.path()) / "ws/mero";
  ASSERT_TRUE(vm::feat::read_directory(md / "vok.dir", entries));
  fs::path codes, names;
  for (const vm::feat::DirEntry& e : entries)
    if (!e.free) (e.name == "CODES" ? codes : names) = vm::feat::table_file(md, "VOK", e.number, "dat");
  fs::resize_file(codes, 4);
  std::ofstream(names, std::ios::binary | std::ios::app) << "three ";
  const testkit::Outcome r =
      testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::built("vmdump") + "' ws --check 2>&1");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("CODES: data file " + fs::relative(codes, dir.path()).string() +
                       " is 4 bytes, not the 12 of its 3 records of 4 bytes"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("NAMES: data file " + fs::relative(names, dir.path()).string() +
                       " is 18 bytes, not the 12 of its 2 records of 6 bytes"),
            std::string::npos)
      << r.out;
}

}  // namespace

// Tables of a coverage other than its attribute tables (code and description
// tables) print as tables of the workspace and build back the same.
TEST(Fixtures, OtherTablesOfACoverageRoundTrip) {
  const std::string desc =
      "workspace ws\n"
      "coverage ws/ds01l precision=double\n"
      "  tic 1 0 0\n"
      "  table nat\n"
      "    item ARC# B 4 12 -1\n    item DS01L# B 4 12 -1\n    item DS01L-ID B 4 12 -1\n"
      "    rec ARC#=1 DS01L#=1 DS01L-ID=1\n"
      "table ws!DS01L.DES\n"
      "  item IDENTIFIER C 20 20 -1\n  item VALUE C 30 30 -1\n"
      "  rec IDENTIFIER=\"LEVEL\" VALUE=\"0\"\n"
      "table ws!DS01L.XCODE\n"
      "  item FACODE B 4 5 -1\n  item DIRECT I 1 1 -1\n"
      "  rec FACODE=2 DIRECT=1\n"
      "table ws!OTHER.LUT\n"
      "  item K I 2 2 -1\n";
  vmfix::TempWorkspace a(desc);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(vmfix::dump(a.path()), desc);
  // A workspace named relative to the current folder, with or without a
  // trailing slash, is described under its own name.
  const fs::path here = fs::current_path();
  fs::current_path(a.path());
  const std::string plain = vmfix::dump("ws"), slashed = vmfix::dump("ws/");
  fs::current_path(here);
  EXPECT_EQ(plain, desc);
  EXPECT_EQ(slashed, desc);
}

// A coverage's own tables (external, their data in the coverage folder)
// print inside the coverage and build back there; a table of the same stem
// kept in the workspace stays a table of the workspace.
TEST(Fixtures, OwnTablesOfACoverageRoundTrip) {
  const std::string desc =
      "workspace ws\n"
      "coverage ws/roads precision=single\n"
      "  tic 1 0 0\n"
      "  table own BUILDP.XJOIN\n"
      "    item BUILDP_ID B 4 12 -1\n"
      "    rec BUILDP_ID=1\n"
      "  table other AJOIN\n"
      "    item ROADS# B 4 12 -1\n    item ROADL# B 4 12 -1\n"
      "    rec ROADS#=1 ROADL#=2\n"
      "    rec ROADS#=2 ROADL#=2\n"
      "  table other TBUILDP\n"
      "    item NAM C 12 12 -1\n"
      "    rec NAM=\"mill\"\n"
      "table ws!OTHER.LUT\n"
      "  item K I 2 2 -1\n"
      "table ws!ROADS.XCODE\n"
      "  item FACODE B 4 5 -1\n";
  vmfix::TempWorkspace a(desc);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(vmfix::dump(a.path()), desc);
  // The data sits in the coverage folder, so the coverage moves with it.
  EXPECT_TRUE(fs::exists(a.path() / "ws/roads/buildp.xjoin.tab"));
  EXPECT_TRUE(fs::exists(a.path() / "ws/roads/ajoin.tab"));
  EXPECT_TRUE(fs::exists(a.path() / "ws/roads/tbuildp.tab"));
  int ch = 0, n = 0, L = 0;
  ASSERT_EQ(vm::feat::table_open((a.path() / "ws").string(), "VOK", "ROADS.AJOIN", 1, ch, n, L), 0);
  EXPECT_EQ(n, 2);
  vm::feat::table_close(ch);
  for (const char* bad : {"  table other\n", "  table other A/B\n", "  table other ..\n", "  table own\n",
                          "  table own A/B\n", "  table own ..\n"}) {
    vmfix::TempWorkspace b(std::string("workspace ws\ncoverage ws/roads precision=single\n") + bad);
    EXPECT_FALSE(b.ok()) << bad;
  }
  // Deleting the coverage deletes its tables, whatever their names; a table
  // of the workspace stays.
  ASSERT_EQ(vm::cdeletC((a.path() / "ws/roads").c_str()), 0);
  EXPECT_EQ(vmfix::dump(a.path()), "workspace ws\ntable ws!OTHER.LUT\n  item K I 2 2 -1\n");
  std::string report;
  EXPECT_TRUE(vmfix::check(a.path(), report)) << report;
}
