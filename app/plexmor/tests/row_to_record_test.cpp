// VPF rows to MERO records: dates, nulls, coordinates, triplets, texts and
// the checks of the table copy.
#include "row_to_record.hpp"

#include <gtest/gtest.h>

#include "mero_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_text.hpp"

namespace {

using Strings = std::vector<std::string>;
using vm::base::testing::MessageCapture;

TEST(RowToRecord, DateParts) {
  struct Case {
    const char* date;
    double number;
    const char* time;
  } cases[] = {
      {"20240131123456.00000", 20240131, "12:34:56"}, {"19990000000000.00000", 19990101, "00:00:00"},
      {"19991200      .00000", 19991201, "        "}, {"20200101  1015.00000", 20200101, "00:10:15"},
      {"                    ", 0, "        "},        {"00000000000000.00000", 0, "00:00:00"},
  };
  for (const Case& c : cases) {
    double n = -1;
    std::string t;
    EXPECT_EQ(plx::vpf_date_parts(c.date, n, t), 0);
    EXPECT_EQ(n, c.number) << c.date;
    EXPECT_EQ(t, c.time) << c.date;
  }
}

// A table of one row imported with the default items; the record's texts.
Strings import_row(const std::string& header, const Strings& values) {
  vmfix::TempWorkspace ws("workspace ws\n");
  EXPECT_TRUE(ws.ok());
  merotest::make_table(ws / "r.tab", header, {values});
  EXPECT_EQ(merotest::import_table(ws / "r.tab", ws / "ws!R", 0), 0);
  int ch = 0, n = 0, l = 0;
  vm::meropnC("R", (ws / "ws").c_str(), "VOK", 1, &ch, &n, &l);
  Strings out = ch > 0 ? merotest::record_texts(ch, 1) : Strings{};
  if (ch > 0) vm::merclsC(ch);
  return out;
}

TEST(RowToRecord, ValuesOfEachColumnType) {
  const std::string longtext(400, 'q');
  struct Case {
    const char* columns;
    Strings values;
    Strings want;
  } cases[] = {
      // Nulls of numbers become 0; a VPF text null arrives as it is.
      {"i=I,1,N,i,-,-,-,:s=S,1,N,s,-,-,-,:f=F,1,N,f,-,-,-,:r=R,1,N,r,-,-,-,:t=T,3,N,t,-,-,-,:",
       {"", "", "", "", ""},
       {"I=0", "S=0", "F=0.000", "R=0.000", "T=N/A"}},
      {"i=I,1,N,i,-,-,-,:s=S,1,N,s,-,-,-,:f=F,1,N,f,-,-,-,:r=R,1,N,r,-,-,-,:t=T,1,N,t,-,-,-,:",
       {"-12", "7", "1.25", "-2.5", "Y"},
       {"I=-12", "S=7", "F=1.250", "R=-2.500", "T=Y"}},
      {"when=D,1,N,w,-,-,-,:", {"20240100101500.00000"}, {"WHEN_DATE=20240101", "WHEN_TIME=10:15:00"}},
      {"when=D,2,N,w,-,-,-,:",
       {"20240101000000.00000|20250202120000.00000"},
       {"WHEN_DATE1=20240101", "WHEN_TIME1=00:00:00", "WHEN_DATE2=20250202", "WHEN_TIME2=12:00:00"}},
      {"p=C,2,N,p,-,-,-,:", {"1^2|3^4"}, {"P_X1=1.000", "P_Y1=2.000", "P_X2=3.000", "P_Y2=4.000"}},
      {"p=Z,1,N,p,-,-,-,:", {"1^2^3"}, {"P_X=1.000", "P_Y=2.000", "P_Z=3.000"}},
      {"p=Y,1,N,p,-,-,-,:", {"1.5^-2^8"}, {"P_X=1.500", "P_Y=-2.000", "P_Z=8.000"}},
      {"k=K,1,N,k,-,-,-,:", {"5^6^7"}, {"K_ID=5", "K_TID=6", "K_XID=7"}},
      {"v=F,*,N,v,-,-,-,:n=I,1,N,n,-,-,-,:", {"1|2|3", "4"}, {"N=4"}},
      {"t=T,*,N,t,-,-,-,:", {longtext}, {"T=" + longtext.substr(0, 320)}},
      {"t=T,*,N,t,-,-,-,:", {"  ab"}, {"T=ab"}},
  };
  for (const Case& c : cases) {
    Strings got = import_row(std::string(";R;-;id=I,1,P,Row,-,-,-,:") + c.columns + ";", [&] {
      Strings v{"1"};
      v.insert(v.end(), c.values.begin(), c.values.end());
      return v;
    }());
    ASSERT_FALSE(got.empty()) << c.columns;
    EXPECT_EQ(got.front(), "ID=1");
    got.erase(got.begin());
    EXPECT_EQ(got, c.want) << c.columns;
  }
}

TEST(RowToRecord, RecordsLongerThanAKilobyte) {
  // Four texts of 320 characters and a number after them.
  const std::string a(320, 'a'), d(320, 'd');
  const Strings got = import_row(
      ";R;-;id=I,1,P,Row,-,-,-,:a=T,320,N,a,-,-,-,:b=T,320,N,b,-,-,-,:c=T,320,N,c,-,-,-,:d=T,320,N,d,-,-,-,:"
      "n=I,1,N,n,-,-,-,:;",
      {"1", a, "b", "c", d, "77"});
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[1], "A=" + a);
  EXPECT_EQ(got[4], "D=" + d);
  EXPECT_EQ(got[5], "N=77");
}

TEST(RowToRecord, TripletPartsAndItemsOfOtherTypes) {
  testkit::TempDir dir("plx-v2m-");
  vpf::vpf_table_rec t =
      vpf::vpf_open_table(dir / "k.tab", vpf::DISK, "w+b", ";K;-;k=K,1,N,k,-,-,-,:t=T,6,N,t,-,-,-,:;");
  ASSERT_TRUE(t.fp);
  vpf::row_type row = vpf::row_alloc(t);
  vpf::init_vpf_field(t, row.get(), 0, "5^6^7");
  vpf::init_vpf_field(t, row.get(), 1, "12.75");
  // Items: the triplet's id part only, then the text as a float and as an
  // integer item.
  plx::mero_table_rec h;
  h.items = std::make_unique<plx::mero_item_list>();
  plx::mero_item_def a, b, c;
  plx::set_mero_item(a, "K_ID", 1, 4, 5, -1, 12);
  plx::set_mero_item(b, "TF", 5, 8, 6, 3, 24);
  plx::set_mero_item(c, "TI", 13, 4, 5, -1, 12);
  h.items->defs = {a, b, c};
  h.items->item_count = h.items->total_count = 3;
  plx::convmap map = plx::init_convmap(t);
  map[0].item_index = 0;
  map[0].item_count = 1;
  map[0].triplet_parts = std::array<unsigned char, 3>{1, 0, 0};
  map[1].item_index = 1;
  map[1].item_count = 1;
  std::vector<char> rec(20, ' ');
  ASSERT_EQ(plx::vpf_column_to_items(t, *row, h, map[0], rec.data(), 16), 0);
  ASSERT_EQ(plx::vpf_column_to_items(t, *row, h, map[1], rec.data(), 16), 0);
  map[1].item_index = 2;
  ASSERT_EQ(plx::vpf_column_to_items(t, *row, h, map[1], rec.data(), 16), 0);
  double v = 0;
  std::string txt;
  vm::feat::decode_value(rec.data(), 16, 1, 4, 5, -1, v, txt);
  EXPECT_EQ(v, 5);
  vm::feat::decode_value(rec.data(), 16, 5, 8, 6, 3, v, txt);
  EXPECT_EQ(v, 12.75);
  vm::feat::decode_value(rec.data(), 16, 13, 4, 5, -1, v, txt);
  EXPECT_EQ(v, 12);
  vpf::vpf_close_table(t);
}

TEST(RowToRecord, CopyChecksItsInputsAndReportsEncodeErrors) {
  MessageCapture cap;
  vpf::vpf_table_rec none;
  plx::mero_table_rec h;
  plx::convmap map;
  EXPECT_EQ(plx::vpf_2_mero_121(nullptr, &h, &map), -1);
  EXPECT_EQ(plx::vpf_2_mero_121(&none, &h, &map), -1);
  EXPECT_TRUE(cap.contains(" vpf_2_mero_121: Invalid VPF table pointer."));
  testkit::TempDir dir("plx-v2m-");
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "e.tab", vpf::DISK, "w+b", ";E;-;id=I,1,P,Row,-,-,-,:;");
  EXPECT_EQ(plx::vpf_2_mero_121(&t, &h, &map), -2);
  EXPECT_TRUE(cap.contains(" vpf_2_mero_121: Invalid MERO pointer."));
  h.channel = 5;
  EXPECT_EQ(plx::vpf_2_mero_121(&t, &h, nullptr), -3);
  EXPECT_TRUE(cap.contains(" vpf_2_mero_121: Invalid VPF to MERO table conversion map."));
  vpf::vpf_close_table(t);

  // A value the item cannot hold.
  const Strings got =
      import_row(";R;-;id=I,1,P,Row,-,-,-,:v=I,1,N,v,-,-,-,:d=D,1,N,d,-,-,-,:;", {"1", "1", "99999999000000.00000"});
  EXPECT_TRUE(cap.contains(" MERO item D_DATE encode error.")) << cap.text();
  EXPECT_EQ(got.size(), 4u);
}

}  // namespace
