// Proximal tolerance, progress reports, and selection expressions checked
// against tables.
#include <gtest/gtest.h>

#include <cstring>

#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_sets.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"

namespace {

using namespace vok;
using vm::base::testing::MessageCapture;

// TOLTIN works on the current TIN, which is the one NewTin has just made, so the box has to be set
// before the first call.
TEST(TinTolerance, RaisedToTheLeastForTheTinsSize) {
  EndTin(0);
  int h = 0, st = 0;
  NewTin("", h, 0, st);
  const double box[4] = {1000, 2000, 5000, 6000};
  SetTinParam(box, 6);
  MessageCapture cap;
  TOLTIN(0.0);
  // The expected value is the float 6e-12 widened to double, which differs from the double literal
  // 6e-12. The message shows seven decimals, so it prints as zero.
  EXPECT_EQ(TinItemReal(7), static_cast<double>(6e-12f));
  EXPECT_TRUE(cap.contains("Proximal tolerance set to 0.0000000..."));
  TOLTIN(0.25);
  EXPECT_EQ(TinItemReal(7), 0.25);
  EXPECT_TRUE(cap.contains("Proximal tolerance set to 0.2500000..."));
  EndTin(0);
}

TEST(TinProgress, StepsAndWhenNothingIsShown) {
  vm::SETMES(9, -1);
  vm::SETMES(4, 0);
  struct Case {
    int total, interval, step, perStep;
  } cases[] = {{1000, 30, 2, 20}, {1000, 1, 1, 10}, {50, 1, 2, 51}, {1000, 60, 5, 50}, {1000, 900, 10, 100}};
  // itemsPerStep is total * percentStep / 100: 1000 items in 2% steps give 20. For 50 items it is
  // 51, more than the total, so no count up to the total reaches a step.
  for (const Case& c : cases) {
    PRGINI(c.total, c.interval);
    ASSERT_TRUE(prgstate.shown);
    EXPECT_EQ(prgstate.percentStep, c.step) << c.total << " " << c.interval;
    EXPECT_EQ(prgstate.itemsPerStep, c.perStep) << c.total << " " << c.interval;
  }
  PRGINI(1000, 30);
  PRGRPT(19);
  EXPECT_EQ(prgstate.textLength, 0);
  PRGRPT(20);
  EXPECT_EQ(std::string(prgstate.text, 10), "2% done...");
  // Percentages are rounded down to a whole step: 985 / 20 is 49 full steps of 2%, shown as 98%.
  PRGRPT(985);
  EXPECT_EQ(std::string(prgstate.text, 11), "98% done...");
  PRGRPT(1000);  // 100% is not shown
  EXPECT_EQ(std::string(prgstate.text, 11), "98% done...");
  PRGEND();
  EXPECT_EQ(prgstate.textLength, 0);
  PRGINI(100, 10);
  // PRGCNT shows the count itself, not a percentage. With an interval of 10, a count of 25 shows
  // nothing and 30 is shown.
  PRGCNT(25);
  EXPECT_EQ(prgstate.textLength, 0);
  PRGCNT(30);
  EXPECT_EQ(std::string(prgstate.text, 2), "30");
  PRGEND();
  // Nothing to count, or no status line: nothing is ever shown.
  PRGINI(0, 1);
  EXPECT_FALSE(prgstate.shown);
  vm::SETMES(9, 0);
  PRGINI(1000, 30);
  EXPECT_FALSE(prgstate.shown);
  PRGRPT(500);
  EXPECT_EQ(prgstate.textLength, 0);
}

// Verbs match in either case. Leading blanks are left out of pos, which is the verb's length plus
// 2, the one-based place after the verb and one blank: 3 + 2 = 5 for RES and 4 + 2 = 6 for nsel,
// even though nothing follows it.
TEST(TinSelectionExpressions, VerbsAndChecks) {
  struct Case {
    const char* expr;
    int verb, pos, status;
  } cases[] = {{"  asel x = 1", 2, 6, 0}, {"RES ELEV > 3", 1, 5, 0}, {"nsel", 3, 6, 0}, {"select x", 0, 0, -1}};
  for (const Case& c : cases) {
    MessageCapture cap;
    int verb = -1, pos = -1, st = -9;
    EXPVRB(vm::CFStr(std::string_view(c.expr)), verb, pos, st);
    EXPECT_EQ(st, c.status) << c.expr;
    if (st != 0) {
      EXPECT_TRUE(cap.contains("An expression must start with RES, ASEL or NSEL."));
      continue;
    }
    EXPECT_EQ(verb, c.verb) << c.expr;
    EXPECT_EQ(pos, c.pos) << c.expr;
  }
}

// The labels' ELEV values 1, 5 and 9 let a threshold pick one, two or three records. KEY 2 occurs
// twice with different values, so a lookup shows which record it stops at.
constexpr const char* kTables = R"(workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  bnd 0 0 10 10
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  table pat
    item ELEV F 8 12 3
    rec ELEV=1
    rec ELEV=5
    rec ELEV=9
table ws!CODES.TAB
  item KEY I 4 4 -1
  item NAME C 12 12 -1
  item VALUE I 4 4 -1
  rec KEY=1 NAME="one" VALUE=10
  rec KEY=2 NAME="two" VALUE=20
  rec KEY=2 NAME="later" VALUE=30
)";

TEST(TinSelectionExpressions, CheckedAgainstTablesAndCoverages) {
  vmfix::TempWorkspace ws(kTables);
  ASSERT_TRUE(ws.ok()) << ws.error();
  struct Case {
    std::string name;
    int kind;
    const char* expr;
    // A comparison is reported as type 2 and an arithmetic expression as type 1. Status -2 means
    // an item that does not exist, -1 a table that cannot be opened.
    int type, status;
  } cases[] = {{ws / "ws/pts", 1, "ELEV > 3", 2, 0},
               {ws / "ws/pts", 1, "ELEV + 3", 1, 0},
               {ws / "ws/pts", 1, "NOSUCH > 3", 0, -2},
               {ws / "ws/codes.tab", 2, "KEY = 2", 2, 0},
               {ws / "ws/none.tab", 2, "KEY = 2", 0, -1}};
  for (const Case& c : cases) {
    MessageCapture cap;
    int type = 0, st = 0;
    EXPVAL(vm::CFStr(c.name), c.kind, 1, vm::CFStr(std::string_view(c.expr)), type, st);
    EXPECT_EQ(st, c.status) << c.expr;
    if (st == 0) {
      EXPECT_EQ(type, c.type) << c.expr;
    } else if (st == -1) {
      EXPECT_TRUE(cap.contains("Unable to open table " + c.name + "."));
    }
  }
  // Selected sets of a coverage's labels.
  int nsel = 0, nrec = 0, st = 0;
  // ELEV > 3 keeps records 2 and 3, with 5 and 9, out of 3.
  SELSEL(vm::CFStr(ws / "ws/pts"), 1, vm::CFStr(""), 2, vm::CFStr("ELEV > 3"), nsel, nrec, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nsel, 2);
  EXPECT_EQ(nrec, 3);
  EXPECT_EQ(QSELCT(1), 0);
  EXPECT_EQ(QSELCT(2), 1);
  int f = 0;
  // SELNXT moves f on to the next selected record and sets it to 0 after the last, so a scan
  // starts from 0.
  SELNXT(f);
  EXPECT_EQ(f, 2);
  SELNXT(f);
  EXPECT_EQ(f, 3);
  SELNXT(f);
  EXPECT_EQ(f, 0);
  SELSEL(vm::CFStr(ws / "ws/pts"), 1, vm::CFStr(""), 2, vm::CFStr("ELEV < 6"), nsel, nrec, st);
  EXPECT_EQ(nsel, 1);  // reselected from the set held
  // Code 3 with a blank expression swaps the set for its complement: record 2 was held, so records
  // 1 and 3 are now. Code 2 with a blank expression then leaves nothing selected.
  SELSEL(vm::CFStr(ws / "ws/pts"), 1, vm::CFStr(""), 3, vm::CFStr(""), nsel, nrec, st);
  EXPECT_EQ(nsel, 2);
  SELSEL(vm::CFStr(ws / "ws/pts"), 1, vm::CFStr(""), 2, vm::CFStr(""), nsel, nrec, st);
  EXPECT_EQ(nsel, 0);
  SELSEL(vm::CFStr(ws / "ws/pts"), 1, vm::CFStr(""), 2, vm::CFStr("ELEV >"), nsel, nrec, st);
  EXPECT_LT(st, -1);
  SELSEL(vm::CFStr(ws / "ws/none"), 1, vm::CFStr(""), 2, vm::CFStr("ELEV > 1"), nsel, nrec, st);
  EXPECT_EQ(st, -1);
  SELCLR();
  // Record 1 was not in the first set, yet counts as selected once no set is held.
  EXPECT_EQ(QSELCT(1), 1);
  // Lookup tables: the first record whose key matches.
  int ch = 0;
  OPNTBL(ch, vm::CFStr(ws / "ws/codes.tab"), vm::CFStr("KEY"), vm::CFStr("VALUE"), st);
  ASSERT_EQ(st, 0);
  double value = 0;
  char text[128];
  int record = 0;
  // The key is passed both as a number and as text. The numeric item KEY is searched with 2, and
  // NAME further down with "two", where the number passed is 0.
  SEATBL(ch, 2, vm::CFStr("2"), value, text, record, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(record, 2);
  MessageCapture cap;
  SEATBL(ch, 7, vm::CFStr("7"), value, text, record, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("No match found in search (SEATBL)."));
  CLSTBL(ch);
  OPNTBL(ch, vm::CFStr(ws / "ws/codes.tab"), vm::CFStr("NAME"), vm::CFStr("NAME"), st);
  SEATBL(ch, 0, vm::CFStr("two"), value, text, record, st);
  EXPECT_EQ(st, 0);  // a text value comes back as its text
  EXPECT_EQ(vm::CFStr(text).trimmed(), "two");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(record, 2);
  CLSTBL(ch);
  const struct {
    std::string table;
    const char *key, *value;
    int status;
    const char* message;
  } bad[] = {{ws / "ws/none.tab", "KEY", "VALUE", -2, "Unable to open table "},
             {ws / "ws/codes.tab", "NOPE", "VALUE", -3, "Item1 NOPE does not exist in table (OPNTBL)."},
             {ws / "ws/codes.tab", "KEY", "NOPE", -4, "Item2 NOPE does not exist in table (OPNTBL)."}};
  for (const auto& b : bad) {
    // Cleared for each case, so a message left by an earlier one cannot satisfy the check.
    cap.clear();
    OPNTBL(ch, vm::CFStr(b.table), vm::CFStr(std::string_view(b.key)), vm::CFStr(std::string_view(b.value)), st);
    EXPECT_EQ(st, b.status);
    EXPECT_TRUE(cap.contains(b.message)) << cap.text();
  }
}

}  // namespace
