// One MERO item into one VPF column: every item type into the column types
// it may become, nulls both ways, cut texts and incompatible pairs.
#include "record_to_row.hpp"

#include "column_defs.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "mero_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace {

using vm::base::testing::MessageCapture;

struct Item {
  int type, width;
  double value;
  const char* text;
};

// Converts one item into a one-column table "<col>;" and gives the cell, or
// "FAIL" when the conversion failed.
std::string convert(const Item& it, const std::string& column, const char* null_text = nullptr) {
  testkit::TempDir dir("plx-r2r-");
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "t.tab", vpf::DISK, "w+b", ";T;-;v=" + column + ",N,v,-,-,-,:;");
  EXPECT_TRUE(t.fp) << column;
  if (null_text) {
    plx::ConvCtrl cc;
    plx::ccf_statement s;
    s.code = plx::kSetNull;
    s.valid = 1;
    s.args = {"t.tab", "v", null_text};
    cc.export_statements.push_back(s);
    plx::apply_set_null(t, &cc);
  }
  plx::mero_table_rec h;
  h.items = std::make_unique<plx::mero_item_list>();
  plx::mero_item_def d;
  plx::set_mero_item(d, "V", 1, it.width, it.type, -1, it.width);
  h.items->defs.push_back(d);
  h.items->item_count = h.items->total_count = 1;
  h.record.assign(static_cast<std::size_t>(it.width) + 5, ' ');
  EXPECT_EQ(vm::feat::encode_value(h.record.data(), it.width, 1, it.width, it.type, 3, it.value, it.text), 0);
  vpf::row_type row = vpf::row_alloc(t);
  const int ok = plx::mero_record_to_row(h, *row, t);
  std::string out = ok ? merotest::cell(t, *row, 0) : "FAIL";
  if (ok && t.header[0].count < 0) out += "#" + std::to_string((*row)[0].count);
  vpf::vpf_close_table(t);
  return out;
}

TEST(RecordToRow, ItemsIntoColumns) {
  struct Case {
    Item item;
    const char* column;
    const char* want;
  } cases[] = {
      {{1, 8, 20240131, ""}, "D,1", "20240131000000.00000"},
      {{1, 8, 0, ""}, "D,1", "00000000000000.00000"},
      {{1, 8, 20240131, ""}, "T,20", "20240131.000000"},
      {{1, 8, 20240131, ""}, "I,1", "20240131"},
      {{2, 10, 0, "road"}, "T,3", "roa"},
      {{2, 40, 0, "a text of forty characters, cut to 30.."}, "T,30", "a text of forty characters, cu"},
      {{2, 10, 0, ""}, "T,10", "N/A"},
      {{2, 10, 0, ""}, "T,2", "--"},
      {{2, 10, 0, ""}, "T,1", "-"},
      {{2, 10, 0, "  hello"}, "T,*", "  hello#7"},
      {{2, 10, 0, ""}, "T,*", "#0"},
      {{2, 10, 0, "12.5"}, "F,1", "12.5"},
      {{2, 10, 0, "abc"}, "I,1", "0"},
      {{3, 6, 42, ""}, "T,8", "42"},
      {{3, 6, -42, ""}, "R,1", "-42"},
      {{4, 8, -3.75, ""}, "I,1", "-3"},
      {{4, 8, 3.25, ""}, "S,1", "3"},
      {{5, 4, -2147483648.0, ""}, "T,8", "-2147483"},
      {{5, 4, -2147483648.0, ""}, "I,1", "NULL"},
      {{5, 2, -32768, ""}, "S,1", "NULL"},
      {{5, 4, 7, ""}, "S,1", "7"},
      {{5, 4, 7, ""}, "F,1", "7"},
      {{6, 4, FLT_MAX, ""}, "F,1", "NULL"},
      {{6, 8, DBL_MAX, ""}, "R,1", "NULL"},
      {{6, 4, 1.5, ""}, "R,1", "1.5"},
      {{6, 8, 2.5, ""}, "T,10", "2.500000"},
      // Pairs that cannot convert.
      {{2, 10, 0, "x"}, "D,1", "FAIL"},
      {{3, 4, 1, ""}, "D,1", "FAIL"},
      {{6, 8, 1, ""}, "K,1", "FAIL"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    EXPECT_EQ(convert(c.item, c.column), c.want) << c.item.type << "/" << c.item.width << " -> " << c.column;
    if (std::string(c.want) == "FAIL") {
      EXPECT_TRUE(cap.contains("  mero_to_vpf: bad compatibility in column <V>")) << cap.text();
      EXPECT_TRUE(cap.contains("mero_to_vpf_field: incompatible mero and vpf fields")) << cap.text();
    }
  }
}

TEST(RecordToRow, SetNullValuesBecomeTheVpfNull) {
  struct Case {
    Item item;
    const char* column;
    const char* null;
    const char* want;
  } cases[] = {
      {{1, 8, 0, ""}, "D,1", "00000000000000.00000", "                    "},
      {{1, 8, 20240131, ""}, "D,1", "00000000000000.00000", "20240131000000.00000"},
      {{3, 4, -99, ""}, "I,1", "-99", "NULL"},
      {{3, 4, -98, ""}, "I,1", "-99", "-98"},
      {{4, 8, -1.5, ""}, "F,1", "-1.5", "NULL"},
      {{6, 8, 0.25, ""}, "R,1", "0.25", "NULL"},
      {{5, 2, 5, ""}, "S,1", "5", "NULL"},
      {{2, 10, 0, "unknown"}, "T,10", "UNKNOWN", "N/A"},
      {{2, 10, 0, "unknown"}, "T,*", "Unknown", "#0"},
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.item, c.column, c.null), c.want) << c.column << " null " << c.null;
}

TEST(RecordToRow, ColumnsWithoutAnItem) {
  testkit::TempDir dir("plx-r2r-");
  vpf::vpf_table_rec t =
      vpf::vpf_open_table(dir / "t.tab", vpf::DISK, "w+b",
                          ";T;-;id=I,1,P,Row,-,-,-,:name=T,4,N,n,-,-,-,:f=F,1,N,f,-,-,-,:lbl=T,4,N,l,-,-,-,:;");
  ASSERT_TRUE(t.fp);
  t.header[3].source_item = "NAME";  // a column that ITEMBECOMES renamed
  plx::mero_table_rec h;
  h.items = std::make_unique<plx::mero_item_list>();
  plx::mero_item_def id, name;
  plx::set_mero_item(id, "ID", 1, 4, 5, -1, 12);
  plx::set_mero_item(name, "NAME", 5, 4, 2, -1, 4);
  h.items->defs = {id, name};
  h.items->item_count = h.items->total_count = 2;
  h.record.assign(13, ' ');
  vm::feat::encode_value(h.record.data(), 8, 1, 4, 5, -1, 77, "");
  vm::feat::encode_value(h.record.data(), 8, 5, 4, 2, -1, 0, "ab");
  for (int r = 1; r <= 2; ++r) {
    vpf::row_type row = vpf::row_alloc(t);
    ASSERT_EQ(plx::mero_record_to_row(h, *row, t), 1);
    // The ID item never feeds the id column: it holds the row number.
    EXPECT_EQ(merotest::cell(t, *row, 0), std::to_string(r));
    EXPECT_EQ(merotest::cell(t, *row, 1), "ab");
    EXPECT_EQ(merotest::cell(t, *row, 2), "NULL");
    EXPECT_EQ(merotest::cell(t, *row, 3), "ab");
    ASSERT_GT(vpf::write_next_row(row.get(), t), 0);
  }
  vpf::vpf_close_table(t);
  EXPECT_TRUE(plx::all_blanks("   x", 3));
  EXPECT_FALSE(plx::all_blanks("   x", 4));
  EXPECT_FALSE(plx::all_blanks(nullptr, 3));
  EXPECT_FALSE(plx::all_blanks("  ", 0));
}

}  // namespace
