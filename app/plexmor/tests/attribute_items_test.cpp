// Items of the attribute tables a VPF feature or primitive table fills on
// import: the item definition record they start from, the items created
// from it, columns that land in an item the table has already, the
// COLUMNBECOMES statements, and the cover id item the ID column feeds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "feature_import.hpp"
#include "item_statements.hpp"
#include "mero_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using merotest::make_table;
using merotest::stmt;
using vm::base::testing::MessageCapture;
namespace item_field = plx::item_field;

// The stored definition of item `n` (from 1) of the table on a channel.
vm::feat::ItemDef stored_item(int ch, int n) {
  std::array<char, vm::feat::kItemRecord> rec{};
  EXPECT_EQ(vm::irditmC(ch, n, rec.data()), 0);
  return vm::feat::decode_item(rec.data());
}

TEST(AttributeItems, TheItemRecordsDefaultsAndTheItemsMadeFromIt) {
  plx::mero_item_record r;
  r.set_number(item_field::kProtect, 9);
  plx::init_item_record(r);
  namespace f = item_field;
  const struct {
    int field, value;
  } numbers[] = {{f::kWidth, 0},     {f::kKeyType, 0},      {f::kPosition, 0},       {f::kProtect, 4},
                 {f::kOutput, 0},    {f::kDecimals, -1},    {f::kType, 0},           {f::kAccess, 0},
                 {f::kKeyLevel, -1}, {f::kIndex, -1},       {f::kOccurrence, -1},    {f::kConcordance, -1},
                 {f::kAltRule, -1},  {f::kConcordCase, -1}, {f::kConcordNumber, -1}, {f::kLogicalIndex, 0},
                 {f::kKeyCount, 0}};
  for (const auto& n : numbers) EXPECT_EQ(r.number(n.field), n.value) << "field at " << n.field;
  EXPECT_EQ(r.text(f::kName, f::kNameWidth), "");
  EXPECT_EQ(r.text(f::kAltName, f::kAltNameWidth), "");

  plx::mero_item_def d;
  d.name = "HEIGHT";
  d.width = 8;
  d.output_width = 18;
  d.decimals = 2;
  d.type = vm::feat::kFloat;
  plx::copy_item_values(d, r);
  EXPECT_EQ(r.text(f::kName, f::kNameWidth), "HEIGHT");
  EXPECT_EQ(r.number(f::kWidth), 8);
  EXPECT_EQ(r.number(f::kOutput), 18);
  EXPECT_EQ(r.number(f::kDecimals), 2);
  EXPECT_EQ(r.number(f::kType), vm::feat::kFloat);
  EXPECT_EQ(r.number(f::kProtect), 4);

  vmfix::TempWorkspace ws("workspace ws\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::define_mero_table(ws / "ws!T.PAT", h), 0);
  const int ch = static_cast<int>(h.channel);
  EXPECT_EQ(plx::create_table_item(ch, "HEIGHT", r), 0);
  EXPECT_EQ(plx::create_table_item(ch, "HEIGHT", r), -1);  // there already
  const vm::feat::ItemDef s = stored_item(ch, 1);
  EXPECT_EQ(s.name.substr(0, 6), "HEIGHT");
  EXPECT_EQ(s.position, 1);
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.outwidth, 18);
  EXPECT_EQ(s.dec, 2);
  EXPECT_EQ(s.type, vm::feat::kFloat);
  EXPECT_EQ(s.protect, 4);
  EXPECT_EQ(s.keylvl, -1);
  vm::merclsC(ch);
}

TEST(AttributeItems, ColumnsBecomeItemsOrFillTheTablesOwn) {
  testkit::TempDir dir("plx-ai-");
  make_table(dir / "t.aft",
             ";T;-;id=I,1,P,Row,-,-,-,:area=F,1,N,a,-,-,-,:code=I,1,N,c,int.vdt,-,-,:"
             "height=S,1,N,h,-,-,-,:name=T,8,N,n,-,-,-,:ring_ptr=I,1,N,r,-,-,-,:;",
             {{"1", "2.5", "3", "4", "one", "1"}});
  vmfix::TempWorkspace ws("workspace ws\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  plx::mero_table_rec h;
  ASSERT_EQ(plx::define_mero_table(ws / "ws!T.PAT", h), 0);
  const int ch = static_cast<int>(h.channel);
  for (const char* own : {"AREA", "PERIMETER"})
    ASSERT_EQ(vm::meradiC(ch, 0, own, "", "", vm::feat::kFloat, 8, 18, 5, 0, 0, -1, 0, -1, -1, 0), 0);
  h.items = plx::read_mero_items(h.channel);

  plx::ConvCtrl cc;
  plx::ccf_feature_class b;
  b.type = plx::kLineType;
  b.name = "ROADS";
  b.statements = {stmt(plx::kColumnBecomes, {"code", "fcode", "C", "8"}),
                  stmt(plx::kColumnBecomes, {"height", "perimeter"}),
                  stmt(plx::kColumnBecomes, {"name", "label", "C", "12"})};
  cc.import_classes.push_back(b);

  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "t.aft", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  plx::convmap map = plx::init_convmap(t);
  MessageCapture cap;
  ASSERT_EQ(plx::add_columns_to_merodef(t, h, "ROADS", 3, map, &cc), 0);
  vpf::vpf_close_table(t);

  // A column with a value description table takes the new name only.
  EXPECT_TRUE(cap.contains(" code relate to VDT, cannot change item type & width.")) << cap.text();
  ASSERT_TRUE(h.items);
  std::vector<std::string> names;
  for (const plx::mero_item_def& d : h.items->defs) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"AREA", "PERIMETER", "FCODE", "LABEL"}));
  const plx::mero_item_def& fcode = h.items->defs[2];
  EXPECT_EQ(fcode.type, vm::feat::kBin);
  EXPECT_EQ(fcode.width, 4);
  const plx::mero_item_def& label = h.items->defs[3];
  EXPECT_EQ(label.type, vm::feat::kChar);
  EXPECT_EQ(label.width, 12);
  // The items made start from the item definition record.
  EXPECT_EQ(stored_item(ch, 3).protect, 4);
  EXPECT_EQ(stored_item(ch, 4).protect, 4);

  // id, area, code, height, name, ring_ptr: the ID and the topology column
  // feed nothing here; area and the renamed height fill the table's own.
  EXPECT_TRUE(map[0].skip);
  EXPECT_TRUE(map[5].skip);
  const struct {
    std::size_t column;
    int item;
    const char* name;
  } fed[] = {{1, 0, "AREA"}, {2, 2, "FCODE"}, {3, 1, "PERIMETER"}, {4, 3, "LABEL"}};
  for (const auto& f : fed) {
    EXPECT_FALSE(map[f.column].skip) << f.name;
    EXPECT_EQ(map[f.column].item_index, f.item) << f.name;
    EXPECT_EQ(map[f.column].item_count, 1) << f.name;
    EXPECT_EQ(map[f.column].item_name, f.name);
  }
  vm::merclsC(ch);
}

TEST(AttributeItems, TheIdColumnFeedsTheCoverIdItemOfTheKind) {
  testkit::TempDir dir("plx-ai-");
  make_table(dir / "p", ";P;-;id=I,1,P,Row,-,-,-,:x=I,1,N,x,-,-,-,:;", {});
  make_table(dir / "f", ";F;-;x=I,1,N,x,-,-,-,:id=I,1,P,Row,-,-,-,:;", {});
  vpf::vpf_table_rec pt = vpf::vpf_open_table(dir / "p", vpf::DISK, "rb", "");
  vpf::vpf_table_rec ft = vpf::vpf_open_table(dir / "f", vpf::DISK, "rb", "");
  plx::mero_table_rec h;
  h.items = std::make_unique<plx::mero_item_list>();
  for (int i = 1; i <= 7; ++i) {
    plx::mero_item_def d;
    d.name = "ITEM" + std::to_string(i);
    h.items->defs.push_back(d);
  }
  struct Case {
    int kind;
    bool feature, primitive;
    int item;  // of the table that feeds it, from 1; 0 none
  } cases[] = {{2, true, true, 7},  {3, true, false, 4}, {4, false, true, 3}, {6, true, true, 2},
               {1, false, true, 4}, {0, true, true, 0},  {5, true, true, 0}};
  for (const Case& c : cases) {
    plx::convmap pm = plx::init_convmap(pt), fm = plx::init_convmap(ft);
    plx::map_feature_id(c.kind, c.feature ? &ft : nullptr, c.primitive ? &pt : nullptr, c.feature ? &fm : nullptr,
                        c.primitive ? &pm : nullptr, h);
    plx::convmap_entry& fed = c.feature ? fm[1] : pm[0];
    const plx::convmap_entry before = c.feature ? plx::init_convmap(ft)[1] : plx::init_convmap(pt)[0];
    if (c.item == 0) {
      EXPECT_EQ(fed.item_index, before.item_index) << "kind " << c.kind;
      EXPECT_EQ(fed.skip, before.skip) << "kind " << c.kind;
      continue;
    }
    EXPECT_EQ(fed.skip, 0) << "kind " << c.kind;
    EXPECT_EQ(fed.item_index, c.item - 1) << "kind " << c.kind;
    EXPECT_EQ(fed.item_count, 1) << "kind " << c.kind;
    EXPECT_EQ(fed.item_name, "ITEM" + std::to_string(c.item)) << "kind " << c.kind;
    if (c.feature && c.primitive) {
      EXPECT_EQ(pm[0].skip, 1) << "kind " << c.kind;
      EXPECT_EQ(pm[0].item_index, -1) << "kind " << c.kind;
      EXPECT_EQ(pm[0].item_count, 0) << "kind " << c.kind;
    }
  }
  vpf::vpf_close_table(pt);
  vpf::vpf_close_table(ft);
}

}  // namespace
