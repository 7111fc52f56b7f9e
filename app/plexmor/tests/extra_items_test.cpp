// The extra table of item definitions: rows per item, replacement of a
// table's old rows, redefined and ignored items, the rows of a coverage's
// attribute tables, and reading back.
#include "extra_items.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "mero_fixture.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using vm::base::testing::MessageCapture;

const char* const kTables = R"(workspace ws
table ws!A
  item K B 4 12 -1
  item NAME C 10 10 -1
  item PRE C 3 3 -1 at=5
  rec K=1 NAME="abc"
table ws!B
  item X F 8 24 3
  rec X=1
)";

using merotest::stmt;

class ExtraItems : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ws_.ok()) << ws_.error(); }
  int write(const char* table, const plx::ConvCtrl* cc = nullptr) {
    plx::mero_table_rec h;
    if (plx::open_mero(h, ws_ / (std::string("ws!") + table)) != 0) return 99;
    const int st = plx::write_x_itmdef(h, ws_.path().string(), cc);
    vm::merclsC(static_cast<int>(h.channel));
    return st;
  }
  // Each row as "id name item ignore logical".
  Strings rows() {
    vpf::vpf_table_rec t = vpf::vpf_open_table(ws_ / "x_itmdef", vpf::DISK, "rb", "");
    Strings out;
    for (int r = 1; r <= t.nrows; ++r) {
      const Strings c = merotest::row_texts(t, r);
      out.push_back(c[0].substr(3) + " " + c[1].substr(10) + " " + c[6].substr(10) + " " + c[3].substr(12) + " " +
                    c[5].substr(12) + " " + c[23].substr(14));
    }
    vpf::vpf_close_table(t);
    return out;
  }
  vmfix::TempWorkspace ws_{kTables};
};

TEST_F(ExtraItems, RowsPerItemAndReplacedRows) {
  ASSERT_EQ(write("A"), 0);
  ASSERT_EQ(write("B"), 0);
  EXPECT_EQ(rows(), (Strings{"1 A K N  1", "2 A NAME N  2", "3 A PRE N  -1", "4 B X N  1"}));
  const fs::perms made = fs::status(ws_ / "x_itmdef").permissions();
  // Writing A again: its old rows go, the others are renumbered from 1; the
  // table rebuilt keeps the access it was made with.
  plx::ConvCtrl cc;
  cc.export_statements = {stmt(plx::kIgnore, {"name"}), stmt(plx::kItemBecomes, {"K", "key"})};
  ASSERT_EQ(write("A", &cc), 0);
  // An ignored item marks the redefined item over it as ignored too.
  EXPECT_EQ(rows(), (Strings{"1 B X N  1", "2 A K N key 1", "3 A NAME Y  2", "4 A PRE Y  -1"}));
  EXPECT_EQ(fs::status(ws_ / "x_itmdef").permissions(), made);

  plx::mero_table_rec extra;
  int option = 1;
  ASSERT_EQ(plx::read_x_itmdef(ws_ / "t.tab", "A", extra, option), 0);
  ASSERT_TRUE(extra.items);
  EXPECT_EQ(extra.items->total_count, 3);
  EXPECT_EQ(extra.items->item_count, 2);
  EXPECT_EQ(extra.items->records[0].vpf_column, "key");
  EXPECT_EQ(extra.items->records[1].ignore, 1);
  EXPECT_EQ(extra.items->records[2].number(plx::item_field::kPosition), 5);
  EXPECT_EQ(extra.items->records[2].number(plx::item_field::kLogicalIndex), -1);
  EXPECT_EQ(plx::format_extra_item(extra.items->records[1]),
            "                1\nNAME             10,0,  5,0,10,-1,C,0,0,0,0,<>,0,0,0,0, 2, 0");
}

TEST_F(ExtraItems, ReadingWithoutRowsOrTable) {
  MessageCapture cap;
  plx::mero_table_rec extra;
  int option = 1;
  EXPECT_EQ(plx::read_x_itmdef(ws_ / "t.tab", "A", extra, option), -1);
  EXPECT_EQ(option, 0);
  EXPECT_TRUE(cap.contains(" Extra table does not exist, use default convsion:")) << cap.text();
  EXPECT_TRUE(cap.contains("    " + ws_.path().string())) << cap.text();
  option = 0;
  EXPECT_EQ(plx::read_x_itmdef(ws_ / "t.tab", "A", extra, option), 0);
  ASSERT_EQ(write("B"), 0);
  option = 1;
  EXPECT_EQ(plx::read_x_itmdef(ws_ / "t.tab", "A", extra, option), -1);
  EXPECT_EQ(option, 0);
  EXPECT_TRUE(cap.contains(" Do not have entries for mero table <A> in x_itmdef."));
}

TEST_F(ExtraItems, OldRowsThatCannotBeRemovedLeaveTheTable) {
  ASSERT_EQ(write("A"), 0);
  const std::string before = testkit::slurp(ws_ / "x_itmdef");
  // An index that counts other rows than the table has.
  vpf::vpf_table_rec t = vpf::vpf_open_table(ws_ / "x_itmdef", vpf::DISK, "rb", "");
  vpf::vpf_bitset wrong = vpf::set_init(t.nrows + 4);
  MessageCapture cap;
  EXPECT_EQ(plx::deltblrec(t, wrong, ws_ / "copy", "x"), -1);
  EXPECT_TRUE(cap.contains(" <deltblrec>: Inconsistent number of records in table."));
  vpf::vpf_close_table(t);
  // A damaged index makes the replacement fail with -2; the table stays.
  std::string idx = testkit::slurp(ws_ / "x_mertbl.ti");
  idx[8] = 9;  // the indexed table's row count
  testkit::spit(ws_ / "x_mertbl.ti", idx);
  EXPECT_EQ(write("A"), -2);
  EXPECT_EQ(testkit::slurp(ws_ / "x_itmdef"), before);
  for (const auto& e : fs::directory_iterator(ws_.path()))
    EXPECT_EQ(e.path().filename().string().find("x_itmdef."), std::string::npos) << e.path();
}

TEST(ExtraItemsOfCoverages, OnlyTheCoveragesOwnAttributeTables) {
  vmfix::TempWorkspace ws(R"(workspace ws
coverage ws/roads precision=single
  bnd 0 0 1 1
  table pat
    rec AREA=1
  table aat
    rec LENGTH=2
coverage ws/road precision=single
  bnd 0 0 1 1
  table pat
    rec AREA=1
coverage ws/roadsx precision=single
  bnd 0 0 1 1
  table pat
    rec AREA=1
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  EXPECT_EQ(plx::export_xitmdef(ws / "ws/roads", ws.path().string()), 0);
  vpf::vpf_table_rec t = vpf::vpf_open_table(ws / "x_itmdef", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  std::set<std::string> tables;
  for (int r = 1; r <= t.nrows; ++r) tables.insert(merotest::row_texts(t, r)[1].substr(10));
  vpf::vpf_close_table(t);
  EXPECT_EQ(tables, (std::set<std::string>{"ROADS.AAT", "ROADS.BND", "ROADS.PAT"}));
  MessageCapture cap;
  EXPECT_EQ(plx::export_xitmdef("", ws.path().string()), -2);
  EXPECT_EQ(plx::export_xitmdef(ws / "nows/roads", ws.path().string()), -1);
  EXPECT_TRUE(cap.contains(" Unable to open MERO directory."));
}

}  // namespace
