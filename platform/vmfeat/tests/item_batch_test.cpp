// Items of a table defined in one step: what the channel sees at once, what
// reaches the disk and when, and what a crash part way leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;
using namespace vm;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kWorkspace = R"(
workspace ws
table ws!T
  item NAME C 8 8 -1
  rec NAME="a"
  rec NAME="b"
)";

int add(int ch, const char* name, int type, int width, int pos = 0) {
  return MERADI(ch, pos, CFStr(std::string_view(name)), CFStr(""), CFStr(""), type, width, width, -1, 0, 0, 0, 0, 0, 0,
                0);
}

// The item names of a table as a fresh channel reads them from disk, or
// "<ch>" when it does not open.
std::string items_on_disk(const std::string& ws, const char* table) {
  int ch = 0, n = 0, L = 0;
  MEROPN(CFStr(std::string_view(table)), CFStr(ws), CFStr(""), 1, ch, n, L);
  if (ch < 1) return "<" + std::to_string(ch) + ">";
  std::string names;
  for (const feat::ItemDef& d : feat::table_items(ch)) names += (names.empty() ? "" : ",") + d.name;
  names += " L=" + std::to_string(L) + " n=" + std::to_string(n);
  MERCLS(ch);
  return names;
}

std::string item_file(const std::string& ws, const char* table) {
  for (const feat::DirEntry& e : feat::list_tables(fs::path(ws) / "mero", "VOK", table))
    if (e.name == table) return testkit::slurp(feat::table_file(fs::path(ws) / "mero", "vok", e.number, "nit"));
  return "<none>";
}

}  // namespace

// Items added within a batch: the channel knows them at once, the disk only
// when the batch ends, and then all of them in their order and places.
TEST(ItemBatch, ItemsReachTheDiskTogetherWhenTheBatchEnds) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  int ch = 0;
  ASSERT_EQ(MERDEF(CFStr("NEW"), CFStr(ws), CFStr(""), 0, ch), 0);
  const std::string before = item_file(ws, "NEW");
  {
    feat::ItemBatch batch(ch);
    ASSERT_EQ(add(ch, "ID", feat::kBin, 4), 0);
    ASSERT_EQ(add(ch, "CODE", feat::kChar, 5), 0);
    ASSERT_EQ(add(ch, "C1", feat::kChar, 1, 5), 0);  // redefined: the first letter of CODE
    {
      MessageCapture refused;
      EXPECT_EQ(add(ch, "ID", feat::kInt, 3), -1) << "a name the batch already has";
    }
    int def[4] = {}, ans = 0;
    MEREXI(ch, CFStr("CODE"), def, ans);
    EXPECT_EQ(ans, 1);
    EXPECT_EQ(def[0], 5);
    MEREXI(ch, CFStr("C1"), def, ans);
    EXPECT_EQ(ans, 2);
    EXPECT_EQ(MERINF(ch, 2), 9);
    EXPECT_EQ(MERINF(ch, 4), 2);
    EXPECT_EQ(item_file(ws, "NEW"), before) << "nothing written while the batch lives";
  }
  EXPECT_EQ(items_on_disk(ws, "NEW"), "ID,CODE,C1 L=9 n=0");
  // Without a batch each item is written as it comes (ordinary items
  // before the redefined ones).
  ASSERT_EQ(add(ch, "MORE", feat::kInt, 4), 0);
  EXPECT_EQ(items_on_disk(ws, "NEW"), "ID,CODE,MORE,C1 L=13 n=0");
  MERCLS(ch);
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

// Whatever could depend on the items on disk writes them first: a record
// put, another channel opening the table, closing it, renaming a table.
TEST(ItemBatch, PendingItemsAreWrittenBeforeAnythingReliesOnThem) {
  struct Case {
    const char* what;
    void (*step)(int ch, const std::string& ws);
    const char* table;  // the name to read back
    const char* want;
  };
  const Case cases[] = {
      {"a record put",
       [](int ch, const std::string&) {
         std::vector<char> rec(static_cast<std::size_t>(MERINF(ch, 2)));
         MERIBF(ch, rec.data(), MERINF(ch, 2));
         int st = 0;
         MERPUT(ch, 1, rec.data(), st);
         ASSERT_EQ(st, 0);
       },
       "NEW", "ID,CODE L=9 n=1"},
      {"another channel opens it",
       [](int, const std::string& ws) {
         int other = 0, n = 0, L = 0;
         MEROPN(CFStr("NEW"), CFStr(ws), CFStr(""), 1, other, n, L);
         ASSERT_GT(other, 0);
         EXPECT_EQ(L, 9);
         MERCLS(other);
       },
       "NEW", "ID,CODE L=9 n=0"},
      {"the table closed", [](int ch, const std::string&) { MERCLS(ch); }, "NEW", "ID,CODE L=9 n=0"},
      {"a table renamed",
       [](int, const std::string& ws) {
         int st = 0;
         MERRNF(CFStr("NEW"), CFStr("RENAMED"), CFStr(ws), CFStr(""), st);
         ASSERT_EQ(st, 0);
       },
       "RENAMED", "ID,CODE L=9 n=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmfix::TempWorkspace w(kWorkspace);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    int ch = 0;
    ASSERT_EQ(MERDEF(CFStr("NEW"), CFStr(ws), CFStr(""), 0, ch), 0);
    {
      feat::ItemBatch batch(ch);
      ASSERT_EQ(add(ch, "ID", feat::kBin, 4), 0);
      ASSERT_EQ(add(ch, "CODE", feat::kChar, 5), 0);
      c.step(ch, ws);
      // On disk at once (read without a channel, which would write them).
      EXPECT_EQ(item_file(ws, c.table).size(), 2u * feat::kItemRecord) << "before the batch ends";
      EXPECT_EQ(items_on_disk(ws, c.table), c.want) << "before the batch ends";
      // A channel closed in the batch may be taken by another table at once;
      // the batch's end leaves that one alone.
      int other = 0;
      ASSERT_EQ(MERDEF(CFStr("OTHER"), CFStr(ws), CFStr(""), 0, other), 0);
      ASSERT_EQ(add(other, "X", feat::kInt, 2), 0);
      MERCLS(other);
    }
    EXPECT_EQ(items_on_disk(ws, c.table), c.want);
    EXPECT_EQ(items_on_disk(ws, "OTHER"), "X L=2 n=0");
    MERCLS(ch);
    std::string report;
    EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
  }
}

// A table with records: an item that makes the records longer rewrites them
// as without a batch, and takes the items the batch kept back with it.
TEST(ItemBatch, ATableWithRecordsIsRewrittenWithEveryItem) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  int ch = 0, n = 0, L = 0;
  MEROPN(CFStr("T"), CFStr(ws), CFStr(""), 2, ch, n, L);
  ASSERT_GT(ch, 0);
  {
    feat::ItemBatch batch(ch);
    ASSERT_EQ(add(ch, "N1", feat::kChar, 1, 1), 0);  // redefined, kept back
    ASSERT_EQ(add(ch, "W", feat::kInt, 4), 0);       // the records grow
    EXPECT_EQ(items_on_disk(ws, "T"), "NAME,W,N1 L=12 n=2");
  }
  char rec[12];
  int st = 0;
  MERGET(ch, 2, rec, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec[0], 'b');
  MERCLS(ch);
  std::string report;
  EXPECT_TRUE(vmfix::check(w.path(), report)) << report;
}

// The batch's one write is a commit of the item file and one of the
// directory; a crash at any phase of either leaves the table as it was
// before the batch (no items) or with every item of it, never a part.
TEST(ItemBatch, AnInterruptedWriteLeavesNoItemsOrAllOfThem) {
  for (int commit = 0; commit < 2; ++commit) {
    for (int phase = 1; phase <= 3; ++phase) {
      SCOPED_TRACE("commit " + std::to_string(commit) + " phase " + std::to_string(phase));
      vmfix::TempWorkspace w(kWorkspace);
      ASSERT_TRUE(w.ok()) << w.error();
      const std::string ws = w / "ws";
      int ch = 0;
      ASSERT_EQ(MERDEF(CFStr("NEW"), CFStr(ws), CFStr(""), 0, ch), 0);
      vm::base::testing::set_commit_fault(phase, commit);
      {
        MessageCapture quiet;
        feat::ItemBatch batch(ch);
        for (const char* name : {"A", "B", "C", "D"}) add(ch, name, feat::kInt, 3);
      }
      EXPECT_TRUE(vm::base::testing::commit_fault_struck());
      vm::base::testing::set_commit_fault(0);
      // What the disk holds at the crash (the process would write nothing
      // more), read from a copy while the channel still keeps the items.
      const std::string crashed = w / "crashed";
      fs::copy(ws, crashed, fs::copy_options::recursive);
      const std::string got = items_on_disk(crashed, "NEW");
      EXPECT_TRUE(got == " L=0 n=0" || got == "A,B,C,D L=12 n=0") << got;
      MERCLS(ch);
    }
  }
}
