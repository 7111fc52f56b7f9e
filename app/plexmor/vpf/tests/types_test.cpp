#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::TempDir;

// An element of each type from its text, written in both byte orders, read
// back and turned into text again.
TEST(VpfColumnTypes, ElementsGoFromTextToFileAndBackInBothByteOrders) {
  struct Case {
    char letter;
    const char* text;
    const char* back;
  };
  const Case cases[] = {
      {'I', "-42", "-42"},
      {'I', "", "-2147483648"},  // a null element
      {'S', "7", "7"},
      {'F', "1.5", "1.5"},
      {'F', "", "3.40282347e+38"},  // the VPF null on file, the marker in memory
      {'R', "2.25", "2.25"},
      {'D', "20240101120000", "20240101120000.00000"},
      {'C', "1.5^-2", "1.5 -2"},
      {'Z', "1^2^3", "1 2 3"},
      {'B', "0.125^4", "0.125 4"},
      {'Y', "1^2^3.5", "1 2 3.5"},
      {'K', "12^3^400", "12 3 400"},
  };
  for (const char order : {'L', 'M'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << order << " " << c.letter << " <" << c.text << ">");
      const vpf_column_type* type = vpf_type_of(c.letter);
      ASSERT_NE(type, nullptr);
      TempDir dir;
      const std::string path = dir / "t.tab";
      const std::string header =
          std::string(1, order) + ";Types;-;id=I,1,P,Row Id,-,-,-,:v=" + c.letter + ",1,N,Value,-,-,-,:;";
      {
        vpf_table_rec t = vpf_open_table(path, DISK, "wb", header);
        ASSERT_EQ(t.status, 1);
        row_type row = row_malloc_init(t);
        const int32_t id = 1;
        put_table_element(0, row.get(), t, &id, 1);
        ASSERT_EQ(init_vpf_field(t, row.get(), 1, c.text), c.text[0] ? 1 : 0);
        if (!c.text[0]) null_table_element(1, row.get(), t);
        ASSERT_GT(write_next_row(row.get(), t), 0);
        vpf_close_table(t);
      }
      vpf_table_rec t = vpf_open_table(path, DISK, "rb", "");
      ASSERT_EQ(t.status, 1);
      EXPECT_EQ(t.byte_order, order == 'M' ? MOST_SIGNIFICANT : LEAST_SIGNIFICANT);
      row_type row = read_row_at(1, t);
      ASSERT_TRUE(row);
      unsigned char one[32] = {};
      int32_t n = 0;
      get_table_element(1, row.get(), t, one, n);
      EXPECT_EQ(n, 1);
      EXPECT_EQ(type->to_text(one, ' '), c.back);
      vpf_close_table(t);
    }
  }
  EXPECT_EQ(vpf_type_of('Q'), nullptr);
  EXPECT_EQ(vpf_type_of('\0'), nullptr);
}

}  // namespace
