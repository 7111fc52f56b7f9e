// Bitmap headers and palettes: reading, writing, grey ramps, byte order and
// identification.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/bmp.hpp"

namespace {

using namespace vok;

// Closes the file when its owner goes out of scope, which also flushes what was written.
// unique_ptr does not call its deleter for a null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Emits the low byte first whatever the host's byte order. The six tail values are compression,
// image size, x and y resolution, colours used and colours important; with them the header proper
// takes 14 + 16 + 24 = 54 bytes.
std::vector<unsigned char> header_bytes(int info, int width, int height, int bits, std::vector<std::uint32_t> tail) {
  std::vector<unsigned char> b = {'B', 'M'};
  auto p32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto p16 = [&b](std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  p32(1000);
  p32(0);
  p32(54);
  p32(static_cast<std::uint32_t>(info));
  p32(static_cast<std::uint32_t>(width));
  p32(static_cast<std::uint32_t>(height));
  p16(1);
  p16(static_cast<std::uint16_t>(bits));
  for (auto v : tail) p32(v);
  b.resize(b.size() + 12, 0);
  return b;
}

// Passes the bytes through a real file because bmp_read_header works on a FILE. The header is
// returned even when reading fails, so a caller expecting failure has to ask for the status.
BmpHeader read(const testkit::TempDir& d, const std::vector<unsigned char>& bytes, int* status = nullptr) {
  testkit::write_bytes(d / "h.bmp", bytes);
  File f(std::fopen((d / "h.bmp").c_str(), "rb"));
  BmpHeader h;
  const int st = bmp_read_header(f.get(), kBmpLittleEndian, h);
  if (status) *status = st;
  return h;
}

TEST(Bmp, ReadingHeaders) {
  testkit::TempDir d;
  BmpHeader h = read(d, header_bytes(40, 10, 20, 24, {1, 2, 3, 4, 5, 6}));
  // 'B' is 0x42 and 'M' is 0x4D, and 0x424D is 16973: the first byte counts as the high one
  // although the other fields are little-endian.
  EXPECT_EQ(h.type, 16973);
  // The file says one plane of 24 bits; the reader reports that as three planes of 8.
  EXPECT_EQ(h.planes, 3);
  EXPECT_EQ(h.bits, 8);
  EXPECT_EQ(h.width, 10);
  EXPECT_EQ(h.height, 20);
  EXPECT_EQ(h.compression, 1u);
  EXPECT_EQ(h.colours_important, 6u);
  EXPECT_FALSE(h.top_down);
  // An info header of 12 bytes ends before the compression field, so the values 1 to 6 that follow
  // in the file must not be taken as header fields.
  h = read(d, header_bytes(12, 10, 20, 8, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(h.compression + h.image_size + h.x_resolution + h.y_resolution + h.colours_used + h.colours_important, 0u);
  h = read(d, header_bytes(36, 10, 20, 8, {1, 2, 3, 4, 5, 6}));  // n = 5: only important colours cleared
  // The fields up to the bit count use 16 bytes of the info header, and 36 - 16 = 20 leaves room
  // for five 4-byte fields.
  EXPECT_EQ(h.colours_used, 5u);
  EXPECT_EQ(h.colours_important, 0u);
  h = read(d, header_bytes(40, 10, -20, 1, {0, 0, 0, 0, 0, 0}));
  // A negative stored height means rows run from the top; the reader returns the size as positive
  // and keeps the direction in top_down.
  EXPECT_EQ(h.height, 20);
  EXPECT_TRUE(h.top_down);
  int st = 0;
  auto cut = header_bytes(40, 10, 20, 8, {0, 0, 0, 0, 0, 0});
  // Thirty bytes end right after the bit count, so the six fields promised by an info size of 40
  // are missing.
  cut.resize(30);
  read(d, cut, &st);
  EXPECT_EQ(st, -1);
}

TEST(Bmp, WritingHeaders) {
  testkit::TempDir d;
  struct Case {
    int planes, bits, colours, width;
    std::uint32_t offset, file_size;
    int bits_written;
  };
  // The data offset is 54 plus 4 bytes for each palette entry, as in 54 + 4 * 16 = 118. Rows are
  // padded to a multiple of 4 bytes: 10 pixels need 12 bytes at 8 bits, 32 at 24 bits and 4 at 1
  // bit.
  const Case cases[] = {
      {1, 8, 0, 10, 1078, 1078 + 12 * 5, 8},    // 256 entries, rows of 12 bytes
      {1, 8, 16, 10, 118, 118 + 12 * 5, 8},     // 16 entries
      {1, 8, 256, 10, 1078, 1078 + 12 * 5, 8},  // all entries: colours used written 0
      {3, 8, 0, 10, 54, 54 + 32 * 5, 24},      {1, 1, 0, 10, 62, 62 + 4 * 5, 1},
  };
  for (const auto& c : cases) {
    BmpHeader h;
    h.planes = static_cast<std::uint16_t>(c.planes);
    h.bits = static_cast<std::uint16_t>(c.bits);
    h.colours_used = static_cast<std::uint32_t>(c.colours);
    h.width = c.width;
    h.height = 5;
    h.x_resolution = 2835;
    {
      // The enclosing block closes the file before it is opened again, so buffered bytes are on
      // disk when the reader starts.
      File f(std::fopen((d / "w.bmp").c_str(), "wb"));
      ASSERT_EQ(bmp_write_header(f.get(), kBmpLittleEndian, h), 0);
    }
    File f(std::fopen((d / "w.bmp").c_str(), "rb"));
    BmpHeader r;
    ASSERT_EQ(bmp_read_header(f.get(), kBmpLittleEndian, r), 0);
    // Offset, file size and info size were not set in h, so the values read back are the ones the
    // writer worked out.
    EXPECT_EQ(r.data_offset, c.offset) << c.bits << " " << c.colours;
    EXPECT_EQ(r.file_size, c.file_size) << c.bits << " " << c.colours;
    EXPECT_EQ(r.planes, c.bits_written == 24 ? 3 : 1);
    EXPECT_EQ(r.x_resolution, 2835u);
    // Only a shortened palette stores its count; 0 stands for the full one, 256 entries at 8 bits.
    EXPECT_EQ(r.colours_used, c.colours == 16 ? 16u : 0u);
    EXPECT_EQ(r.info_size, 40u);
  }
}

TEST(Bmp, PalettesRampsSwapsAndIdentification) {
  // Filling with 9 makes it visible that the fourth byte of each entry is set to 0 as well.
  std::vector<unsigned char> p(12, 9);
  bmp_grey_palette(3, p);
  // The middle grey is 255 / 2 = 127.5, cut to 127.
  EXPECT_EQ(p, (std::vector<unsigned char>{0, 0, 0, 0, 127, 127, 127, 0, 255, 255, 255, 0}));
  // Two entries are a special case, white before black, the reverse of the rising ramp.
  bmp_grey_palette(2, p);
  EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.begin() + 8),
            (std::vector<unsigned char>{255, 255, 255, 0, 0, 0, 0, 0}));
  std::vector<unsigned char> q = p;
  // A single entry leaves the buffer as it was; a ramp step of 255 / (n - 1) would have no value
  // here.
  bmp_grey_palette(1, q);
  EXPECT_EQ(q, p);

  testkit::TempDir d;
  {
    File f(std::fopen((d / "pal").c_str(), "wb"));
    // Three entries from byte 54 end the file at 54 + 12 = 66, so the later read from 60, which
    // needs 72 bytes, fails.
    ASSERT_EQ(bmp_write_palette(f.get(), 54, 3, p), 0);
  }
  std::vector<unsigned char> back(12);
  File f(std::fopen((d / "pal").c_str(), "rb"));
  ASSERT_EQ(bmp_read_palette(f.get(), 54, 3, back), 0);
  EXPECT_EQ(back, p);
  EXPECT_EQ(bmp_read_palette(f.get(), 60, 3, back), -1);  // past the end

  std::uint32_t w[2] = {0x01020304u, 0x0a0b0c0du};
  bmp_swap(2, 4, w);
  EXPECT_EQ(w[0], 0x04030201u);
  std::uint32_t out[2] = {};
  // w was already swapped in place, so swapping again on the way to out restores the first value.
  EXPECT_EQ(bmp_swap_copy(2, 4, w, out), 2u);
  EXPECT_EQ(out[0], 0x01020304u);
  // For the sizes tried from here on, the expected result equals 2 * (size / 2) in whole numbers:
  // 3 gives 2, 0 gives 0, 12 gives 12 and 7 gives 6.
  EXPECT_EQ(bmp_swap_copy(2, 3, w, out), 2u);
  EXPECT_EQ(bmp_swap_copy(2, 0, w, out), 0u);
  EXPECT_EQ(bmp_swap_copy(2, 12, w, out), 12u);
  EXPECT_EQ(bmp_swap_copy(2, 7, w, out), 6u);

  struct Id {
    std::vector<unsigned char> bytes;
    int result, bands;
  };
  auto h24 = header_bytes(40, 1, 1, 24, {0, 0, 0, 0, 0, 0});
  auto h8 = header_bytes(40, 1, 1, 8, {0, 0, 0, 0, 0, 0});
  auto ba = h8;
  ba[1] = 'A';
  // A wrong second letter and a file of only two bytes are both rejected, and bands is then set to
  // 0, not left at its starting -1.
  for (const auto& c : {Id{h24, 14, 3}, Id{h8, 14, 1}, Id{ba, -1, 0}, Id{{'B', 'M'}, -1, 0}}) {
    testkit::write_bytes(d / "i.bmp", c.bytes);
    int bands = -1;
    EXPECT_EQ(bmp_identify(d / "i.bmp", bands), c.result);
    EXPECT_EQ(bands, c.bands);
  }
  int bands = -1;
  EXPECT_EQ(bmp_identify(d / "none.bmp", bands), -1);
}

// Files written by gdal_translate are read with its size and depth.
TEST(BmpOracle, HeadersOfConvertedImages) {
  if (testkit::run_shell("command -v gdal_create >/dev/null && command -v gdal_translate >/dev/null").code != 0)
    GTEST_SKIP() << "gdal_translate is not installed";
  testkit::TempDir d;
  struct Case {
    int bands;
    const char* options;
    int planes, bits;
  };
  for (const Case c : {Case{1, "", 1, 8}, Case{3, "", 3, 8}}) {
    // Neither 33 nor 99 bytes is a multiple of 4, so rows are padded in the file, while the header
    // must still give the unpadded width.
    const std::string cmd = "cd " + d.path() + " && gdal_create -q -of GTiff -outsize 33 17 -bands " +
                            std::to_string(c.bands) + " -ot Byte s.tif && gdal_translate -q -of BMP " + c.options +
                            " s.tif o.bmp";
    if (testkit::run_shell(cmd).code != 0) {
      std::printf("gdal could not write %s\n", c.options);
      continue;
    }
    File f(std::fopen((d / "o.bmp").c_str(), "rb"));
    BmpHeader h;
    ASSERT_EQ(bmp_read_header(f.get(), kBmpLittleEndian, h), 0);
    EXPECT_EQ(h.width, 33);
    EXPECT_EQ(h.height, 17);
    EXPECT_EQ(h.planes, c.planes) << c.options;
    EXPECT_EQ(h.bits, c.bits) << c.options;
    // Removing the result ensures that the next case cannot read the file left by this one.
    std::remove((d / "o.bmp").c_str());
  }
}

}  // namespace
