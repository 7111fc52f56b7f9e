// Pattern files of the four forms, the pattern store and the one-bit bitmap
// toolkit (margins, padding, thickening, scaling).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"

namespace {

// A pattern as pixels, row by row.
struct Pixels {
  int width = 0, height = 0;
  // One entry of width flags for each of the height rows, top row first; true is ink, which the
  // bit helpers write as 1.
  std::vector<std::vector<bool>> on;
};

// The generator is seeded from the argument and drawn once a pixel, so the same size and seed give
// the same pattern on every run and a failure can be repeated.
Pixels random_pixels(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  Pixels p{width, height, {}};
  for (int r = 0; r < height; ++r) {
    std::vector<bool> row(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) row[static_cast<std::size_t>(c)] = (rng() & 1) != 0;
    p.on.push_back(row);
  }
  return p;
}

// Row bytes of the pattern (leftmost pixel in the high bit), BYTES each.
std::vector<unsigned char> row_bits(const std::vector<bool>& row, int bytes) {
  // The bytes start at zero, so pixels past the end of the row read as blank. BYTES must hold the
  // whole row, since the loop does not check it. Column 9 lands in byte 1 as 0x80 >> 1 = 0x40.
  std::vector<unsigned char> out(static_cast<std::size_t>(bytes));
  for (std::size_t c = 0; c < row.size(); ++c)
    if (row[c]) out[c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
  return out;
}

// What the reader delivers: rows padded to whole 32-bit words.
std::vector<unsigned char> padded(const Pixels& p) {
  std::vector<unsigned char> out;
  for (const auto& row : p.on) {
    // Rounds the width up to whole words before turning it into bytes: 12 pixels give 43 / 32 * 4
    // = 4 bytes, 40 pixels give 71 / 32 * 4 = 8.
    const auto bits = row_bits(row, (p.width + 31) / 32 * 4);
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0xC0 becomes 0x03. X bitmaps need this
// because they keep the leftmost pixel in the low bit.
unsigned char reversed(unsigned char b) {
  unsigned char r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<unsigned char>(r | ((b >> i) & 1) << (7 - i));
  return r;
}

// The digits are filled with zeros on the left: hex(5, 2) is 0x05. At most eight digits come from
// a 32-bit value, so the buffer has room for the prefix and the final null.
std::string hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*x", digits, v);
  return buf;
}

// Rows are rounded up to whole bytes here, not words, so the reader has to add the padding that
// padded() expects. A comma follows the last byte too, which lets a further value be inserted
// before the closing brace.
std::string xbm_text(const Pixels& p) {
  std::ostringstream s;
  s << "#define pat_width " << p.width << "\n#define pat_height " << p.height << "\nstatic char pat_bits[] = {\n";
  int n = 0;
  for (const auto& row : p.on)
    for (unsigned char b : row_bits(row, (p.width + 7) / 8))
      s << " " << hex(reversed(b), 2) << (++n % 12 ? "," : ",\n");
  s << "};\n";
  return s.str();
}

// The two lines after the size name the characters in order, ink first and blank second; the rows
// below use just these two.
std::string character_text(const Pixels& p) {
  std::ostringstream s;
  s << "! pattern\n" << p.width << " " << p.height << " 2\n@\n.\n";
  for (const auto& row : p.on) {
    for (bool b : row) s << (b ? '@' : '.');
    s << "\n";
  }
  return s.str();
}

// Icon text: every row a whole number of 16-bit items.
std::string icon_text(const Pixels& p) {
  std::ostringstream s;
  s << "/* Format_version=1, Width=" << p.width << ", Height=" << p.height
    << ", Depth=1, Valid_bits_per_item=16\n */\n";
  // A row of 21 pixels takes 36 / 16 = 2 items, or 4 bytes. Each item is written with its first
  // byte as the high half, which keeps the leftmost pixel in the top bit.
  const int items = (p.width + 15) / 16;
  for (const auto& row : p.on) {
    const auto bits = row_bits(row, 2 * items);
    s << "\t";
    for (int i = 0; i < items; ++i) s << hex(bits[2 * i] << 8 | bits[2 * i + 1], 4) << ",";
    s << "\n";
  }
  return s.str();
}

// The low byte goes first, as the bitmap format requires on any host; put32 does the same with
// four bytes.
void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A bottom-up Windows bitmap of BITS bits a pixel and two colours; with
// BLACK_FIRST the set bits are the colour table's first entry (black), so
// the file stores the ink as 0 bits.
std::vector<unsigned char> bmp_bytes(const Pixels& p, bool black_first, int bits = 1) {
  // Stored rows are multiples of 4 bytes. Only this stride and the header depend on BITS: the
  // pixels are written one bit each, so a depth other than 1 serves to test the refusal, not to
  // carry a picture.
  const int row = (p.width * bits + 31) / 32 * 4;
  std::vector<unsigned char> b = {'B', 'M'};
  const std::uint32_t image = static_cast<std::uint32_t>(row * p.height);
  // The pixels begin after 62 bytes: 14 of file header, 40 of information header and two colours
  // of 4 bytes. The same figure is the data offset written two fields later, so a longer colour
  // table would change both.
  put32(b, 62 + image);
  put32(b, 0);
  put32(b, 62);
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(p.width));
  put32(b, static_cast<std::uint32_t>(p.height));
  put16(b, 1);
  put16(b, static_cast<unsigned>(bits));
  put32(b, 0);
  put32(b, image);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 2);
  put32(b, 0);
  const unsigned char white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
  // The order of the colours decides what a 0 bit means. White first makes the 1 bits black; black
  // first makes the 0 bits black, and the rows below are complemented to match.
  b.insert(b.end(), black_first ? black : white, (black_first ? black : white) + 4);
  b.insert(b.end(), black_first ? white : black, (black_first ? white : black) + 4);
  for (int r = p.height - 1; r >= 0; --r) {
    // The complement covers the padding too: a 12-pixel row then ends in 20 one bits, while the
    // expected bitmap has zeros there.
    auto bits_of_row = row_bits(p.on[static_cast<std::size_t>(r)], row);
    if (black_first)
      for (auto& x : bits_of_row) x = static_cast<unsigned char>(~x);
    b.insert(b.end(), bits_of_row.begin(), bits_of_row.end());
  }
  return b;
}

struct Read {
  // The status starts at -1, a value none of the tests expects from the reader.
  int status = -1, height = 0, width = 0, count = 0;
  std::vector<unsigned char> data;
};

Read read_pattern(const std::string& path) {
  Read r;
  // 8192 bytes hold the largest pattern the tests accept, 256 rows of 32 bytes. The 0xEE filling
  // makes bytes that were counted but not written differ from a blank row.
  r.data.assign(8192, 0xEE);
  r.status = vp::patbm_read_file(path, r.height, r.width, r.count, r.data);
  // Cuts the data to the reported count, so comparing vectors checks length and content together;
  // a negative count gives an empty vector instead of a huge size.
  r.data.resize(static_cast<std::size_t>(std::max(r.count, 0)));
  return r;
}

TEST(PatternFiles, AllFourFormsGiveTheSameBitmap) {
  testkit::TempDir dir;
  // The sizes include both ends of the accepted range, 8 and 256, widths that end inside a byte
  // (12, 21, 255), exactly one word (32) and just over one (40).
  const int sizes[][2] = {{8, 1}, {12, 5}, {16, 16}, {21, 3}, {32, 7}, {40, 9}, {255, 4}, {256, 256}};
  unsigned seed = 1;
  for (const auto& size : sizes) {
    const Pixels p = random_pixels(size[0], size[1], seed++);
    const std::vector<unsigned char> want = padded(p);
    const std::string xbm = dir / "p.xbm", chr = dir / "p.chr", icon = dir / "p.icon", bmp = dir / "p.bmp",
                      bmp_black = dir / "pb.bmp";
    testkit::spit(xbm, xbm_text(p));
    testkit::spit(chr, character_text(p));
    testkit::spit(icon, icon_text(p));
    testkit::write_bytes(bmp, bmp_bytes(p, false));
    testkit::write_bytes(bmp_black, bmp_bytes(p, true));
    // The bitmap form appears twice, once for each order of its colour table, and both must
    // deliver ink as 1 bits.
    for (const std::string& path : {xbm, chr, icon, bmp, bmp_black}) {
      SCOPED_TRACE(path + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
      const Read r = read_pattern(path);
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.width, p.width);
      EXPECT_EQ(r.height, p.height);
      EXPECT_EQ(r.count, static_cast<int>(want.size()));
      EXPECT_EQ(r.data, want);
    }
  }
}

TEST(PatternFiles, XBitmapRowsArePaddedAndCountedInWords) {
  testkit::TempDir dir;
  testkit::spit(dir / "two.xbm", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n  0x01, 0x80 };\n");
  const Read r = read_pattern(dir / "two.xbm");
  ASSERT_EQ(r.status, 0);
  // The file byte 0x01 is the leftmost pixel and arrives as 0x80, while 0x80 is the rightmost and
  // arrives as 0x01. Each row is then filled up to 4 bytes.
  EXPECT_EQ(r.data, (std::vector<unsigned char>{0x80, 0, 0, 0, 0x01, 0, 0, 0}));
  std::int32_t words[2048];
  int height = 0, width = 0, count = 0, status = -1;
  // The blanks after the name must not become part of it, or the file would not be found. This
  // form counts 32-bit words: two rows of one word give 2, where the byte form gives 8.
  vp::PATRDF(vm::CFStr(dir / "two.xbm" + "      "), height, width, count, words, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(width, 8);
}

TEST(PatternFiles, DamagedFilesGetTheirStatus) {
  testkit::TempDir dir;
  const Pixels p8 = random_pixels(8, 2, 7), p20 = random_pixels(20, 3, 8);
  const std::string short_xbm = "#define a_width 8\n#define a_height 2\nstatic char a[] = {\n 0x01 };\n";
  std::string long_xbm = xbm_text(p8);
  // Two rows of 8 pixels need two bytes; this puts a third before the last brace.
  long_xbm.insert(long_xbm.rfind('}'), " 0x11,");
  std::string bad_row = character_text(p20);
  // The text ends in a newline, so the third character from the end is the last row's second-last
  // pixel. The row keeps its length and just the character is wrong.
  bad_row[bad_row.size() - 3] = 'x';
  std::string short_chr = character_text(p20);
  // Removes the newline and four pixels, then restores the newline, leaving a last row of 16
  // characters where 20 are declared.
  short_chr.resize(short_chr.size() - 5);
  short_chr += "\n";
  std::vector<unsigned char> cut_bmp = bmp_bytes(p20, false);
  cut_bmp.resize(cut_bmp.size() - 3);
  std::vector<unsigned char> bmp_bits4 = bmp_bytes(p20, false, 4);
  std::vector<unsigned char> bmp_narrow = bmp_bytes(random_pixels(7, 2, 9), false);
  std::vector<unsigned char> bmp_wide = bmp_bytes(random_pixels(257, 1, 9), false);
  std::vector<unsigned char> bmp_top_down = bmp_bytes(random_pixels(16, 2, 9), false);
  // The height field starts at byte 22, after the 14-byte file header, the header size and the
  // width. FE FF FF FF is -2 in little-endian order, the format's way of marking rows stored from
  // the top.
  for (int i = 0; i < 4; ++i) bmp_top_down[22 + i] = i == 0 ? 0xFE : 0xFF;  // height -2
  struct Case {
    const char* what;
    std::string text;
    std::vector<unsigned char> bytes;
    int status;
  };
  // In these cases 2 stands for a header that is incomplete or unusable, including a width below
  // 8, 3 for a side over 256, 4 for data that does not fit the header, and 5 for an unsupported
  // depth. Depth 1 in the character form gives 4 instead. The oversized X bitmaps have no data
  // line and still give 3, so the size is judged before the missing line.
  const Case cases[] = {
      {"an X bitmap one byte short", short_xbm, {}, 4},
      {"an X bitmap one byte long", long_xbm, {}, 4},
      {"an X bitmap with a stray character",
       "#define a_width 8\n#define a_height 1\nstatic char a[] = {\n 0x0g };\n",
       {},
       4},
      {"an X bitmap without its data line", "#define a_width 8\n#define a_height 1\n#define a_x_hot 1\n", {}, 2},
      {"an X bitmap without its height", "#define a_width 8\nstatic char a[] = {\n", {}, 2},
      {"an X bitmap of width 7", "#define a_width 7\n#define a_height 1\nstatic char a[] = {\n 0x01 };\n", {}, 2},
      {"an X bitmap of width 257", "#define a_width 257\n#define a_height 1\n", {}, 3},
      {"an X bitmap of height 257", "#define a_width 8\n#define a_height 257\n", {}, 3},
      {"characters of depth 3", "!\n8 1 3\n@\n.\n@@@@....\n", {}, 5},
      {"characters of depth 1", "!\n8 1 1\n@\n.\n@@@@....\n", {}, 4},
      {"characters of width 7", "!\n7 1 2\n@\n.\n@@@@...\n", {}, 2},
      {"characters of width 257", "!\n257 1 2\n@\n.\n", {}, 3},
      {"characters with a foreign character", bad_row, {}, 4},
      {"characters with a short row", short_chr, {}, 4},
      {"characters with a row too many", "!\n8 1 2\n@\n.\n@@@@....\n@@@@....\n", {}, 4},
      {"characters without a size line", "!\n", {}, 2},
      {"icon text of depth 2", "/* Width=16, Height=1, Depth=2\n */\n 0x1234,\n", {}, 5},
      {"icon text of width 7", "/* Width=7, Height=1, Depth=1\n */\n 0x1234,\n", {}, 2},
      {"icon text without its depth", "/* Width=16, Height=1\n */\n 0x1234,\n", {}, 2},
      {"icon text one item short", "/* Width=16, Height=2, Depth=1\n */\n 0x1234,\n", {}, 4},
      {"a bitmap cut short", {}, cut_bmp, 4},
      {"a bitmap of 4 bits", {}, bmp_bits4, 5},
      {"a bitmap of width 7", {}, bmp_narrow, 2},
      {"a bitmap of width 257", {}, bmp_wide, 3},
      {"a bitmap stored top row first", {}, bmp_top_down, 2},
      {"neither text nor a bitmap", "hello\n", {}, 2},
      {"an empty file", "", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "case";
    // Empty bytes select the text, so the empty-file case, where both are empty, is written as an
    // empty text.
    if (c.bytes.empty()) testkit::spit(path, c.text);
    else testkit::write_bytes(path, c.bytes);
    EXPECT_EQ(read_pattern(path).status, c.status);
  }
  // No case writes this name; a file that cannot be opened has its own status, 1.
  EXPECT_EQ(read_pattern(dir / "absent").status, 1);
}

TEST(PatternFiles, ReaderNeverWritesPastTheBuffer) {
  testkit::TempDir dir;
  const Pixels p = random_pixels(64, 40, 3);  // 8 bytes a row, 320 in all
  testkit::spit(dir / "p.xbm", xbm_text(p));
  testkit::spit(dir / "p.chr", character_text(p));
  for (const char* name : {"p.xbm", "p.chr"}) {
    // The reader is told of the first 100 bytes; the 16 after them are guards that must keep their
    // 0xEE. The pattern needs 320 bytes, and 100 ends in the middle of a row, after 12 rows and 4
    // bytes.
    std::vector<unsigned char> data(100 + 16, 0xEE);
    int h = 0, w = 0, count = 0;
    EXPECT_EQ(vp::patbm_read_file(dir / name, h, w, count, std::span<unsigned char>(data.data(), 100)), 4) << name;
    EXPECT_LE(count, 100);
    for (std::size_t i = 100; i < data.size(); ++i) ASSERT_EQ(data[i], 0xEE) << name;
  }
}

// The X bitmap writer of the image toolkit, when it is installed: the
// `convert` on the path that reports itself as that toolkit.
std::string image_converter() {
  for (const char* path : {"/usr/bin/convert", "/usr/local/bin/convert"}) {
    if (!std::filesystem::exists(path)) continue;
    const testkit::Outcome o = testkit::run_shell(std::string(path) + " -version 2>/dev/null");
    // Searching backwards from position 0 can match only at the start of the output, so another
    // program that happens to be called convert is passed over.
    if (o.code == 0 && o.out.rfind("Version: ImageMagick", 0) == 0) return path;
  }
  return {};
}

TEST(PatternFiles, XBitmapsOfTheImageToolkitReadAsTheirSource) {
  const std::string convert = image_converter();
  if (convert.empty()) GTEST_SKIP() << "ImageMagick (imagemagick) is not installed: its X bitmaps are not compared";
  testkit::TempDir dir;
  // Widths 8 to 40 meet each remainder of a byte and cross from one padded word to two at 33. The
  // heights run from 1 to 7.
  for (int width = 8; width <= 40; ++width) {
    SCOPED_TRACE(width);
    const Pixels p = random_pixels(width, 1 + width % 7, static_cast<unsigned>(100 + width));
    std::ostringstream pbm;
    pbm << "P1\n" << p.width << " " << p.height << "\n";
    for (const auto& row : p.on) {
      // In a plain PBM file 1 is black, so ink maps to 1 without inversion.
      for (bool b : row) pbm << (b ? "1 " : "0 ");
      pbm << "\n";
    }
    testkit::spit(dir / "P.pbm", pbm.str());
    // Error output is joined to normal output so that the assertion below can show why the
    // conversion failed.
    const testkit::Outcome o = testkit::run_shell("cd '" + dir.path() + "' && " + convert + " P.pbm P.xbm 2>&1");
    ASSERT_EQ(o.code, 0) << o.out;
    const Read r = read_pattern(dir / "P.xbm");
    ASSERT_EQ(r.status, 0) << testkit::slurp(dir / "P.xbm");
    EXPECT_EQ(r.width, p.width);
    EXPECT_EQ(r.height, p.height);
    EXPECT_EQ(r.data, padded(p));
  }
}

TEST(PatternStore, DeliversStoredPackedReversedAndScaled) {
  // The store outlives a single test, so it is released first; otherwise the "no store"
  // expectations would depend on what ran before.
  vp::patbm_free();
  std::vector<unsigned char> out(64);
  int w = 0, h = 0;
  const std::vector<unsigned char> rows = {0xAB, 0xC0, 0, 0, 0x12, 0x30, 0, 0};  // 12 x 2
  EXPECT_EQ(vp::patbm_set(1, 12, 2, rows), 1) << "no store";
  EXPECT_EQ(vp::patbm_get(1, 0, w, h, out), 1);
  ASSERT_EQ(vp::patbm_alloc(3), 0);
  EXPECT_EQ(vp::patbm_get(2, 0, w, h, out), 2) << "undefined";
  EXPECT_EQ(vp::patbm_set(2, 0, 2, rows), 2);
  ASSERT_EQ(vp::patbm_set(2, 12, 2, rows), 0);
  // One side given and the other zero is refused. Width and height are read as the wanted size and
  // overwritten with the delivered one, with both zero asking for the stored size, which is why
  // they are reset before the calls that follow.
  w = 16, h = 0;
  EXPECT_EQ(vp::patbm_get(2, 0, w, h, out), 3);
  w = h = 0;
  ASSERT_EQ(vp::patbm_get(2, 0, w, h, out), 0);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 8), rows);
  w = h = 0;
  // Form 1 drops the word padding: a 12-pixel row takes 2 bytes instead of 4.
  ASSERT_EQ(vp::patbm_get(2, 1, w, h, out), 0);
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 4),
            (std::vector<unsigned char>{0xAB, 0xC0, 0x12, 0x30}));
  w = h = 0;
  // Form 3 packs and also reverses the bits of each byte: 0xAB, 10101011, becomes 11010101, 0xD5.
  ASSERT_EQ(vp::patbm_get(2, 3, w, h, out), 0);
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 4),
            (std::vector<unsigned char>{0xD5, 0x03, 0x48, 0x0C}));
  // Doubled: 24 x 4, each pixel twice across and each row twice down.
  w = 24, h = 4;
  // The first row is 1010 1011 1100; with each pixel doubled it reads 11001100 11001111 11110000,
  // or CC CF F0, and the next row repeats it.
  ASSERT_EQ(vp::patbm_get(2, 1, w, h, out), 0);
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 12),
            (std::vector<unsigned char>{0xCC, 0xCF, 0xF0, 0xCC, 0xCF, 0xF0, 0x03, 0x0C, 0x0F, 0x03, 0x0C, 0x0F}));
  w = 5000, h = 4;
  EXPECT_EQ(vp::patbm_get(2, 0, w, h, out), 4);
  w = 24, h = 4;
  // Form 0 pads 24 pixels to 4 bytes, so four rows need 16, where the packed form above needed 12.
  EXPECT_EQ(vp::patbm_get(2, 0, w, h, std::span<unsigned char>(out.data(), 15)), 5) << "room for 16 bytes needed";
  // A second pattern replaces the first.
  const std::vector<unsigned char> ones = {0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(vp::patbm_set(2, 32, 1, ones), 0);
  w = h = 0;
  ASSERT_EQ(vp::patbm_get(2, 0, w, h, out), 0);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(vp::patbm_free(), 0);
  // Freeing an empty store is no error, and the next get answers 1, as it did before the
  // allocation.
  EXPECT_EQ(vp::patbm_free(), 0);
  EXPECT_EQ(vp::patbm_get(2, 0, w, h, out), 1);
  // The fixed-width-text forms.
  int status = -1;
  vp::PATSET(1, 12, 2, rows.data(), status);
  EXPECT_EQ(status, 1);
  vp::PATALC(1);
  vp::PATSET(1, 12, 2, rows.data(), status);
  EXPECT_EQ(status, 0);
  // PATGET is handed a bare pointer and no length, so the caller has to provide the room; this is
  // enough for 4096 by 4096 pixels at one bit each.
  std::vector<unsigned char> room(4096 * 4096 / 8);
  w = h = 0;
  vp::PATGET(1, 1, w, h, room.data(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::vector<unsigned char>(room.begin(), room.begin() + 4),
            (std::vector<unsigned char>{0xAB, 0xC0, 0x12, 0x30}));
  vp::PATFRE();
  vp::PATGET(1, 1, w, h, room.data(), status);
  EXPECT_EQ(status, 1);
}

// Rows of a bitmap as strings of '#' (ink) and '.', over the whole padded width.
std::vector<std::string> picture(const vp::Bitmap& b) {
  std::vector<std::string> out;
  for (int r = 0; r < b.height; ++r) {
    std::string row;
    // Runs over the padding columns as well, so ink that strays past the nominal width shows up in
    // a comparison.
    for (int c = 0; c < b.bytes_per_row * 8; ++c)
      row += (b.data[r * b.bytes_per_row + c / 8] >> (7 - c % 8)) & 1 ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

// The width is taken from the first row, so there must be at least one, and no later row may be
// longer. Setting bits with OR relies on the new bitmap being blank. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
vp::Bitmap from_picture(const std::vector<std::string>& rows, int unit) {
  vp::Bitmap b;
  EXPECT_EQ(vp::bitmap_alloc(b, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), unit, nullptr), 0);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') b.data[r * b.bytes_per_row + c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
  return b;
}

TEST(Bitmaps, AllocationAndMargins) {
  vp::Bitmap b;
  EXPECT_EQ(vp::bitmap_alloc(b, 0, 3, 1, nullptr), 1);
  EXPECT_EQ(vp::bitmap_alloc(b, 3, 3, 3, nullptr), 2);
  EXPECT_EQ(vp::bitmap_free(b), 1);
  unsigned char outside[8] = {};
  // With memory supplied by the caller, the bitmap does not own it. 12 pixels in units of 2 bytes
  // take 2 bytes a row, so four rows fill the 8 bytes exactly.
  ASSERT_EQ(vp::bitmap_alloc(b, 12, 4, 2, outside), 0);
  EXPECT_EQ(b.owns, 0);
  EXPECT_EQ(b.bytes_per_row, 2);
  EXPECT_EQ(b.data, outside);
  int l = 0, r = 0, t = 0, bo = 0;
  EXPECT_EQ(vp::bitmap_margins(b, 0, l, r, t, bo), -1) << "no ink";
  outside[2 * 1 + 0] = 0x08;  // row 1, column 4
  outside[2 * 2 + 1] = 0x40;  // row 2, column 9
  ASSERT_EQ(vp::bitmap_margins(b, 0, l, r, t, bo), 0);
  // The right margin is counted to the padded width: 16 - 1 - 9 = 6, not 2 as the 12 nominal
  // columns would give.
  EXPECT_EQ((std::vector<int>{l, r, t, bo}), (std::vector<int>{4, 6, 1, 1}));
  // The padding has to be inverted along with the picture. If it stayed 0 it would count as ink
  // and the right margin would drop to 0.
  vp::bitmap_invert(b);
  ASSERT_EQ(vp::bitmap_margins(b, 1, l, r, t, bo), 0) << "inverted ink is the 0 bits";
  EXPECT_EQ((std::vector<int>{l, r, t, bo}), (std::vector<int>{4, 6, 1, 1}));
  EXPECT_EQ(vp::bitmap_free(b), 0);
  EXPECT_EQ(b.data, nullptr);
}

TEST(Bitmaps, PaddingAddsWholeUnitsAndFillsBlank) {
  for (int inverted : {0, 1}) {
    SCOPED_TRACE(inverted);
    vp::Bitmap b = from_picture({"........", "...#....", "........"}, 2);
    if (inverted) vp::bitmap_invert(b);
    int l = 0, r = 0, t = 0, bo = 0;
    // The ink at column 3 of 16 gives margins 3, 12, 1 and 1, so a demand of 1 is already met and
    // one of 5 is not.
    ASSERT_EQ(vp::bitmap_margins(b, inverted, l, r, t, bo), 0);
    EXPECT_EQ(vp::bitmap_pad(b, inverted, 1, l, r, t, bo), -1) << "wide enough";
    // The four variables carry the margins into the padding call and the added amounts out of it,
    // so they are measured afresh before the next call.
    ASSERT_EQ(vp::bitmap_margins(b, inverted, l, r, t, bo), 0);
    ASSERT_EQ(vp::bitmap_pad(b, inverted, 5, l, r, t, bo), 0);
    // On the left 2 pixels are missing; that takes a byte, and the unit of 2 makes it 16 pixels.
    // The right already has 12. Top and bottom each gain 4 rows, so 3 rows become 11.
    EXPECT_EQ((std::vector<int>{l, r, t, bo}), (std::vector<int>{16, 0, 4, 4})) << "a byte is rounded to a unit";
    EXPECT_EQ(b.bytes_per_row, 2 + 2);
    EXPECT_EQ(b.height, 11);
    EXPECT_EQ(b.owns, 1);
    ASSERT_EQ(vp::bitmap_margins(b, inverted, l, r, t, bo), 0);
    // 16 + 3 = 19 on the left. In the inverted round this also shows that the new area was filled
    // with 1 bits, since zeros would be ink and give margins of 0.
    EXPECT_EQ((std::vector<int>{l, r, t, bo}), (std::vector<int>{19, 12, 5, 5}));
  }
}

TEST(Bitmaps, ThickeningGrowsInkInEightDirections) {
  vp::Bitmap b = from_picture({"................", "........#.......", "................", "................"}, 1);
  ASSERT_EQ(vp::bitmap_thicken(b, 0, 1), 0);
  EXPECT_EQ(picture(b),
            (std::vector<std::string>{".......###......", ".......###......", ".......###......", "................"}));
  // A second pass widens the 3 by 3 block to 5 by 5. The row above the top edge is lost, without
  // wrapping round to the bottom.
  ASSERT_EQ(vp::bitmap_thicken(b, 0, 1), 0);
  EXPECT_EQ(picture(b),
            (std::vector<std::string>{"......#####.....", "......#####.....", "......#####.....", "......#####....."}));
  EXPECT_EQ(vp::bitmap_thicken(b, 0, 0), 2);
  // Inverted, the 0 bits are the ink: the 1 bits shrink.
  vp::Bitmap c = from_picture({"########", "########", "###.####", "########"}, 1);
  ASSERT_EQ(vp::bitmap_thicken(c, 1, 1), 0);
  EXPECT_EQ(picture(c), (std::vector<std::string>{"########", "##...###", "##...###", "##...###"}));
}

TEST(Bitmaps, ThickeningMatchesANeighbourCount) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 20; ++trial) {
    // Widths are multiples of 8 and the unit is 1, so there is no padding and picture() can be
    // compared with the model directly.
    std::vector<std::string> rows(static_cast<std::size_t>(1 + rng() % 9), std::string(8 * (1 + rng() % 4), '.'));
    for (auto& row : rows)
      for (auto& ch : row) ch = rng() % 9 == 0 ? '#' : '.';
    const int passes = 1 + static_cast<int>(rng() % 2);
    std::vector<std::string> want = rows;
    for (int p = 0; p < passes; ++p) {
      // Each pass looks at a copy of the previous state. Reading the rows being changed would let
      // fresh ink spread further within the same pass.
      const std::vector<std::string> before = want;
      for (int r = 0; r < static_cast<int>(want.size()); ++r)
        for (int c = 0; c < static_cast<int>(want[0].size()); ++c)
          for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
              const int rr = r + dr, cc = c + dc;
              if (rr >= 0 && cc >= 0 && rr < static_cast<int>(want.size()) && cc < static_cast<int>(want[0].size()) &&
                  before[rr][cc] == '#')
                want[r][c] = '#';
            }
    }
    vp::Bitmap b = from_picture(rows, 1);
    ASSERT_EQ(vp::bitmap_thicken(b, 0, passes), 0);
    EXPECT_EQ(picture(b), want) << trial;
  }
}

TEST(Bitmaps, ResizingSamplesTheFloorPixel) {
  vp::Bitmap b = from_picture({"#.##..#."}, 1);
  // The arguments after the bitmap are the present width, the new width and the new height. New
  // column c takes old column c * 8 / 16, so each pixel appears twice.
  ASSERT_EQ(vp::bitmap_resize(b, 8, 16, 1), 0);
  EXPECT_EQ(picture(b), (std::vector<std::string>{"##..####....##.."}));
  vp::Bitmap s = from_picture({"##..####....##..", "................", "################"}, 4);
  ASSERT_EQ(vp::bitmap_resize(s, 16, 8, 2), 0);
  EXPECT_EQ(s.unit, 4);
  EXPECT_EQ(picture(s)[0].substr(0, 8), "#.##..#.");
  // Three rows become two: new row 1 takes old row 1 * 3 / 2 = 1, the blank one. Rounding up would
  // have picked the full row 2.
  EXPECT_EQ(picture(s)[1].substr(0, 8), "........");
  // The refused width leaves the bitmap as it was, so the call below still finds it 8 by 2.
  EXPECT_EQ(vp::bitmap_resize(s, 8, 4097, 2), 1);
  unsigned char* before = s.data;
  EXPECT_EQ(vp::bitmap_resize(s, 8, 8, 2), 0);
  EXPECT_EQ(s.data, before) << "the same size changes nothing";
}

}  // namespace
