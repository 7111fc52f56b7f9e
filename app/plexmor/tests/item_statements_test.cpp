// Items from VPF columns: the item count, the checks of item definitions,
// COLUMNBECOMES and ADDITEM statements and the conversion map.
#include "item_statements.hpp"

#include <gtest/gtest.h>

#include "mero_fixture.hpp"

#include "vmbase/msg.hpp"

namespace {

using vm::base::testing::MessageCapture;

using merotest::stmt;

vpf::vpf_column_def col(const char* name, char type, int count) {
  vpf::vpf_column_def c;
  c.name = name;
  c.type = type;
  c.count = count;
  return c;
}

vpf::vpf_table_rec table_of(std::vector<vpf::vpf_column_def> cols) {
  vpf::vpf_table_rec t;
  t.header = std::move(cols);
  t.nfields = static_cast<int32_t>(t.header.size());
  return t;
}

TEST(ItemStatements, CountsItemsAndMarksSkippedColumns) {
  vpf::vpf_table_rec t =
      table_of({col("ID", 'I', 1), col("pos", 'C', 3), col("key", 'K', 1), col("when", 'D', 1), col("txt", 'T', -1),
                col("nul", 'X', 1), col("vals", 'F', -1), col("skip", 'S', 1), col("xyz", 'Y', 2)});
  plx::ConvCtrl cc;
  cc.import_statements = {stmt(plx::kIgnore, {"SKIP"}, 0),  // the valid flag is not looked at
                          stmt(plx::kAddItem, {"EXTRA", "C", "4"}), stmt(plx::kAddItem, {"BAD", "C"}, 0)};
  plx::convmap map = plx::init_convmap(t);
  ASSERT_EQ(map.size(), 9u);
  EXPECT_EQ(map[1].column_name, "pos");
  EXPECT_EQ(map[1].item_index, -1);
  int ordinary = 0, redefined = 0;
  ASSERT_EQ(plx::count_mero_items(t, nullptr, &cc, map, ordinary, redefined), 0);
  // 1 + 6 + 3 + 2 + 1 + 0 + 0 + skipped + 6, and one ADDITEM.
  EXPECT_EQ(ordinary, 20);
  EXPECT_EQ(redefined, 0);
  EXPECT_EQ(map[7].skip, 1);
  EXPECT_EQ(map[0].skip, 0);

  // With extra definitions whose first record is no ID, the ID column gives
  // no item; redefined records that are not ignored are counted.
  plx::mero_table_rec extra;
  extra.items = std::make_unique<plx::mero_item_list>();
  extra.items->records.resize(3);
  extra.items->records[0].set_text(plx::item_field::kName, 16, "POS");
  extra.items->records[2].ignore = 1;
  extra.items->item_count = 1;
  extra.items->total_count = 3;
  plx::convmap m2 = plx::init_convmap(t);
  ASSERT_EQ(plx::count_mero_items(t, &extra, nullptr, m2, ordinary, redefined), 0);
  EXPECT_EQ(m2[0].skip, 1);
  EXPECT_EQ(ordinary, 19 - 1 + 1);  // ID and SKIP give nothing, no ADDITEM without control
  EXPECT_EQ(redefined, 1);

  MessageCapture cap;
  vpf::vpf_table_rec bad = table_of({col("a", 'I', 1), col("q", 'Q', 1)});
  plx::convmap m3 = plx::init_convmap(bad);
  EXPECT_EQ(plx::count_mero_items(bad, nullptr, nullptr, m3, ordinary, redefined), -1);
  EXPECT_EQ(ordinary, 1);
  EXPECT_TRUE(cap.contains(" count_mero_items: invalid field type."));
  EXPECT_TRUE(plx::init_convmap(table_of({})).empty());
}

TEST(ItemStatements, ChecksOfItemDefinitions) {
  constexpr int G = plx::kNotGiven;
  struct Case {
    char column;
    int count, type, width, output, decimals;
    int status, want_width, want_output, want_decimals;
    bool changed;
  } cases[] = {
      {'T', -1, 2, 400, G, G, 0, 320, 320, -1, true}, {'T', 10, 2, G, G, G, 0, 10, 10, -1, false},
      {'D', 1, 2, G, G, G, 0, 10, 10, -1, false},     {'I', 1, 2, G, 0, G, 0, 16, 16, -1, true},
      {'F', 1, 6, 6, G, G, 0, 8, 24, 3, true},        {'F', 1, 6, G, G, -1, 0, 4, 12, 3, true},
      {'S', 1, 5, 2, G, G, 0, 2, 6, -1, false},       {'S', 1, 5, 3, G, G, 0, 4, 12, -1, true},
      {'T', 8, 1, 6, 12, 2, 0, 8, 12, -1, true},      {'I', 1, 3, 20, G, G, 0, 16, 16, -1, true},
      {'D', 1, 4, G, G, G, 0, 10, 10, -1, false},     {'K', 1, 1, G, G, G, -1, 0, 0, 0, false},
      {'X', 1, 2, G, G, G, -1, 0, 0, 0, false},       {'I', 1, 7, G, G, G, -1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    int w = c.width, o = c.output, d = c.decimals;
    bool changed = false;
    EXPECT_EQ(plx::chk_itemdef(col("c", c.column, c.count), c.type, w, o, d, changed), c.status)
        << c.column << " to " << c.type;
    if (c.status != 0) {
      EXPECT_TRUE(cap.contains("cannot become item type")) << cap.text();
      continue;
    }
    EXPECT_EQ(w, c.want_width) << c.column << " to " << c.type;
    EXPECT_EQ(o, c.want_output) << c.column << " to " << c.type;
    EXPECT_EQ(d, c.want_decimals) << c.column << " to " << c.type;
    EXPECT_EQ(changed, c.changed) << c.column << " to " << c.type;
  }
}

TEST(ItemStatements, DefaultItemsAndColumnBecomes) {
  struct Case {
    vpf::vpf_column_def c;
    std::vector<std::string> args;  // empty: no statement
    int status;
    const char* name;
    int type, width, output, decimals;
    const char* message;
  } cases[] = {
      {col("pos", 'C', 1), {}, 0, "pos", 6, 4, 12, 3, ""},
      {col("xy", 'B', 1), {}, 0, "xy", 6, 8, 24, 3, ""},
      {col("d", 'D', 1), {}, 0, "d", 1, 8, 10, -1, ""},
      {col("k", 'K', 1), {}, 0, "k", 5, 4, 12, -1, ""},
      {col("s", 'S', 1), {}, 0, "s", 5, 2, 6, -1, ""},
      {col("t", 'T', 12), {}, 0, "t", 2, 12, 12, -1, ""},
      {col("t", 'T', -1), {}, 0, "t", 2, 1, 1, -1, ""},
      {col("f", 'F', -1), {}, -1, "", 0, 0, 0, 0, ""},
      {col("col1", 'T', -1),
       {"COL1", "ITEM1", "C", "400"},
       0,
       "ITEM1",
       2,
       320,
       320,
       -1,
       " Change ColumnBecomes COL1 ITEM1 C 400  ==> C 320 320 -1"},
      {col("col1", 'T', 10), {"COL1", "ITEM1", "C", "400"}, 0, "ITEM1", 2, 10, 10, -1, ""},
      {col("col1", 'I', 1), {"COL1", "ITEM1", "F", "6"}, 0, "ITEM1", 6, 8, 24, 3, " ==> F 8 24 3"},
      {col("col1", 'I', 1), {"col1", "COL1"}, 0, "col1", 5, 4, 12, -1, ""},
      {col("col1", 'I', 1), {"COL1", "NEW"}, 0, "NEW", 5, 4, 12, -1, ""},
      {col("x", 'X', 1), {"X", "ITEM1", "C", "4"}, 0, "x", 0, 0, 0, 0, " Invalid ColumnBecomes x  --  use default."},
      {col("k", 'K', 1), {"K", "ITEM1", "D"}, 0, "k", 5, 4, 12, -1, " Column type <K> cannot become item type <D>"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    plx::ccf_statement s = stmt(plx::kColumnBecomes, c.args);
    std::string name;
    int type = 0, width = 0, output = 0, decimals = 0;
    EXPECT_EQ(plx::edit_itemdef(c.args.empty() ? nullptr : &s, c.c, name, type, width, output, decimals), c.status)
        << c.c.name;
    if (c.status != 0) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(type, c.type) << c.c.name;
    EXPECT_EQ(width, c.width) << c.c.name;
    EXPECT_EQ(output, c.output) << c.c.name;
    EXPECT_EQ(decimals, c.decimals) << c.c.name;
    if (*c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
  }
  plx::ccf_statement invalid = stmt(plx::kColumnBecomes, {"a", "b"}, 0);
  std::string name;
  int t = 0, w = 0, o = 0, d = 0;
  EXPECT_EQ(plx::edit_itemdef(&invalid, col("a", 'I', 1), name, t, w, o, d), -1);
  MessageCapture cap;
  EXPECT_EQ(plx::get_colbecome(col("a", 'I', 1), nullptr, name, t, w, o, d), -1);
  EXPECT_TRUE(cap.contains(" get_colbecome: Null statement pointer."));
  EXPECT_EQ(plx::get_colbecome(col("a", 'I', 1), &invalid, name, t, w, o, d), -1);
  EXPECT_TRUE(cap.contains(" get_colbecome: Invalid COLUMNBECOMES statement."));
  // An unknown column type: the message as the system words it, whatever
  // the letter.
  EXPECT_EQ(plx::edit_itemdef(nullptr, col("a", 'Q', 1), name, t, w, o, d), -1);
  EXPECT_TRUE(cap.contains("  edit_itemdef: invalid field type <%1>.")) << cap.text();
}

TEST(ItemStatements, StatementLookupsOfTheImportSide) {
  plx::ConvCtrl cc;
  cc.import_statements = {stmt(plx::kColumnBecomes, {"a", "x"}, 0), stmt(plx::kColumnBecomes, {"A", "y"}),
                          stmt(plx::kIgnore, {"p", "Q"})};
  plx::ccf_feature_class b;
  b.type = plx::kLineType;
  b.name = "ROADL";
  b.statements = {stmt(plx::kIgnore, {"r"})};
  cc.import_classes.push_back(b);
  const plx::ccf_statement* s = plx::find_columnbecomes(plx::kImportGlobal, "", &cc, "a");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->args[1], "y");
  EXPECT_EQ(plx::find_columnbecomes(plx::kLineType, "roadl", &cc, "a"), nullptr);
  EXPECT_EQ(plx::find_columnbecomes(plx::kImportGlobal, "", nullptr, "a"), nullptr);
  EXPECT_TRUE(plx::is_ignored_column(plx::kImportGlobal, "", &cc, "q"));
  EXPECT_FALSE(plx::is_ignored_column(plx::kImportGlobal, "", &cc, "r"));
  EXPECT_TRUE(plx::is_ignored_column(plx::kLineType, "roadl", &cc, "R"));
  EXPECT_FALSE(plx::is_ignored_column(plx::kImportGlobal, "", nullptr, "q"));
}

TEST(ItemStatements, AddItemStatements) {
  struct Case {
    std::vector<std::string> args;
    int valid, status;
    const char* name;
    int type, width, output, decimals;
    const char* message;
  } cases[] = {
      {{"WHEN", "D", "8"}, 1, 0, "WHEN", 1, 8, 10, -1, ""},
      {{"N", "B", "4"}, 1, 0, "N", 5, 4, 12, -1, ""},
      {{"F", "F", "8", "#", "5"}, 1, 0, "F", 6, 8, 24, 5, ""},
      {{"C", "C", "6", "9"}, 1, 0, "C", 2, 6, 9, -1, ""},
      {{"C", "C", "6"}, 0, -1, "", 0, 0, 0, 0, " get_additem: Invalid ADDITEM statement."},
      {{"C", "C"}, 1, -1, "", 0, 0, 0, 0, " get_additem: AddItem not enough arguments."},
      {{"#", "C", "4"}, 1, -1, "", 0, 0, 0, 0, " get_additem: Invalid argument."},
      {{"C", "C", "#"}, 1, -1, "", 0, 0, 0, 0, " get_additem: Invalid argument."},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    const plx::ccf_statement s = stmt(plx::kAddItem, c.args, c.valid);
    std::string name;
    int type = 0, width = 0, output = 0, decimals = 0;
    EXPECT_EQ(plx::additem_values(&s, name, type, width, output, decimals), c.status) << c.args[0];
    if (*c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
    if (c.status != 0) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(decimals, c.decimals);
  }
  plx::ConvCtrl cc;
  cc.import_statements = {stmt(plx::kAddItem, {"A", "C", "1"}), stmt(plx::kAddItem, {"B", "C", "1"}, 0)};
  EXPECT_EQ(plx::count_additems(plx::kImportGlobal, &cc), 1);
  EXPECT_EQ(plx::count_additems(plx::kLineType, &cc), 0);
  EXPECT_EQ(plx::count_additems(plx::kImportGlobal, nullptr), 0);
}

}  // namespace

namespace {

// A table of more columns than a table holds items is refused before any
// item is made, with one message; one of exactly as many is taken.
TEST(ItemStatements, ColumnsBeyondWhatATableHoldsAreRefusedInOneMessage) {
  struct Case {
    int columns;
    std::size_t map;
  };
  for (const Case c : {Case{vm::feat::kMaxItems, std::size_t{vm::feat::kMaxItems}}, Case{vm::feat::kMaxItems + 1, 0},
                       Case{65536, 0}, Case{262144, 0}}) {
    SCOPED_TRACE(c.columns);
    std::vector<vpf::vpf_column_def> cols(static_cast<std::size_t>(c.columns), col("C", 'I', 1));
    vpf::vpf_table_rec t = table_of(std::move(cols));
    t.name = "wide.tft";
    MessageCapture cap;
    const plx::convmap map = plx::init_convmap(t);
    EXPECT_EQ(map.size(), c.map);
    if (c.map == 0) {
      EXPECT_EQ(cap.text(), "  init_convmap: Table wide.tft has " + std::to_string(c.columns) +
                                " columns, more than the " + std::to_string(vm::feat::kMaxItems) +
                                " items a table holds.\n");
    }
  }
}

}  // namespace
