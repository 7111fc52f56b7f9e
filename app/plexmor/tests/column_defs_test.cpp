// Column definition strings of MERO items, ITEMBECOMES, IGNORE and
// ADDCOLUMN, the rename list, the statement lookups, Set NULL and feature
// table names.
#include "column_defs.hpp"

#include <gtest/gtest.h>

#include "mero_fixture.hpp"

#include <cfloat>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using vm::base::testing::MessageCapture;

using merotest::stmt;

plx::mero_item_def item(const char* name, int type, int width, int output) {
  plx::mero_item_def d;
  d.name = name;
  d.type = type;
  d.width = width;
  d.output_width = output;
  return d;
}

plx::mero_table_rec table_of(std::vector<plx::mero_item_def> defs) {
  plx::mero_table_rec t;
  t.items = std::make_unique<plx::mero_item_list>();
  t.items->item_count = t.items->total_count = static_cast<int32_t>(defs.size());
  t.items->defs = std::move(defs);
  return t;
}

std::string defs_of(const plx::mero_table_rec& t, const plx::ConvCtrl* cc, plx::rename_list* out = nullptr,
                    const std::vector<std::string>* skip = nullptr) {
  plx::rename_list r;
  int n = 0, st = 0;
  std::string s = plx::mero_to_vpf_def_str(t, skip, cc, nullptr, r, n, st, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, static_cast<int>(r.size()));
  if (out) *out = r;
  return s;
}

TEST(ColumnDefs, DefaultTemplatesOfTheItemTypes) {
  struct Case {
    plx::mero_item_def d;
    bool indexed;
    const char* want;
  } cases[] = {
      {item("D", 1, 8, 10), false, "%s=D,1,N,%s,%s,%s,%s,:"},  {item("C", 2, 50, 32), false, "%s=T,32,N,%s,%s,%s,%s,:"},
      {item("C", 2, 40, 40), false, "%s=T,*,N,%s,%s,%s,%s,:"}, {item("C", 2, 40, 40), true, "%s=T,40,N,%s,%s,%s,%s,:"},
      {item("I", 3, 6, 6), false, "%s=I,1,N,%s,%s,%s,%s,:"},   {item("N", 4, 8, 8), false, "%s=F,1,N,%s,%s,%s,%s,:"},
      {item("B", 5, 2, 6), false, "%s=S,1,N,%s,%s,%s,%s,:"},   {item("B", 5, 4, 12), false, "%s=I,1,N,%s,%s,%s,%s,:"},
      {item("F", 6, 4, 12), false, "%s=F,1,N,%s,%s,%s,%s,:"},  {item("F", 6, 8, 24), false, "%s=R,1,N,%s,%s,%s,%s,:"},
      {item("X", 9, 4, 4), false, "%s=X,1,N,%s,%s,%s,%s,:"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plx::item_column_format(c.d, c.indexed, nullptr), c.want) << c.d.name << c.d.width;
}

TEST(ColumnDefs, ItemBecomesTemplatesAndTheirWarnings) {
  struct Case {
    plx::mero_item_def d;
    std::vector<std::string> args;
    const char* want;
    const char* warning;
  } cases[] = {
      {item("NAME", 2, 20, 20), {"NAME", "NAME", "T", "0"}, "%s=T,*,N,%s,%s,%s,%s,:", ""},
      {item("AREA", 6, 8, 24),
       {"AREA", "AREA", "I", "3"},
       "%s=I,1,N,%s,%s,%s,%s,:",
       " Item type <F> field count must be 1 <3>."},
      {item("NAME", 2, 20, 20),
       {"NAME", "NAME", "D"},
       "%s=T,20,N,%s,%s,%s,%s,:",
       " Item type <C> cannot become VPF field type <D> "},
      {item("DAY", 1, 8, 10),
       {"DAY", "DAY", "S"},
       "%s=D,1,N,%s,%s,%s,%s,:",
       " Item type <D> cannot become VPF field type <S> "},
      {item("DAY", 1, 8, 10), {"DAY", "DAY", "T"}, "%s=T,10,N,%s,%s,%s,%s,:", ""},
      {item("B", 5, 2, 6), {"B", "B", "T", "#", "p"}, "%s=T,5,P,%s,%s,%s,%s,:", ""},
      {item("F", 6, 4, 12), {"F", "F", "TT"}, "%s=F,1,N,%s,%s,%s,%s,:", " Invalid field type <TT>."},
      {item("F", 6, 8, 24), {"F", "F", "#", "1", "Q"}, "%s=R,1,N,%s,%s,%s,%s,:", " Invalid field key type <Q>."},
      {item("I", 3, 6, 6), {"I", "I", "T", "#", "PU"}, "%s=T,6,N,%s,%s,%s,%s,:", " Invalid field key type <PU>."},
      {item("C", 2, 40, 40), {"C", "C", "T"}, "%s=T,*,N,%s,%s,%s,%s,:", ""},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    const plx::ccf_statement s = stmt(plx::kItemBecomes, c.args);
    EXPECT_EQ(plx::item_column_format(c.d, false, &s), c.want) << c.args[2];
    std::string w = c.warning;  // reports lose their trailing blanks
    while (!w.empty() && w.back() == ' ') w.pop_back();
    if (!w.empty()) {
      EXPECT_TRUE(cap.contains(w)) << cap.text();
    }
    if (!*c.warning) {
      EXPECT_EQ(cap.text(), "");
    }
  }
}

TEST(ColumnDefs, StringsUnderItemBecomesIgnoreAndAddColumn) {
  plx::mero_table_rec t =
      table_of({item("NAME", 2, 20, 20), item("AREA", 6, 8, 24), item("CODE", 5, 4, 12), item("SKIP", 3, 4, 4)});
  plx::ConvCtrl cc;
  cc.file_name = "t.ccf";
  cc.export_statements = {
      stmt(plx::kItemBecomes, {"NAME", "label", "T", "8", "U", "The label", "char.vdt", "name.ti", "x.doc"}),
      stmt(plx::kItemBecomes, {"AREA", "AREA", "#", "#", "#", "#", "averyverylongname.vdt"}),
      stmt(plx::kIgnore, {"code"}),
      stmt(plx::kIgnore, {"SKIP"}, 0),  // not valid: no effect
      stmt(plx::kAddColumn, {"ID", "I", "1"}),
      stmt(plx::kAddColumn, {"extra", "S", "1"}),
      stmt(plx::kAddColumn, {"EXTRA", "S", "1"}),
      stmt(plx::kAddColumn, {"Area", "F", "1"}),
      stmt(plx::kAddColumn, {"label", "T", "4"}),
      stmt(plx::kAddColumn, {"more", "T", "*", "U", "Some more", "char.vdt", "#", "more.doc"}),
  };
  MessageCapture cap;
  plx::rename_list r;
  EXPECT_EQ(defs_of(t, &cc, &r),
            "label=T,8,U,The label,char.vdt,name.ti,x.doc,:area=R,1,N,area,-,-,-,:skip=I,1,N,skip,-,-,-,:"
            "extra=S,1,N,extra,-,-,-,:more=T,*,U,Some more,char.vdt,-,more.doc,:;");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].column, "label");
  EXPECT_EQ(r[0].item, "NAME");
  for (const char* m :
       {" Invalid VDT tablename specified <averyverylongname.vdt>", " Can't add column <ID>.",
        "Can't add column <EXTRA>, multiple occurrence in <t.ccf>.", " Can't add column <Area>, exists in MERO table.",
        " Can't add column <label>, exists in VPF table."})
    EXPECT_TRUE(cap.contains(m)) << m << "\n" << cap.text();

  // Everything ignored gives ";" alone; a skipped item gives a column only
  // under an ITEMBECOMES statement of two or more arguments.
  plx::ConvCtrl all;
  all.export_statements = {stmt(plx::kIgnore, {"NAME", "AREA", "CODE", "SKIP"})};
  EXPECT_EQ(defs_of(t, &all), ";");
  plx::ConvCtrl ren;
  ren.export_statements = {stmt(plx::kItemBecomes, {"AREA", "size"})};
  const std::vector<std::string> skip = {"area", "code"};
  EXPECT_EQ(defs_of(t, &ren, nullptr, &skip),
            "name=T,20,N,name,-,-,-,:size=R,1,N,area,-,-,-,:skip=I,1,N,skip,-,-,-,:;");
  EXPECT_EQ(defs_of(t, nullptr, nullptr, &skip), "name=T,20,N,name,-,-,-,:skip=I,1,N,skip,-,-,-,:;");
}

TEST(ColumnDefs, IndexedItemsNameTheirThematicIndex) {
  vmfix::TempWorkspace ws("workspace ws\ntable ws!T\n  item NAME C 40 40 -1\n  item N C 40 40 -1\n  rec NAME=\"a\"\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  int ch = 0, n = 0, l = 0;
  vm::meropnC("T", (ws / "ws").c_str(), "VOK", 2, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  int def[4] = {1, 40, 2, -1};
  ASSERT_EQ(vm::inxitmC("NAME", ch, def), 0);
  vm::merclsC(ch);
  plx::mero_table_rec h;
  ASSERT_EQ(plx::open_mero(h, ws / "ws!T"), 0);
  EXPECT_EQ(defs_of(h, nullptr), "name=T,40,N,name,-,name.ti,-,:n=T,*,N,n,-,-,-,:;");
  vm::merclsC(static_cast<int>(h.channel));
}

TEST(ColumnDefs, StatementLookups) {
  plx::ConvCtrl cc;
  cc.export_statements = {
      stmt(plx::kSetDescription, {"dqt", "Library quality", "1"}),
      stmt(plx::kSetDescription, {"DQT", "No level"}),
      stmt(plx::kSetDescription, {"t.tab", "Old"}, 0),
      stmt(plx::kSetDescription, {"T.TAB", "Table t"}),
      stmt(plx::kSetNarrative, {"t.tab", "t.doc"}),
      stmt(plx::kItemBecomes, {"name", "n"}),
      stmt(plx::kIgnore, {"A", "B", "c"}),
  };
  ASSERT_NE(plx::get_setdescription("DQT", &cc, 1), nullptr);
  EXPECT_EQ(*plx::get_setdescription("DQT", &cc, 1), "Library quality");
  EXPECT_EQ(plx::get_setdescription("DQT", &cc, 3), nullptr);
  EXPECT_EQ(*plx::get_setdescription("t.tab", &cc, 0), "Table t");
  EXPECT_EQ(*plx::get_setnarrative("t.TAB", &cc, 0), "t.doc");
  EXPECT_EQ(plx::get_setnarrative("u.tab", &cc, 0), nullptr);
  EXPECT_EQ(plx::get_setdescription("t.tab", nullptr, 0), nullptr);
  EXPECT_NE(plx::find_itembecomes(nullptr, &cc, "NAME", nullptr), nullptr);
  EXPECT_EQ(plx::find_itembecomes(nullptr, nullptr, "NAME", nullptr), nullptr);
  EXPECT_TRUE(plx::is_ignored_item(nullptr, &cc, "C", nullptr));
  EXPECT_FALSE(plx::is_ignored_item(nullptr, &cc, "D", nullptr));
  // A feature-class block's own statements apply to it, not the globals.
  plx::ccf_feature_class fc;
  fc.statements = {stmt(plx::kIgnore, {"D"})};
  EXPECT_TRUE(plx::is_ignored_item(&fc, &cc, "D", nullptr));
  EXPECT_FALSE(plx::is_ignored_item(&fc, &cc, "C", nullptr));
  plx::ccf_join_block jb;
  jb.statements = {stmt(plx::kItemBecomes, {"D", "dd"})};
  EXPECT_NE(plx::find_itembecomes(&fc, &cc, "D", &jb), nullptr);
  int cap = 0;
  EXPECT_EQ(plx::alloc_rename_list(nullptr, &cc, cap, nullptr).capacity(), 6u);
  EXPECT_EQ(cap, 6);
}

TEST(ColumnDefs, SetNullAndRenamedColumns) {
  const std::string dir = testing::TempDir();
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir + "/n.tab", vpf::DISK, "w+b",
                                             ";N;-;id=I,1,P,Row,-,-,-,:t=T,5,N,t,-,-,-,:f=F,1,N,f,-,-,-,:"
                                             "d=D,1,N,d,-,-,-,:s=S,1,N,s,-,-,-,:;");
  ASSERT_TRUE(t.fp);
  plx::ConvCtrl cc;
  cc.export_statements = {stmt(plx::kSetNull, {"N.TAB", "T", "none of it"}),
                          stmt(plx::kSetNull, {"n.tab", "f", "-1.5"}), stmt(plx::kSetNull, {"n.tab", "d", "19000101"}),
                          stmt(plx::kSetNull, {"n.tab", "s", "-9"}), stmt(plx::kSetNull, {"other", "s", "7"})};
  plx::apply_set_null(t, &cc);
  EXPECT_EQ(t.header[1].null_text, "none of it");
  float f;
  std::memcpy(&f, t.header[2].null_value.data(), 4);
  EXPECT_EQ(f, -1.5f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.header[3].null_value.data()), 20), "19000101            ");
  int16_t s;
  std::memcpy(&s, t.header[4].null_value.data(), 2);
  EXPECT_EQ(s, -9);
  plx::rename_list r;
  int n = 0;
  plx::add_rename_entry(r, n, stmt(plx::kItemBecomes, {"Name", "T"}));
  plx::add_rename_entry(r, n, stmt(plx::kIgnore, {"x"}));
  ASSERT_EQ(n, 1);
  plx::map_renamed_columns(t, r, n);
  EXPECT_EQ(t.header[1].source_item, "Name");
  EXPECT_EQ(t.header[2].source_item, "");
  vpf::vpf_close_table(t);
}

TEST(ColumnDefs, FeatureTableNames) {
  struct Case {
    int keyword;
    const char* type;
    const char* name;
    const char* def;
    int status;
    const char* file;
    const char* message;
  } cases[] = {
      {2202, "AFT", "#", "", 0, "area.aft", ""},
      {2205, "pft", "", "", 0, "cpoint.pft", ""},
      {2204, "pft", "", "", 0, "epoint.pft", ""},
      {2201, "lft", "Roads.LFT", "", 0, "roads.lft", ""},
      {2201, "lft", "roads.aft", "", 0, "roads.lft", "  Invalid VPF table type."},
      {2201, "lft", "averylongname.lft", "rd", 0, "rd.lft", "  VPF table name longer than 8 chars."},
      {2201, "lft", "../x.lft", "", 0, "line.lft", " Invalid VPF table name <../x.lft>."},
      {2203, "aft", "", "", 0, "area.aft", "  Warning:Inconsistent feature class type and feature table type."},
      {2201, "lf", "", "", -2, "", "  Invalid table type <lf>. Must be 3 chars. "},
      {2201, "xyz", "", "", -2, "", "  VPF feature table name, invalid table type <xyz>."},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    std::string file;
    EXPECT_EQ(plx::feature_table_name(c.keyword, c.type, c.name, c.def, file), c.status) << c.name;
    EXPECT_EQ(file, c.file) << c.name;
    std::string m = c.message;
    while (!m.empty() && m.back() == ' ') m.pop_back();
    if (!m.empty()) {
      EXPECT_TRUE(cap.contains(m)) << cap.text();
    }
  }
}

}  // namespace
