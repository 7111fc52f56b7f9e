#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>

#include "vpf/vpf.hpp"

namespace {

using namespace vpf;

vpf_table_rec parsed(const std::string& defstr) {
  vpf_table_rec t;
  t.mode = Write;
  t.defstr = defstr;
  EXPECT_NE(parse_data_def(t), 0) << defstr;
  return t;
}

const char* kColumns =
    "L;D;-;i=I,1,N,a,-,-,-,:s=S,1,N,a,-,-,-,:f=F,1,N,a,-,-,-,:r=R,1,N,a,-,-,-,:c=C,2,N,a,-,-,-,:"
    "k=K,1,N,a,-,-,-,:d=D,1,N,a,-,-,-,:v=T,*,N,a,-,-,-,:t=T,10,N,a,-,-,-,:x=X,1,N,a,-,-,-,:"
    "b=B,1,N,a,-,-,-,:z=Z,1,N,a,-,-,-,:pts=C,*,N,a,-,-,-,:;";

template <class T>
T first(const vpf_row& row, int field) {
  T v{};
  std::memcpy(&v, row[static_cast<std::size_t>(field)].value.data(), sizeof v);
  return v;
}

TEST(VpfText, NumbersAndEmptyElements) {
  vpf_table_rec t = parsed(kColumns);
  row_type row = row_alloc(t);
  struct Case {
    const char* col;
    const char* text;
    double want;  // as the slot holds it
    bool float_null = false;
  };
  const Case cases[] = {
      {"i", "42", 42}, {"i", "-", INT32_MIN}, {"i", "-17xyz", -17}, {"s", "-", 0},
      {"s", "12", 12}, {"f", "2.5", 2.5},     {"f", "-", 0, true},  {"r", "-1e300", -1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.col) + " <- " + c.text);
    const int field = find_column(c.col, t);
    EXPECT_EQ(init_vpf_col(t, row.get(), c.col, c.text), field);
    const char type = t.header[static_cast<std::size_t>(field)].type;
    if (c.float_null) {
      EXPECT_TRUE(is_float_null(first<float>(*row, field)));
    } else if (type == 'I') {
      EXPECT_EQ(first<int32_t>(*row, field), static_cast<int32_t>(c.want));
    } else if (type == 'S') {
      EXPECT_EQ(first<int16_t>(*row, field), static_cast<int16_t>(c.want));
    } else if (type == 'F') {
      EXPECT_EQ(first<float>(*row, field), static_cast<float>(c.want));
    } else {
      EXPECT_EQ(first<double>(*row, field), c.want);
    }
  }
  // An empty text leaves the slot as it was.
  const int f = find_column("f", t);
  EXPECT_EQ(init_vpf_field(t, row.get(), f, ""), 0);
  EXPECT_TRUE(is_float_null(first<float>(*row, f)));
}

TEST(VpfText, CoordinatesAndTriplets) {
  vpf_table_rec t = parsed(kColumns);
  row_type row = row_alloc(t);
  const int c = find_column("c", t);
  init_vpf_field(t, row.get(), c, "1.5^2|");
  coordinate_type xy[2];
  std::memcpy(xy, (*row)[c].value.data(), sizeof xy);
  EXPECT_EQ(xy[0].x, 1.5f);
  EXPECT_EQ(xy[0].y, 2.0f);
  EXPECT_TRUE(is_float_null(xy[1].x) && is_float_null(xy[1].y));
  init_vpf_field(t, row.get(), c, "1.5^2|3^4");
  std::memcpy(xy, (*row)[c].value.data(), sizeof xy);
  EXPECT_EQ(xy[1].x, 3.0f);
  EXPECT_EQ(xy[1].y, 4.0f);
  EXPECT_EQ((*row)[c].count, 2);

  // A variable-length coordinate column takes as many elements as given.
  const int pts = find_column("pts", t);
  init_vpf_field(t, row.get(), pts, "1^2|3^4|5^6");
  EXPECT_EQ((*row)[pts].count, 3);

  const int z = find_column("z", t);
  init_vpf_field(t, row.get(), z, "1^2");
  const tri_coordinate_type tri = first<tri_coordinate_type>(*row, z);
  EXPECT_EQ(tri.x, 1.0f);
  EXPECT_EQ(tri.z, 0.0f);

  const int k = find_column("k", t);
  struct Case {
    const char* text;
    unsigned char widths;
    int32_t id, tile, exid;
  };
  const Case cases[] = {
      {"12^300^70000", 0x6C, 12, 300, 70000},
      {"12", 0x40, 12, 0, 0},
      {"-", 0x00, 0, 0, 0},
      {"0^5", 0x10, 0, 5, 0},
      {"300^^9", 0x80, 300, 0, 0},  // an empty tile id drops the external id
      {"70000^1^", 0xD0, 70000, 1, 0},
      {"-7^-3^70000", 0x0C, -7, -3, 70000},  // a part of 0 or less is absent, its value kept
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.text);
    EXPECT_EQ(init_vpf_field(t, row.get(), k, cs.text), k);
    const vpf_triplet tr = first<vpf_triplet>(*row, k);
    EXPECT_EQ(tr.type, cs.widths);
    EXPECT_EQ(tr.id, cs.id);
    EXPECT_EQ(tr.tile, cs.tile);
    EXPECT_EQ(tr.exid, cs.exid);
  }
}

TEST(VpfText, DatesTextsAndTypesWithoutATextForm) {
  vpf_table_rec t = parsed(kColumns);
  row_type row = row_alloc(t);
  const int d = find_column("d", t);
  const std::pair<const char*, const char*> dates[] = {
      {"1997", "19970000000000.00000"},
      {"19970101", "19970101000000.00000"},
      {"-", "00000000000000.00000"},
      {"1997010112345678901234", "19970101123456.89012"},
  };
  testing::internal::CaptureStderr();
  for (auto [in, want] : dates) {
    init_vpf_field(t, row.get(), d, in);
    EXPECT_STREQ(reinterpret_cast<const char*>((*row)[d].value.data()), want) << in;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("date has < 22 > chars - truncating."), std::string::npos);

  const int v = find_column("v", t);
  init_vpf_field(t, row.get(), v, "UNKNOWN");
  EXPECT_EQ((*row)[v].count, 7);
  const int fixed = find_column("t", t);
  init_vpf_field(t, row.get(), fixed, "UNKNOWN");
  EXPECT_EQ((*row)[fixed].count, 10);
  EXPECT_STREQ(reinterpret_cast<const char*>((*row)[fixed].value.data()), "UNKNOWN   ");
  init_vpf_field(t, row.get(), fixed, "-");
  EXPECT_STREQ(reinterpret_cast<const char*>((*row)[fixed].value.data()), "-         ");
  EXPECT_EQ(row_byte_length(row.get(), t) > 0, true);

  testing::internal::CaptureStderr();
  EXPECT_EQ(init_vpf_field(t, row.get(), find_column("x", t), "1"), -1);
  EXPECT_EQ(init_vpf_col(t, row.get(), "nosuch", "1"), -1);
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find(" init_vpf_field: No such data type in VPF"), std::string::npos);
  EXPECT_NE(err2.find("init_vpf_col: can not find VPF column <nosuch>"), std::string::npos);
}

}  // namespace
