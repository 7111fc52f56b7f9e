#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <climits>
#include <cstring>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::Bytes;
using vpftest::TempDir;

// A variable-length edge-like table: id, a K face, a C coordinate list.
const char* kEdgeHeader =
    ";Edges;-;id=I,1,P,Row Identifier,-,-,-,:right_face=K,1,N,Right Face,-,-,-,:"
    "coordinates=C,*,N,Coordinates,-,-,-,:;";

struct EdgeRow {
  int32_t id;
  unsigned char widths;
  std::vector<int32_t> parts;  // the triplet's parts in their widths
  std::vector<float> xy;
};

const std::vector<EdgeRow> kEdges = {
    {1, 0x50, {7, 9}, {1.5f, 2.5f, 3.0f, 4.0f}},              // id byte, tile byte
    {2, 0xE0, {70000, 300}, {}},                              // 4-byte id, 2-byte tile; no points
    {3, 0x00, {}, {-1.0f, -2.0f, -3.0f, -4.0f, 5.0f, 6.0f}},  // empty triplet
};

// Writes edg and edx by hand in one byte order.
void write_edges(const std::string& dir, bool big) {
  Bytes t{big}, x{big};
  const std::string header = std::string(big ? "M" : "L") + kEdgeHeader;
  t.header(header);
  std::vector<std::pair<int32_t, int32_t>> idx;
  for (const EdgeRow& r : kEdges) {
    const auto start = static_cast<int32_t>(t.b.size());
    t.i32(r.id).u8(r.widths);
    const int shifts[3] = {6, 4, 2};
    std::size_t k = 0;
    for (int s : shifts) {
      switch ((r.widths >> s) & 3) {
        case 1: t.u8(static_cast<unsigned char>(r.parts[k++])); break;
        case 2: t.i16(static_cast<int16_t>(r.parts[k++])); break;
        case 3: t.i32(r.parts[k++]); break;
        default: break;
      }
    }
    t.i32(static_cast<int32_t>(r.xy.size() / 2));
    for (float f : r.xy) t.f32(f);
    idx.emplace_back(start, static_cast<int32_t>(t.b.size()) - start);
  }
  x.i32(static_cast<int32_t>(idx.size())).i32(static_cast<int32_t>(header.size()) + 4);
  for (auto [p, l] : idx) x.i32(p).i32(l);
  vpftest::write_bytes(dir + "/edg", t.b);
  vpftest::write_bytes(dir + "/edx", x.b);
}

TEST(VpfTable, ReadsHandWrittenTablesInBothByteOrders) {
  for (bool big : {false, true}) {
    for (int storage : {DISK, RAM}) {
      SCOPED_TRACE(testing::Message() << "big=" << big << " storage=" << storage);
      TempDir dir;
      write_edges(dir.path(), big);
      vpf_table_rec t = vpf_open_table(dir / "edg", storage, "rb", "");
      ASSERT_TRUE(t.fp || t.storage == RAM);
      ASSERT_EQ(t.status, 1);
      EXPECT_EQ(t.byte_order, big ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT);
      EXPECT_EQ(t.nrows, 3);
      EXPECT_EQ(t.nfields, 3);
      EXPECT_EQ(t.reclen, -1);
      EXPECT_EQ(t.name, "edg");
      EXPECT_EQ(t.path, dir.path());
      EXPECT_EQ(t.description, "Edges");

      const int face = find_column("RIGHT_FACE", t);
      const int coords = find_column("coordinates", t);
      ASSERT_EQ(face, 1);
      ASSERT_EQ(coords, 2);

      row_type r1 = fetch_row(1, t);
      ASSERT_TRUE(r1);
      EXPECT_EQ(table_element_as_int(0, r1.get(), t, 0), 1);
      EXPECT_EQ(table_element_as_int(face, r1.get(), t, 0), 7);
      EXPECT_EQ(table_element_as_int(face, r1.get(), t, 1), 9);
      EXPECT_EQ(table_element_as_int(face, r1.get(), t, 2), 0);
      EXPECT_EQ(table_element_as_int(face, r1.get(), t, 3), INT32_MIN);
      int32_t n = 0;
      std::vector<unsigned char> xy = get_table_element(coords, r1.get(), t, nullptr, n);
      ASSERT_EQ(n, 2);
      ASSERT_EQ(xy.size(), 16u);
      coordinate_type c[2];
      std::memcpy(c, xy.data(), 16);
      EXPECT_EQ(c[0].x, 1.5f);
      EXPECT_EQ(c[1].y, 4.0f);
      // The id column (4 bytes) and the triplet (1 + 1 + 1 bytes) come before.
      EXPECT_EQ(column_offset_in_row(coords, r1.get(), t), 7);

      row_type r2 = fetch_row(2, t);
      ASSERT_TRUE(r2);
      EXPECT_EQ(table_element_as_int(face, r2.get(), t, 0), 70000);
      EXPECT_EQ(table_element_as_double(face, r2.get(), t, 1), 300.0);
      n = -7;
      EXPECT_TRUE(get_table_element(coords, r2.get(), t, nullptr, n).empty());
      EXPECT_EQ(n, 0);

      row_type r3 = fetch_row(3, t);
      ASSERT_TRUE(r3);
      EXPECT_EQ(table_element_as_int(face, r3.get(), t, 0), 0);
      EXPECT_EQ(index_length(3, t), 4 + 1 + 4 + 24);
      vpf_close_table(t);
    }
  }
}

TEST(VpfTable, TablesKeepTheirOwnByteOrderAndSetTheCurrentOne) {
  TempDir little, big;
  write_edges(little.path(), false);
  write_edges(big.path(), true);
  for (const unsigned char setting : {LEAST_SIGNIFICANT, MOST_SIGNIFICANT}) {
    SCOPED_TRACE(testing::Message() << "setting=" << int(setting));
    vpf_set_byte_order(setting);
    vpf_table_rec l = vpf_open_table(little / "edg", DISK, "rb", "");
    EXPECT_EQ(vpf_byte_order(), LEAST_SIGNIFICANT);  // the header parse sets it
    vpf_table_rec b = vpf_open_table(big / "edg", DISK, "rb", "");
    EXPECT_EQ(vpf_byte_order(), MOST_SIGNIFICANT);
    ASSERT_EQ(l.status, 1);
    ASSERT_EQ(b.status, 1);
    // Rows of the two tables read in turn, out of order: each read sets the
    // current order to its table's and reads in it.
    for (const int32_t r : {2, 1, 3}) {
      row_type x = read_row_at(r, l);
      EXPECT_EQ(vpf_byte_order(), LEAST_SIGNIFICANT);
      row_type y = read_row_at(r, b);
      EXPECT_EQ(vpf_byte_order(), MOST_SIGNIFICANT);
      ASSERT_TRUE(x && y) << r;
      for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(table_element_as_int(1, x.get(), l, part), table_element_as_int(1, y.get(), b, part)) << r;
      }
      EXPECT_EQ(table_element_as_int(0, y.get(), b, 0), r);
      EXPECT_EQ(index_length(r, l), index_length(r, b));
    }
    bool ok = false;
    EXPECT_EQ(get_defstr(b.fp.get(), &ok).substr(0, 1), "M");
    EXPECT_TRUE(ok);
    const int32_t at_l = index_pos(1, l);
    EXPECT_EQ(vpf_byte_order(), LEAST_SIGNIFICANT);
    EXPECT_EQ(index_pos(1, b), at_l);
    EXPECT_EQ(vpf_byte_order(), MOST_SIGNIFICANT);
    vpf_close_table(l);
    vpf_close_table(b);
    EXPECT_TRUE(has_vpf_header(little / "edg"));
    EXPECT_EQ(vpf_byte_order(), LEAST_SIGNIFICANT);
    EXPECT_TRUE(has_vpf_header(big / "edg"));
    EXPECT_EQ(vpf_byte_order(), MOST_SIGNIFICANT);
  }
  // Typed writes given no table follow the setting.
  vpf::file_handle fp(std::tmpfile());
  ASSERT_TRUE(fp);
  const int32_t one = 1;
  EXPECT_EQ(VpfWrite(&one, VpfInteger, 1, fp.get()), 1u);
  vpf_set_byte_order(LEAST_SIGNIFICANT);
  EXPECT_EQ(VpfWrite(&one, VpfInteger, 1, fp.get()), 1u);
  std::rewind(fp.get());
  unsigned char bytes[8] = {};
  ASSERT_EQ(std::fread(bytes, 1, 8, fp.get()), 8u);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), (std::vector<unsigned char>{0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST(VpfTable, FetchRowClampsRowNumbersAndEmptyTablesGiveNoRows) {
  TempDir dir;
  write_edges(dir.path(), false);
  vpf_table_rec t = vpf_open_table(dir / "edg", DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  for (auto [asked, id] : std::vector<std::pair<int, int>>{{0, 1}, {-5, 1}, {2, 2}, {3, 3}, {99, 3}}) {
    row_type r = fetch_row(asked, t);
    ASSERT_TRUE(r) << asked;
    EXPECT_EQ(table_element_as_int(0, r.get(), t, 0), id) << asked;
  }
  vpf_close_table(t);

  Bytes e;
  e.header(std::string("L") + kEdgeHeader);
  vpftest::write_bytes(dir / "edg", e.b);
  Bytes ex;
  ex.i32(0).i32(static_cast<int32_t>(std::strlen(kEdgeHeader)) + 5);
  vpftest::write_bytes(dir / "edx", ex.b);
  vpf_table_rec empty = vpf_open_table(dir / "edg", DISK, "rb", "");
  ASSERT_EQ(empty.status, 1);
  EXPECT_EQ(empty.nrows, 0);
  for (int r : {-1, 0, 1, 5}) EXPECT_FALSE(fetch_row(r, empty)) << r;
  EXPECT_EQ(index_pos(1, empty), 0);
  vpf_close_table(empty);
}

TEST(VpfTable, FixedLengthTableHasComputedIndexAndLayout) {
  TempDir dir;
  // Header text of 90 bytes: an integer and an 8-character text column.
  std::string header = "L;Fixed;-;id=I,1,P,Row Id,-,-,-,:name=T,8,N,Name,-,-,-,:;";
  header.insert(header.size() - 1, std::string(90 - header.size(), ' '));
  ASSERT_EQ(header.size(), 90u);
  Bytes b;
  b.header(header);
  for (int32_t i = 1; i <= 3; ++i) b.i32(i * 10).text("NAME" + std::to_string(i) + "   ");
  vpftest::write_bytes(dir / "fixed.tab", b.b);
  ASSERT_EQ(b.b.size(), 4u + 90 + 36);

  vpf_table_rec t = vpf_open_table(dir / "fixed.tab", DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  EXPECT_EQ(t.reclen, 12);
  EXPECT_EQ(t.xstorage, COMPUTE);
  EXPECT_FALSE(t.xfp);
  EXPECT_EQ(t.nrows, 3);
  EXPECT_EQ(index_pos(2, t), 106);
  EXPECT_EQ(index_length(2, t), 12);
  row_type r = fetch_row(2, t);
  ASSERT_TRUE(r);
  int32_t n = 0;
  std::vector<unsigned char> name = get_table_element(1, r.get(), t, nullptr, n);
  EXPECT_EQ(n, 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "NAME2   ");
  vpf_close_table(t);
  vpf_close_table(t);  // a second close has no effect
  EXPECT_EQ(t.status, 0);
}

struct HeaderCase {
  const char* text;
  int32_t reclen;
  int32_t ncols;
  unsigned char order;
  const char* check;  // "col:name:type:count:key:desc:vdt:tdx:narr" of the last column
};

TEST(VpfTable, ParsesHeaderTexts) {
  const HeaderCase cases[] = {
      {"L;Desc;-;id=I,1,P,Row Id,-,-,-,:name=T,8,N,Name,-,-,-,:;", 12, 2, 0, "name|T|8|N|Name||||"},
      {";Desc;-;id=I,1,P,Row Id,-,-,-,:;", 4, 1, 0, "id|I|1|P|Row Id||||"},
      {"M;Desc;narr.doc;c=C,*,N,Points  ,-,x.ati,-,:;", -1, 1, 1, "c|C|-1|N|Points||x.ati||"},
      {"m;Desc;-;k=k,1,F,Face,-,-,-,:;", -1, 1, 1, "k|K|1|F|Face||||"},
      // The narrative field left out before the ":".
      {"L;D;-;id=I,1,P,Row ID,-,-,:xmin=F,1,N,Min X,-,-,:;", 8, 2, 0, "xmin|F|1|N|Min X||||"},
      {"L;D;-;a=T,2,N,\"Quoted, text\",char.vdt,-,n.doc,:;", 2, 1, 0, "a|T|2|N|Quoted, text|char.vdt||n.doc|"},
      {"L;D;-;d=D,2,N,Dates,-,-,-,:x=X,0,N,Nothing,-,-,-,:;", 40, 2, 0, "x|X|0|N|Nothing||||"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.text);
    vpf_table_rec t;
    t.mode = Write;
    t.defstr = c.text;
    EXPECT_EQ(parse_data_def(t), c.reclen);
    ASSERT_EQ(t.nfields, c.ncols);
    EXPECT_EQ(t.byte_order, c.order);
    const vpf_column_def& col = t.header.back();
    const std::string got = col.name + "|" + col.type + "|" + std::to_string(col.count) + "|" + col.keytype + "|" +
                            col.description + "|" + col.vdt + "|" + col.tdx + "|" + col.narrative + "|";
    EXPECT_EQ(got, c.check);
  }
}

TEST(VpfTable, DefaultNullValuesByType) {
  vpf_table_rec t;
  t.mode = Write;
  t.defstr =
      "L;D;-;i=I,1,N,a,-,-,-,:s=S,1,N,a,-,-,-,:f=F,1,N,a,-,-,-,:r=R,1,N,a,-,-,-,:"
      "t=T,4,N,a,-,-,-,:v=T,*,N,a,-,-,-,:d=D,1,N,a,-,-,-,:;";
  ASSERT_EQ(parse_data_def(t), -1);
  int32_t i;
  int16_t s;
  float f;
  double r;
  std::memcpy(&i, t.header[0].null_value.data(), 4);
  std::memcpy(&s, t.header[1].null_value.data(), 2);
  std::memcpy(&f, t.header[2].null_value.data(), 4);
  std::memcpy(&r, t.header[3].null_value.data(), 8);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(s, INT16_MIN);
  EXPECT_EQ(f, FLT_MAX);
  EXPECT_EQ(r, DBL_MAX);
  EXPECT_EQ(t.header[4].null_text, "    ");
  EXPECT_EQ(t.header[5].null_text, std::string(10, ' '));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.header[6].null_value.data()), 20), std::string(20, ' '));
}

TEST(VpfTable, IndexFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/edg", "/a/edx"},
      {"/a/road.lft", "/a/road.lfx"},
      {"/a/fcs", "/a/fcz"},
      {"/a/FCS", "/a/FCz"},
      {"/a/edg.", "/a/edx."},
      {"/a/fcs.", "/a/fcz."},
      {"rel/road.aft", "rel/road.afx"},
  };
  for (auto [table, index] : cases) EXPECT_EQ(vpf_index_name(table), index) << table;
}

TEST(VpfTable, FloatNullsMapToMarkersOnRead) {
  TempDir dir;
  Bytes b{true};
  b.header("M;D;-;f=F,1,N,a,-,-,-,:r=R,1,N,a,-,-,-,:s=S,1,N,a,-,-,-,:c=T,1,N,a,-,-,-,:;");
  b.text(std::string("\x7F\xFF\xFF\xFF", 4)).text(std::string("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  b.i16(-32768).text("Q");
  // A second row holds a not-a-number that is not the null pattern.
  b.text(std::string("\x7F\xC0\x00\x00", 4)).f64(2.5).i16(12).text("Z");
  vpftest::write_bytes(dir / "nulls", b.b);

  vpf_table_rec t = vpf_open_table(dir / "nulls", DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  ASSERT_EQ(t.nrows, 2);
  row_type r = fetch_row(1, t);
  float f = 0;
  double d = 0;
  int32_t n = 0;
  EXPECT_TRUE(get_table_element(0, r.get(), t, &f, n).empty());
  EXPECT_EQ(f, FLT_MAX);
  get_table_element(1, r.get(), t, &d, n);
  EXPECT_EQ(d, DBL_MAX);
  EXPECT_EQ(table_element_as_int(0, r.get(), t, 0), INT32_MIN);
  EXPECT_EQ(table_element_as_double(0, r.get(), t, 0), DBL_MAX);
  EXPECT_EQ(table_element_as_int(2, r.get(), t, 0), INT32_MIN);
  char ch = 0;
  EXPECT_TRUE(get_table_element(3, r.get(), t, &ch, n).empty());
  EXPECT_EQ(ch, 'Q');
  // The table's own row keeps the file's pattern.
  EXPECT_TRUE(is_float_null(*reinterpret_cast<const float*>((*r)[0].value.data())));

  row_type r2 = fetch_row(2, t);
  get_table_element(0, r2.get(), t, &f, n);
  EXPECT_TRUE(std::isnan(f));
  EXPECT_FALSE(is_float_null(f));
  EXPECT_EQ(table_element_as_double(1, r2.get(), t, 0), 2.5);
  EXPECT_EQ(table_element_as_int(2, r2.get(), t, 0), 12);
  vpf_close_table(t);
}

TEST(VpfTable, ElementAccessErrors) {
  TempDir dir;
  write_edges(dir.path(), false);
  vpf_table_rec t = vpf_open_table(dir / "edg", RAM, "rb", "");
  ASSERT_EQ(t.status, 1);
  EXPECT_EQ(t.storage, RAM);
  row_type r = fetch_row(1, t);
  int32_t n = 42;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(get_table_element(7, r.get(), t, nullptr, n).empty());
  EXPECT_TRUE(element_by_column_name("nosuch", 1, t, nullptr, n).empty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 42);
  EXPECT_NE(err.find("get_table_element: <edg> Invalid field number 7"), std::string::npos);
  EXPECT_NE(err.find("edg: Invalid field name <nosuch>"), std::string::npos);
  int32_t id = 0;
  element_by_column_name("ID", 2, t, &id, n);
  EXPECT_EQ(id, 2);
  element_of_row_number(0, 3, t, &id, n);
  EXPECT_EQ(id, 3);
  vpf_close_table(t);
}

// Damaged tables: each gives a clear error and a record without a table file.
struct DamageCase {
  const char* what;
  std::function<void(const std::string& dir)> make;
  const char* message;
};

TEST(VpfTable, DamagedTablesFailCleanly) {
  const std::string good = std::string("L") + kEdgeHeader;
  const DamageCase cases[] = {
      {"header length past the file",
       [](const std::string& d) {
         Bytes b;
         b.i32(5000).text("L;x;-;id=I,1,P,a,-,-,-,:;");
         vpftest::write_bytes(d + "/edg", b.b);
       },
       "parse_data_def: Bad VPF file."},
      {"negative header length",
       [](const std::string& d) {
         Bytes b;
         b.i32(-3).text("L;");
         vpftest::write_bytes(d + "/edg", b.b);
       },
       "parse_data_def: Bad VPF file."},
      {"bad type letter",
       [](const std::string& d) {
         Bytes b;
         b.header("L;x;-;id=I,1,P,a,-,-,-,:q=Q,1,N,b,-,-,-,:;").i32(1);
         vpftest::write_bytes(d + "/edg", b.b);
       },
       "parse_data_def: no such type < Q >"},
      {"missing index",
       [&](const std::string& d) {
         write_edges(d, false);
         std::remove((d + "/edx").c_str());
       },
       "vpf_open_table: error opening index"},
      {"truncated index",
       [&](const std::string& d) {
         write_edges(d, false);
         auto x = vpftest::read_bytes(d + "/edx");
         x.resize(x.size() - 5);
         vpftest::write_bytes(d + "/edx", x);
       },
       "is truncated or damaged"},
      {"index row count past its entries",
       [&](const std::string& d) {
         write_edges(d, false);
         auto x = vpftest::read_bytes(d + "/edx");
         x[0] = 0xFF;
         x[1] = 0xFF;
         x[2] = 0xFF;
         x[3] = 0x0F;
         vpftest::write_bytes(d + "/edx", x);
       },
       "is truncated or damaged"},
      {"negative index row count",
       [&](const std::string& d) {
         write_edges(d, false);
         auto x = vpftest::read_bytes(d + "/edx");
         x[3] = 0x80;
         vpftest::write_bytes(d + "/edx", x);
       },
       "is truncated or damaged"},
      {"huge fixed count",
       [](const std::string& d) {
         Bytes b;
         b.header("L;x;-;t=T,2000000000,N,b,-,-,-,:;");
         vpftest::write_bytes(d + "/edg", b.b);
       },
       "too large"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path());
    testing::internal::CaptureStderr();
    vpf_table_rec t = vpf_open_table(dir / "edg", DISK, "rb", "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(t.fp);
    EXPECT_FALSE(t.xfp);
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(t.header.empty());
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("RETURN"), std::string::npos);
    vpf_close_table(t);
  }
}

TEST(VpfTable, DamagedRowsGiveNoRowAndAMessage) {
  struct RowCase {
    const char* what;
    std::function<void(std::vector<unsigned char>& table, std::vector<unsigned char>& index)> damage;
  };
  const RowCase cases[] = {
      {"element count past the file",
       [](auto& t, auto&) {
         // Row 1's coordinate count (after the id and the 3-byte triplet).
         const std::size_t at = 4 + (1 + std::strlen(kEdgeHeader)) + 4 + 3;
         t[at + 3] = 0x40;
       }},
      {"negative element count",
       [](auto& t, auto&) {
         const std::size_t at = 4 + (1 + std::strlen(kEdgeHeader)) + 4 + 3;
         t[at + 3] = 0x80;
       }},
      {"row offset past the file", [](auto&, auto& x) { x[8 + 2] = 0x7F; }},
      {"table cut inside row 1", [](auto& t, auto&) { t.resize(4 + 1 + std::strlen(kEdgeHeader) + 6); }},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_edges(dir.path(), false);
    auto t = vpftest::read_bytes(dir / "edg");
    auto x = vpftest::read_bytes(dir / "edx");
    c.damage(t, x);
    vpftest::write_bytes(dir / "edg", t);
    vpftest::write_bytes(dir / "edx", x);
    testing::internal::CaptureStderr();
    vpf_table_rec disk = vpf_open_table(dir / "edg", DISK, "rb", "");
    ASSERT_EQ(disk.status, 1);
    EXPECT_FALSE(fetch_row(1, disk));
    vpf_close_table(disk);
    // Read whole into memory, the same table fails to open.
    vpf_table_rec mem = vpf_open_table(dir / "edg", RAM, "rb", "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mem.status, 0);
    EXPECT_FALSE(err.empty());
  }
}

TEST(VpfTable, HeaderTextsFromFiles) {
  TempDir dir;
  write_edges(dir.path(), true);
  vpf_table_rec t = vpf_open_table(dir / "edg", DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  bool ok = false;
  EXPECT_EQ(get_defstr(t.fp.get(), &ok), std::string("M") + kEdgeHeader);
  EXPECT_TRUE(ok);
  vpf_close_table(t);
  EXPECT_TRUE(has_vpf_header(dir / "edg"));
  EXPECT_FALSE(has_vpf_header(dir / "edx"));
  EXPECT_FALSE(has_vpf_header(dir / "missing"));

  {
    std::ofstream def(dir / "def.txt");
    def << "# a comment line\nL;Desc;-;id=I,1,P,Row \\\nId,-,-,-,:;\n";
    std::ofstream nodef(dir / "nodef.txt");
    nodef << "no definition here\n";
  }
  file_handle f(std::fopen((dir / "def.txt").c_str(), "r"));
  EXPECT_EQ(read_text_defstr(f.get(), &ok), "L;Desc;-;id=I,1,P,Row Id,-,-,-,:;");
  EXPECT_TRUE(ok);
  file_handle g(std::fopen((dir / "nodef.txt").c_str(), "r"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_text_defstr(g.get(), &ok), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No definition string"), std::string::npos);
  EXPECT_FALSE(ok);
}

TEST(VpfTable, NullValuesFromATextFile) {
  TempDir dir;
  {
    std::ofstream f(dir / "nulls.txt");
    f << "i,-99,\nf,-1.5,\nt,UNK,\nnosuch,3,\n";
  }
  vpf_table_rec t;
  t.mode = Write;
  t.defstr = "L;D;-;i=I,1,N,a,-,-,-,:f=F,1,N,a,-,-,-,:t=T,3,N,a,-,-,-,:d=D,1,N,a,-,-,-,:;";
  ASSERT_GT(parse_data_def(t), 0);
  EXPECT_EQ(add_null_values(dir / "nulls.txt", t), 1);
  int32_t i;
  float f;
  std::memcpy(&i, t.header[0].null_value.data(), 4);
  std::memcpy(&f, t.header[1].null_value.data(), 4);
  EXPECT_EQ(i, -99);
  EXPECT_EQ(f, -1.5f);
  EXPECT_EQ(t.header[2].null_text, "UNK");
  EXPECT_EQ(add_null_values(dir / "missing.txt", t), 0);
  {
    std::ofstream f2(dir / "bad.txt");
    f2 << "d,x,\n";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(add_null_values(dir / "bad.txt", t), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("column definition < D > not supported"), std::string::npos);
}

}  // namespace
