// VPF columns to MERO items: names, types, widths, the extra table's
// records, the creation of the items, and lookup tables.
#include "field_items.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "mero_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_text.hpp"

namespace {

using Strings = std::vector<std::string>;
using vm::base::testing::MessageCapture;

using merotest::make_table;

// The items field_to_item_struct makes for a table: "NAME type width output
// decimals @position".
Strings items_of(const std::string& path, const plx::mero_table_rec* extra, plx::convmap* map_out = nullptr,
                 std::vector<int16_t>* index_items = nullptr) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  EXPECT_TRUE(t.fp);
  plx::convmap map = plx::init_convmap(t);
  int ordinary = 0, redefined = 0;
  plx::count_mero_items(t, extra, nullptr, map, ordinary, redefined);
  plx::mero_table_rec h;
  h.items = std::make_unique<plx::mero_item_list>();
  h.items->item_count = ordinary;
  h.items->total_count = ordinary + redefined;
  plx::mero_item_def blank;
  blank.extra_index = -1;
  h.items->defs.assign(static_cast<std::size_t>(ordinary + redefined), blank);
  std::vector<int32_t> widths;
  plx::max_text_widths(t, widths);
  int n = 0;
  std::vector<int16_t> idx;
  EXPECT_EQ(plx::field_to_item_struct(t, nullptr, h, extra, nullptr, map, widths, n, idx), 0);
  vpf::vpf_close_table(t);
  Strings out;
  for (int i = 0; i < h.items->total_count; ++i) {
    const plx::mero_item_def& d = h.items->defs[static_cast<std::size_t>(i)];
    out.push_back(d.name + " " + std::to_string(d.type) + " " + std::to_string(d.width) + " " +
                  std::to_string(d.output_width) + " " + std::to_string(d.decimals) + " @" +
                  std::to_string(d.start_position));
  }
  if (map_out) *map_out = map;
  if (index_items) *index_items = idx;
  return out;
}

TEST(FieldItems, ItemNamesAreCutForTheirSuffixes) {
  struct Case {
    const char* name;
    int count;
    char letter;
    const char* want;
  } cases[] = {
      {"POSITION", 3, 'C', "POSITION"},
      {"ABCDEFGHIJKLMNOPQ", 3, 'C', "ABCDEFGHIJKLM"},
      {"ABCDEFGHIJKLMNOPQ", 1, 'C', "ABCDEFGHIJKLMNO"},
      {"DATE_OF_SURVEY", 1, 'D', "DATE_OF_SU"},
      {"SURVEYDATE", 1, 'D', "SURVEY"},
      {"start_time", 12, 'D', "start_"},
      {"ATE", 1, 'D', "ATE"},
      {"ABCDEFGHIJKLMNOPQ", 1, 'F', "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMNOPQ", 0, 'S', "ABCDEFGHIJKLMNOP"},
      {"ABCDEFGHIJKLMNOPQ", 2, 'K', "ABCDEFGHIJK"},
      {"ABCDEFGHIJKLMNOPQ", 100, 'T', "ABCDEFGHIJKLM"},
  };
  for (const Case& c : cases) {
    std::string out;
    plx::truncate_itemname(c.name, out, c.count, c.letter);
    EXPECT_EQ(out, c.want) << c.name << " " << c.count << c.letter;
  }
  MessageCapture cap;
  std::string out;
  plx::truncate_itemname("NAME", out, 1, 'Q');
  EXPECT_TRUE(cap.contains(" truncate_itemname: invalid vpf field type."));
}

TEST(FieldItems, ItemsOfEachColumnType) {
  testkit::TempDir dir("plx-fi-");
  const std::string longtext(400, 'w');
  make_table(dir / "a.tab",
             ";A;-;id=I,1,P,Row,-,-,-,:position=C,3,N,p,-,-,-,:date_of_survey=D,1,N,d,-,-,-,:"
             "surveydate=D,1,N,d,-,-,-,:key=K,1,N,k,-,-,-,:nul=X,1,N,x,-,-,-,:txt=T,*,N,t,-,-,-,:"
             "big=T,320,N,b,-,-,-,:vals=F,*,N,v,-,-,-,:s=S,2,N,s,-,-,-,:;",
             {{"1", "", "", "", "", "", "short"}, {"2", "", "", "", "", "", longtext}});
  MessageCapture cap;
  plx::convmap map;
  EXPECT_EQ(
      items_of(dir / "a.tab", nullptr, &map),
      (Strings{"ID 5 4 12 -1 @1", "POSITION_X1 6 4 12 3 @5", "POSITION_Y1 6 4 12 3 @9", "POSITION_X2 6 4 12 3 @13",
               "POSITION_Y2 6 4 12 3 @17", "POSITION_X3 6 4 12 3 @21", "POSITION_Y3 6 4 12 3 @25",
               "DATE_OF_SU_DATE 1 8 10 -1 @29", "DATE_OF_SU_TIME 2 8 8 -1 @37", "SURVEY_DATE 1 8 10 -1 @45",
               "SURVEY_TIME 2 8 8 -1 @53", "KEY_ID 5 4 12 -1 @61", "KEY_TID 5 4 12 -1 @65", "KEY_XID 5 4 12 -1 @69",
               "TXT 2 320 320 -1 @73", "BIG 2 320 320 -1 @393", "S_1 5 2 6 -1 @713", "S_2 5 2 6 -1 @715"}));
  EXPECT_TRUE(cap.contains(" Field <txt>, Truncate Var-length text to 320 chars."));
  EXPECT_TRUE(cap.contains(" Field <big>, Truncate Fixed-length text from 320 to 320 chs"));
  EXPECT_EQ(map[1].item_index, 1);
  EXPECT_EQ(map[1].item_count, 6);
  EXPECT_EQ(map[5].item_index, -1);  // X
  EXPECT_EQ(map[5].item_count, 0);
  EXPECT_EQ(map[6].item_index, 14);  // a variable-length text feeds its item
  EXPECT_EQ(map[8].item_index, -1);  // a variable-length number gives none
}

TEST(FieldItems, TextItemsOfATableWithoutRowsAreOneWide) {
  testkit::TempDir dir("plx-fi-");
  make_table(dir / "e.tab", ";E;-;id=I,1,P,Row,-,-,-,:name=T,*,N,n,-,-,-,:code=T,6,N,c,-,-,-,:;", {});
  EXPECT_EQ(items_of(dir / "e.tab", nullptr), (Strings{"ID 5 4 12 -1 @1", "NAME 2 1 1 -1 @5", "CODE 2 6 6 -1 @6"}));
}

TEST(FieldItems, ExtraRecordsDefineItemsAndRedefinedItems) {
  testkit::TempDir dir("plx-fi-");
  make_table(dir / "x.tab", ";X;-;id=I,1,P,Row,-,-,-,:code=I,1,N,c,-,-,-,:when=D,1,N,w,-,-,-,:name=T,10,N,n,-,-,-,:;",
             {{"1", "5", "20200101", "abc"}});
  plx::mero_table_rec extra;
  extra.items = std::make_unique<plx::mero_item_list>();
  const auto rec = [](const char* name, const char* col, int pos, int width, int type, int output, int dec,
                      bool indexed) {
    plx::mero_item_record r;
    r.image.fill(' ');
    r.set_text(plx::item_field::kName, 16, name);
    r.vpf_column = col;
    r.index_item = indexed ? 1 : 0;
    r.set_number(plx::item_field::kPosition, static_cast<int16_t>(pos));
    r.set_number(plx::item_field::kWidth, static_cast<int16_t>(width));
    r.set_number(plx::item_field::kType, static_cast<int16_t>(type));
    r.set_number(plx::item_field::kOutput, static_cast<int16_t>(output));
    r.set_number(plx::item_field::kDecimals, static_cast<int16_t>(dec));
    return r;
  };
  extra.items->records = {rec("ID", "", 1, 4, 5, 12, -1, false), rec("CODE", "", 5, 2, 5, 6, -1, true),
                          rec("WHEN", "", 7, 8, 1, 10, -1, false), rec("LABEL", "name", 15, 10, 2, 10, -1, false),
                          rec("YEAR", "", 7, 4, 3, 4, -1, false)};
  extra.items->item_count = 4;
  extra.items->total_count = 5;
  std::vector<int16_t> idx;
  EXPECT_EQ(
      items_of(dir / "x.tab", &extra, nullptr, &idx),
      (Strings{"ID 5 4 12 -1 @1", "CODE 5 2 6 -1 @5", "WHEN 1 8 10 -1 @7", "NAME 2 10 10 -1 @15", "YEAR 3 4 4 -1 @7"}));
  EXPECT_EQ(idx, (std::vector<int16_t>{2}));

  int index = 0, flag = 0;
  EXPECT_EQ(plx::find_extra_by_name("name", &extra, index, flag), 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(plx::find_extra_by_name("Code", &extra, index, flag), 2);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(plx::find_extra_by_name("none", &extra, index, flag), 0);
  EXPECT_EQ(plx::find_extra_by_name("none", nullptr, index, flag), -1);
  int redefined = 0;
  int32_t v[5];
  EXPECT_EQ(plx::extra_item_values(&extra, 4, redefined, v), 0);
  EXPECT_EQ(redefined, 1);
  EXPECT_EQ(plx::extra_item_values(&extra, 5, redefined, v), -2);
  extra.items->records[1].ignore = 1;
  EXPECT_EQ(plx::extra_item_values(&extra, 1, redefined, v), -3);
  int offset = 0;
  ASSERT_NE(plx::find_extra_by_position(&extra, 10, index, offset), nullptr);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(offset, 3);
}

TEST(FieldItems, ItemsThatCannotBeMadeKeepTheOthersInPlace) {
  // A coordinate column and a column whose name is that of one of its
  // items: the second item of that name cannot be made, and the items after
  // it still receive their own values.
  vmfix::TempWorkspace ws("workspace ws\n");
  ASSERT_TRUE(ws.ok());
  make_table(ws / "c.tab", ";C;-;id=I,1,P,Row,-,-,-,:a=C,1,N,a,-,-,-,:a_x=F,1,N,ax,-,-,-,:b=I,1,N,b,-,-,-,:;",
             {{"1", "1.5^2.5", "9", "42"}});
  testing::internal::CaptureStderr();
  ASSERT_EQ(merotest::import_table(ws / "c.tab", ws / "ws!C", 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Item <A_X> already exists"), std::string::npos);
  int ch = 0, n = 0, l = 0;
  vm::meropnC("C", (ws / "ws").c_str(), "VOK", 1, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(merotest::record_texts(ch, 1), (Strings{"ID=1", "A_X=1.500", "A_Y=2.500", "B=42"}));
  vm::merclsC(ch);
}

TEST(FieldItems, LookupTablesFromValueDescriptionTables) {
  vmfix::TempWorkspace ws("workspace ws\n");
  ASSERT_TRUE(ws.ok());
  const std::string db = ws / "db";
  std::filesystem::create_directories(db);
  // The system's own value description tables have a variable-length
  // description.
  make_table(db + "/int.vdt",
             ";Int;-;id=I,1,P,Row,-,-,-,:table=T,12,N,t,-,-,-,:attribute=T,16,N,a,-,-,-,:value=S,1,N,v,-,-,-,:"
             "description=T,*,N,d,-,-,-,:;",
             {{"1", "roadl.lft", "use", "1", "Primary road"},
              {"2", "roadl.lft", "use", "2", "Track"},
              {"3", "other.lft", "use", "3", "Other"},
              {"4", "roadl.lft", "exs", "4", "Exists"}});
  make_table(db + "/char.vdt",
             ";Char;-;id=I,1,P,Row,-,-,-,:table=T,12,N,t,-,-,-,:attribute=T,16,N,a,-,-,-,:value=T,5,N,v,-,-,-,:"
             "description=T,20,N,d,-,-,-,:;",
             {{"1", "roadl.lft", "f_code", "AP030", "Road"}});
  make_table(db + "/roadl.lft", ";Roads;-;id=I,1,P,Row,-,-,-,:use=S,1,N,u,int.vdt,-,-,:f_code=T,5,N,f,char.vdt,-,-,:;",
             {});
  vpf::vpf_table_rec ft = vpf::vpf_open_table(db + "/roadl.lft", vpf::DISK, "rb", "");
  ASSERT_TRUE(ft.fp);
  EXPECT_EQ(plx::imp_vdt(0, ft, db, ws / "ws/roads", "ROADL", 0, nullptr), 0);
  vpf::vpf_close_table(ft);
  int ch = 0, n = 0, l = 0;
  vm::meropnC("ROADL.LFT.USE", (ws / "ws").c_str(), "VOK", 1, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(n, 2);
  const auto& items = vm::feat::table_items(ch);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].width, 12);  // the longest description
  EXPECT_EQ(merotest::record_texts(ch, 2), (Strings{"VALUE=2", "DESCRIPTION=Track"}));
  vm::merclsC(ch);
  vm::meropnC("ROADL.LFT.F_CODE", (ws / "ws").c_str(), "VOK", 1, &ch, &n, &l);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(merotest::record_texts(ch, 1), (Strings{"VALUE=AP030", "DESCRIPTION=Road"}));
  vm::merclsC(ch);

  struct Bad {
    const char* file;
    const char* header;
    int status;
  } bad[] = {
      {"codes.vdt", ";B;-;id=I,1,P,Row,-,-,-,:value=S,1,N,v,-,-,-,:;", -1},
      {"int.vdt", ";B;-;id=I,1,P,Row,-,-,-,:value=S,1,N,v,-,-,-,:;", -2},
      {"int.vdt",
       ";B;-;id=I,1,P,Row,-,-,-,:table=T,12,N,t,-,-,-,:attribute=T,16,N,a,-,-,-,:value=T,3,N,v,-,-,-,:"
       "description=T,9,N,d,-,-,-,:;",
       -3},
  };
  // Names from the files that are no plain names make no table.
  {
    vpf::vpf_table_rec t = vpf::vpf_open_table(db + "/int.vdt", vpf::DISK, "rb", "");
    EXPECT_EQ(plx::build_lut(0, t, "../roadl.lft", "use", "", ws / "ws/roads"), -1);
    EXPECT_EQ(plx::build_lut(0, t, "roadl.lft", "use", "a/b", ws / "ws/roads"), -1);
    vpf::vpf_close_table(t);
  }
  for (const Bad& b : bad) {
    testkit::TempDir d("plx-vdt-");
    make_table(d / b.file, b.header, {});
    vpf::vpf_table_rec t = vpf::vpf_open_table(d / b.file, vpf::DISK, "rb", "");
    EXPECT_EQ(plx::build_lut(0, t, "roadl.lft", "use", "", ws / "ws/roads"), b.status) << b.header;
    vpf::vpf_close_table(t);
  }
  // A table that cannot be made in a workspace whose table directory
  // cannot be read is a failure, not a column without a lookup table.
  {
    testkit::TempDir d("plx-vdt-");
    std::filesystem::create_directories(d / "ws/mero/vok.dir");
    vpf::vpf_table_rec t = vpf::vpf_open_table(db + "/int.vdt", vpf::DISK, "rb", "");
    EXPECT_EQ(plx::build_lut(0, t, "roadl.lft", "use", "", d / "ws/roads"), -4);
    vpf::vpf_close_table(t);
  }
}

// The lookup tables of a run: a table of the workspace of a lookup table's
// name stays as it was while the run goes on and after a run that fails; a
// run that ends well replaces it. A name made twice in one run keeps the
// table made last.
TEST(FieldItems, ARunsLookupTablesReplaceTheWorkspacesOwnOnlyWhenItEndsWell) {
  for (const bool ends_well : {false, true}) {
    SCOPED_TRACE(ends_well ? "a run that ends well" : "a run that fails");
    vmfix::TempWorkspace ws("workspace ws\ntable ws!ROADL.LFT.USE\n  item MINE C 4 4 -1\n  rec MINE=\"mine\"\n");
    ASSERT_TRUE(ws.ok()) << ws.error();
    const std::string db = ws / "db";
    std::filesystem::create_directories(db);
    make_table(db + "/int.vdt",
               ";Int;-;id=I,1,P,Row,-,-,-,:table=T,12,N,t,-,-,-,:attribute=T,16,N,a,-,-,-,:value=S,1,N,v,-,-,-,:"
               "description=T,20,N,d,-,-,-,:;",
               {{"1", "roadl.lft", "use", "1", "Primary road"}, {"2", "roadl.lft", "use", "2", "Track"}});
    make_table(db + "/char.vdt",
               ";Char;-;id=I,1,P,Row,-,-,-,:table=T,12,N,t,-,-,-,:attribute=T,16,N,a,-,-,-,:value=T,5,N,v,-,-,-,:"
               "description=T,20,N,d,-,-,-,:;",
               {{"1", "roadl.lft", "f_code", "AP030", "Road"}});
    make_table(db + "/roadl.lft",
               ";Roads;-;id=I,1,P,Row,-,-,-,:use=S,1,N,u,int.vdt,-,-,:f_code=T,5,N,f,char.vdt,-,-,:;", {});
    // A table's items and records, "none" when it does not open.
    const auto table = [&](const char* name) {
      int ch = 0, n = 0, l = 0;
      vm::meropnC(name, (ws / "ws").c_str(), "VOK", 1, &ch, &n, &l);
      if (ch <= 0) return Strings{"none"};
      Strings out;
      for (int r = 1; r <= n; ++r)
        for (const std::string& t : merotest::record_texts(ch, r)) out.push_back(t);
      vm::merclsC(ch);
      return out;
    };
    const auto tables = [&] {
      Strings out;
      for (const vm::feat::DirEntry& e : vm::feat::list_tables(ws / "ws/mero", "VOK")) out.push_back(e.name);
      std::sort(out.begin(), out.end());
      return out;
    };
    const Strings mine{"MINE=mine"};
    const Strings made{"VALUE=1", "DESCRIPTION=Primary road", "VALUE=2", "DESCRIPTION=Track"};
    plx::lookup_tables run;
    vpf::vpf_table_rec ft = vpf::vpf_open_table(db + "/roadl.lft", vpf::DISK, "rb", "");
    ASSERT_TRUE(ft.fp);
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ(plx::imp_vdt(0, ft, db, ws / "ws/roads", "ROADL", 0, nullptr, &run), 0);
    vpf::vpf_close_table(ft);
    EXPECT_EQ(table("ROADL.LFT.USE"), mine);
    EXPECT_EQ(table("ROADL.LFT.F_CODE"), (Strings{"VALUE=AP030", "DESCRIPTION=Road"}));
    EXPECT_EQ(tables().size(), 3u);  // the workspace's, the new one beside it and the new name
    if (!ends_well) {
      run.discard();
      EXPECT_EQ(tables(), Strings{"ROADL.LFT.USE"});
      EXPECT_EQ(table("ROADL.LFT.USE"), mine);
      continue;
    }
    EXPECT_TRUE(run.put_in_place());
    EXPECT_EQ(tables(), (Strings{"ROADL.LFT.F_CODE", "ROADL.LFT.USE"}));
    EXPECT_EQ(table("ROADL.LFT.USE"), made);
    // What a good run made stays.
    run.discard();
    EXPECT_EQ(table("ROADL.LFT.USE"), made);
  }
}

}  // namespace
