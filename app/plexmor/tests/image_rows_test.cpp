// Rows of a table held in memory walked for some of their columns, beside
// the row reader; the longest texts of a table, also past a damaged row.
#include "image_rows.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "field_items.hpp"
#include "mero_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_text.hpp"

namespace {

using merotest::make_table;

// A column of every type, and a variable-length text and coordinates.
const std::vector<std::vector<std::string>> kRows = {
    {"1", "7", "-3", "1.5", "2.25", "20011231120000", "1 2", "1 2 3", "1.5 2.5", "1 2 3", "5", "ab", "abcdef",
     "0 0,1 1,2 5"},
    {"2", "", "", "", "", "", "", "", "", "", "", "", "x", ""},
    {"3", "-32000", "2000000000", "-0.5", "1e300", "19990101000000", "-1 -2", "4 5 6", "-3 4", "7 8 9", "300",
     "abcdefghij", "", "3 4"},
};

std::string header(char order) {
  return std::string(1, order) +
         ";T;-;id=I,1,P,Row,-,-,-,:s=S,1,N,s,-,-,-,:i=I,1,N,i,-,-,-,:f=F,1,N,f,-,-,-,:r=R,1,N,r,-,-,-,:"
         "d=D,1,N,d,-,-,-,:c=C,1,N,c,-,-,-,:z=Z,1,N,z,-,-,-,:b=B,1,N,b,-,-,-,:y=Y,1,N,y,-,-,-,:"
         "k=K,1,N,k,-,-,-,:t=T,*,N,t,-,-,-,:u=T,8,N,u,-,-,-,:line=C,*,N,l,-,-,-,:;";
}

TEST(ImageRows, WantedColumnsAreWhatTheReaderGivesInEitherByteOrder) {
  for (const char order : {'L', 'M'}) {
    SCOPED_TRACE(order);
    testkit::TempDir dir("plx-ir-");
    make_table(dir / "t.tab", header(order), kRows);
    vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "t.tab", vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp);
    ASSERT_EQ(t.nrows, 3);
    ASSERT_EQ(t.byte_order, order == 'M' ? vpf::MOST_SIGNIFICANT : vpf::LEAST_SIGNIFICANT);
    // Every column but the triplets, and then every other one: the columns
    // not wanted keep what the buffer held.
    for (const bool every : {true, false}) {
      std::vector<bool> wanted(static_cast<std::size_t>(t.nfields), false);
      for (int f = 0; f < t.nfields; ++f)
        wanted[static_cast<std::size_t>(f)] =
            t.header[static_cast<std::size_t>(f)].type != 'K' && (every || f % 2 == 0);
      plx::image_rows walk(t, wanted);
      ASSERT_TRUE(walk.usable());
      for (int32_t r = 1; r <= t.nrows; ++r) {
        vpf::vpf_row read, walked(static_cast<std::size_t>(t.nfields));
        walked[10].count = 99;  // the triplet column: left alone
        ASSERT_TRUE(vpf::fetch_row_into(r, t, read));
        ASSERT_TRUE(walk.row(r, walked));
        for (int f = 0; f < t.nfields; ++f) {
          const auto k = static_cast<std::size_t>(f);
          if (!wanted[k]) {
            EXPECT_EQ(walked[k].count, f == 10 ? 99 : 0) << "column " << f;
            continue;
          }
          EXPECT_EQ(walked[k].count, read[k].count) << "row " << r << " column " << f;
          EXPECT_EQ(walked[k].value, read[k].value) << "row " << r << " column " << f;
        }
      }
    }
    // A triplet column is walked over, never made.
    std::vector<bool> all(static_cast<std::size_t>(t.nfields), true);
    EXPECT_FALSE(plx::image_rows(t, all).usable());
    vpf::vpf_close_table(t);
  }
}

// The index entry of row `row` given the length `length`.
void set_index_length(const std::string& index, int row, int32_t length) {
  std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f);
  f.seekp(8 * row + 4);
  f.write(reinterpret_cast<const char*>(&length), 4);
}

TEST(ImageRows, RowsThatDoNotHoldTogetherAreLeftToTheReader) {
  testkit::TempDir dir("plx-ir-");
  make_table(dir / "t.tab", header('L'), kRows);
  set_index_length(dir / "t.tax", 2, 3);  // row 2 ends inside its first column
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "t.tab", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  std::vector<bool> wanted(static_cast<std::size_t>(t.nfields), true);
  wanted[10] = false;
  plx::image_rows walk(t, wanted);
  vpf::vpf_row row;
  EXPECT_TRUE(walk.row(1, row));
  for (const int32_t r : {2, 0, 4}) {
    vpf::vpf_row untouched;
    EXPECT_FALSE(walk.row(r, untouched)) << r;
    EXPECT_TRUE(untouched.empty());
  }
  EXPECT_TRUE(walk.row(3, row));
  vpf::vpf_close_table(t);
}

TEST(ImageRows, LongestTextsAndTheDamagedRowThatEndsTheMeasure) {
  struct Case {
    int damaged_row;  // 0: none
    std::vector<int32_t> widths;
    std::size_t reports;
  };
  for (const Case& c : {Case{0, {0, 10, 8}, 0}, Case{3, {0, 2, 8}, 1}, Case{2, {0, 2, 8}, 1}}) {
    SCOPED_TRACE(c.damaged_row);
    testkit::TempDir dir("plx-ir-");
    make_table(dir / "w.tab", "L;W;-;id=I,1,P,Row,-,-,-,:t=T,*,N,t,-,-,-,:u=T,8,N,u,-,-,-,:;",
               {{"1", "ab", "x"}, {"2", "", "y"}, {"3", "abcdefghij", "z"}});
    if (c.damaged_row) set_index_length(dir / "w.tax", c.damaged_row, 3);
    vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "w.tab", vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp);
    testing::internal::CaptureStderr();
    std::vector<int32_t> widths;
    EXPECT_EQ(plx::max_text_widths(t, widths), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(widths, c.widths);
    // The damaged row is reported once, by the reader.
    std::size_t reports = 0;
    for (std::size_t at = told.find("truncated or damaged"); at != std::string::npos;
         at = told.find("truncated or damaged", at + 1))
      ++reports;
    EXPECT_EQ(reports, c.reports) << told;
    vpf::vpf_close_table(t);
  }
}

}  // namespace
