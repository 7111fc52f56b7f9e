#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cstring>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::TempDir;

int64_t disk_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

const char* kAllTypes =
    ";Every type;-;id=I,1,P,Row Id,-,-,-,:code=T,5,N,Code,-,-,-,:name=T,*,N,Name,-,-,-,:"
    "s=S,1,N,Short,-,-,-,:f=F,1,N,Float,-,-,-,:r=R,1,N,Double,-,-,-,:d=D,1,N,Date,-,-,-,:"
    "pts=C,*,N,Points,-,-,-,:z=Z,1,N,Triple,-,-,-,:b=B,2,N,Pairs,-,-,-,:y=Y,1,N,Triple,-,-,-,:"
    "k=K,1,N,Face,-,-,-,:;";

struct Sample {
  int32_t id;
  std::string code, name;
  int16_t s;
  float f;
  double r;
  std::string date;
  std::vector<coordinate_type> pts;
  tri_coordinate_type z;
  double_coordinate_type b[2];
  double_tri_coordinate_type y;
  vpf_triplet k;
};

std::vector<Sample> samples() {
  return {
      {1,
       "AP030",
       "MAIN ROAD",
       -3,
       1.25f,
       -2.5e10,
       "19970101000000.00000",
       {{1, 2}, {3, 4}},
       {1, 2, 3},
       {{1.5, 2.5}, {-1, -2}},
       {7, 8, 9},
       {0x50, 7, 9, 0}},
      {2,
       "BH140",
       "",
       32000,
       FLT_MAX,
       DBL_MAX,
       "20260101000000.00000",
       {},
       {0, 0, 0},
       {{0, 0}, {0, 0}},
       {1, 1, 1},
       {0xEC, 70000, 300, 123456}},
      {3,
       "X",
       "A MUCH LONGER NAME THAN THE OTHERS",
       0,
       -0.5f,
       0.125,
       "00000000000000.00000",
       {{-1, -1}, {2, 2}, {3, 3}},
       {4, 5, 6},
       {{9, 8}, {7, 6}},
       {5, 4, 3},
       {0x00, 0, 0, 0}},
  };
}

void put_sample(const vpf_table_rec& t, vpf_row* row, const Sample& s) {
  ASSERT_EQ(put_table_element(0, row, t, &s.id, 1), 0);
  ASSERT_EQ(put_table_element(1, row, t, s.code.c_str(), 5), 0);
  ASSERT_EQ(put_table_element(2, row, t, s.name.c_str(), static_cast<int32_t>(s.name.size())), 0);
  ASSERT_EQ(put_table_element(3, row, t, &s.s, 1), 0);
  ASSERT_EQ(put_table_element(4, row, t, &s.f, 1), 0);
  ASSERT_EQ(put_table_element(5, row, t, &s.r, 1), 0);
  date_type d{};
  std::memcpy(d.data(), s.date.data(), 20);
  ASSERT_EQ(put_table_element(6, row, t, d.data(), 1), 0);
  ASSERT_EQ(put_table_element(7, row, t, s.pts.data(), static_cast<int32_t>(s.pts.size())), 0);
  ASSERT_EQ(put_table_element(8, row, t, &s.z, 1), 0);
  ASSERT_EQ(put_table_element(9, row, t, s.b, 2), 0);
  ASSERT_EQ(put_table_element(10, row, t, &s.y, 1), 0);
  ASSERT_EQ(put_table_element(11, row, t, &s.k, 1), 0);
}

void write_samples(const std::string& path, char order) {
  vpf_table_rec t = vpf_open_table(path, DISK, "wb", std::string(1, order) + kAllTypes);
  ASSERT_TRUE(t.fp);
  ASSERT_EQ(t.mode, Write);
  for (const Sample& s : samples()) {
    row_type row = row_alloc(t);
    put_sample(t, row.get(), s);
    ASSERT_GT(write_next_row(row.get(), t), 0);
  }
  vpf_close_table(t);
}

// Every value of a row as text, for comparing readings.
std::string row_text(const vpf_table_rec& t, const vpf_row& row) {
  std::string out;
  for (int f = 0; f < t.nfields; ++f) {
    unsigned char one[32] = {};
    int32_t n = 0;
    std::vector<unsigned char> many = get_table_element(f, &row, t, one, n);
    out += std::to_string(n) + ":";
    const unsigned char* p = t.header[static_cast<std::size_t>(f)].count == 1 ? one : many.data();
    const std::size_t bytes =
        static_cast<std::size_t>(std::max(n, 0)) * vpf_memory_width(t.header[static_cast<std::size_t>(f)].type);
    for (std::size_t i = 0; p && i < bytes; ++i) out += std::to_string(p[i]) + ",";
    out += ";";
  }
  return out;
}

TEST(VpfWrite, TablesInBothByteOrdersReadBackIdentically) {
  TempDir dir;
  write_samples(dir / "le.tab", 'L');
  write_samples(dir / "be.tab", 'M');
  std::string le_text, be_text;
  for (const char* name : {"le.tab", "be.tab"}) {
    for (int storage : {DISK, RAM}) {
      SCOPED_TRACE(testing::Message() << name << " storage " << storage);
      vpf_table_rec t = vpf_open_table(dir / name, storage, "rb", "");
      ASSERT_EQ(t.status, 1);
      ASSERT_EQ(t.nrows, 3);
      std::string all;
      const std::vector<Sample> want = samples();
      for (int32_t r = 1; r <= 3; ++r) {
        row_type row = fetch_row(r, t);
        ASSERT_TRUE(row);
        all += row_text(t, *row);
        const Sample& s = want[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(table_element_as_int(0, row.get(), t, 0), s.id);
        int32_t n = 0;
        std::vector<unsigned char> code = get_table_element(1, row.get(), t, nullptr, n);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.data())), padded_strdup(s.code, 5));
        std::vector<unsigned char> name_v = get_table_element(2, row.get(), t, nullptr, n);
        EXPECT_EQ(n, static_cast<int32_t>(s.name.size()));
        if (n > 0) {
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(name_v.data())), s.name);
        }
        float f = 0;
        get_table_element(4, row.get(), t, &f, n);
        EXPECT_EQ(f, s.f);
        EXPECT_EQ(table_element_as_double(5, row.get(), t, 0), s.r);
        std::vector<unsigned char> pts = get_table_element(7, row.get(), t, nullptr, n);
        ASSERT_EQ(n, static_cast<int32_t>(s.pts.size()));
        for (std::size_t i = 0; i < s.pts.size(); ++i) {
          coordinate_type c;
          std::memcpy(&c, &pts[i * 8], 8);
          EXPECT_EQ(c.x, s.pts[i].x);
          EXPECT_EQ(c.y, s.pts[i].y);
        }
        vpf_triplet k;
        get_table_element(11, row.get(), t, &k, n);
        EXPECT_EQ(k.type, s.k.type);
        EXPECT_EQ(table_element_as_int(11, row.get(), t, 0), s.k.id);
        EXPECT_EQ(table_element_as_int(11, row.get(), t, 1), s.k.tile);
        EXPECT_EQ(table_element_as_int(11, row.get(), t, 2), s.k.exid);
        date_type d{};
        get_table_element(6, row.get(), t, d.data(), n);
        EXPECT_EQ(std::string(d.data()), s.date);
      }
      (std::string(name) == "le.tab" ? le_text : be_text) = all;
      vpf_close_table(t);
    }
  }
  EXPECT_EQ(le_text, be_text);
  EXPECT_NE(vpftest::read_bytes(dir / "le.tab"), vpftest::read_bytes(dir / "be.tab"));

  // The index: a header of the row count and the header size, then one
  // 8-byte entry per row.
  for (const char* name : {"le.tax", "be.tax"}) {
    auto x = vpftest::read_bytes(dir / name);
    ASSERT_EQ(x.size(), 8u + 3 * 8);
    const bool big = name[0] == 'b';
    auto word = [&](std::size_t at) {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(x[at + (big ? 3 - i : i)]) << (8 * i);
      return static_cast<int32_t>(v);
    };
    EXPECT_EQ(word(0), 3);
    EXPECT_EQ(word(4), static_cast<int32_t>(std::strlen(kAllTypes)) + 1 + 4);
    EXPECT_EQ(word(8), word(4));  // row 1 follows the header
    EXPECT_EQ(word(16), word(8) + word(12));
  }
}

TEST(VpfWrite, NullFloatsAndPaddedTextOnDisk) {
  TempDir dir;
  for (char order : {'L', 'M'}) {
    const std::string path = dir / (std::string("t") + order);
    vpf_table_rec t =
        vpf_open_table(path, DISK, "wb", std::string(1, order) + ";D;-;f=F,1,N,a,-,-,-,:t=T,5,N,b,-,-,-,:;");
    ASSERT_EQ(t.status, 1);
    EXPECT_EQ(t.reclen, 9);
    row_type row = row_alloc(t);
    const float big = FLT_MAX;
    ASSERT_EQ(put_table_element(0, row.get(), t, &big, 1), 0);
    ASSERT_EQ(put_table_element(1, row.get(), t, "ID", 5), 0);
    EXPECT_EQ(write_next_row(row.get(), t), 9);
    vpf_close_table(t);
    auto bytes = vpftest::read_bytes(path);
    ASSERT_EQ(bytes.size(), 4u + std::strlen(";D;-;f=F,1,N,a,-,-,-,:t=T,5,N,b,-,-,-,:;") + 1 + 9);
    const std::vector<unsigned char> nul_be = {0x7F, 0xFF, 0xFF, 0xFF}, nul_le = {0xFF, 0xFF, 0xFF, 0x7F};
    const std::vector<unsigned char> got(bytes.end() - 9, bytes.end() - 5);
    EXPECT_EQ(got, order == 'M' ? nul_be : nul_le);
    EXPECT_EQ(std::string(bytes.end() - 5, bytes.end()), "ID   ");
  }
}

TEST(VpfWrite, ElementCountsAndMissingValues) {
  TempDir dir;
  vpf_table_rec t = vpf_open_table(dir / "c", DISK, "wb", "L;D;-;p=C,2,N,a,-,-,-,:v=C,*,N,b,-,-,-,:;");
  ASSERT_EQ(t.status, 1);
  row_type row = row_alloc(t);
  const coordinate_type four[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(put_table_element(0, row.get(), t, four, 4), -1);
  EXPECT_EQ(put_table_element(5, row.get(), t, four, 1), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Invalid element count! (4, 2)"), std::string::npos);
  EXPECT_NE(err.find("put_table_element: invalid field number <5>"), std::string::npos);
  EXPECT_EQ(put_table_element(1, row.get(), t, four, 4), 0);
  // A slot of three pairs without a value is written as three zero pairs.
  (*row)[1].count = 3;
  (*row)[1].value.clear();
  ASSERT_EQ(put_table_element(0, row.get(), t, four, 2), 0);
  EXPECT_EQ(row_byte_length(row.get(), t), 16 + 4 + 24);
  EXPECT_EQ(write_next_row(row.get(), t), 44);
  vpf_close_table(t);
  auto bytes = vpftest::read_bytes(dir / "c");
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 24, bytes.end()), std::vector<unsigned char>(24, 0));
}

TEST(VpfWrite, NullElementsAndRowBuilders) {
  vpf_table_rec t;
  t.mode = Write;
  t.defstr =
      "L;D;-;t1=T,1,N,a,-,-,-,:t2=T,2,N,a,-,-,-,:t8=T,8,N,a,-,-,-,:f=F,1,N,a,-,-,-,:"
      "c=C,1,N,a,-,-,-,:i=I,1,N,a,-,-,-,:v=T,*,N,a,-,-,-,:d=D,1,N,a,-,-,-,:;";
  ASSERT_EQ(parse_data_def(t), -1);
  row_type row = row_alloc(t);
  for (int f = 0; f < t.nfields; ++f) null_table_element(f, row.get(), t);
  auto text = [&](int f) { return std::string((*row)[f].value.begin(), (*row)[f].value.end()); };
  EXPECT_EQ(text(0), "-");
  EXPECT_EQ(text(1), std::string("--\0", 3));
  EXPECT_EQ(text(2), std::string("N/A     \0", 9));
  EXPECT_TRUE(is_float_null(*reinterpret_cast<const float*>((*row)[3].value.data())));
  EXPECT_TRUE(is_float_null(reinterpret_cast<const coordinate_type*>((*row)[4].value.data())->y));
  EXPECT_EQ(*reinterpret_cast<const int32_t*>((*row)[5].value.data()), INT32_MIN);
  EXPECT_EQ((*row)[6].count, 0);
  EXPECT_TRUE((*row)[6].value.empty());
  EXPECT_EQ(text(7).substr(0, 20), std::string(20, ' '));

  clear_table_element(3, row.get(), t);
  EXPECT_TRUE((*row)[3].value.empty());
  EXPECT_EQ((*row)[3].count, 1);

  row_type init = row_malloc_init(t);
  EXPECT_EQ(*reinterpret_cast<const float*>((*init)[3].value.data()), FLT_MAX);
  EXPECT_EQ(reinterpret_cast<const coordinate_type*>((*init)[4].value.data())->x, FLT_MAX);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>((*init)[2].value.data())), std::string(8, ' '));

  row_type zero = row_malloc(t);
  EXPECT_EQ((*zero)[7].value.size(), 21u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(row_init(t, zero.get()), -1);  // the variable-length column cannot be filled
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Variable length column <v>, can not row_init()."),
            std::string::npos);
  EXPECT_EQ(*reinterpret_cast<const float*>((*zero)[3].value.data()), FLT_MAX);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>((*zero)[2].value.data())), std::string(8, ' '));

  EXPECT_EQ(col_malloc('B', 3).size(), 48u);
  EXPECT_EQ(col_malloc('T', 4).size(), 5u);
  EXPECT_EQ(col_malloc('S', 0).size(), 2u);
  EXPECT_TRUE(col_malloc('X', 2).empty());
  EXPECT_EQ(triplet_size(0x00), 1);
  EXPECT_EQ(triplet_size(0x6C), 1 + 1 + 2 + 4);
  EXPECT_EQ(triplet_size(0xFC), 13);
}

// A table of five rows with a variable-length name, opened for update.
struct NamesTable {
  TempDir dir;
  std::string path = dir / "names.tab";
  std::vector<std::string> names = {"ONE", "TWO", "THREE", "FOUR", "FIVE"};

  explicit NamesTable(char order = 'L') {
    vpf_table_rec t = vpf_open_table(path, DISK, "wb",
                                     std::string(1, order) + ";Names;-;id=I,1,P,Id,-,-,-,:name=T,*,N,Name,-,-,-,:;");
    for (std::size_t i = 0; i < names.size(); ++i) {
      row_type row = row_alloc(t);
      const int32_t id = static_cast<int32_t>(i + 1);
      put_table_element(0, row.get(), t, &id, 1);
      put_table_element(1, row.get(), t, names[i].c_str(), static_cast<int32_t>(names[i].size()));
      write_next_row(row.get(), t);
    }
    vpf_close_table(t);
  }

  row_type make(const vpf_table_rec& t, int32_t id, const std::string& name) {
    row_type row = row_alloc(t);
    put_table_element(0, row.get(), t, &id, 1);
    put_table_element(1, row.get(), t, name.c_str(), static_cast<int32_t>(name.size()));
    return row;
  }

  // Every row, read back with a fresh open.
  std::vector<std::string> read_all(int32_t* rows = nullptr) {
    vpf_table_rec t = vpf_open_table(path, DISK, "rb", "");
    std::vector<std::string> out;
    if (rows) *rows = t.nrows;
    for (int32_t r = 1; r <= t.nrows; ++r) {
      row_type row = fetch_row(r, t);
      if (!row) {
        out.push_back("<unreadable>");
        continue;
      }
      int32_t n = 0;
      std::vector<unsigned char> v = get_table_element(1, row.get(), t, nullptr, n);
      out.push_back(std::to_string(table_element_as_int(0, row.get(), t, 0)) + "=" +
                    (n > 0 ? std::string(reinterpret_cast<const char*>(v.data())) : ""));
    }
    vpf_close_table(t);
    return out;
  }
};

TEST(VpfWrite, RewritingALongerRowMovesTheRestAndAdjustsTheIndex) {
  for (char order : {'L', 'M'}) {
    SCOPED_TRACE(order);
    NamesTable nt(order);
    vpf_table_rec t = vpf_open_table(nt.path, DISK, "r+b", "");
    ASSERT_EQ(t.mode, Update);
    ASSERT_EQ(t.xstorage, DISK);
    ASSERT_EQ(t.nrows, 5);
    std::vector<int32_t> pos, len;
    for (int32_t r = 1; r <= 5; ++r) {
      pos.push_back(index_pos(r, t));
      len.push_back(index_length(r, t));
    }
    const int64_t size = t.size;
    row_type row = nt.make(t, 2, "TWO" + std::string(10, '+'));
    // The rewrite sets the current byte order to the table's.
    vpf_set_byte_order(order == 'M' ? LEAST_SIGNIFICANT : MOST_SIGNIFICANT);
    EXPECT_EQ(write_row(2, row.get(), t), len[1] + 10);
    EXPECT_EQ(vpf_byte_order(), order == 'M' ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT);
    EXPECT_EQ(t.size, size + 10);
    EXPECT_EQ(index_length(2, t), len[1] + 10);
    EXPECT_EQ(index_pos(2, t), pos[1]);
    for (int32_t r = 3; r <= 5; ++r) EXPECT_EQ(index_pos(r, t), pos[static_cast<std::size_t>(r - 1)] + 10) << r;
    vpf_close_table(t);
    EXPECT_EQ(disk_size(nt.path), size + 10);
    EXPECT_EQ(nt.read_all(), (std::vector<std::string>{"1=ONE", "2=TWO++++++++++", "3=THREE", "4=FOUR", "5=FIVE"}));
  }
}

// Rows appended one after another go out without moving the file between
// them; every read, rewrite or index look-up in between must still leave
// the next row and its index entry at the end of their files.
TEST(VpfWrite, AppendsAmongReadsAndRewritesLandAtTheEnd) {
  struct Step {
    char op;  // a: append NAME, r: read row N, w: rewrite row N as NAME, i: index look-up of row N
    int32_t row;
    const char* name;
  };
  const std::vector<Step> steps = {{'a', 0, "SIX"},
                                   {'r', 6, ""},
                                   {'a', 0, "SEVEN"},
                                   {'w', 2, "TWO+++++++"},
                                   {'a', 0, "EIGHT"},
                                   {'w', 3, "T"},
                                   {'a', 0, "NINE"},
                                   {'i', 4, ""},
                                   {'a', 0, "TEN"},
                                   {'r', 10, ""},
                                   {'w', 10, "TEN!"},
                                   {'a', 0, "ELEVEN"},
                                   {'a', 0, "TWELVE"},
                                   // Rows rewritten one after another (one of them longer
                                   // than it was), the last row followed by an append.
                                   {'w', 4, "RUOF"},
                                   {'w', 5, "EVIF"},
                                   {'w', 6, "XIS"},
                                   {'r', 2, ""},
                                   {'w', 7, "NEVES"},
                                   {'w', 8, "EIGHT-AND-MORE"},
                                   {'w', 9, "ENIN"},
                                   {'w', 12, "EVLEWT"},
                                   {'a', 0, "THIRTEEN"},
                                   {'w', 11, "NEVELE"}};
  const std::vector<std::string> want = {
      "1=ONE",  "2=TWO+++++++", "3=T",       "4=RUOF",    "5=EVIF",     "6=XIS", "7=NEVES", "8=EIGHT-AND-MORE",
      "9=ENIN", "10=TEN!",      "11=NEVELE", "12=EVLEWT", "13=THIRTEEN"};
  for (char order : {'L', 'M'}) {
    SCOPED_TRACE(order);
    NamesTable nt(order);
    vpf_table_rec t = vpf_open_table(nt.path, DISK, "r+b", "");
    ASSERT_EQ(t.xstorage, DISK);
    int32_t next = 6;
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.row) + s.name);
      if (s.op == 'a') {
        row_type row = nt.make(t, next++, s.name);
        vpf_set_byte_order(order == 'M' ? LEAST_SIGNIFICANT : MOST_SIGNIFICANT);
        ASSERT_GT(write_next_row(row.get(), t), 0);
        EXPECT_EQ(vpf_byte_order(), order == 'M' ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT);
      } else if (s.op == 'r') {
        ASSERT_TRUE(read_row_at(s.row, t));
      } else if (s.op == 'w') {
        row_type row = nt.make(t, s.row, s.name);
        ASSERT_GT(write_row(s.row, row.get(), t), 0);
      } else {
        EXPECT_GT(index_pos(s.row, t), 0);
      }
    }
    vpf_close_table(t);
    int32_t rows = 0;
    EXPECT_EQ(nt.read_all(&rows), want);
    EXPECT_EQ(rows, 13);
  }
  // A fixed-length table: appends after reads of its last row.
  TempDir dir;
  const std::string path = dir / "fixed.tab";
  vpf_table_rec t = vpf_open_table(path, DISK, "w+b", "L;Fixed;-;id=I,1,P,Id,-,-,-,:v=I,1,N,Value,-,-,-,:;");
  for (int32_t id = 1; id <= 6; ++id) {
    row_type row = row_alloc(t);
    const int32_t v = 10 * id;
    put_table_element(0, row.get(), t, &id, 1);
    put_table_element(1, row.get(), t, &v, 1);
    ASSERT_GT(write_next_row(row.get(), t), 0);
    ASSERT_TRUE(read_row_at(id, t));
  }
  vpf_close_table(t);
  t = vpf_open_table(path, DISK, "rb", "");
  ASSERT_EQ(t.nrows, 6);
  EXPECT_EQ(disk_size(path), t.ddlen + 4 + 6 * 8);
  for (int32_t r = 1; r <= 6; ++r) {
    row_type row = read_row_at(r, t);
    ASSERT_TRUE(row);
    EXPECT_EQ(table_element_as_int(0, row.get(), t, 0), r);
    EXPECT_EQ(table_element_as_int(1, row.get(), t, 0), 10 * r);
  }
  vpf_close_table(t);
}

TEST(VpfWrite, RewritingAShorterRowCutsTheFileAtClose) {
  NamesTable nt;
  vpf_table_rec t = vpf_open_table(nt.path, DISK, "r+b", "");
  ASSERT_EQ(t.status, 1);
  const int64_t size = t.size;
  row_type row = nt.make(t, 3, "T");
  ASSERT_GT(write_row(3, row.get(), t), 0);
  EXPECT_EQ(t.size, size - 4);
  // Until the close the file keeps its old length.
  std::fflush(t.fp.get());
  EXPECT_EQ(disk_size(nt.path), size);
  // A row appended now goes to the logical end, not after the old tail.
  row_type six = nt.make(t, 6, "SIX");
  ASSERT_GT(write_next_row(six.get(), t), 0);
  const int64_t logical = t.size;
  vpf_close_table(t);
  EXPECT_EQ(disk_size(nt.path), logical);
  int32_t rows = 0;
  EXPECT_EQ(nt.read_all(&rows), (std::vector<std::string>{"1=ONE", "2=TWO", "3=T", "4=FOUR", "5=FIVE", "6=SIX"}));
  EXPECT_EQ(rows, 6);
  // Nothing was copied through a scratch file in the current directory.
  EXPECT_FALSE(vpfexist("xxtemp"));
}

// A handle closes its table once: where its scope ends, where another table
// is put in its place, or at close(); a handle moved from closes nothing.
// Each step rewrites a row shorter, which only the close cuts off the file.
TEST(VpfTableHandle, ClosesItsTableOnceWhereItEnds) {
  NamesTable nt;
  int64_t size = disk_size(nt.path);
  auto shorten = [&](table_handle& t, int32_t id, const std::string& name) {
    ASSERT_EQ(t.status, 1);
    row_type row = nt.make(t, id, name);
    ASSERT_GT(write_row(id, row.get(), t), 0);
    std::fflush(t.fp.get());
    EXPECT_EQ(disk_size(nt.path), size) << "cut before the close";
    size -= static_cast<int64_t>(nt.names[static_cast<std::size_t>(id - 1)].size() - name.size());
  };
  {
    table_handle t = vpf_open_table(nt.path, DISK, "r+b", "");
    shorten(t, 3, "T");
  }
  EXPECT_EQ(disk_size(nt.path), size) << "not closed at the end of its scope";

  table_handle a = vpf_open_table(nt.path, DISK, "r+b", "");
  shorten(a, 4, "F");
  table_handle b = std::move(a);
  EXPECT_EQ(a.status, 0);
  a.close();
  EXPECT_EQ(disk_size(nt.path), size + 3) << "closed by the handle moved from";
  { table_handle c = std::move(b); }
  EXPECT_EQ(disk_size(nt.path), size) << "not closed by the handle it was moved to";
  EXPECT_EQ(b.status, 0);

  table_handle t = vpf_open_table(nt.path, DISK, "r+b", "");
  shorten(t, 5, "F");
  t = vpf_open_table(nt.path, DISK, "rb", "");
  EXPECT_EQ(disk_size(nt.path), size) << "not closed when another table took its place";
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.nrows, 5);
  t.close();
  EXPECT_EQ(t.status, 0);
  t.close();  // a second close does nothing
  EXPECT_EQ(nt.read_all(), (std::vector<std::string>{"1=ONE", "2=TWO", "3=T", "4=F", "5=F"}));
}

TEST(VpfWrite, WriteErrors) {
  NamesTable nt;
  vpf_table_rec t = vpf_open_table(nt.path, DISK, "r+b", "");
  ASSERT_EQ(t.status, 1);
  row_type row = nt.make(t, 1, "X");
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_row(7, row.get(), t), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error: write_row can't write row 7."), std::string::npos);
  EXPECT_NE(err.find("       Table has only 5 rows.\n"), std::string::npos);
  // A row number below 1 rewrites row 1.
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_row(0, row.get(), t), 9);
  EXPECT_EQ(write_row(-3, nt.make(t, 9, "NINE").get(), t), 12);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  vpf_close_table(t);
  EXPECT_EQ(nt.read_all(), (std::vector<std::string>{"9=NINE", "2=TWO", "3=THREE", "4=FOUR", "5=FIVE"}));

  // A table without rows has none to rewrite, not even row 1.
  TempDir dir;
  const std::string empty = dir / "empty.tab";
  {
    vpf_table_rec w = vpf_open_table(empty, DISK, "wb", "L;E;-;id=I,1,P,Id,-,-,-,:name=T,*,N,Name,-,-,-,:;");
    vpf_close_table(w);
  }
  const auto before = disk_size(empty);
  vpf_table_rec e = vpf_open_table(empty, DISK, "r+b", "");
  ASSERT_EQ(e.status, 1);
  ASSERT_EQ(e.nrows, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_row(0, row.get(), e), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error: write_row can't write row 0."), std::string::npos);
  EXPECT_NE(err.find("       Table has only 0 rows.\n"), std::string::npos);
  vpf_close_table(e);
  EXPECT_EQ(disk_size(empty), before);
  EXPECT_TRUE(has_vpf_header(empty));

  vpf_table_rec r = vpf_open_table(nt.path, DISK, "rb", "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_next_row(row.get(), r), -1);
  EXPECT_EQ(write_row(1, row.get(), r), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error: write_next_row: vpf table is open for read"), std::string::npos);
  EXPECT_NE(err.find("Error: write_row must have a table mode of Update"), std::string::npos);
  EXPECT_EQ(r.nrows, 5);
  vpf_close_table(r);
}

TEST(VpfWrite, FixedTableUpdatedInPlace) {
  TempDir dir;
  vpf_table_rec t = vpf_open_table(dir / "fixed.tab", DISK, "wb", "M;F;-;id=I,1,P,Id,-,-,-,:v=R,1,N,V,-,-,-,:;");
  for (int32_t i = 1; i <= 4; ++i) {
    row_type row = row_alloc(t);
    const double v = i * 1.5;
    put_table_element(0, row.get(), t, &i, 1);
    put_table_element(1, row.get(), t, &v, 1);
    write_next_row(row.get(), t);
  }
  vpf_close_table(t);
  EXPECT_FALSE(vpfexist(dir / "fixed.tax"));  // a fixed-length table has no index

  vpf_table_rec u = vpf_open_table(dir / "fixed.tab", DISK, "r+b", "");
  ASSERT_EQ(u.nrows, 4);
  row_type row = row_alloc(u);
  const int32_t id = 3;
  const double v = -7.0;
  put_table_element(0, row.get(), u, &id, 1);
  put_table_element(1, row.get(), u, &v, 1);
  EXPECT_EQ(write_row(3, row.get(), u), 12);
  vpf_close_table(u);

  vpf_table_rec r = vpf_open_table(dir / "fixed.tab", RAM, "rb", "");
  ASSERT_EQ(r.nrows, 4);
  row_type got = fetch_row(3, r);
  EXPECT_EQ(table_element_as_double(1, got.get(), r, 0), -7.0);
  row_type four = fetch_row(4, r);
  EXPECT_EQ(table_element_as_double(1, four.get(), r, 0), 6.0);
  vpf_close_table(r);
}

}  // namespace

namespace {

TEST(VpfWrite, RewriteWithADamagedIndexEntryChangesNothing) {
  NamesTable nt;
  auto x = vpftest::read_bytes(nt.dir / "names.tax");
  // Row 2's length becomes far longer than the file.
  x[16 + 4 + 3] = 0x40;
  vpftest::write_bytes(nt.dir / "names.tax", x);
  const auto before = vpftest::read_bytes(nt.path);
  vpf_table_rec t = vpf_open_table(nt.path, DISK, "r+b", "");
  ASSERT_EQ(t.status, 1);
  row_type row = nt.make(t, 2, "TWO AND MORE");
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_row(2, row.get(), t), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("row 2 has a bad index entry"), std::string::npos);
  vpf_close_table(t);
  EXPECT_EQ(vpftest::read_bytes(nt.path), before);
}

}  // namespace

namespace {

TEST(VpfWrite, AVariableLengthTableCannotBeItsOwnIndex) {
  TempDir dir;
  testing::internal::CaptureStderr();
  vpf_table_rec t = vpf_open_table(dir / "box", DISK, "wb", "L;D;-;n=T,*,N,a,-,-,-,:;");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot have a variable-length index"), std::string::npos);
  EXPECT_EQ(t.status, 0);
  EXPECT_FALSE(t.fp);
  // A fixed-length table of that name needs no index and is fine.
  vpf_table_rec f = vpf_open_table(dir / "box", DISK, "wb", "L;D;-;n=T,4,N,a,-,-,-,:;");
  EXPECT_EQ(f.status, 1);
  vpf_close_table(f);
}

}  // namespace

namespace {

// A table's file, or its index file, on a device that takes no byte: the
// close that writes out what the stream holds, or that follows a write
// that failed already, says the rows did not reach the file, naming it
// with the system's reason. A table on a real file closes well and says
// nothing.
TEST(VpfWrite, ACloseTellsWhenTheRowsDidNotReachTheFile) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const struct {
    const char* what;
    const char* header;
    const char* on_device;  // the file that is /dev/full, if any
  } cases[] = {
      {"a fixed-length table", ";Fixed;-;id=I,1,P,Row,-,-,-,:;", "t.tab"},
      {"the index of a variable-length table", ";Varying;-;id=I,1,P,Row,-,-,-,:name=T,*,N,Name,-,-,-,:;", "t.tax"},
      {"a table on a real file", ";Varying;-;id=I,1,P,Row,-,-,-,:name=T,*,N,Name,-,-,-,:;", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.on_device) std::filesystem::create_symlink("/dev/full", dir / c.on_device);
    vpf_table_rec t = vpf_open_table(dir / "t.tab", DISK, "w+b", c.header);
    ASSERT_EQ(t.status, 1);
    row_type row = row_malloc_init(t);
    const int32_t id = 1;
    put_table_element(0, row.get(), t, &id, 1);
    if (t.nfields > 1) put_table_element(1, row.get(), t, "a name", 6);
    // The row itself may fail already, where a seek writes out the header.
    // (What is said is caught from before the row: catching it flushes
    // every stream.)
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int32_t wrote = write_next_row(row.get(), t);
    const bool closed = vpf_close_table(t);
    testing::internal::GetCapturedStderr();
    const std::string said = testing::internal::GetCapturedStdout();
    if (!c.on_device) {
      EXPECT_GT(wrote, 0);
      EXPECT_TRUE(closed);
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_FALSE(closed);
    EXPECT_NE(said.find("Error: cannot write: No space left on device: " + (dir / c.on_device) + " (VPF table)"),
              std::string::npos)
        << said;
    EXPECT_EQ(t.status, 0);
  }
}

}  // namespace
