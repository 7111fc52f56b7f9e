#include "voklib/binsys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/mero.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;

constexpr const char* kCoverages = R"(workspace ws
coverage ws/roads
  tic 1 0 0
  bnd 0 0 100 100
  arc 1 from=1 to=2 left=1 right=1 : 0 0, 50 0
  anno streets id=1 level=1 symbol=1 gap=0 height=2 offx=0 offy=0 word=0 ppw=1 "Main" : 10 10, 20 10
  anno rivers id=1 level=1 symbol=1 gap=0 height=2 offx=0 offy=0 word=0 ppw=1 "Lea" : 10 10, 20 10
  rxp lakes 1 2
coverage ws/bare
  tic 1 0 0
  bnd 0 0 10 10
coverage ws/tmp
  tic 1 0 0
  bnd 0 0 100 100
table ws!ROADS.TRN
  item NODE# B 4 5 -1
  item ANGLE F 4 12 2
  item NAME C 12 12 -1
  rec NODE#=1 ANGLE=90 NAME="north"
  rec NODE#=2 ANGLE=180 NAME="south"
  rec NODE#=3 ANGLE=270 NAME="west"
table ws!ROADS.ADD
  item ROADS# B 4 5 -1
  item ROADS-ID B 4 5 -1
  item STREET C 20 20 -1
  rec ROADS#=1 ROADS-ID=11 STREET="High St"
  rec ROADS#=2 ROADS-ID=12 STREET="Low St"
)";

void make_index(const std::string& path) {
  int ch = 0, st = 0;
  vm::VCREAT(vm::CFStr(path), 110, 0, 0, 0, 0, ch, st);
  ASSERT_EQ(st, 0) << path;
  vm::VCLOSE(ch, st);
}

std::set<std::string> files_of(const fs::path& dir) {
  std::set<std::string> r;
  for (const auto& e : fs::directory_iterator(dir)) r.insert(e.path().filename().string());
  return r;
}

class IndexFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_.ok()) << ws_.error();
    for (const char* f : {"lbn.adf", "abn.adf", "pbn.adf", "streets.tbn", "rivers.tbn", "lakes.rbn"})
      make_index(roads_ + "/" + f);
  }
  vmfix::TempWorkspace ws_{kCoverages};
  std::string roads_ = ws_ / "ws/roads";
};

TEST_F(IndexFiles, EachKindIsFound) {
  struct Case {
    const char* subclass;
    int kind;
    int exists;
    int status;
  } cases[] = {{" ", 1, 1, 0},     {" ", 2, 1, 0},       {" ", 3, 1, 0},     {"STREETS", 4, 1, 0}, {"rivers", 4, 1, 0},
               {"LAKES", 5, 1, 0}, {"STREETS", 5, 0, 0}, {"OTHER", 4, 0, 0}, {" ", 0, 0, -2},      {" ", 6, 0, -2}};
  for (const Case& c : cases) {
    int exists = -1, st = -9;
    vok::BINEX2(roads_, std::string_view(c.subclass), c.kind, exists, st);
    EXPECT_EQ(exists, c.exists) << c.subclass << " " << c.kind;
    EXPECT_EQ(st, c.status) << c.subclass << " " << c.kind;
  }
  int exists = -1, st = -9;
  vok::BINEXI(ws_ / "ws/bare", 1, exists, st);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(st, 0);
  MessageCapture cap;
  vok::BINEXI(ws_ / "ws/none", 1, exists, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Coverage " + ws_ / "ws/none" + " does not exist."));
}

TEST_F(IndexFiles, DeletedByKindOrAll) {
  int st = -9;
  vok::BINDEL(roads_, 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(roads_ + "/abn.adf"));
  EXPECT_TRUE(fs::exists(roads_ + "/lbn.adf"));
  vok::BINDEL(roads_, 4, st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(roads_ + "/streets.tbn"));
  EXPECT_FALSE(fs::exists(roads_ + "/rivers.tbn"));
  EXPECT_TRUE(fs::exists(roads_ + "/lakes.rbn"));
  vok::BINDEL(roads_, 0, st);
  EXPECT_EQ(st, 0);
  for (const char* f : {"lbn.adf", "pbn.adf", "lakes.rbn"}) EXPECT_FALSE(fs::exists(roads_ + "/" + f)) << f;
  // The coverage's other files stay.
  for (const char* f : {"arc.adf", "bnd.adf", "streets.txt", "lakes.rxp"})
    EXPECT_TRUE(fs::exists(roads_ + "/" + f)) << f;
  // Nothing left to delete, and a coverage without subclasses.
  vok::BINDEL(roads_, 0, st);
  EXPECT_EQ(st, 0);
  vok::BINDEL(ws_ / "ws/bare", 4, st);
  EXPECT_EQ(st, 0);
  vok::BINDEL(ws_ / "ws/bare", 0, st);
  EXPECT_EQ(st, 0);
}

TEST_F(IndexFiles, ValuePassingForms) {
  int st = -9;
  EXPECT_EQ(vok::binex2C(roads_.c_str(), "", 2, &st), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vok::bindelC(roads_.c_str(), 2), 0);
  EXPECT_EQ(vok::binex2C(roads_.c_str(), "", 2, &st), 0);
  EXPECT_EQ(vok::binex2C(roads_.c_str(), "", 9, &st), 0);
  EXPECT_EQ(st, -2);
}

TEST_F(IndexFiles, MissingBoundaryStopsDeletion) {
  MessageCapture cap;
  int st = 0;
  const std::string none = ws_ / "ws/none";
  vok::BINDEL(none, 0, st);
  EXPECT_EQ(st, -1);
  ASSERT_EQ(cap.messages().size(), 2u);
  EXPECT_EQ(cap.messages()[0].text, "Coverage " + none + " does not exist.");
  EXPECT_EQ(cap.messages()[1].text, "Unable to read " + none + "'s BND.");
  // The subclass lists of a coverage that is none cannot be opened.
  cap.clear();
  vok::BINDEL(none, 5, st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.contains("Unable to open " + none + "."));
}

TEST(HistoryFiles, CopiedBetweenNamingForms) {
  vmfix::TempWorkspace t;
  const fs::path old_form = t.path() / "old", new_form = t.path() / "new", back = t.path() / "back",
                 same = t.path() / "same";
  for (const auto& d : {old_form, new_form, back, same}) fs::create_directory(d);
  for (const char* f : {"ARH", "LAH", "CNH", "PAH", "ROADSTXH", "LAKESPAH", "LAKESRXH", "bnd.adf", "log", "TXH", "XYZ"})
    voktest::write_file(old_form / f, std::string("history ") + f);
  fs::create_directory(old_form / "LAH2");
  int st = -9;
  vok::copy_history(old_form.string(), new_form.string(), false, true, st);
  EXPECT_EQ(st, 0);
  const std::set<std::string> want83{"ARH.ADF",   "LAH.ADF",   "CNH.ADF",   "PAH.ADF",
                                     "ROADS.TXH", "LAKES.PAH", "LAKES.RXH", "TXH.ADF"};
  EXPECT_EQ(files_of(new_form), want83);
  EXPECT_EQ(voktest::read_file(new_form / "ROADS.TXH"), "history ROADSTXH");
  EXPECT_EQ(voktest::read_file(new_form / "ARH.ADF"), "history ARH");
  // And back again: the names the old form gives them.
  vok::copy_history(new_form.string(), back.string(), true, false, st);
  EXPECT_EQ(st, 0);
  const std::set<std::string> want_old{"ARH", "LAH", "CNH", "PAH", "ROADSTXH", "LAKESPAH", "LAKESRXH", "TXH"};
  EXPECT_EQ(files_of(back), want_old);
  // Between workspaces of one form a file keeps its name.
  vok::VSCOPY_HIST(old_form.string(), same.string(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(files_of(same), want_old);
}

TEST(HistoryFiles, Failures) {
  vmfix::TempWorkspace t;
  MessageCapture cap;
  int st = 0;
  vok::VSCOPY_HIST(t / "none", t / "x", st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Error accessing coverage " + t / "none" + "."));
  EXPECT_EQ(cap.messages().back().routine, "VSCOPY_HIST");
  voktest::write_file(t.path() / "src" / "ARH", "h");
  vok::VSCOPY_HIST(t / "src", t / "missing", st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.contains("Error creating history file " + t / "missing/ARH" + "."));
}

class TableCopies : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ws_.ok()) << ws_.error(); }
  // The records of a table of the workspace as text, one a line.
  std::string records(const char* table) {
    int ch = 0, n = 0, len = 0;
    vm::feat::table_open(ws_ / "ws", "VOK", table, 1, ch, n, len);
    if (ch <= 0) return "(none)";
    std::string r;
    std::vector<char> buf(static_cast<std::size_t>(len));
    for (int i = 1; i <= n; ++i) {
      int st = 0;
      vm::MERGET(ch, i, buf.data(), st);
      for (const auto& d : vm::feat::table_items(ch)) {
        double v = 0;
        std::string text;
        vm::feat::decode_value(buf.data(), len, d.position, d.width, d.type, d.dec, v, text);
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
        r += d.name + "=" + text + " ";
      }
      r += "\n";
    }
    vm::MERCLS(ch);
    return r;
  }
  vmfix::TempWorkspace ws_{kCoverages};
};

TEST_F(TableCopies, TurntableKeepsEveryRecordAndIndex) {
  int ch = 0, n = 0, len = 0, st = 0;
  vm::MEROPN("ROADS.TRN", vm::CFStr(ws_ / "ws"), "VOK", 2, ch, n, len);
  int def[4] = {};
  vm::INXITM("ANGLE", ch, def, st);
  ASSERT_EQ(st, 0);
  vm::MERCLS(ch);
  vok::CPYTRN(ws_ / "ws/roads", ws_ / "ws/tmp", st);
  EXPECT_EQ(st, 0);
  const std::string want = records("ROADS.TRN");
  EXPECT_EQ(records("TMP.TRN"), want);
  EXPECT_NE(want.find("NAME=west"), std::string::npos);
  vm::MEROPN("TMP.TRN", vm::CFStr(ws_ / "ws"), "VOK", 1, ch, n, len);
  int d5[5] = {}, ans = 0;
  vm::MEREX2(ch, "ANGLE", d5, ans);
  EXPECT_GE(ans, 100);
  vm::MERCLS(ch);
  // A second copy finds the target defined; a coverage without a turntable
  // has nothing to copy.
  vok::CPYTRN(ws_ / "ws/roads", ws_ / "ws/tmp", st);
  EXPECT_EQ(st, -2);
  vok::CPYTRN(ws_ / "ws/bare", ws_ / "ws/tmp", st);
  EXPECT_EQ(st, -1);
}

TEST_F(TableCopies, AddressTableFollowsTheCoverage) {
  int st = -9;
  vok::CPYADD(ws_ / "ws/roads", ws_ / "ws/tmp", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(records("TMP.ADD"), "TMP#=1 TMP-ID=11 STREET=High St \nTMP#=2 TMP-ID=12 STREET=Low St \n");
  // Its data lies with the new coverage.
  EXPECT_TRUE(fs::exists(ws_ / "ws/tmp/add.adf"));
  EXPECT_EQ(vm::merexfC("TMP.ADD", (ws_ / "ws").c_str(), "VOK"), 2);
  EXPECT_EQ(records("ROADS.ADD"), "ROADS#=1 ROADS-ID=11 STREET=High St \nROADS#=2 ROADS-ID=12 STREET=Low St \n");
}

TEST_F(TableCopies, AddressRecordsOnlyWithTheirExternalFile) {
  // A directory where the new coverage's address data would go.
  fs::create_directory(ws_ / "ws/tmp/add.adf");
  int st = 0;
  vok::CPYADD(ws_ / "ws/roads", ws_ / "ws/tmp", st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(records("TMP.ADD"), "");
}

}  // namespace
