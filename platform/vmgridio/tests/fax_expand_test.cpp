// The facsimile row expanders on hand-coded strips (codes from the T.4
// tables); whole images are compared with the TIFF library's coder in the
// image reader's tests.
#include "vmgridio/fax_expand.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// "0010 11..." (spaces ignored) as bytes, most significant bit first, the
// last byte padded with zeros.
std::vector<unsigned char> bits(const std::string& text) {
  std::vector<unsigned char> out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<unsigned char>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

std::string as_text(const std::vector<unsigned char>& pixels) {
  std::string s;
  for (unsigned char p : pixels) s += static_cast<char>('0' + p);
  return s;
}

class FaxExpand : public ::testing::Test {
 protected:
  void TearDown() override {
    vm::G3Free();
    vm::G4Free();
  }
  // Hands `strip` and a whole-row window of `cols` to both expanders.
  void use(const std::vector<unsigned char>& s, int cols, int first_col = 0, int win_cols = -1) {
    strip = s;
    pixels.assign(static_cast<std::size_t>(cols), 9);
    if (win_cols < 0) win_cols = cols;
    vm::set_g3_globals(first_col, win_cols, 0, strip.data(), pixels.data(), nullptr, nullptr);
    vm::set_g4_globals(first_col, win_cols, 0, strip.data(), pixels.data(), nullptr, nullptr);
    vm::set_g3_strip_bytes(strip.size());
    vm::set_g4_strip_bytes(strip.size());
    window = static_cast<std::size_t>(win_cols);
  }
  std::string row() const { return as_text({pixels.begin(), pixels.begin() + static_cast<long>(window)}); }

  std::vector<unsigned char> strip, pixels;
  std::size_t window = 0;
};

// Rows of Modified Huffman begin on a byte; white 3, black 2, white 5, then
// a row of white 10.
TEST_F(FaxExpand, ModifiedHuffmanRowsBeginOnAByte) {
  use(bits("1000 11 1100 000000 00111 000"), 10);
  ASSERT_EQ(vm::G1DExpand(1, 1, 0, 10), 0);
  EXPECT_EQ(row(), "0001100000");
  ASSERT_EQ(vm::G1DExpand(1, 0, 1, 10), 0);
  EXPECT_EQ(row(), "0000000000");
  // Not inverted: white-coded pixels give 1. A new strip may start at any
  // row, the rows before it expanded and passed over.
  ASSERT_EQ(vm::G1DExpand(0, 1, 1, 10), 0);
  EXPECT_EQ(row(), "1111111111");
  ASSERT_EQ(vm::G1DExpand(0, 1, 0, 10), 0);
  EXPECT_EQ(row(), "1110011111");
}

// Make-up codes add to the terminating code, the extended ones shared by
// both colours: white 64 + 2, black 2560 + 1792 + 0.
TEST_F(FaxExpand, MakeUpCodesAddUp) {
  use(bits("11011 0111  000000011111 00000001000 0000110111"), 66 + 4352);
  ASSERT_EQ(vm::G1DExpand(1, 1, 0, 66 + 4352), 0);
  EXPECT_EQ(row(), std::string(66, '0') + std::string(4352, '1'));
}

// Group 4 rows against the row above: horizontal, vertical and pass modes.
TEST_F(FaxExpand, GroupFourRowsFollowTheRowAbove) {
  const char* rows[] = {
      "00111000",  // H white 2 black 3, V0 to the end
      "00111000",  // V0 V0 V0
      "00011110",  // VR1, VR2, V0
      "00000000",  // pass, V0
      "01110000",  // H white 1 black 3, V0
      "01000000",  // V0, VL2, V0
  };
  use(bits("001 0111 10 1"
           "1 1 1"
           "011 000011 1"
           "0001 1"
           "001 000111 10 1"
           "1 000010 1"),
      8);
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(vm::G4Expand(1, r == 0, r, 8), 0);
    EXPECT_EQ(row(), rows[r]);
  }
  // Starting over at row 3 expands rows 0 to 2 on the way.
  ASSERT_EQ(vm::G4Expand(1, 1, 3, 8), 0);
  EXPECT_EQ(row(), rows[3]);
  ASSERT_EQ(vm::G4Expand(1, 0, 5, 8), 0);
  EXPECT_EQ(row(), rows[5]);
}

TEST_F(FaxExpand, RowsGoForwardAndMayRepeat) {
  use(bits("001 0111 10 1  1 1 1  011 000011 1"), 8);
  EXPECT_EQ(vm::G4Expand(1, 0, 0, 8), 1) << "no strip was started";
  ASSERT_EQ(vm::G4Expand(1, 1, 1, 8), 0);
  ASSERT_EQ(vm::G4Expand(0, 0, 1, 8), 0) << "the same row again";
  EXPECT_EQ(row(), "11000111");
  EXPECT_EQ(vm::G4Expand(1, 0, 0, 8), 1) << "an earlier row";
  EXPECT_EQ(vm::G4Expand(1, 0, 2, 9), 1) << "another width in the same strip";
  EXPECT_EQ(vm::G4Expand(1, 1, 2, 8), 0);
}

TEST_F(FaxExpand, BadStripsFailTheRow) {
  struct Bad {
    const char* name;
    bool group4;
    const char* code;
    int cols, row;
  };
  const Bad cases[] = {
      {"run past the row", false, "00111", 9, 0},
      {"makeup past the strip", false, "11011 001", 64, 0},
      {"end of line inside a row", false, "000000000001", 8, 0},
      {"no code for the bits", false, "00000000 00000000", 8, 0},
      {"second row past the strip", false, "00111 000", 10, 1},
      {"horizontal run past the row", true, "001 00111", 8, 0},
      {"horizontal second run past the row", true, "001 0111 00011", 8, 0},
      {"vertical left of the row start", true, "001 0111 10 1  0000010", 8, 1},
      {"vertical right past the row", true, "011", 8, 0},
      {"uncompressed extension", true, "0000001 111", 8, 0},
      {"end of block", true, "000000000001 000000000001", 8, 0},
      {"strip ends inside the row", true, "001 0111 10", 8, 0},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    use(bits(c.code), c.cols);
    if (c.group4) {
      EXPECT_EQ(vm::G4Expand(1, 1, c.row, c.cols), 1);
      EXPECT_EQ(vm::G4Expand(1, 0, c.row + 1, c.cols), 1) << "a failed strip goes no further";
    } else {
      EXPECT_EQ(vm::G1DExpand(1, 1, c.row, c.cols), 1);
      EXPECT_EQ(vm::G1DExpand(1, 0, c.row + 1, c.cols), 1);
    }
  }
  // No strip bytes, no geometry, no width.
  use(bits("1"), 8);
  vm::set_g4_strip_bytes(0);
  EXPECT_EQ(vm::G4Expand(1, 1, 0, 8), 1);
  vm::set_g4_strip_bytes(1);
  EXPECT_EQ(vm::G4Expand(1, 1, 0, 0), 1);
  vm::G4Free();
  EXPECT_EQ(vm::G4Expand(1, 1, 0, 8), 1);
}

TEST_F(FaxExpand, WindowAndColumnMap) {
  // White 3, black 2, white 5; the window is columns 2 to 6.
  use(bits("1000 11 1100"), 10, 2, 5);
  ASSERT_EQ(vm::G1DExpand(1, 1, 0, 10), 0);
  EXPECT_EQ(row(), "01100");
  EXPECT_EQ(pixels[5], 9) << "nothing past the window";
  // Output columns picked by the map from the window's first column; a
  // column beyond the row keeps its word.
  const std::uint32_t map[] = {0, 1, 1, 2, 7, 9};
  std::vector<std::uint32_t> out(6, 7);
  vm::set_g3_globals(2, 5, 6, strip.data(), pixels.data(), out.data(), map);
  ASSERT_EQ(vm::G1DExpand(1, 1, 0, 10), 0);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 1, 1, 0, 7}));
  // A window past the row fails.
  vm::set_g3_globals(6, 5, 0, strip.data(), pixels.data(), nullptr, nullptr);
  EXPECT_EQ(vm::G1DExpand(1, 1, 0, 10), 1);
}

TEST_F(FaxExpand, RunsFromTheLeftEdge) {
  // White 0, black 3, white 7; zero-length runs are left out.
  use(bits("00110101 10 1111"), 10);
  std::vector<std::uint16_t> runs(10);
  std::vector<unsigned char> colours(10);
  int count = 0;
  ASSERT_EQ(vm::G1DExpandRuns8(1, 1, 0, 10, count, runs.data(), colours.data()), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(runs[0], 3);
  EXPECT_EQ(colours[0], 1);
  EXPECT_EQ(runs[1], 7);
  EXPECT_EQ(colours[1], 0);
  // A white row of 70,000 (one V0 code) comes in pieces of at most 65,535.
  use(bits("1"), 70000);
  runs.resize(70000);
  colours.resize(70000);
  ASSERT_EQ(vm::G4ExpandRuns8(0, 1, 0, 70000, count, runs.data(), colours.data()), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(runs[0], 65535);
  EXPECT_EQ(runs[1], 70000 - 65535);
  EXPECT_EQ(colours[0], 1);
  EXPECT_EQ(colours[1], 1);
  EXPECT_EQ(vm::G4ExpandRuns8(0, 1, 0, 70000, count, nullptr, colours.data()), 1);
}

}  // namespace
