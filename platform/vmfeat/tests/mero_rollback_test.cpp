// Deletions rolled back (open mode 12) and the key searches of tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

using namespace vm;

namespace {

// N is 3 in both records 1 and 3, so a search for 3 shows which duplicate is answered; no record
// has N=5 or NAME "e", which serve as misses.
constexpr const char* kTable = R"(
workspace ws
table ws!T
  item NAME C 8 8 -1
  item N I 4 4 -1
  rec NAME="a" N=3
  rec NAME="b" N=1
  rec NAME="c" N=3
  rec NAME="d" N=2
)";

// The channel closes at the end of the scope, and for mode 12 that close makes pending deletions
// final. The tests put it in inner blocks so that it has closed before live() opens the table
// again.
struct Open {
  int ch = 0, n = 0, L = 0;
  Open(const std::string& ws, int mode) { MEROPN("T", CFStr(ws), "VOK", mode, ch, n, L); }
  ~Open() {
    if (ch > 0) MERCLS(ch);
  }
};

int live(const std::string& ws) {
  Open t(ws, 1);
  std::vector<char> rec(static_cast<std::size_t>(t.L));
  int n = 0, st = 0;
  // A deleted record keeps its number, so t.n still counts it; only the status of MERGET tells it
  // from a live one.
  for (int r = 1; r <= t.n; ++r) {
    MERGET(t.ch, r, rec.data(), st);
    n += st == 0 ? 1 : 0;
  }
  return n;
}

TEST(MeroRollback, DeletionsOfModeTwelveRollBack) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  int st = 0;
  {
    Open t(ws, 12);
    ASSERT_GT(t.ch, 0);
    MERDEL(t.ch, 1, st);
    EXPECT_EQ(st, 0);
    MERDEL(t.ch, 3, st);
    std::vector<char> rec(static_cast<std::size_t>(t.L), ' ');
    MERPUT(t.ch, 2, rec.data(), st);
    EXPECT_NE(st, 0);  // mode 12 only deletes
    MERRBK(t.ch, st);
    EXPECT_EQ(st, 0);
    MERGET(t.ch, 1, rec.data(), st);
    EXPECT_EQ(st, 0);
  }
  // Both deletions are undone, and the close after the rollback does not apply them again.
  EXPECT_EQ(live(ws), 4);
  {
    Open t(ws, 12);
    MERDEL(t.ch, 2, st);
  }
  EXPECT_EQ(live(ws), 3);  // kept at close
  Open t(ws, 2);
  MERRBK(t.ch, st);
  EXPECT_EQ(st, -1);  // only mode 12 rolls back
}

TEST(MeroSearch, LinearAndIndexedSearchesAgree) {
  vmfix::TempWorkspace w(kTable);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  // The definitions are filled on one channel and used on a later one. Only N gets an index, so
  // MERSIX is tried on an item with an index and on one without.
  int n[4] = {}, name[4] = {}, ans = 0, st = 0;
  {
    Open t(ws, 2);
    INXITM("N", t.ch, n, st);
    ASSERT_EQ(st, 0);
    MEREXI(t.ch, "NAME", name, ans);
  }
  const struct {
    const int (*def)[4];
    double value;
    const char* text;
    int found, recno;
  } cases[] = {{&n, 3, "", 1, 1}, {&n, 2, "", 1, 4}, {&n, 5, "", 0, 0}, {&name, 0, "c", 1, 3}, {&name, 0, "e", 0, 0}};
  Open t(ws, 12);
  for (const auto& c : cases) {
    const int(&d)[4] = *c.def;
    int f = -1, r = -1;
    MERLIN(t.ch, d, 1, c.value, CFStr(std::string_view(c.text)), f, r);
    // The lowest matching record is answered: 3 gives record 1, not 3. A miss gives 0 for both
    // results.
    EXPECT_EQ(std::make_pair(f, r), std::make_pair(c.found, c.recno)) << c.value << c.text;
    MERSIX(t.ch, d, c.value, CFStr(std::string_view(c.text)), f, r);
    EXPECT_EQ(std::make_pair(f, r), std::make_pair(c.found, c.recno)) << c.value << c.text;
  }
  int f = 0, r = 0;
  MERLIN(t.ch, n, 2, 3, "", f, r);
  EXPECT_EQ(r, 3);  // from record 2 on
  // A deleted record is no match, also when the index names it.
  MERDEL(t.ch, 1, st);
  MERSIX(t.ch, n, 3, "", f, r);
  EXPECT_EQ(r, 3);
  MERLIN(t.ch, n, 1, 3, "", f, r);
  EXPECT_EQ(r, 3);
  MERRBK(t.ch, st);
}

}  // namespace
