// Sorted item indexes, the one lookup of an expression, and selection by key.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "vmbase/bitmap.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmfix/vmfix.hpp"

using namespace vm;

namespace {

constexpr const char* kTables = R"(
workspace ws
table ws!T
  item NAME C 8 8 -1
  item N I 4 4 -1
  rec NAME="pear" N=3
  rec NAME="apple" N=1
  rec NAME="fig" N=2
  rec NAME="apple" N=5
  rec NAME="kiwi" N=2
table ws!K
  item FRUIT C 10 10 -1
  item CODE I 4 4 -1
  rec FRUIT="fig" CODE=5
  rec FRUIT="apple" CODE=9
  rec FRUIT="plum" CODE=3
)";

struct Table {
  int ch = 0, n = 0, L = 0;
  Table(const std::string& ws, std::string_view name) { MEROPN(CFStr(name), CFStr(ws), CFStr("VOK"), 2, ch, n, L); }
  ~Table() {
    if (ch > 0) MERCLS(ch);
  }
};

// The index file of an item, built from the table.
std::string build_index(const Table& t, const char* item) {
  int def[4] = {}, st = 0;
  INXITM(CFStr(std::string_view(item)), t.ch, def, st);
  EXPECT_EQ(st, 0);
  char name[512];
  MERCNM(t.ch, MERORD(t.ch, CFStr(std::string_view(item))), FStr(name), st);
  EXPECT_EQ(st, 0);
  return FStr(name).str();
}

struct Found {
  std::vector<int> records;
  std::vector<std::string> texts;
};

Found walk(int ch, double value, std::string_view text, int op) {
  int st = 0;
  MTSEEK(ch, value, CFStr(text), op, st);
  Found f;
  for (int guard = 0; guard < 100; ++guard) {
    double v = 0;
    char t[320];
    int r = 0;
    MTNEXT(ch, v, FStr(t), r, st);
    if (st != 1) break;
    f.records.push_back(r);
    f.texts.push_back(FStr(t).str());
  }
  return f;
}

std::vector<int> bits(int map) {
  std::vector<int> out;
  for (int f = 0; BITNXT(f + 1, f, map) != 0 && f < 1000;) out.push_back(f);
  return out;
}

}  // namespace

TEST(SortedIndex, SeeksAndMapsByEveryOperator) {
  vmfix::TempWorkspace w(kTables);
  ASSERT_TRUE(w.ok()) << w.error();
  Table t(w / "ws", "T");
  ASSERT_GT(t.ch, 0);
  const std::string texts = build_index(t, "NAME"), numbers = build_index(t, "N");
  const struct {
    bool text;
    double value;
    const char* key;
    int op;
    std::vector<int> records;  // in index order
  } cases[] = {
      {true, 0, "apple", 1, {2, 4}},  {true, 0, "apple", 2, {3, 5, 1}}, {true, 0, "fig", 3, {3, 5, 1}},
      {true, 0, "fig", 4, {2, 4, 3}}, {true, 0, "fig", 5, {2, 4}},      {true, 0, "fig", 6, {5, 1}},
      {true, 0, "grape", 1, {}},      {false, 2, "", 1, {3, 5}},        {false, 2, "", 2, {2, 1, 4}},
      {false, 2, "", 6, {1, 4}},      {false, 2.5, "", 4, {2, 3, 5}},   {false, 9, "", 3, {}},
  };
  for (const auto& c : cases) {
    int ch = 0, st = 0;
    MTOPEN(CFStr(c.text ? texts : numbers), 1, ch, st);
    ASSERT_EQ(st, 0);
    const Found f = walk(ch, c.value, c.key, c.op);
    EXPECT_EQ(f.records, c.records) << c.key << c.value << " op " << c.op;
    int map = 0;
    MTMAP(ch, c.value, CFStr(std::string_view(c.key)), c.op, map, st);
    EXPECT_EQ(st, 0);
    std::vector<int> sorted = c.records;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bits(map), sorted) << c.key << c.value << " op " << c.op;
    BITCLS(map);
    MTCLS(ch);
  }
  int ch = 0, st = 0;
  MTOPEN(CFStr(texts), 1, ch, st);
  MTSEEK(ch, 0, CFStr("fig"), 7, st);
  EXPECT_EQ(st, -2);
  MTSEEK(ch, 0, CFStr("fig"), 1, st);
  EXPECT_EQ(walk(ch, 0, "fig", 1).texts, std::vector<std::string>{"fig"});
  MTCLS(ch);
  MTSEEK(ch, 0, CFStr("fig"), 1, st);
  EXPECT_EQ(st, -1) << "closed";
}

TEST(SortedIndex, WrittenEntriesLastAndDamagedFilesAreRefused) {
  vmfix::TempWorkspace w("workspace ws\n");
  const std::string name = w / "codes.idx";
  int st = 0, ch = 0;
  MTCRE(CFStr(name), feat::kChar, 6, -1, st);
  ASSERT_EQ(st, 0);
  MTOPEN(CFStr(name), 2, ch, st);
  ASSERT_EQ(st, 0);
  for (const auto& [text, rec] : std::vector<std::pair<const char*, int>>{{"delta", 4}, {"alpha", 1}, {"delta", 7}})
    MTADD(ch, 0, CFStr(std::string_view(text)), rec, st);
  MTDEL(ch, 0, CFStr("delta"), 4, st);
  EXPECT_EQ(st, 0);
  MTDEL(ch, 0, CFStr("delta"), 4, st);
  EXPECT_EQ(st, 1) << "gone already";
  MTCLS(ch, st);
  EXPECT_EQ(st, 0);
  MTOPEN(CFStr(name), 1, ch, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(walk(ch, 0, "", 3).records, (std::vector<int>{1, 7}));
  MTADD(ch, 0, CFStr("zulu"), 9, st);
  EXPECT_EQ(st, -1) << "read only";
  MTCLS(ch);
  EXPECT_EQ(mtcreC(name.c_str(), feat::kChar, 0, -1), -2);
  EXPECT_EQ(mtopenC((w / "none.idx").c_str(), 1, &ch), -1);
  // A file that is no index at all.
  testkit::spit(w / "junk.idx", "not an index");
  EXPECT_EQ(mtopenC((w / "junk.idx").c_str(), 1, &ch), -2);
  // Record numbers outside what a bit map holds: refused when opened, so a
  // later MTMAP never ends the run on them.
  for (const int bad : {-5, kBitMapMaxNumber + 1}) {
    const std::string odd = w / "odd.idx";
    MTCRE(CFStr(odd), feat::kChar, 6, -1, st);
    MTOPEN(CFStr(odd), 2, ch, st);
    ASSERT_EQ(st, 0);
    MTADD(ch, 0, CFStr("alpha"), 1, st);
    MTADD(ch, 0, CFStr("beta"), bad, st);
    MTCLS(ch, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(mtopenC(odd.c_str(), 1, &ch), -2) << bad;
  }
}

// The decimals of an index come from its file and go into the format of
// every key made for a seek: a count past any field's width is refused when
// the file is opened, at once and without a large allocation.
TEST(SortedIndex, DecimalsPastAnyFieldAreRefusedAtOnce) {
  vmfix::TempWorkspace w("workspace ws\n");
  int st = 0, ch = 0;
  EXPECT_EQ(mtcreC((w / "wide.idx").c_str(), feat::kNum, 8, 0x7fffffff), -2);
  const std::string name = w / "num.idx";
  MTCRE(CFStr(name), feat::kNum, 8, 2, st);
  ASSERT_EQ(st, 0);
  MTOPEN(CFStr(name), 2, ch, st);
  ASSERT_EQ(st, 0);
  for (const double v : {1.5, 2.25, 3.0}) MTADD(ch, v, CFStr(""), static_cast<int>(v * 4), st);
  MTCLS(ch, st);
  ASSERT_EQ(st, 0);
  const std::string good = testkit::slurp(name);
  // The header's fourth word is the count of decimals.
  ASSERT_GT(good.size(), 28u);
  ASSERT_EQ(good.substr(24, 4), std::string("\0\0\0\2", 4));
  struct Case {
    std::uint32_t dec;
    int status;
  };
  for (const Case c : {Case{2, 0}, Case{320, 0}, Case{321, -2}, Case{0x7fffffff, -2}, Case{0xffffffff, 0}}) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[24 + static_cast<std::size_t>(i)] = static_cast<char>(c.dec >> (24 - 8 * i));
    const std::string odd = w / "odd.idx";
    testkit::spit(odd, bytes);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    const int opened = mtopenC(odd.c_str(), 1, &ch);
    EXPECT_EQ(opened, c.status) << c.dec;
    if (opened == 0) {
      EXPECT_EQ(walk(ch, 2.25, "", 3).records, (std::vector<int>{9, 12})) << c.dec;
      MTCLS(ch);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(took, 0.1) << c.dec;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 10 * 1024) << c.dec << ": kB more at the peak";
  }
}

TEST(ExpressionLookup, OneRelationOfAnItemAndAConstant) {
  vmfix::TempWorkspace w(kTables);
  Table t(w / "ws", "T");
  const struct {
    const char* expr;
    int status;
    const char* item;
    int op;
    double value;
    const char* text;
  } cases[] = {
      {"NAME = 'fig'", 0, "NAME", 1, 0, "fig"},
      {"N <> 2", 0, "N", 2, 2, "2"},
      {"N GE 2", 0, "N", 3, 2, "2"},
      {"3 > N", 0, "N", 5, 3, "3"},
      {"N < -1.5", 0, "N", 5, -1.5, "-1.5"},
      {"2 <= N", 0, "N", 3, 2, "2"},
      {"N = 2 AND NAME = 'fig'", -1, "", 0, 0, ""},
      {"NAME CN 'i'", -1, "", 0, 0, ""},
      {"N = N", -1, "", 0, 0, ""},
  };
  for (const auto& c : cases) {
    int type = 0, h = 0, op = -1, st = 0;
    MERTRN(t.ch, CFStr(std::string_view(c.expr)), type, h);
    ASSERT_GT(h, 0) << c.expr;
    char item[16], text[320];
    double value = 99;
    MERXEX(h, FStr(item), value, FStr(text), op, st);
    MERCLE(h);
    EXPECT_EQ(st, c.status) << c.expr;
    if (st != 0) continue;
    EXPECT_EQ(FStr(item).str(), c.item) << c.expr;
    EXPECT_EQ(op, c.op) << c.expr;
    EXPECT_EQ(value, c.value) << c.expr;
    EXPECT_EQ(FStr(text).str(), c.text) << c.expr;
  }
  int op = 0, st = 0;
  char item[16], text[320];
  double value = 0;
  MERXEX(12345, FStr(item), value, FStr(text), op, st);
  EXPECT_EQ(st, -2);
}

TEST(KeySelection, ModesAgainstTheKeyValues) {
  vmfix::TempWorkspace w(kTables);
  Table t(w / "ws", "T"), k(w / "ws", "K");
  ASSERT_GT(t.ch, 0);
  ASSERT_GT(k.ch, 0);
  const struct {
    const char* item;
    const char* keyitem;
    std::vector<int> keys;  // key subset; empty: every key record
    int mode;
    std::vector<int> before, after;
  } cases[] = {
      // Texts: apple (records 2, 4) and fig (3) are keys; plum matches none.
      {"NAME", "FRUIT", {}, 1, {1}, {1, 2, 3, 4}},
      {"NAME", "FRUIT", {}, 2, {1, 2, 5}, {2}},
      {"NAME", "FRUIT", {}, 4, {1, 2, 3, 4, 5}, {1, 5}},
      {"NAME", "FRUIT", {1}, 1, {}, {3}},  // the fig key alone
      // Numbers: the codes 5, 9, 3 match N of records 1 and 4.
      {"N", "CODE", {}, 1, {}, {1, 4}},
      {"N", "CODE", {3}, 2, {1, 2, 4}, {1}},
      // Mode 3 inverts the set whatever the keys.
      {"N", "CODE", {}, 3, {1, 2}, {3, 4, 5}},
  };
  for (const auto& c : cases) {
    int map = 0, keyset = 0, nsel = -1, st = 0;
    BITCRE(map);
    for (int r : c.before) BITSET(r, 1, map);
    if (!c.keys.empty()) {
      BITCRE(keyset);
      for (int r : c.keys) BITSET(r, 1, keyset);
    }
    MERKEY(t.ch, CFStr(std::string_view(c.item)), k.ch, CFStr(std::string_view(c.keyitem)), keyset, c.mode, t.n, map,
           nsel, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(bits(map), c.after) << c.item << " mode " << c.mode;
    EXPECT_EQ(nsel, static_cast<int>(c.after.size()));
    BITCLS(map);
    if (keyset) BITCLS(keyset);
  }
  int map = 0, nsel = 0, st = 0;
  BITCRE(map);
  MERKEY(t.ch, CFStr("NOPE"), k.ch, CFStr("FRUIT"), 0, 1, t.n, map, nsel, st);
  EXPECT_EQ(st, -1);
  MERKEY(t.ch, CFStr("NAME"), k.ch, CFStr("FRUIT"), 0, 5, t.n, map, nsel, st);
  EXPECT_EQ(st, -2);
  BITCLS(map);
}
