// Selection expressions over a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmfix/vmfix.hpp"

using namespace vm;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kRoads = R"(
workspace ws
table ws!ROADS
  item NAME C 12 12 -1
  item CLASS I 4 4 -1
  item LEN F 8 24 3
  item ROAD-ID B 4 12 -1
  rec NAME="Main St" CLASS=1 LEN=120.5 ROAD-ID=10
  rec NAME="Elm" CLASS=2 LEN=40 ROAD-ID=11
  rec NAME="Old Mill Rd" CLASS=3 LEN=75 ROAD-ID=12
  rec NAME="" CLASS=2 LEN=0 ROAD-ID=13
  rec NAME="main" CLASS=1 LEN=10 ROAD-ID=14
)";

class Expressions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    int n = 0, L = 0;
    MEROPN(CFStr("ROADS"), CFStr(w_ / "ws"), CFStr(""), 1, ch_, n, L);
    ASSERT_GT(ch_, 0);
  }
  void TearDown() override { MERCLS(ch_); }

  // The records an expression selects, as a string of record numbers.
  std::string select(const std::string& expr, int& st) {
    std::vector<unsigned char> map(1, 0);
    int nsel = 0;
    MERRES(ch_, CFStr(expr), 3, 5, map.data(), nsel, st);
    std::string r;
    for (int i = 1; i <= 5; ++i)
      if (map[0] & (1u << (i - 1))) r += std::to_string(i);
    EXPECT_EQ(static_cast<int>(r.size()), nsel);
    return r;
  }

  vmfix::TempWorkspace w_{kRoads};
  int ch_ = 0;
};

}  // namespace

TEST_F(Expressions, EachOperatorAndPrecedence) {
  struct Case {
    const char* expr;
    const char* records;
  };
  const Case cases[] = {
      {"CLASS = 2", "24"},
      {"class eq 2", "24"},
      {"CLASS NE 2", "135"},
      {"CLASS <> 2", "135"},
      {"CLASS GT 1", "234"},
      {"CLASS >= 2", "234"},
      {"CLASS LT 2", "15"},
      {"CLASS <= 1", "15"},
      {"LEN > 50.25", "13"},
      {"NAME = 'Elm'", "2"},
      {"NAME = \"Elm   \"", "2"},  // trailing blanks do not count
      {"NAME = ''", "4"},
      {"NAME = 'main'", "5"},  // case counts in texts
      {"NAME CN 'Mill'", "3"},
      {"NAME NC 'M'", "245"},
      {"NAME LK 'M*St'", "1"},
      {"NAME LK '?lm'", "2"},
      {"NAME WD 'Mill'", "3"},
      {"NAME WD 'Mil'", ""},
      {"CLASS IN {1, 3}", "135"},
      {"NAME IN {'Elm', 'main'}", "25"},
      {"$RECNO > 3", "45"},
      {"$RECNO = 2 OR $RECNO = 4", "24"},
      {"CLASS = 1 AND LEN > 50", "1"},
      {"NOT CLASS = 1", "234"},
      {"CLASS = 1 OR CLASS = 2 AND LEN > 30", "125"},  // AND binds tighter
      {"(CLASS = 1 OR CLASS = 2) AND LEN > 30", "12"},
      {"NOT CLASS = 1 AND CLASS = 2", "24"},  // NOT binds tighter than AND
      {"CLASS * 10 + 1 = 21", "24"},
      {"CLASS + 1 * 10 = 12", "24"},  // * before +
      {"-CLASS = -3", "3"},
      {"LEN / 2 = 20", "2"},
      {"LEN / 0 = 0", "12345"},  // division by zero gives 0
      {"ROAD-ID = 12", "3"},     // '-' inside an item name
      {"ROAD-ID-2 = 10", "3"},   // ... and as an operator after it
      {"$HIDDEN = 0", ""},       // the hidden identifier is none a record holds
      {"$HIDDEN = -2147483647", "12345"},
  };
  for (const Case& c : cases) {
    int st = -9;
    EXPECT_EQ(select(c.expr, st), c.records) << c.expr;
    EXPECT_EQ(st, 0) << c.expr;
  }
}

TEST_F(Expressions, ErrorsGiveStatusMinusTwo) {
  const char* bad[] = {"CLASS =",    "= 2",           "CLASS = 'open", "NOPE = 1",    "(CLASS = 1", "CLASS IN {1, 2",
                       "CLASS IN 1", "CLASS = 1 AND", "CLASS + 2",     "CLASS = 1 )", "CLASS @ 1",  "",
                       "AND"};
  for (const char* e : bad) {
    MessageCapture cap;
    int st = 0;
    EXPECT_EQ(select(e, st), "") << e;
    EXPECT_EQ(st, -2) << e;
    EXPECT_FALSE(cap.messages().empty()) << e;
  }
  // Deep nesting is handled up to a bound, and refused beyond it.
  std::string deep(500, '(');
  deep += "CLASS = 1" + std::string(500, ')');
  int st = 0;
  EXPECT_EQ(select(deep, st), "15");
  MessageCapture cap;
  for (const std::string& e : {std::string(100000, '(') + "1", std::string(100000, '-') + "1 = 1",
                               [] {
                                 std::string s;
                                 for (int i = 0; i < 50000; ++i) s += "NOT ";
                                 return s + "1 = 1";
                               }(),
                               [] {
                                 std::string s = "1";
                                 for (int i = 0; i < 200000; ++i) s += "+1";
                                 return s + " = 1";
                               }()}) {
    EXPECT_EQ(select(e, st), "");
    EXPECT_EQ(st, -2);
  }
}

TEST_F(Expressions, ReselectAddAndUnselect) {
  std::vector<unsigned char> map(1, 0);
  int nsel = 0, st = 0;
  MERRES(ch_, CFStr("CLASS <= 2"), 3, 5, map.data(), nsel, st);
  EXPECT_EQ(nsel, 4);
  MERRES(ch_, CFStr("LEN > 20"), 2, 5, map.data(), nsel, st);  // keep the selected that match
  EXPECT_EQ(map[0], 0b00011);
  EXPECT_EQ(nsel, 2);
  MERRES(ch_, CFStr("NAME = 'Old Mill Rd'"), 3, 5, map.data(), nsel, st);
  EXPECT_EQ(map[0], 0b00111);
  MERRES(ch_, CFStr("CLASS = 1"), 4, 5, map.data(), nsel, st);  // unselect
  EXPECT_EQ(map[0], 0b00110);
  EXPECT_EQ(nsel, 2);
  MessageCapture quiet;
  MERRES(ch_, CFStr("CLASS + 1"), 3, 5, map.data(), nsel, st);
  EXPECT_EQ(st, -2) << "not a logical expression";
}

TEST_F(Expressions, BitMapChannelFollowsTheByteArray) {
  // The same chain of operations over both forms of the set gives the same
  // members and counts after every step.
  std::vector<unsigned char> bytes(1, 0);
  int map = 0;
  BITCRE(map);
  const struct {
    const char* expr;
    int op;
  } steps[] = {{"CLASS <= 2", 3}, {"LEN > 20", 2}, {"NAME = 'Old Mill Rd'", 3}, {"CLASS = 1", 4}, {"LEN >= 0", 3}};
  for (const auto& s : steps) {
    int n1 = 0, n2 = 0, st1 = 0, st2 = 0;
    MERRES(ch_, CFStr(std::string(s.expr)), s.op, 5, bytes.data(), n1, st1);
    MERRES(ch_, CFStr(std::string(s.expr)), s.op, 5, map, n2, st2);
    EXPECT_EQ(st1, 0);
    EXPECT_EQ(st2, 0);
    EXPECT_EQ(n1, n2) << s.expr;
    for (int r = 1; r <= 5; ++r) EXPECT_EQ((bytes[0] >> (r - 1)) & 1, BITGET(r, map)) << s.expr << " record " << r;
  }
  int nsel = 0, st = 0;
  MERRES(ch_, CFStr("CLASS = 1"), 3, 5, 0, nsel, st);
  EXPECT_EQ(st, -1) << "no bit map";
  MERRES(ch_, CFStr("CLASS = 1"), 7, 5, map, nsel, st);
  EXPECT_EQ(st, -1) << "no such operation";
  BITCLS(map);
}

TEST(SelectionOptions, KeptByCode) {
  EXPECT_EQ(VALSEL(5), 1) << "messages start on";
  SELSTA(3);
  EXPECT_EQ(VALSEL(4), 3);
  SELSTA(5, 0);
  EXPECT_EQ(VALSEL(5), 0);
  SELSTA(9, 7);
  EXPECT_EQ(VALSEL(9), 0) << "codes outside 1 to 8 are not kept";
  SELSTA(0);
  SELSTA(5, 1);
}

TEST_F(Expressions, TranslateAndEvaluate) {
  int type = 0, h = 0, st = 0;
  double v = 0;
  MERTRN(ch_, CFStr("LEN * 2 + CLASS"), type, h);
  ASSERT_GT(h, 0);
  EXPECT_EQ(type, 1);
  MEREVL(h, 1, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(v, 242);
  MEREVL(h, 9, v, st);
  EXPECT_EQ(st, -1) << "no such record";
  MERCLE(h);
  MEREVL(h, 1, v, st);
  EXPECT_EQ(st, -2) << "released";
  MERTRN(-1, CFStr("(1 + 2) * 3"), type, h);
  MEREVL(h, 0, v, st);
  EXPECT_DOUBLE_EQ(v, 9);
  MERCLE(h);
  MERTRN(ch_, CFStr("CLASS = 1"), type, h);
  EXPECT_EQ(type, 2);
  MERCLE(h);
  MERTRN(ch_, CFStr("NAME"), type, h);
  EXPECT_EQ(type, 3);
  MERCLE(h);
  MessageCapture cap;
  MERTRN(-1, CFStr("CLASS"), type, h);
  EXPECT_EQ(h, -2) << "no table for items";
}
