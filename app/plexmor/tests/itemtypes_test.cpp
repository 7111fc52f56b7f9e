// MERO item types: letters, default output widths and allowed widths.
#include "itemtypes.hpp"

#include <gtest/gtest.h>

#include "vmbase/msg.hpp"

namespace {

using vm::base::testing::MessageCapture;

TEST(ItemTypes, LettersAndCodesConvertBothWaysAndRefuseOthers) {
  const char letters[] = {'D', 'C', 'I', 'N', 'B', 'F'};
  for (int code = 1; code <= 6; ++code) {
    EXPECT_EQ(plx::itemtype_c(code), letters[code - 1]);
    EXPECT_EQ(plx::itemtype_i(letters[code - 1]), code);
  }
  MessageCapture cap;
  EXPECT_EQ(plx::itemtype_c(0), '\0');
  EXPECT_EQ(plx::itemtype_c(7), '\0');
  EXPECT_TRUE(cap.contains(" itemtype_c: Invalid item type."));
  cap.clear();
  for (char c : {'c', 'X', 'K', '\0'}) EXPECT_EQ(plx::itemtype_i(c), -1) << c;  // upper case only
  EXPECT_TRUE(cap.contains(" itemtype_i: Invalid item type."));
}

TEST(ItemTypes, DefaultOutputWidthsAndDecimals) {
  struct Case {
    int type, width, out, dec;
  };
  const Case cases[] = {{1, 8, 10, -1}, {2, 40, 40, -1}, {3, 5, 5, -1}, {4, 12, 12, -1},
                        {5, 4, 12, -1}, {6, 8, 24, 3},   {6, 4, 12, 3}, {9, 4, 16, -1}};
  MessageCapture cap;
  for (const Case& c : cases) {
    int out = 0, dec = 0;
    EXPECT_EQ(plx::itemdef_default(c.type, c.width, out, dec), 0);
    EXPECT_EQ(out, c.out) << c.type;
    EXPECT_EQ(dec, c.dec) << c.type;
  }
  EXPECT_TRUE(cap.contains(" itemdef_default: Invalid item type."));
}

TEST(ItemTypes, AllowedWidthsByType) {
  struct Case {
    int type, width, ok;
  };
  const Case cases[] = {{1, 8, 1},  {1, 10, 0}, {2, 1, 1}, {2, 320, 1}, {2, 0, 0}, {2, 321, 0},
                        {3, 16, 1}, {3, 17, 0}, {4, 1, 1}, {4, 0, 0},   {5, 2, 1}, {5, 4, 1},
                        {5, 3, 0},  {5, 8, 0},  {6, 4, 1}, {6, 8, 1},   {6, 2, 0}, {0, 4, 0}};
  MessageCapture cap;
  for (const Case& c : cases) EXPECT_EQ(plx::item_width_ok(c.type, c.width), c.ok) << c.type << " " << c.width;
  EXPECT_TRUE(cap.contains(" item_width_ok: Invalid item type."));
}

}  // namespace
