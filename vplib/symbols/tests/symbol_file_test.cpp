// Reading line-symbol files: the words of a layer and the lines refused.
#include "vplib/symbols/symbol_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SymbolFile, LayersCarryEveryWordOfTheirRecord) {
  // '42' packed as an integer, the first character in the low byte: 0x20203234.
  const std::string text =
      "# two symbols\n"
      "\n"
      "7 1 -1 2 3 0.5 0.25 0.125 1.5 \"4222\" 538980916 '' '' 9 0.1 -0.2 0.01 1 2 45 3 -1\n"
      "   3 6 0 0 0 0 0.1 0 0.2 '' '' '' '' 0 0 0 0.01 0 0 0 0 20\r\n"
      "7 8 0 0 0 0 0 0 0.2 '1' '' '' '' 4 0 0 +0.01 0 0 0 0 1e1\n";
  std::vector<vp::SymbolFileLayer> layers;
  std::string error;
  ASSERT_TRUE(vp::read_line_symbol_file(text, layers, error)) << error;
  ASSERT_EQ(layers.size(), 3u);
  const vp::SymbolFileLayer& a = layers[0];
  EXPECT_EQ(a.symbol, 7);
  EXPECT_EQ(a.line, 3);
  EXPECT_EQ(a.record.type, 1);
  EXPECT_EQ(a.record.colour, (vp::Colour{-1, 2, 3}));
  EXPECT_EQ(a.record.offset, 0.5f);
  EXPECT_EQ(a.record.width, 0.25f);
  EXPECT_EQ(a.record.inner, 0.125f);
  EXPECT_EQ(a.record.interval, 1.5f);
  EXPECT_EQ(std::string(a.record.pattern.data(), 16), "422242          ");
  EXPECT_EQ(a.record.parameter, 9);
  EXPECT_EQ(a.record.marker_offset[0], 0.1f);
  EXPECT_EQ(a.record.marker_offset[1], -0.2f);
  EXPECT_EQ(a.record.pen, 0.01f);
  EXPECT_EQ(a.record.cap, 1);
  EXPECT_EQ(a.record.join, 2);
  EXPECT_EQ(a.record.corner_angle, 45.0f);
  EXPECT_EQ(a.record.offset_style, 3.0f);
  EXPECT_EQ(a.record.tolerance, -1.0f);
  EXPECT_EQ(layers[2].record.tolerance, 10.0f);
  // Each symbol's layers in file order, whatever lies between them.
  vp::clncmn = vp::Clncmn{};
  ASSERT_TRUE(vp::define_line_symbols(layers, error)) << error;
  const vp::Clncmn& t = vp::clncmn;
  EXPECT_EQ(t.row_count, 3);
  EXPECT_EQ(t.first_row[6], 1);
  EXPECT_EQ(t.row(2).layer, 2);
  EXPECT_EQ(t.row(2).record.type, 8);
  EXPECT_EQ(t.first_row[2], 3);
}

TEST(SymbolFile, LinesThatAreNotLayersAreRefusedWithTheirNumber) {
  const std::string good = "1 1 0 0 0 0 0.1 0 0.2 '' '' '' '' 0 0 0 0.01 0 0 0 0 20";
  const auto with = [&](std::size_t word, const std::string& value) {
    std::vector<std::string> w;
    std::string cur;
    for (const char c : good + " ") {
      if (c == ' ') {
        w.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    w[word] = value;
    std::string out;
    for (const std::string& s : w) out += s + " ";
    return out;
  };
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {good + "\n" + with(0, "0"), "line 2: the symbol number is outside 1..1060: 0"},
      {with(0, "1.5"), "line 1: the symbol number is not an integer: 1.5"},
      {with(1, "-2"), "line 1: the layer type must be above 0: -2"},
      {with(2, "99999999999"), "line 1: the colour word is not an integer: 99999999999"},
      {with(6, "nan"), "line 1: the width is not a number of at most 1e6: nan"},
      {with(8, "2e7"), "line 1: the interval is not a number of at most 1e6: 2e7"},
      {with(9, "'12345'"), "line 1: a pattern word is neither"},
      {with(9, "'1a'"), "line 1: the pattern holds characters other than digits followed by blanks"},
      {with(9, "' 1'"), "line 1: the pattern holds characters other than digits followed by blanks"},
      {with(10, "1"), "line 1: the pattern holds characters other than digits followed by blanks"},
      {with(17, "3"), "line 1: the line cap and join are 0, 1 or 2"},
      {with(21, "'5'"), "line 1: the tolerance is not a number of at most 1e6: 5"},
      {good + " 1", "line 1: more than 22 words"},
      {"1 1 0", "line 1: a layer has 22 words (symbol number and the 21 words of its record), this line 3"},
      {"1 1 0 0 0 0 0.1 0 0.2 '4222 '' '' '' 0", "line 1: a quoted pattern word has no closing quote"},
  };
  for (const Case& c : cases) {
    std::vector<vp::SymbolFileLayer> layers;
    std::string error;
    EXPECT_FALSE(vp::read_line_symbol_file(c.text, layers, error)) << c.text;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
  // More layers than the table has rows.
  std::string many;
  for (int k = 0; k < 1061; ++k) many += good + "\n";
  std::vector<vp::SymbolFileLayer> layers;
  std::string error;
  EXPECT_FALSE(vp::read_line_symbol_file(many, layers, error));
  EXPECT_EQ(error, "line 1061: more than 1060 layers");
}

}  // namespace
