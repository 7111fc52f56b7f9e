/*
 * Checks the glyph name table from three sides: the order of its numbers, lookup from number to
 * name and back, and the answers for numbers or names it lacks.
 */
#include "vplib/rasterizer/glyph_names.hpp"

#include <gtest/gtest.h>

namespace fr = vp::fr;

TEST(GlyphNames, TableIsSortedAndUnique) {
  ASSERT_EQ(fr::fs_glyph_table_size(), 643u);
  // Strict less-than between neighbours proves order and uniqueness together.
  for (std::size_t i = 1; i < fr::fs_glyph_table_size(); ++i)
    EXPECT_LT(fr::fs_glyph_table_number(i - 1), fr::fs_glyph_table_number(i)) << i;
  // One past the last index answers 0, which is no glyph's number.
  EXPECT_EQ(fr::fs_glyph_table_number(643), 0);
}

TEST(GlyphNames, NumbersAndNamesBothWays) {
  const struct {
    std::uint16_t number;
    const char* name;
  } cases[] = {{1, "t"},       {21, "a"},           {47, "A"},       {53, "ampersand"},
               {812, "space"}, {1565, "period"},    {1601, "zero"},  {1591, "nsuperior"},
               {4757, "fi"},   {7286, "brokenbar"}, {7679, "apple"}, {7605, "brackleftdblebottom"}};
  for (const auto& c : cases) {
    const auto name = fr::fs_char_glyph_name(c.number);
    ASSERT_TRUE(name.has_value()) << c.number;
    EXPECT_EQ(*name, c.name) << c.number;
    EXPECT_EQ(fr::fs_glyph_char_number(c.name), c.number) << c.name;
  }
}

TEST(GlyphNames, AbsentAndReservedNumbers) {
  EXPECT_FALSE(fr::fs_char_glyph_name(0).has_value());
  EXPECT_FALSE(fr::fs_char_glyph_name(54).has_value());
  EXPECT_FALSE(fr::fs_char_glyph_name(65535).has_value());
  // These 40 numbers have an entry with an empty name; an absent number's nullopt would compare
  // unequal here.
  for (std::uint16_t n = 7378; n <= 7417; ++n) EXPECT_EQ(fr::fs_char_glyph_name(n), std::string_view{}) << n;
  // The empty name must not find those reserved entries, so it answers 0, not 7378.
  EXPECT_EQ(fr::fs_glyph_char_number(""), 0);
  EXPECT_EQ(fr::fs_glyph_char_number("nosuchglyph"), 0);
  // A name at two numbers answers the lower one.
  EXPECT_EQ(fr::fs_glyph_char_number("Gamma"), 1215);
  EXPECT_EQ(fr::fs_glyph_char_number("trademark"), 4770);
}
