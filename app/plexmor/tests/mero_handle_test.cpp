// The MERO table handle: opening a table with its items, its failures,
// creating an empty table, the item list operations and the listing.
#include "mero_handle.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using vm::base::testing::MessageCapture;

std::string listing(const plx::mero_table_rec& h) {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  plx::dump_mero_handle(f, h);
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

TEST(MeroHandle, OpensATableWithItsItems) {
  vmfix::TempWorkspace ws(R"(workspace ws
table ws!T
  item ABCDEFGHIJKLMNOP C 12 12 -1
  item VALUE F 8 24 3
  item PART C 4 4 -1 at=1
  rec ABCDEFGHIJKLMNOP="a" VALUE=1
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::open_mero(h, ws / "ws!T"), 0);
  EXPECT_GT(h.channel, 0u);
  EXPECT_EQ(h.name, "T");
  EXPECT_EQ(h.external, 0);
  EXPECT_EQ(h.record.size(), 20u + 5u);
  ASSERT_TRUE(h.items);
  EXPECT_EQ(h.items->item_count, 2);
  EXPECT_EQ(h.items->total_count, 3);
  EXPECT_EQ(h.items->defs[0].name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(h.items->defs[1].start_position, 13);
  EXPECT_EQ(h.items->defs[1].decimals, 3);
  EXPECT_EQ(h.items->defs[1].output_width, 24);
  EXPECT_EQ(h.items->defs[2].width, 4);
  EXPECT_TRUE(h.vpf_definition.empty());
  EXPECT_EQ(listing(h), "\n    MERO table name:\t < T >  \n    MERO  directory:\t < " + ws / "ws" +
                            " >\n    Number of items:\t < 2 >\n    Redefine  items:\t < 1 >\n    Item Definitions:\n"
                            "\nCOLUMN   ITEM NAME        WIDTH OUTPUT  TYPE N.DEC  "
                            "\n------ ----------------   ----- ------  ---- -----  "
                            "\n    1  ABCDEFGHIJKLMNOP      12    12     C     - "
                            "\n   13  VALUE                  8    24     F     3 "
                            "\n     **  redefined items  **"
                            "\n    1  PART                   4     4     C     - "
                            "\n------ ----------------   ----- ------  ---- -----  \n");
  vm::merclsC(static_cast<int>(h.channel));
  EXPECT_EQ(plx::free_mero_handle(&h), 0);
  EXPECT_FALSE(h.items);
  EXPECT_EQ(plx::free_mero_handle(nullptr), 0);
}

TEST(MeroHandle, ExternalTablesAndFailures) {
  vmfix::TempWorkspace ws(R"(workspace ws
coverage ws/roads precision=single
  bnd 0 0 1 1
  table pat
    rec AREA=1
table ws!NOITEMS
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::open_mero(h, ws / "ws/roads.pat"), 0);
  EXPECT_EQ(h.external, 1);
  EXPECT_NE(listing(h).find("< ROADS.PAT >  File External"), std::string::npos);
  vm::merclsC(static_cast<int>(h.channel));
  struct Case {
    std::string path;
    int status;
    const char* message;
  } cases[] = {
      {ws / "ws!NOSUCH", -1, " Bad mero table exist code for NOSUCH."},
      {ws / "nows!T", -1, " Bad mero table exist code for T."},
      {ws / "ws!NOITEMS", -5, " open_mero: error getting list from mero file NOITEMS."},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    plx::mero_table_rec f;
    EXPECT_EQ(plx::open_mero(f, c.path), c.status) << c.path;
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    EXPECT_EQ(f.channel, 0u);
    EXPECT_EQ(plx::free_mero_handle(&f), 0);
  }
}

TEST(MeroHandle, CreatesEmptyTablesAndGrowsItemLists) {
  vmfix::TempWorkspace ws("workspace ws\ntable ws!HAVE\n  item A C 1 1 -1\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::define_mero_table(ws / "ws!NEW", h), 0);
  EXPECT_EQ(h.name, "NEW");
  EXPECT_GT(h.channel, 0u);
  vm::merclsC(static_cast<int>(h.channel));
  MessageCapture cap;
  plx::mero_table_rec again;
  EXPECT_EQ(plx::define_mero_table(ws / "ws!HAVE", again), -1);
  EXPECT_TRUE(cap.contains("MERO file <HAVE> already exists or Directory not found"));

  plx::mero_item_list list;
  const int32_t v1[5] = {1, 4, 5, -1, 12}, v2[5] = {5, 8, 6, 3, 24};
  plx::append_mero_item(list, "A", v1);
  plx::append_mero_item(list, "B", v2);
  EXPECT_EQ(list.item_count, 2);
  EXPECT_EQ(list.total_count, 2);
  EXPECT_EQ(list.defs[1].name, "B");
  EXPECT_EQ(list.defs[1].start_position, 5);
  EXPECT_EQ(plx::format_mero_item(list.defs[1]), "    5  B                      8    24     F     3 ");
  std::vector<plx::mero_item_def> arr;
  plx::store_mero_item(0, 2, arr, "C", v1);
  EXPECT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[0].name, "C");
}

// The item records are read a block at a time: a list read after the
// channel added an item holds it, read as the item file is now.
TEST(MeroHandle, ItemsReadAfterTheChannelAddedOne) {
  vmfix::TempWorkspace ws("workspace ws\ntable ws!T\n  item A C 1 1 -1\n  item B I 4 4 -1\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  int ch = 0, n = 0, len = 0;
  vm::MEROPN(vm::CFStr("T"), vm::CFStr(ws / "ws"), vm::CFStr("VOK"), 2, ch, n, len);
  ASSERT_GT(ch, 0);
  auto names = [&] {
    std::vector<std::string> out;
    const auto list = plx::read_mero_items(static_cast<uint32_t>(ch));
    if (list)
      for (const plx::mero_item_def& d : list->defs) out.push_back(d.name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(vm::MERADI(ch, 0, vm::CFStr("NEWITEM"), vm::CFStr(""), vm::CFStr(""), 4, 4, 2, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "NEWITEM"}));
  ASSERT_EQ(vm::MERADI(ch, 1, vm::CFStr("PRE"), vm::CFStr(""), vm::CFStr(""), 2, 1, 1, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "NEWITEM", "PRE"}));
  vm::merclsC(ch);
}

}  // namespace
