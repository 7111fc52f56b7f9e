// NITF image rows: uncompressed samples of 1 to 16 bits in the three block
// interleavings laid out as the standard describes them, colour look-up
// expansion, the unsupported compressions, and JPEG images against GDAL's
// decoding of the same files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "nitf_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/nitf.hpp"
#include "voklib/nitf_products.hpp"
#include "voklib/raster_products.hpp"

namespace {

using namespace vok;
using namespace nitf_fixture;

int value(int band, int row, int column, int bits) {
  return (band * 37 + row * 11 + column * 3 + row * column) % (1 << bits);
}

// The image data of `p` in its interleaving: blocks in row order, samples
// packed most significant bit first, pad pixels 0.
std::string image_data(const SubheaderParts& p, int bands) {
  const int nppbh = p.columns / p.nbpr + (p.columns % p.nbpr ? 1 : 0);
  const int nppbv = p.rows / p.nbpc + (p.rows % p.nbpc ? 1 : 0);
  std::vector<int> samples;
  auto sample = [&](int t, int b, int line, int pixel) {
    const int row = (b / p.nbpr) * nppbv + line, column = (b % p.nbpr) * nppbh + pixel;
    samples.push_back(row < p.rows && column < p.columns ? value(t, row, column, p.nbpp) : 0);
  };
  const int blocks = p.nbpr * p.nbpc;
  if (p.imode == 'B') {
    for (int b = 0; b < blocks; ++b)
      for (int t = 0; t < bands; ++t)
        for (int l = 0; l < nppbv; ++l)
          for (int c = 0; c < nppbh; ++c) sample(t, b, l, c);
  } else if (p.imode == 'P') {
    for (int b = 0; b < blocks; ++b)
      for (int l = 0; l < nppbv; ++l)
        for (int c = 0; c < nppbh; ++c)
          for (int t = 0; t < bands; ++t) sample(t, b, l, c);
  } else {
    for (int t = 0; t < bands; ++t)
      for (int b = 0; b < blocks; ++b)
        for (int l = 0; l < nppbv; ++l)
          for (int c = 0; c < nppbh; ++c) sample(t, b, l, c);
  }
  std::string bytes((samples.size() * std::size_t(p.nbpp) + 7) / 8, '\0');
  std::size_t bit = 0;
  for (int v : samples)
    for (int k = p.nbpp - 1; k >= 0; --k, ++bit)
      if ((v >> k) & 1) bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | (0x80 >> (bit % 8)));
  return bytes;
}

// GDAL's pixels of a file, band after band (ENVI's band-sequential layout).
std::string gdal_pixels(const std::string& file, const testkit::TempDir& dir) {
  const std::string raw = dir / "pixels.raw";
  if (testkit::run_shell("gdal_translate -q -of ENVI " + file + " " + raw + " >/dev/null 2>&1").code != 0) return {};
  return testkit::slurp(raw);
}

void put_be(std::string& out, std::uint32_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The data of a masked image ("NM"): its mask table, then its blocks (per
// band for "S") stored last first, `absent` left out, each block
// starting at a byte. `pad_bits` 0 writes no pad pixel code.
std::string masked_data(const SubheaderParts& p, int bands, int absent, int pad_bits, int pad) {
  const int blocks = p.nbpr * p.nbpc, sets = p.imode == 'S' ? bands : 1;
  auto block_bytes = [&](int b, int band) {
    std::vector<int> samples;
    auto sample = [&](int t, int line, int pixel) {
      const int row = (b / p.nbpr) * p.nppbv + line, column = (b % p.nbpr) * p.nppbh + pixel;
      samples.push_back(row < p.rows && column < p.columns ? value(t, row, column, p.nbpp) : pad);
    };
    for (int t = 0; t < bands; ++t)
      for (int l = 0; l < p.nppbv; ++l)
        for (int c = 0; c < p.nppbh; ++c)
          if (p.imode == 'B' || (p.imode == 'S' && t == band)) sample(t, l, c);
    if (p.imode == 'P')
      for (int l = 0; l < p.nppbv; ++l)
        for (int c = 0; c < p.nppbh; ++c)
          for (int t = 0; t < bands; ++t) sample(t, l, c);
    std::string bytes((samples.size() * std::size_t(p.nbpp) + 7) / 8, '\0');
    std::size_t bit = 0;
    for (int v : samples)
      for (int k = p.nbpp - 1; k >= 0; --k, ++bit)
        if ((v >> k) & 1) bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | (0x80 >> (bit % 8)));
    return bytes;
  };
  std::vector<std::uint32_t> offsets(std::size_t(sets * blocks), 0xFFFFFFFFu);
  std::string stored;
  for (int k = sets * blocks - 1; k >= 0; --k) {
    if (k % blocks == absent) continue;
    offsets[std::size_t(k)] = std::uint32_t(stored.size());
    stored += block_bytes(k % blocks, k / blocks);
  }
  const int pad_bytes = (pad_bits + 7) / 8;
  std::string table;
  put_be(table, std::uint32_t(10 + pad_bytes + 4 * sets * blocks), 4);
  put_be(table, 4, 2);
  put_be(table, 0, 2);
  put_be(table, std::uint32_t(pad_bits), 2);
  put_be(table, std::uint32_t(pad), pad_bytes);
  for (std::uint32_t o : offsets) put_be(table, o, 4);
  return table + stored;
}

class NitfImage : public ::testing::Test {
 protected:
  testkit::TempDir dir{"nitfimg-"};
  NitfFile f;
  NitfImageSubheader s;
  void TearDown() override { nitf_close_file(&f); }
  // Writes and opens a file of one image.
  void open(const SubheaderParts& p, const std::string& data) {
    nitf_close_file(&f);
    const std::string sub = image_subheader(p);
    HeaderParts h;
    h.images = {{long(sub.size()), long(data.size())}};
    testkit::spit(dir / "i.ntf", file_header(h) + sub + data);
    ASSERT_EQ(nitf_open((dir / "i.ntf").c_str(), "rb", &f), 0);
    ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
  }
};

TEST_F(NitfImage, UncompressedInterleavingsAndDepths) {
  struct Case {
    char imode;
    int bands, nbpp, rows, columns, nbpr, nbpc;
  } cases[] = {
      {'B', 3, 8, 8, 10, 3, 2}, {'P', 3, 8, 8, 10, 3, 2}, {'S', 3, 8, 8, 10, 3, 2},
      {'B', 1, 1, 5, 13, 2, 1}, {'P', 2, 4, 6, 9, 2, 3},  {'S', 3, 12, 7, 11, 2, 2},
      {'B', 2, 16, 4, 6, 1, 1}, {'S', 1, 7, 9, 5, 1, 3},  {'P', 3, 12, 3, 17, 4, 1},
  };
  for (const Case& c : cases) {
    SubheaderParts p;
    p.imode = c.imode;
    p.nbands = std::to_string(c.bands);
    p.nbpp = c.nbpp;
    p.rows = c.rows;
    p.columns = c.columns;
    p.nbpr = c.nbpr;
    p.nbpc = c.nbpc;
    p.nppbh = c.columns / c.nbpr + (c.columns % c.nbpr ? 1 : 0);
    p.nppbv = c.rows / c.nbpc + (c.rows % c.nbpc ? 1 : 0);
    const std::string what = std::string(1, c.imode) + " " + std::to_string(c.bands) + "x" + std::to_string(c.nbpp);
    open(p, image_data(p, c.bands));
    const int size = c.nbpp > 8 ? 2 : 1;
    auto sample = [&](const std::vector<unsigned char>& row, int plane, int column) {
      const std::size_t at = std::size_t(plane * c.columns + column);
      if (size == 1) return int(row[at]);
      std::uint16_t v;
      std::memcpy(&v, row.data() + 2 * at, 2);
      return int(v);
    };
    const BandSelection three{{c.bands - 1, 0, c.bands > 1 ? 1 : 0}};
    for (int r = 0; r < c.rows; ++r) {
      for (int t = 0; t < c.bands; ++t) {
        std::vector<unsigned char> row(std::size_t(c.columns * size), 0xEE);
        const BandSelection one{{t, 0, 0}};
        ASSERT_EQ(nitf_read_image_row(&f, s, one, 1, r, row), 0) << what << " row " << r;
        for (int col = 0; col < c.columns; ++col)
          ASSERT_EQ(sample(row, 0, col), value(t, r, col, c.nbpp)) << what << " row " << r << " band " << t;
      }
      std::vector<unsigned char> row(std::size_t(3 * c.columns * size), 0xEE);
      ASSERT_EQ(nitf_read_image_row(&f, s, three, 3, r, row), 0) << what;
      for (int plane = 0; plane < 3; ++plane)
        for (int col = 0; col < c.columns; ++col)
          ASSERT_EQ(sample(row, plane, col), value(three.band[plane], r, col, c.nbpp)) << what << " plane " << plane;
    }
    // Outside the image, a band it does not have, a buffer too small.
    std::vector<unsigned char> row(std::size_t(3 * c.columns * size));
    EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, c.rows, row), -1) << what;
    EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{{c.bands, 0, 0}}, 1, 0, row), -1) << what;
    std::vector<unsigned char> small(std::size_t(c.columns * size - 1));
    EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 0, small), -1) << what;
  }
}

TEST_F(NitfImage, LookUpExpansionAndRefusals) {
  SubheaderParts p;
  p.irep = "RGB/LUT";
  p.nluts = "3";
  p.nelut = "00256";
  for (int j = 0; j < 3; ++j)
    for (int v = 0; v < 256; ++v) p.luts += static_cast<char>((v + 50 * j) % 256);
  std::string data;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 16; ++c) data += static_cast<char>(c * 13 + r);
  open(p, data);
  std::vector<unsigned char> row(3 * 16);
  ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 2, row), 0);
  for (int c = 0; c < 16; ++c)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(row[std::size_t(c + 16 * j)], (c * 13 + 2 + 50 * j) % 256) << c << " " << j;
  // Another compression code reads nothing; the buffer as it stands is
  // still expanded through the table.
  p.ic = "I1";
  open(p, data);
  std::fill(row.begin(), row.end(), 0);
  row[0] = 5;
  ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 2, row), 0);
  EXPECT_EQ(row[0], 5);
  EXPECT_EQ(row[16], 55);
  EXPECT_EQ(row[32], 105);
  EXPECT_EQ(row[17], 50);
  p.ic = "NC";
  // Values beyond a table of 100 entries give 0.
  p.nelut = "00100";
  p.luts = std::string(300, '\x07');
  open(p, data);
  ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 7, row), 0);
  EXPECT_EQ(row[7], 7);   // value 7 + 0
  EXPECT_EQ(row[15], 0);  // value 202
  EXPECT_EQ(row[16 + 15], 0);

  struct Refused {
    const char* ic;
    char imode;
    const char* message;
  } refused[] = {
      {"C0", 'B', ""},
      {"C1", 'B', "BI-LEVEL Compression is not supported!\n"},
      {"C2", 'B', "ARIDPCM Compression is not supported!\n"},
      {"C4", 'B', "Vector Quantization Compression not supported!\n"},
      {"NC", 'R', ""},
  };
  for (const Refused& x : refused) {
    SubheaderParts q;
    q.ic = x.ic;
    q.comrat = std::string(x.ic) == "NC" ? "" : "00.0";
    q.imode = x.imode;
    open(q, data);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 0, row), -1) << x.ic;
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), x.message) << x.ic;
  }
  // The data cut short.
  SubheaderParts cut;
  open(cut, data.substr(0, 40));
  EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 1, row), 0);
  EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 3, row), -1);
}

TEST_F(NitfImage, MaskedBlocksFoundThroughTheMaskTable) {
  const bool gdal = testkit::run_shell("command -v gdal_translate >/dev/null").code == 0;
  struct Case {
    char imode;
    int bands, nbpp, absent, pad_bits, pad;
  } cases[] = {
      {'B', 1, 8, 1, 0, 0}, {'B', 3, 8, 4, 8, 77}, {'P', 3, 8, 0, 0, 0},
      {'S', 2, 8, 5, 0, 0}, {'B', 2, 16, 2, 0, 0}, {'P', 1, 12, 3, 16, 3000},
  };
  for (const Case& c : cases) {
    SubheaderParts p;
    p.ic = "NM";
    p.imode = c.imode;
    p.nbands = std::to_string(c.bands);
    p.nbpp = c.nbpp;
    p.rows = 8;
    p.columns = 10;
    p.nbpr = 3;
    p.nbpc = 2;
    p.nppbh = 4;
    p.nppbv = 4;
    const std::string what = std::string(1, c.imode) + " " + std::to_string(c.bands) + "x" + std::to_string(c.nbpp);
    open(p, masked_data(p, c.bands, c.absent, c.pad_bits, c.pad));
    const int size = c.nbpp > 8 ? 2 : 1;
    std::string ours;
    std::vector<unsigned char> row(std::size_t(p.columns * size));
    for (int t = 0; t < c.bands; ++t)
      for (int r = 0; r < p.rows; ++r) {
        ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{{t, 0, 0}}, 1, r, row), 0) << what << " row " << r;
        for (int col = 0; col < p.columns; ++col) {
          int v = row[std::size_t(col)];
          if (size == 2) {
            std::uint16_t w;
            std::memcpy(&w, row.data() + 2 * col, 2);
            v = w;
          }
          const bool gone = (r / 4) * 3 + col / 4 == c.absent;
          ASSERT_EQ(v, gone ? c.pad : value(t, r, col, c.nbpp)) << what << " band " << t << " row " << r << " " << col;
        }
        ours.append(reinterpret_cast<const char*>(row.data()), row.size());
      }
    // GDAL reads the same file alike. Its 12-bit order differs, and it looks
    // for a set of block offsets per band in band-interleaved images too
    // (MIL-HDBK-1300A, 5.3.1: one set per band for IMODE S only).
    if (gdal && c.nbpp != 12 && !(c.imode == 'B' && c.bands > 1)) {
      EXPECT_TRUE(gdal_pixels(dir / "i.ntf", dir) == ours) << what;
    }
  }
  // A block offset past the end of the file, a mask table cut short.
  SubheaderParts p;
  p.ic = "NM";
  p.nbpr = 2;
  p.nppbh = 8;
  std::string data = masked_data(p, 1, -1, 0, 0);
  std::vector<unsigned char> row(16);
  std::string wild = data;
  wild[14] = '\x7F';  // block 1
  open(p, wild);
  EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 0, row), -1);
  open(p, data.substr(0, 12));
  EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 0, row), -1);
}

TEST(NitfJpeg, RowsEqualGdalsDecoding) {
  if (testkit::run_shell("command -v gdal_translate >/dev/null").code != 0) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("nitfjpeg-");
  std::string pgm = "P5\n40 24\n255\n", ppm = "P6\n40 24\n255\n";
  for (int i = 0; i < 40 * 24; ++i) {
    pgm += static_cast<char>((i * 7 + i / 40 * 3) % 256);
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * (k + 3) + k * 40) % 256);
  }
  testkit::spit(dir / "a.pgm", pgm);
  testkit::spit(dir / "c.ppm", ppm);
  struct Case {
    const char* name;
    const char* make;
    int bands;
  } cases[] = {
      {"one.ntf", "-co IC=C3 a.pgm", 1},
      {"rgb.ntf", "-co IC=C3 c.ppm", 3},
      {"blocks.ntf", "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 a.pgm", 1},
      {"rgbblocks.ntf", "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", 3},
  };
  for (const Case& c : cases) {
    const std::string file = dir / c.name;
    ASSERT_EQ(
        testkit::run_shell("cd " + dir.path() +
                           " && gdal_translate -q -of NITF -co ICORDS=G -a_srs EPSG:4326 -a_ullr 10 50 10.4 49.76 " +
                           c.make + " " + c.name + " >/dev/null 2>&1 && printf NITF02.00 | dd of=" + c.name +
                           " bs=1 conv=notrunc 2>/dev/null")
            .code,
        0)
        << c.name;
    const std::string theirs = gdal_pixels(file, dir);
    ASSERT_EQ(theirs.size(), std::size_t(40 * 24 * c.bands)) << c.name;
    NitfFile f;
    NitfImageSubheader s;
    ASSERT_EQ(nitf_open(file.c_str(), "rb", &f), 0);
    ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
    ASSERT_EQ(nitf_jpeg_begin(&f, s, 0), 0) << c.name;
    const int count = c.bands;
    BandSelection sel;
    std::vector<unsigned char> row(std::size_t(3 * 48));
    std::FILE* expanded = nullptr;
    const bool blocks = s.nbpr > 1 || s.nbpc > 1;
    if (blocks) {
      const std::string path = dir / "expanded";
      ASSERT_EQ(nitf_jpeg_expand_to_file(&f, s, sel, count, s.ncols, path.c_str()), 0) << c.name;
      expanded = std::fopen(path.c_str(), "rb");
      ASSERT_NE(expanded, nullptr);
    }
    for (int r = 0; r < 24; ++r) {
      if (blocks) {
        ASSERT_EQ(nitf_read_image_row(&f, s, sel, count, r, row), -1);  // only from the expanded file
        ASSERT_EQ(nitf_read_expanded_row(&f, s, expanded, r, s.ncols, count, row), 0);
      } else {
        ASSERT_EQ(nitf_read_image_row(&f, s, sel, count, r, row), 0) << c.name << " row " << r;
      }
      for (int b = 0; b < count; ++b)
        for (int col = 0; col < 40; ++col)
          ASSERT_EQ(row[std::size_t(b * 40 + col)],
                    static_cast<unsigned char>(theirs[std::size_t((b * 24 + r) * 40 + col)]))
              << c.name << " row " << r << " band " << b << " column " << col;
    }
    if (expanded) std::fclose(expanded);
    EXPECT_EQ(nitf_jpeg_end(s), 0);
    nitf_close_file(&f);
  }
  // Rows are decoded only forward: asking for row 3 after row 5 gives row 5.
  NitfFile f;
  NitfImageSubheader s;
  ASSERT_EQ(nitf_open((dir / "one.ntf").c_str(), "rb", &f), 0);
  ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
  ASSERT_EQ(nitf_jpeg_begin(&f, s, 0), 0);
  std::vector<unsigned char> five(40), three(40);
  ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 5, five), 0);
  ASSERT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 3, three), 0);
  EXPECT_EQ(three, five);
  EXPECT_EQ(nitf_jpeg_end(s), 0);
  nitf_close_file(&f);
  // A damaged stream fails with libjpeg's message instead of ending the process.
  std::string bytes = testkit::slurp(dir / "one.ntf");
  const std::size_t soi = bytes.find("\xFF\xD8");
  ASSERT_NE(soi, std::string::npos);
  bytes.replace(soi + 2, 40, std::string(40, '\x01'));
  testkit::spit(dir / "bad.ntf", bytes);
  ASSERT_EQ(nitf_open((dir / "bad.ntf").c_str(), "rb", &f), 0);
  ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
  EXPECT_EQ(nitf_jpeg_begin(&f, s, 0), -1);
  std::vector<unsigned char> row(40);
  EXPECT_EQ(nitf_read_image_row(&f, s, BandSelection{}, 1, 0, row), -1);
  EXPECT_EQ(nitf_jpeg_end(s), 0);
  nitf_close_file(&f);
}

}  // namespace

namespace vok {
namespace {

// A JPEG image of many blocks is expanded into a folder of its own under
// the directory that TMP names.
TEST(NitfJpeg, ExpandedRowsGoUnderTmp) {
  if (testkit::run_shell("command -v gdal_translate >/dev/null").code != 0) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("nitftmp-");
  std::string pgm = "P5\n40 24\n255\n";
  for (int i = 0; i < 40 * 24; ++i) pgm += static_cast<char>(i % 256);
  testkit::spit(dir / "a.pgm", pgm);
  ASSERT_EQ(testkit::run_shell("cd " + dir.path() +
                               " && gdal_translate -q -of NITF -co ICORDS=G -a_srs EPSG:4326 -a_ullr 10 50 10.4 49.76 "
                               "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 a.pgm "
                               "b.ntf >/dev/null 2>&1 && printf NITF02.00 | dd of=b.ntf bs=1 conv=notrunc 2>/dev/null")
                .code,
            0);
  const std::string tmp = dir / "tmp";
  std::filesystem::create_directory(tmp);
  const char* old = std::getenv("TMP");
  const std::string kept = old ? old : "";
  ::setenv("TMP", tmp.c_str(), 1);
  RasterProductSummary sum;
  const int r = nitf_open_product((dir / "b.ntf").c_str(), 1, 0, 0, 0, sum);
  if (old) ::setenv("TMP", kept.c_str(), 1);
  else ::unsetenv("TMP");
  ASSERT_EQ(r, 0);
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator(tmp)) found = found || e.is_directory();
  EXPECT_TRUE(found) << "no folder under TMP";
  EXPECT_EQ(nitf_close_product(), 0);
}

}  // namespace
}  // namespace vok
