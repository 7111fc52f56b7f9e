#include "voklib/selection_queries.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/lookup_tables.hpp"
#include "voklib/selection_state.hpp"
#include "vmbase/text.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

std::string upper(std::string_view s) { return vm::base::upper(s); }

constexpr const char* kData = R"(
workspace ws
coverage ws/rt precision=single
  tic 1 0 0
  table sec hwy
table ws!CODES
  item CODE I 4 4 -1
  item NAME C 12 12 -1
  rec CODE=3 NAME="three"
  rec CODE=7 NAME="seven"
  rec CODE=3 NAME="again"
  rec CODE=9 NAME="42"
)";

struct Set {
  std::string cover;
  int cls, count, largest;
  std::string subclass;
  int context;
  std::vector<std::uint32_t> bits;
};

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws.ok()) << ws.error();
    vok::SELINI();
    cover = upper(vm::base::aname(ws / "ws/rt", 0));
    table = upper(vm::base::aname(ws / "ws", 0)) + "!VOK!CODES";
  }
  void TearDown() override {
    int st = 0;
    if (vok::selcmn.temp_channel > 0) vm::VCLOSE(vok::selcmn.temp_channel, st);
    vok::SELINI();
  }
  // Writes the temporary selection file; a set without a cover is left
  // out (its records are never written).
  void write(const std::vector<Set>& sets) {
    int ch = 0, st = 0;
    vm::VCREAT(vm::CFStr(ws / "sel.tmp"), 1, 0, 0, 0, 0, ch, st);
    ASSERT_EQ(st, 0);
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const Set& s = sets[i];
      const int base = 3 * static_cast<int>(i) + 1;
      if (s.cover.empty()) continue;
      std::array<std::int32_t, 40> h{};
      char* c = reinterpret_cast<char*>(h.data());
      std::memset(c, ' ', 128);
      std::memcpy(c, s.cover.data(), s.cover.size());
      h[32] = s.cls;
      h[33] = s.count;
      h[34] = s.largest;
      std::memset(c + 140, ' ', 16);
      std::memcpy(c + 140, s.subclass.data(), s.subclass.size());
      h[39] = s.context;
      vm::VWRITR(ch, base, h.data(), 40, st);
      vm::VWRITR(ch, base + 1, s.bits.data(), static_cast<int>(s.bits.size()), st);
      vm::VWRITR(ch, base + 2, h.data(), 1, st);
    }
    vok::selcmn.temp_channel = ch;
    vok::selcmn.saved_count = static_cast<int>(sets.size());
  }
  vmfix::TempWorkspace ws{kData};
  std::string cover, table;
};

TEST_F(Selection, ValuesOfTheState) {
  const int expected[] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
  for (int code = 1; code <= 9; ++code) EXPECT_EQ(vok::VALSEL(code), expected[code - 1]) << code;
  EXPECT_EQ(vok::SELOPT(4), 4);
  EXPECT_EQ(vok::VALSEL(4), 4);
  vok::selcmn.subclass.fill(' ');
  std::memcpy(vok::selcmn.subclass.data(), "HWY", 3);
  int value = -1;
  char text[128];
  vok::VALSEL2(10, value, text);
  EXPECT_EQ(vm::CFStr(text).trimmed(), "HWY");
  EXPECT_EQ(value, 0);
  vok::VALSEL2(4, value, text);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(vm::CFStr(text).trimmed(), "");
  char c[129];
  vok::valsel2C(10, &value, c);
  EXPECT_STREQ(c, "HWY");
  ExitTrap trap;
  for (int code : {0, 10, 14}) {
    MessageCapture cap;
    EXPECT_THROW(vok::VALSEL(code), ProcessExit);
    EXPECT_TRUE(cap.contains("Illegal option code: " + std::to_string(code))) << cap.text();
  }
  MessageCapture cap;
  EXPECT_THROW(vok::VALSEL2(14, value, text), ProcessExit);
  EXPECT_TRUE(cap.contains("Illegal option code: 14"));
}

TEST_F(Selection, SavedSetsByClassSubclassAndContext) {
  write({{cover, 7, 3, 10, "HWY", 0, {0x5}},
         {cover, 7, 4, 11, "BUS", 0, {0x6}},
         {},  // never written: skipped
         {cover, 5, 5, 12, "JUNK", 2, {0x7}},
         {table, 0, 6, 13, "", 0, {0x9}}});
  const struct {
    std::string cover;
    int cls;
    const char* subclass;
    int context, found, count, index;
  } cases[] = {
      {ws / "ws/rt", 7, "hwy", 0, 1, 3, 1},
      {ws / "ws/rt", 7, "BUS", 0, 1, 4, 2},
      {ws / "ws/rt", 7, "RAIL", 0, 0, 0, 1},  // round over: back before the start
      {ws / "ws/rt", 5, "", 2, 1, 5, 4},      // class 5 has no subclass
      {ws / "ws/rt", 5, "", 0, 0, 0, 3},
      {ws / "ws!CODES", 0, "", 0, 1, 6, 5},
      // Class -1 also finds a feature class's set by its attribute table.
      {ws / "ws!RT.SECHWY", -1, "", 0, 1, 3, 1},
  };
  for (const auto& c : cases) {
    int count = 0, largest = 0, found = 0;
    vok::selcmn.saved_index = 0;  // below 1: the round starts at set 1
    vok::SELSEK(vm::CFStr(c.cover), c.cls, vm::CFStr(std::string_view(c.subclass)), c.context, count, largest, found);
    EXPECT_EQ(found, c.found) << c.cover << " " << c.cls << " " << c.subclass;
    if (found) {
      EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(vok::selcmn.saved_index, c.found ? c.index : 5) << c.cover << " " << c.cls;
  }
  // The round starts at the saved index: set 2 before set 1's twin below.
  vok::selcmn.saved_index = 2;
  int count = 0, largest = 0, found = 0;
  vok::SELSEK(vm::CFStr(ws / "ws/rt"), 7, "HWY", 0, count, largest, found);
  EXPECT_EQ(vok::selcmn.saved_index, 1);
  vok::selcmn.saved_index = 4;
  vok::SELOPT(2);
  vok::SELDSC(vm::CFStr(ws / "ws/rt"), 5, "", count, largest, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(largest, 12);
  EXPECT_EQ(vok::selcmn.saved_index, 4);
  vok::SELOPT(0);
  vok::SELDSC(vm::CFStr(ws / "ws/rt"), 7, "RAIL", count, largest, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(vok::selcmn.saved_index, 4);
  // The saved set of a table as a bit map.
  int map = 0;
  vok::SELGIB("CODES", vm::CFStr(ws / "ws"), "VOK", map);
  ASSERT_NE(map, 0);
  EXPECT_EQ(vm::BITGET(1, map), 1);
  EXPECT_EQ(vm::BITGET(2, map), 0);
  EXPECT_EQ(vm::BITGET(4, map), 1);
  vm::BITCLS(map);
  vok::SELGIB("NONE", vm::CFStr(ws / "ws"), "VOK", map);
  EXPECT_EQ(map, 0);
  EXPECT_EQ(vok::selcmn.saved_index, 4);
  // The table of the current set: a copy of the current set (none is kept
  // here, so an empty map), whatever the saved sets hold.
  vok::selcmn.cover.fill(' ');
  std::memcpy(vok::selcmn.cover.data(), table.data(), table.size());
  vok::selcmn.cls = 0;
  vok::SELGIB("CODES", vm::CFStr(ws / "ws"), "VOK", map);
  ASSERT_NE(map, 0);
  EXPECT_EQ(vm::BITGET(1, map), 0);
  vm::BITCLS(map);
}

TEST_F(Selection, ADamagedHeaderEndsTheRun) {
  int ch = 0, st = 0;
  vm::VCREAT(vm::CFStr(ws / "bad.tmp"), 1, 0, 0, 0, 0, ch, st);
  const std::int32_t few[3] = {1, 2, 3};
  vm::VWRITR(ch, 1, few, 3, st);
  vok::selcmn.temp_channel = ch;
  vok::selcmn.saved_count = 1;
  MessageCapture cap;
  ExitTrap trap;
  int count = 0, largest = 0, found = 9;
  EXPECT_THROW(vok::SELSEK(vm::CFStr(ws / "ws/rt"), 7, "HWY", 0, count, largest, found), ProcessExit);
  EXPECT_TRUE(cap.contains("Error in reading selection file. (SELSEK) !")) << cap.text();
  EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
}

TEST_F(Selection, SegmentsAgainstABox) {
  const double box[4] = {0, 0, 10, 10};
  const struct {
    double a[2], b[2];
    int result;
  } cases[] = {
      {{1, 1}, {20, 20}, 1},    // an end inside
      {{-5, 5}, {15, 5}, 1},    // through
      {{-5, -5}, {-1, 20}, 0},  // beside
      {{-5, 8}, {8, 20}, 0},    // past the corner
      {{-4, 6}, {6, 14}, 1},    // across the corner
      {{11, 0}, {20, -5}, 0},
  };
  for (const auto& c : cases) {
    int r = -1;
    vok::SELSEG(c.a, c.b, box, r);
    EXPECT_EQ(r, c.result) << c.a[0] << "," << c.a[1] << " " << c.b[0] << "," << c.b[1];
  }
}

TEST_F(Selection, LookupTables) {
  const std::string codes = ws / "ws!CODES";
  for (const bool indexed : {false, true}) {
    if (indexed) {
      int ch = 0, nrec = 0, reclen = 0, st = 0, def[4] = {};
      vm::MEROPN("CODES", vm::CFStr(ws / "ws"), "VOK", 2, ch, nrec, reclen);
      vm::INXITM("CODE", ch, def, st);
      vm::MERCLS(ch);
      ASSERT_EQ(st, 0);
    }
    int chan = 0, st = 0;
    vok::OPNTBL(chan, vm::CFStr(codes), "code", "name", st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(vok::MERTBL(chan, 5), indexed ? 1 : 0);
    EXPECT_EQ(vok::MERTBL(chan, 1), 4);
    EXPECT_EQ(vok::MERTBL(chan, 4), vm::feat::kChar);
    double v = 0;
    char text[320];
    int rec = 0;
    vok::SEATBL(chan, 3, "3", v, text, rec, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(rec, 1);  // the first of two
    EXPECT_EQ(vm::CFStr(text).trimmed(), "three");
    vok::SEATBL(chan, 9, "9", v, text, rec, st);
    EXPECT_EQ(v, 42);  // a character value that holds a number
    MessageCapture cap;
    vok::SEATBL(chan, 5, "5", v, text, rec, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(cap.contains("No match found in search (SEATBL)."));
    double v1 = 0;
    char t1[320];
    vok::GETTBL(chan, 2, v1, t1, v, text, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(v1, 7);
    EXPECT_EQ(vm::CFStr(text).trimmed(), "seven");
    vok::GETTBL(chan, 9, v1, t1, v, text, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(cap.contains("Unable to read table (GETTBL)."));
    EXPECT_EQ(vok::MERTBL(chan, 6), -1);
    EXPECT_TRUE(cap.contains("Invalid information request (MERTBL)."));
    vok::CLSTBL(chan);
  }
  // Searched by a character key.
  int chan = 0, st = 0;
  vok::OPNTBL(chan, vm::CFStr(codes), "NAME", "CODE", st);
  double v = 0;
  char text[320];
  int rec = 0;
  vok::SEATBL(chan, 0, "again", v, text, rec, st);
  EXPECT_EQ(rec, 3);
  EXPECT_EQ(v, 3);
  vok::CLSTBL(chan);
  std::vector<int> open;
  for (int i = 0; i < 10; ++i) {
    vok::OPNTBL(chan, vm::CFStr(codes), "CODE", "NAME", st);
    ASSERT_EQ(st, 0);
    open.push_back(chan);
  }
  MessageCapture cap;
  vok::OPNTBL(chan, vm::CFStr(codes), "CODE", "NAME", st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("No more channels available (OPNTBL)."));
  for (int c : open) vok::CLSTBL(c);
}

// Only an ordinary item with an index (MEREXI 101) is searched through the
// index; a redefined item that has one (102) is searched record by record.
TEST_F(Selection, AnIndexedRedefinedKeyIsSearchedInOrder) {
  {
    int ch = 0, nrec = 0, reclen = 0, st = 0, def[4] = {};
    vm::MEROPN("CODES", vm::CFStr(ws / "ws"), "VOK", 2, ch, nrec, reclen);
    ASSERT_EQ(vm::MERADI(ch, 1, "RCODE", "", "", vm::feat::kInt, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0), 0);
    vm::INXITM("RCODE", ch, def, st);
    ASSERT_EQ(st, 0);
    int ans = 0;
    vm::MEREXI(ch, "RCODE", def, ans);
    ASSERT_EQ(ans, 102);
    vm::MERCLS(ch);
  }
  int chan = 0, st = 0;
  vok::OPNTBL(chan, vm::CFStr(ws / "ws!CODES"), "RCODE", "NAME", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vok::MERTBL(chan, 5), 0);
  double v = 0;
  char text[320];
  int rec = 0;
  vok::SEATBL(chan, 7, "7", v, text, rec, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, 2);
  EXPECT_EQ(vm::CFStr(text).trimmed(), "seven");
  vok::CLSTBL(chan);
}

}  // namespace
