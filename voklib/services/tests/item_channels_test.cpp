/*
 * Opens channels on items of MERO tables, on coverages or on plain numbers, and reads them back by
 * record number as values or as text. An open takes a channel and, unless the item is a constant,
 * a table slot that channels on the same table share. Reads go through one cached record, and
 * closing the last channel of a table frees its slot. All of this lives in the shared state behind
 * getsys(), so GETINT has to run before the first open, and the tests run it again at the end.
 */
#include "voklib/item_channels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace {

using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

// A table T of texts, numbers and dates, a sorted lookup table, six small
// tables and a coverage with a polygon attribute table.
constexpr const char* kFixture = R"(workspace ws
table ws!T
  item P C 4 4 -1
  item Q C 4 4 -1
  item R C 4 4 -1
  item N I 4 4 -1
  item F F 8 12 2
  item D D 8 8 -1
  item K C 2 2 -1
  rec P="x" Q="y" R="z" N=7 F=2.5 D=20240131 K="b"
  rec P="" Q="b" R="c" N=30 F=3.25 D=0 K="a"
  rec P="long" Q="word" R="here" N=10 F=0 K="zz"
  deleted 3
table ws!CODES.LUT
  item N I 4 4 -1
  item NAME C 8 8 -1
  item W F 8 12 3
  rec N=5 NAME="five" W=0.5
  rec N=10 NAME="ten" W=1
  rec N=20 NAME="twenty" W=2
table ws!LETTERS.LUT
  item K C 2 2 -1
  item V I 4 4 -1
  rec K="a" V=1
  rec K="b" V=2
table ws!CHARN.LUT
  item N C 4 4 -1
  item V I 4 4 -1
  rec N="1" V=1
table ws!A1
  item V I 4 4 -1
  rec V=1
table ws!A2
  item V I 4 4 -1
  rec V=2
table ws!A3
  item V I 4 4 -1
  rec V=3
table ws!A4
  item V I 4 4 -1
  rec V=4
table ws!A5
  item V I 4 4 -1
  rec V=5
table ws!A6
  item V I 4 4 -1
  rec V=6
coverage ws/roads
  tic 1 0 0
  bnd 0 0 100 100
  table pat
    item NAME C 10 10 -1
    rec AREA=1 PERIMETER=2 NAME="Main"
)";

class ItemChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_.ok()) << ws_.error();
    // Slots and channels are process-wide, and the limit tests count them, so each test starts
    // from an empty set.
    vok::GETINT();
  }
  // Many tests leave channels open. This runs before ws_ is destroyed, so the channels are reset
  // while the table files still exist.
  void TearDown() override { vok::GETINT(); }
  std::string table(const char* name) const { return ws_ / "ws" + "!" + name; }
  // Folds the two outputs into one number: a positive result is the channel, a negative one the
  // status of the failed open. A single blank stands for an argument that is not given.
  int open(const std::string& dataset, const std::string& item, const std::string& lookup = " ",
           const std::string& result = " ", int type = 0, const std::string& sub = " ") {
    int ch = 0, st = 0;
    vok::GETOPE(ch, dataset, type, sub, item, lookup, result, st);
    return st == 0 ? ch : st;
  }
  // Returns the text without trailing blanks, while a leading blank stays, as the stacked items
  // need. The length is the one GETSTR reports, so a test can compare it with the text.
  std::string str(int ch, int feature, int* length = nullptr, int* status = nullptr) {
    char text[64];
    int len = 0, st = 0;
    vok::GETSTR(ch, feature, text, len, st);
    if (length) *length = len;
    if (status) *status = st;
    return std::string(vm::CFStr(text).trimmed());
  }
  vmfix::TempWorkspace ws_{kFixture};
};

TEST_F(ItemChannels, ConstantChannelsByTheirText) {
  // The type follows the text and its range, not only the value: 2.5E1 is 25 but has a point, so
  // it is type 6, while 1e3 is type 5. 2147483647 already counts as type 6, although it would fit
  // a 32-bit integer, and -2147483646 is still type 5.
  struct Case {
    const char* item;
    int type;
    double value;
  } cases[] = {{"12", 5, 12.0},   {"12.4", 6, 12.4},  {"2147483647", 6, 2147483647.0},
               {"-7", 5, -7.0},   {"2.5E1", 6, 25.0}, {"-2147483646", 5, -2147483646.0},
               {"1e3", 5, 1000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const int ch = open(table("T"), c.item);
    ASSERT_GT(ch, 0);
    EXPECT_EQ(vok::GETINF(ch, 3), c.type);
    EXPECT_EQ(vok::GETINF(ch, 9), vok::kConstantChannel);
    double v = -1;
    int st = -1;
    // A constant has no record, so feature 0 is accepted here; on a table item the same call ends
    // the program.
    vok::GETVAL(ch, 0, v, st);
    EXPECT_EQ(st, 0);
    EXPECT_DOUBLE_EQ(v, c.value);
    int len = 0;
    // The text comes back as it was written, so 2.5E1 has length 5 and is not turned into 25.
    EXPECT_EQ(str(ch, 0, &len), c.item);
    EXPECT_EQ(len, static_cast<int>(std::string(c.item).size()));
    vok::GETCLS(ch);
  }
  // A half is taken away from zero.
  const int ch = open(table("T"), "-2.5e0");
  double v = 0;
  int st = 0;
  vok::GETVAL(ch, 0, v, st);
  EXPECT_DOUBLE_EQ(v, -2.5);  // "." makes it real
  vok::GETCLS(ch);
}

TEST_F(ItemChannels, NumbersAndTextsOfItems) {
  const int n = open(table("T"), "N");
  const int f = open(table("T"), "F");
  const int p = open(table("T"), "P");
  const int d = open(table("T"), "D");
  ASSERT_GT(n, 0);
  ASSERT_GT(d, 0);
  double v = 0;
  int st = 0;
  vok::GETVAL(n, 2, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, 30);
  vok::GETVAL(f, 1, v, st);
  EXPECT_DOUBLE_EQ(v, 2.5);
  int len = 0;
  EXPECT_EQ(str(n, 1, &len), "7");
  EXPECT_EQ(len, 1);
  EXPECT_EQ(str(f, 2), "3.25");
  EXPECT_EQ(str(p, 1), "x");
  EXPECT_EQ(str(d, 1), "01/31/24");
  // Record 2 holds the date 0, which reads as empty text and not as a date of zeros.
  EXPECT_EQ(str(d, 2), "");
  // At a precision of one place the real item is written by the context;
  // integer items keep their own form.
  vok::set_text_context_numbers({[] { return static_cast<int>(vp::VALCTX(15)); }, &vp::CTXPRE, &vp::CTXNUM});
  vp::CTXPRE(1);
  // 3.25 is exact in binary and lies halfway between 3.2 and 3.3; the tie goes to the even digit.
  EXPECT_EQ(str(f, 2), "3.2");
  EXPECT_EQ(str(n, 1), "7");
  // The precision and the number functions are not part of the channel state that GETINT is called
  // for, so the test puts both back itself.
  vp::CTXPRE(vp::kFullPrecision);
  vok::set_text_context_numbers({});
  // A text item is no number.
  MessageCapture cap;
  vok::GETVAL(p, 1, v, st);
  // The value is set to 0 as well, so the 3.25 or 2.5 of an earlier read cannot pass for a result.
  EXPECT_EQ(st, -2);
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(cap.contains("The MERO item is not numeric."));
  EXPECT_EQ(vok::GETINF(n, 1), 3);
  EXPECT_EQ(vok::GETINF(n, 3), vm::feat::kInt);
  // Code 4 gives the decimals of the item, 2 for F; an item defined with -1, such as N, gives -1.
  EXPECT_EQ(vok::GETINF(f, 4), 2);
  EXPECT_GT(vok::GETINF(n, 10), 0);
}

TEST_F(ItemChannels, RecordsThatCannotBeRead) {
  const int n = open(table("T"), "N");
  double v = 5;
  int st = 0;
  MessageCapture cap;
  // A deleted record and one past the end have different statuses, -10 and -3, and neither writes
  // a message, so callers have to look at the status.
  vok::GETVAL(n, 3, v, st);  // deleted
  EXPECT_EQ(st, -10);
  EXPECT_EQ(v, 0);
  vok::GETVAL(n, 9, v, st);  // past the end
  EXPECT_EQ(st, -3);
  std::string t = str(n, 9, nullptr, &st);
  EXPECT_EQ(st, -3);
  EXPECT_EQ(t, "");
  EXPECT_TRUE(cap.messages().empty());
  // A channel that is not open, or a number that is none.
  for (int ch : {n + 1, 0, 21, -4}) {
    vok::GETVAL(ch, 1, v, st);
    EXPECT_EQ(st, -1);
    str(ch, 1, nullptr, &st);
    EXPECT_EQ(st, -1);
  }
  EXPECT_TRUE(cap.contains("Channel not open"));
  // Each turn calls GETVAL before GETSTR, so the first message names the one and the last message
  // the other.
  EXPECT_EQ(cap.messages().front().routine, "GETVAL");
  EXPECT_EQ(cap.messages().back().routine, "GETSTR");
}

TEST_F(ItemChannels, StackedItemsJoinedBySeparators) {
  // The C++ literal holds single backslashes. A backslash joins two items and shows in the text,
  // while a bar joins them with nothing between, so x, y and z give x\yz.
  const int ch = open(table("T"), "P\\Q|R");
  ASSERT_GT(ch, 0);
  int len = 0;
  EXPECT_EQ(str(ch, 1, &len), "x\\yz");
  EXPECT_EQ(len, 4);
  // A blank item keeps one place.
  EXPECT_EQ(str(ch, 2, &len), " \\bc");
  EXPECT_EQ(len, 4);
  // Blanks around the names are ignored. F keeps its two decimals, so 2.5 is written 2.50 and the
  // whole text has 7 characters.
  const int spaced = open(table("T"), "R| N\\ F");
  EXPECT_EQ(str(spaced, 1, &len), "z7\\2.50");
  EXPECT_EQ(len, 7);
}

TEST_F(ItemChannels, StackedLimits) {
  std::string twenty = "P", twentyone;
  // Odd steps add a backslash and even steps a bar, so nineteen steps bring the count to exactly
  // twenty items and the text begins x\yy\y.
  for (int i = 1; i < 20; ++i) twenty += (i % 2 ? "\\" : "|") + std::string("Q");
  twentyone = twenty + "|R";
  const int ok = open(table("T"), twenty);
  ASSERT_GT(ok, 0);
  int len = 0;
  const std::string s = str(ok, 1, &len);
  EXPECT_EQ(s.substr(0, 6), "x\\yy\\y");
  EXPECT_EQ(vok::GETINF(ok, 9) > 0, true);
  MessageCapture cap;
  EXPECT_EQ(open(table("T"), twentyone), -2);
  EXPECT_TRUE(cap.contains("Maximum number of stacked items exceeds limit of 20"));
  // One unknown name among the stacked items fails the whole open.
  EXPECT_EQ(open(table("T"), "P\\NOPE"), -2);
  EXPECT_TRUE(cap.contains("NOPE does not exist within T"));
}

TEST_F(ItemChannels, StackedTextNeverOverrunsTheCallersText) {
  // Twenty items of four characters joined by backslashes: 99 characters.
  std::string items = "P";
  for (int i = 1; i < 20; ++i) items += "\\P";
  const int ch = open(table("T"), items);
  ASSERT_GT(ch, 0);
  // Record 1 has the single letter x in P, so the joined text is 20 letters and 19 backslashes, 39
  // characters. It is cut to the size of this array, the length reports the cut text, and the
  // status stays 0.
  char small[10];
  int len = 0, st = 0;
  vok::GETSTR(ch, 1, small, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(len, 10);
  // The array is filled to its last place without a NUL, so the string is built from an explicit
  // count.
  EXPECT_EQ(std::string(small, 10), "x\\x\\x\\x\\x\\");
  // The value-passing form stops at 127 characters and a NUL.
  std::string long_items = "P";
  for (int i = 1; i < 20; ++i) long_items += "|P";
  const int wide = open(table("T"), long_items);
  char c[128];
  // The filler shows that getstrC writes the NUL itself: without one the comparison would run on
  // into the # characters.
  std::memset(c, '#', sizeof c);
  EXPECT_EQ(vok::getstrC(wide, 1, c), 0);
  EXPECT_EQ(std::string(c), std::string(20, 'x'));
}

TEST_F(ItemChannels, LookupTables) {
  const int w = open(table("T"), "N", table("CODES.LUT"), "W");
  const int name = open(table("T"), "N", table("CODES.LUT"), "NAME");
  ASSERT_GT(w, 0);
  ASSERT_GT(name, 0);
  // Code 6 follows the lookup table and not the result item: it is 3 for NAME too, which has -1
  // decimals. Code 8 is the type of the result item.
  EXPECT_EQ(vok::GETINF(w, 6), 3);
  EXPECT_EQ(vok::GETINF(w, 5), vm::feat::kInt);
  EXPECT_EQ(vok::GETINF(name, 8), vm::feat::kChar);
  double v = 0;
  int st = 0;
  MessageCapture cap;
  // 7 is not a key: the next record (N 10) is taken.
  vok::GETVAL(w, 1, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(v, 1.0);
  EXPECT_EQ(str(name, 1), "ten");
  EXPECT_TRUE(cap.messages().empty());
  // 30 lies above the last key: the last record, with a warning.
  vok::GETVAL(w, 2, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(v, 2.0);
  EXPECT_TRUE(cap.contains(
      "Attribute value for record 4 exceeds lookup table\nLast record (# 3) in lookup table will be used"));
  EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Warn);
  // A character key.
  const int letters = open(table("T"), "K", table("LETTERS.LUT"), "V");
  // Record 1 has K "b", which leads to V 2, and record 2 has "a", which leads to 1, so the answers
  // come from the keys and not from the record numbers.
  vok::GETVAL(letters, 1, v, st);
  EXPECT_EQ(v, 2);
  vok::GETVAL(letters, 2, v, st);
  EXPECT_EQ(v, 1);
  // The name after the last "//" is the key.
  const int related = open(table("T"), "X//K", table("LETTERS.LUT"), "V");
  EXPECT_EQ(related, -2);
  EXPECT_TRUE(cap.contains("X//K does not exist within T"));
}

TEST_F(ItemChannels, LookupFailures) {
  MessageCapture cap;
  struct Case {
    const char* item;
    const char* lookup;
    const char* result;
    const char* message;
  } cases[] = {
      {"N", "CHARN.LUT", "V", "N is character in one file and numeric in the other"},
      {"N", "LETTERS.LUT", "V", "N does not exist within LETTERS.LUT"},
      {"N", "CODES.LUT", "NOPE", "NOPE does not exist within CODES.LUT"},
      {"N", "MISSING.LUT", "W", "Cannot open MERO file " /* the name as given */},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Without this a message from an earlier case could satisfy the check of a later one.
    cap.clear();
    EXPECT_EQ(open(table("T"), c.item, table(c.lookup), c.result), -2);
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
  // Every failed open gave its table back.
  for (const auto& s : vok::getsys().slots) EXPECT_EQ(s.handle, 0);
  for (const auto& c : vok::getsys().channels) EXPECT_EQ(c.table, 0);
}

TEST_F(ItemChannels, TablesSharedAndCounted) {
  const int a = open(table("T"), "N");
  const int b = open(table("T"), "P");
  ASSERT_GT(b, 0);
  // Code 9 gives the table handle, so equal answers mean that the second open reused the table and
  // only raised its user count.
  EXPECT_EQ(vok::GETINF(a, 9), vok::GETINF(b, 9));
  EXPECT_EQ(vok::getsys().slots[0].users, 2);
  // Both channels read the record once: the cache holds it.
  double v = 0;
  int st = 0;
  vok::GETVAL(a, 2, v, st);
  // The cache belongs to the channel system and not to a channel: b reads record 2 after a has
  // fetched it, and reading record 1 through b then replaces it.
  EXPECT_EQ(vok::getsys().cached_feature, 2);
  EXPECT_EQ(str(b, 2), "");
  EXPECT_EQ(str(b, 1), "x");
  EXPECT_EQ(vok::getsys().cached_feature, 1);
  // Closing one of two users only lowers the count; the handle stays until b is closed too, and
  // then the cached record number also goes back to 0.
  vok::GETCLS(a);
  EXPECT_EQ(vok::getsys().slots[0].users, 1);
  EXPECT_GT(vok::getsys().slots[0].handle, 0);
  vok::GETCLS(b);
  EXPECT_EQ(vok::getsys().slots[0].handle, 0);
  EXPECT_EQ(vok::getsys().cached_feature, 0);
  // Closing a channel twice, or a number above the limit, has to return quietly.
  vok::GETCLS(b);  // already free
  vok::GETCLS(99);
}

TEST_F(ItemChannels, FiveTablesAndTwentyChannels) {
  MessageCapture cap;
  int ch[6];
  for (int i = 0; i < 5; ++i) ch[i] = open(table(("A" + std::to_string(i + 1)).c_str()), "V");
  for (int i = 0; i < 5; ++i) ASSERT_GT(ch[i], 0);
  // Fifteen channels are still free here. The sixth table fails for want of a slot, with the same
  // message as a lack of channels.
  EXPECT_EQ(open(table("A6"), "V"), -1);
  EXPECT_TRUE(cap.contains("No free channels"));
  EXPECT_EQ(cap.messages().back().routine, "GETOPN");
  // Channels remain, on the open tables.
  for (int i = 5; i < 20; ++i) EXPECT_GT(open(table("A1"), "V"), 0);
  cap.clear();
  EXPECT_EQ(open(table("A1"), "V"), -1);
  // A constant needs no table slot but does take a channel, so it fails as well.
  EXPECT_EQ(open(table("A1"), "7"), -1);
  EXPECT_TRUE(cap.contains("No free channels"));
  EXPECT_EQ(vok::getopnC(table("A1").c_str(), 0, "V", "", ""), -1);
  // ch[1] is the only user of A2, so this close frees a channel and a table slot, and A6 needs
  // both.
  vok::GETCLS(ch[1]);
  EXPECT_GT(open(table("A6"), "V"), 0);
}

TEST_F(ItemChannels, DatasetTypes) {
  MessageCapture cap;
  // A coverage and its polygon attribute table (feature class 3).
  const std::string cov = ws_ / "ws/roads";
  const int name = open(cov, "NAME", " ", " ", 3);
  ASSERT_GT(name, 0) << cap.text();
  EXPECT_EQ(str(name, 1), "Main");
  // Null pointers for the lookup table and the result item mean that there is none, like the
  // blanks elsewhere.
  const int area = vok::getopnC(cov.c_str(), 1, "AREA", nullptr, nullptr);
  ASSERT_GT(area, 0);
  double v = 0;
  EXPECT_EQ(vok::getvalC(area, 1, &v), 0);
  EXPECT_EQ(v, 1);
  // A type the channels do not know fails and takes no channel.
  int ch = 7, st = 0;
  // The channel number is 7 before the call, so the 0 checked below shows that a failed open
  // overwrites it.
  vok::GETOPE(ch, cov, 100, " ", "NAME", " ", " ", st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(ch, 0);
  EXPECT_TRUE(cap.contains("Invalid coverage type (GETOPE)"));
  // The item is the constant 12, which needs no table, and the unknown type still makes the open
  // fail.
  EXPECT_EQ(vok::getopeC(&ch, cov.c_str(), 250, "", "12", "", ""), -2);
  // Tables and coverages that are not there.
  cap.clear();
  EXPECT_EQ(open(table("NOSUCH"), "V"), -2);
  EXPECT_TRUE(cap.contains("Cannot open MERO file NOSUCH"));
  EXPECT_EQ(open(ws_ / "ws/none", "NAME", " ", " ", 2), -2);
}

TEST_F(ItemChannels, FeatureZeroOnARelatedItemEndsTheProgram) {
  const int ch = open(table("T"), "N");
  // The trap turns the end of the process into an exception, so both calls can be checked in one
  // run.
  ExitTrap trap;
  MessageCapture cap;
  double v = 0;
  int st = 0;
  EXPECT_THROW(vok::GETVAL(ch, 0, v, st), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("NO ID FOR NON-RELATED ITEM (GETVAL)"));
  char t[8];
  int len = 0;
  EXPECT_THROW(vok::GETSTR(ch, 0, t, len, st), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("NO ID FOR NON-RELATED ITEM (GETSTR)"));
}

TEST(ItemChannelBuffers, RecordsLongerThanTheBuffer) {
  std::string desc = "workspace ws\ntable ws!WIDE\n";
  // Fourteen items of 320 characters make a record of 4480, and T14 starts after 4160 of them.
  for (int i = 1; i <= 14; ++i) desc += "  item T" + std::to_string(i) + " C 320 320 -1\n";
  desc += "  rec T14=\"last\" T1=\"first\"\n";
  vmfix::TempWorkspace t(desc);
  ASSERT_TRUE(t.ok()) << t.error();
  // This test does not use the ItemChannels fixture, so it has to reset the shared state itself,
  // here and at its end.
  vok::GETINT();
  const std::string wide = t / "ws" + "!WIDE";
  int last = 0, first = 0, st = 0;
  vok::GETOPN(last, wide, 0, "T14", " ", " ", st);
  ASSERT_EQ(st, 0);
  vok::GETOPN(first, wide, 0, "T1", " ", " ", st);
  char text[400];
  int len = 0;
  // The far end of the record is read before its start, so the second read also shows that T1 is
  // still found after T14 was fetched.
  vok::GETSTR(last, 1, text, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(text).str(), "last");
  vok::GETSTR(first, 1, text, len, st);
  EXPECT_EQ(vm::FStr(text).str(), "first");
  vok::GETINT();
}

TEST_F(ItemChannels, InformationCodes) {
  const int ch = open(table("T"), "N", table("CODES.LUT"), "NAME");
  ASSERT_GT(ch, 0);
  // Codes 0 and 11, just outside the known ones, give 0, while 12 and -5 give the same 3 as code
  // 1. That 3 is the record count of T with its deleted record included.
  struct Case {
    int code;
    int value;
  } cases[] = {{0, 0},
               {11, 0},
               {1, 3},
               {12, 3},
               {-5, 3},
               {3, vm::feat::kInt},
               {4, -1},
               {6, 3},
               {8, vm::feat::kChar},
               {5, vm::feat::kInt}};
  for (const Case& c : cases) EXPECT_EQ(vok::getinfC(ch, c.code), c.value) << c.code;
  EXPECT_EQ(vok::GETINF(ch, 2), vm::MERINF(vok::GETINF(ch, 9), 2));
  // Channel numbers start at 1 and the array at 0, hence the subtraction. Code 7 asks of the
  // lookup table what code 2 asks of the item's own table.
  EXPECT_EQ(vok::GETINF(ch, 7), vm::MERINF(vok::getsys().channels[static_cast<std::size_t>(ch - 1)].lookup, 2));
  MessageCapture cap;
  EXPECT_EQ(vok::GETINF(21, 1), 0);
  EXPECT_TRUE(cap.contains("Illegal GETSYS channel number"));
  EXPECT_EQ(cap.messages().back().routine, "GETINF");
}

}  // namespace
