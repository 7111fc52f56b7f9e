// A MERO table written as one VPF table (header string, rows, nulls, dates,
// the row-id column, conversion control statements) and read back as a
// MERO table with and without the extra item definition table.
#include "mero_export.hpp"

#include "extra_items.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "ccf_fixture.hpp"
#include "mero_fixture.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// One item of each type; the second record is blank or null in every item.
const char* const kTable = R"(workspace ws
workspace ws2
table ws!T
  item DAY D 8 10 -1
  item NAME C 12 12 -1
  item CODE I 4 4 -1
  item SCORE N 8 8 2
  item COUNT B 4 12 -1
  item SMALL B 2 6 -1
  item WEIGHT F 8 24 3
  item RATIO F 4 12 3
  item NOTE C 40 40 -1
  rec DAY=20240131 NAME="road" CODE=1 SCORE=12.5 COUNT=-3 SMALL=4 WEIGHT=0.1 RATIO=0.5 NOTE="a long text"
  rec COUNT=-2147483648 SMALL=-32768 WEIGHT=1.7976931348623157e308 RATIO=3.4028234663852886e38
  rec DAY=20240300 NAME="x" CODE=-7 SCORE=-1.25 COUNT=7 SMALL=9 WEIGHT=2.5 RATIO=1234.56789 NOTE="b"
)";

class MeroExport : public plx::testing::CcfTest {
 protected:
  void SetUp() override {
    CcfTest::SetUp();
    ASSERT_TRUE(ws_.ok()) << ws_.error();
    fs::create_directories(ws_ / "db");
  }
  // Exports ws!name to db/<file>: the export's result.
  int run(const std::string& name, const std::string& file, const plx::ConvCtrl* ccf = nullptr, bool extra = false) {
    plx::mero_table_rec h;
    const std::string mpath = ws_ / ("ws!VOK!" + name);
    if (plx::open_mero(h, mpath) != 0) return 99;
    const int st = plx::export_mero(h, mpath, ws_ / ("db/" + file), ccf);
    if (st == 0 && extra) {
      EXPECT_EQ(plx::write_x_itmdef(h, ws_ / "db", ccf), 0);
    }
    if (h.channel) vm::merclsC(static_cast<int>(h.channel));
    return st;
  }
  std::vector<Strings> rows(const std::string& file) {
    vpf::vpf_table_rec t = vpf::vpf_open_table(ws_ / ("db/" + file), vpf::DISK, "rb", "");
    std::vector<Strings> out;
    for (int r = 1; r <= t.nrows; ++r) out.push_back(merotest::row_texts(t, r));
    vpf::vpf_close_table(t);
    return out;
  }
  // The items (name type width output decimals) and records of a table.
  Strings items(const std::string& ws, const std::string& name) {
    Strings out;
    int ch = 0, n = 0, l = 0;
    vm::meropnC(name.c_str(), (ws_ / ws).c_str(), "VOK", 1, &ch, &n, &l);
    if (ch < 1) return out;
    for (const auto& d : vm::feat::table_items(ch))
      out.push_back(d.name + " " + std::to_string(d.type) + " " + std::to_string(d.width) + " " +
                    std::to_string(d.outwidth) + " " + std::to_string(d.dec) + (d.redefined ? " R" : ""));
    vm::merclsC(ch);
    return out;
  }
  std::vector<Strings> records(const std::string& ws, const std::string& name) {
    std::vector<Strings> out;
    int ch = 0, n = 0, l = 0;
    vm::meropnC(name.c_str(), (ws_ / ws).c_str(), "VOK", 1, &ch, &n, &l);
    for (int r = 1; ch > 0 && r <= n; ++r) out.push_back(merotest::record_texts(ch, r));
    if (ch > 0) vm::merclsC(ch);
    return out;
  }
  vmfix::TempWorkspace ws_{kTable};
};

TEST_F(MeroExport, HeaderRowsNullsAndDates) {
  ASSERT_EQ(run("T", "t.tab"), 0);
  EXPECT_EQ(merotest::header_text(ws_ / "db/t.tab"),
            ";T;-;id=I,1,P,Required Row ID,-,-,-,:day=D,1,N,day,-,-,-,:name=T,12,N,name,-,-,-,:"
            "code=I,1,N,code,-,-,-,:score=F,1,N,score,-,-,-,:count=I,1,N,count,-,-,-,:"
            "small=S,1,N,small,-,-,-,:weight=R,1,N,weight,-,-,-,:ratio=F,1,N,ratio,-,-,-,:"
            "note=T,*,N,note,-,-,-,:;");
  const std::vector<Strings> want = {
      {"id=1", "day=20240131000000.00000", "name=road", "code=1", "score=12.5", "count=-3", "small=4", "weight=0.1",
       "ratio=0.5", "note=a long text"},
      // Blank dates are zeros, blank texts of fixed columns the text null,
      // binary and floating values equal to the column's null are nulls.
      {"id=2", "day=00000000000000.00000", "name=N/A", "code=0", "score=0", "count=NULL", "small=NULL", "weight=NULL",
       "ratio=NULL", "note="},
      {"id=3", "day=20240300000000.00000", "name=x", "code=-7", "score=-1.25", "count=7", "small=9", "weight=2.5",
       "ratio=1234.56787", "note=b"},
  };
  EXPECT_EQ(rows("t.tab"), want);
}

// The table is made new: a file or a link found at its name (come there
// since the run looked) is not written through, and stays as it was.
TEST_F(MeroExport, WhatIsAtTheTablesNameIsNeverWrittenThrough) {
  vmfix::TempWorkspace ws("workspace ws\ntable ws!A\n  item V C 2 2 -1\n  rec V=\"a\"\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string other = ws / "other";
  testkit::spit(other, "someone's");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    const std::string at = ws / "a.tab";
    fs::remove(at);
    if (link) fs::create_symlink(other, at);
    else testkit::spit(at, "someone's");
    plx::mero_table_rec h;
    ASSERT_EQ(plx::open_mero(h, ws / "ws!A"), 0);
    EXPECT_EQ(plx::export_mero(h, ws / "ws!A", at, nullptr), -3);
    vm::merclsC(static_cast<int>(h.channel));
    EXPECT_EQ(testkit::slurp(other), "someone's");
    EXPECT_EQ(fs::is_symlink(at), link);
    EXPECT_EQ(testkit::slurp(at), "someone's");
  }
}

TEST_F(MeroExport, RowIdColumnAndIdItems) {
  // An ID item first becomes the id column; elsewhere the row-id column
  // comes first and the item gives no second column. Either way the id
  // column holds the row numbers, not the item's values.
  struct Case {
    const char* desc;
    const char* header;
  } cases[] = {
      {"table ws!A\n  item ID B 4 12 -1\n  item V C 2 2 -1\n  rec ID=50 V=\"a\"\n  rec ID=60 V=\"b\"\n",
       ";A;-;id=I,1,N,id,-,-,-,:v=T,2,N,v,-,-,-,:;"},
      {"table ws!A\n  item V C 2 2 -1\n  item ID B 4 12 -1\n  rec ID=50 V=\"a\"\n  rec ID=60 V=\"b\"\n",
       ";A;-;id=I,1,P,Required Row ID,-,-,-,:v=T,2,N,v,-,-,-,:;"},
  };
  for (const Case& c : cases) {
    vmfix::TempWorkspace ws(std::string("workspace ws\n") + c.desc);
    ASSERT_TRUE(ws.ok()) << ws.error();
    plx::mero_table_rec h;
    ASSERT_EQ(plx::open_mero(h, ws / "ws!A"), 0);
    ASSERT_EQ(plx::export_mero(h, ws / "ws!A", ws / "a.tab", nullptr), 0);
    vm::merclsC(static_cast<int>(h.channel));
    EXPECT_EQ(merotest::header_text(ws / "a.tab"), c.header);
    vpf::vpf_table_rec t = vpf::vpf_open_table(ws / "a.tab", vpf::DISK, "rb", "");
    EXPECT_EQ(merotest::row_texts(t, 1), (Strings{"id=1", "v=a"}));
    EXPECT_EQ(merotest::row_texts(t, 2), (Strings{"id=2", "v=b"}));
    vpf::vpf_close_table(t);
  }
}

TEST_F(MeroExport, ConversionControlStatements) {
  int st = 0;
  plx::ConvCtrlPtr cc = read(
      "EXPORT\n"
      "SETBYTEORDER MOST\n"
      "SET DESCRIPTION t.tab 'Test table'\n"
      "SET NARRATIVE t.tab tnar.doc\n"
      "ITEMBECOMES NAME label T 8 N 'The label' - - -\n"
      "IGNORE NOTE SMALL\n"
      "ADDCOLUMN extra I 1 N 'An extra'\n"
      "SET NULL t.tab code -7\n"
      "END\n",
      st);
  ASSERT_EQ(st, 0) << messages();
  ASSERT_EQ(run("T", "t.tab", cc.get()), 0);
  EXPECT_EQ(merotest::header_text(ws_ / "db/t.tab"),
            "M;Test table;tnar.doc;id=I,1,P,Required Row ID,-,-,-,:day=D,1,N,day,-,-,-,:"
            "label=T,8,N,The label,-,-,-,:code=I,1,N,code,-,-,-,:score=F,1,N,score,-,-,-,:"
            "count=I,1,N,count,-,-,-,:weight=R,1,N,weight,-,-,-,:ratio=F,1,N,ratio,-,-,-,:"
            "extra=I,1,N,An extra,-,-,-,:;");
  const std::vector<Strings> got = rows("t.tab");
  ASSERT_EQ(got.size(), 3u);
  // The renamed column is fed by its item; the added column and a value
  // equal to the Set NULL value are nulls.
  EXPECT_EQ(got[0][2], "label=road");
  EXPECT_EQ(got[0][8], "extra=NULL");
  EXPECT_EQ(got[2][3], "code=NULL");
  EXPECT_EQ(got[2][1], "day=20240300000000.00000");
}

TEST_F(MeroExport, FailuresLeaveNoTable) {
  // A VPF table that cannot be created.
  EXPECT_EQ(run("T", "nodir/t.tab"), -3);
  EXPECT_FALSE(fs::exists(ws_ / "db/nodir"));
  // A table with a deleted record: the other records still become rows.
  vmfix::TempWorkspace ws(
      "workspace ws\ntable ws!D\n  item V C 2 2 -1\n  rec V=\"a\"\n  rec V=\"b\"\n"
      "  rec V=\"c\"\n  deleted 2\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::open_mero(h, ws / "ws!D"), 0);
  ASSERT_EQ(plx::export_mero(h, ws / "ws!D", ws / "d.tab", nullptr), 0);
  vm::merclsC(static_cast<int>(h.channel));
  vpf::vpf_table_rec t = vpf::vpf_open_table(ws / "d.tab", vpf::DISK, "rb", "");
  ASSERT_EQ(t.nrows, 2);
  EXPECT_EQ(merotest::row_texts(t, 2), (Strings{"id=2", "v=c"}));
  vpf::vpf_close_table(t);
  // Records that can no longer be read (the data file cut short after the
  // table was opened, as a failing disk or another program leaves it) fail
  // the export rather than end the VPF table early.
  plx::mero_table_rec cut;
  ASSERT_EQ(plx::open_mero(cut, ws / "ws!D"), 0);
  const fs::path data = vm::feat::table_data_path(static_cast<int>(cut.channel));
  ASSERT_FALSE(data.empty());
  fs::resize_file(data, fs::file_size(data) / 3);
  EXPECT_EQ(plx::export_mero(cut, ws / "ws!D", ws / "cut.tab", nullptr), -2);
  EXPECT_FALSE(fs::exists(ws / "cut.tab"));
  if (cut.channel) vm::merclsC(static_cast<int>(cut.channel));
}

TEST_F(MeroExport, ImportWithExtraTableGivesTheSameItems) {
  ASSERT_EQ(run("T", "t.tab", nullptr, true), 0);
  ASSERT_EQ(merotest::import_table(ws_ / "db/t.tab", ws_ / "ws2!VOK!T", 1), 0);
  EXPECT_EQ(items("ws2", "T"), items("ws", "T"));
  const std::vector<Strings> want = {
      {"DAY=20240131", "NAME=road", "CODE=1", "SCORE=12.50", "COUNT=-3", "SMALL=4", "WEIGHT=0.100", "RATIO=0.500",
       "NOTE=a long text"},
      // Blank texts come back as the text null, nulls as 0.
      {"DAY=", "NAME=N/A", "CODE=0", "SCORE=0.00", "COUNT=0", "SMALL=0", "WEIGHT=0.000", "RATIO=0.000", "NOTE="},
      // A day "00" comes back as the first; numerics pass a 4-byte float.
      {"DAY=20240301", "NAME=x", "CODE=-7", "SCORE=-1.25", "COUNT=7", "SMALL=9", "WEIGHT=2.500", "RATIO=1234.568",
       "NOTE=b"},
  };
  EXPECT_EQ(records("ws2", "T"), want);
}

TEST_F(MeroExport, IndexedItemsAreIndexedAgainOnImport) {
  int ch = 0, n = 0, l = 0;
  vm::meropnC("T", (ws_ / "ws").c_str(), "VOK", 2, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  int def[4] = {9, 12, 2, -1};
  ASSERT_EQ(vm::inxitmC("NAME", ch, def), 0);
  vm::merclsC(ch);
  ASSERT_EQ(run("T", "t.tab", nullptr, true), 0);
  ASSERT_EQ(merotest::import_table(ws_ / "db/t.tab", ws_ / "ws2!VOK!T", 1), 0);
  vm::meropnC("T", (ws_ / "ws2").c_str(), "VOK", 1, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  for (int k = 1; k <= 3; ++k) {
    char idx[200] = {};
    ASSERT_EQ(vm::merxnmC(ch, k, idx), 0);
    EXPECT_EQ(vm::merxxfC(idx), k == 2 ? 1 : 0) << "item " << k;
  }
  vm::merclsC(ch);
}

TEST_F(MeroExport, ImportWithoutExtraTableTakesTheDefaultItems) {
  ASSERT_EQ(run("T", "t.tab"), 0);
  ASSERT_EQ(merotest::import_table(ws_ / "db/t.tab", ws_ / "ws2!VOK!T", 0), 0);
  EXPECT_EQ(items("ws2", "T"), (Strings{"ID 5 4 12 -1", "DAY_DATE 1 8 10 -1", "DAY_TIME 2 8 8 -1", "NAME 2 12 12 -1",
                                        "CODE 5 4 12 -1", "SCORE 6 4 12 3", "COUNT 5 4 12 -1", "SMALL 5 2 6 -1",
                                        "WEIGHT 6 8 24 3", "RATIO 6 4 12 3", "NOTE 2 11 11 -1"}));
  const std::vector<Strings> got = records("ws2", "T");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Strings{"ID=1", "DAY_DATE=20240131", "DAY_TIME=00:00:00", "NAME=road", "CODE=1", "SCORE=12.500",
                             "COUNT=-3", "SMALL=4", "WEIGHT=0.100", "RATIO=0.500", "NOTE=a long text"}));
  EXPECT_EQ(got[1][7], "SMALL=0");
  EXPECT_EQ(got[2][0], "ID=3");
}

}  // namespace
