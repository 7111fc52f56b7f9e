// JPEG and BMP images made by outside tools (GDAL, netpbm) and raw images
// by line, by pixel and band-sequential with their side files, decoded
// through "vokdev img decode" and compared with GDAL's own pixels: JPEG
// exactly (the same libjpeg), BMP of 1, 4, 8 and 24 bits, stored bottom-up
// and top-down, raw images of 1 to 32 bits in both byte orders with row and
// band gaps, ERDAS LAN and GIS images with their trailer and statistics
// files, GRASS rasters made from the raster format, NITF images and CIB
// frames through their product handlers, whole and in windows;
// the readers' refusals and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "rpf_frame_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

using testkit::have;
using testkit::vokdev;
testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line + " 2>&1"); }

// GDAL's pixels (a window when given), row by row, bands one after the other.
Bytes gdal_pixels(const testkit::TempDir& dir, const std::string& file, const std::string& options = "") {
  const std::string out = dir / "gdal.bil";
  std::remove(out.c_str());
  const auto r = sh("gdal_translate -q -of ENVI -co INTERLEAVE=BIL " + options + " '" + file + "' '" + out + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  return testkit::read_bytes(out);
}

// The bands `planes` (from 0) of a row-by-row, band-after-band image.
Bytes pick(const Bytes& bil, int rows, int cols, int bands, const std::vector<int>& planes) {
  Bytes out;
  for (int r = 0; r < rows; ++r)
    for (int b : planes) {
      const auto at = bil.begin() + (std::ptrdiff_t(r) * bands + b) * cols;
      out.insert(out.end(), at, at + cols);
    }
  return out;
}

struct Decoded {
  int code = -1;
  std::string text;
  Bytes pixels;
};

Decoded decode(const testkit::TempDir& dir, const std::string& file, const std::string& options = "") {
  const std::string out = dir / "ours.bin";
  std::remove(out.c_str());
  const auto r = sh("'" + vokdev() + "' img decode " + options + " '" + file + "' '" + out + "'");
  Decoded d;
  d.code = r.code;
  d.text = r.out;
  if (r.code == 0) d.pixels = testkit::read_bytes(out);
  return d;
}

// Netpbm sources: a grey ramp, a colour image, and images of 2 and 16 colours.
void make_sources(const testkit::TempDir& dir, int w, int h) {
  std::ostringstream pgm, ppm, two, sixteen;
  pgm << "P5\n" << w << " " << h << "\n255\n";
  ppm << "P6\n" << w << " " << h << "\n255\n";
  two << "P6\n" << w << " " << h << "\n255\n";
  sixteen << "P6\n" << w << " " << h << "\n255\n";
  for (int i = 0; i < w * h; ++i) {
    pgm << static_cast<char>((i * 7 + i / w * 3) % 256);
    for (int k = 0; k < 3; ++k) ppm << static_cast<char>((i * (k + 3) + k * 40 + i / w * 5) % 256);
    const int bit = (i * 5 / 3 + i / w) % 2, level = (i + 3 * (i / w)) % 16;
    for (int k = 0; k < 3; ++k) two << static_cast<char>(bit ? 255 : 0);
    for (int k = 0; k < 3; ++k) sixteen << static_cast<char>(level * 16 + k * 5);
  }
  testkit::spit(dir / "g.pgm", pgm.str());
  testkit::spit(dir / "c.ppm", ppm.str());
  testkit::spit(dir / "two.ppm", two.str());
  testkit::spit(dir / "sixteen.ppm", sixteen.str());
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void put_le32(std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(JfifReader, RowsEqualGdalsDecoding) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("jfifread-");
  const int w = 37, h = 21;
  make_sources(dir, w, h);
  ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q -of JPEG g.pgm g.jpg && gdal_translate -q -of JPEG " +
               "-co QUALITY=60 c.ppm c.jpg")
                .code,
            0);
  // Four components (CMYK to GDAL, which gives them as stored when asked).
  ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q -of JPEG -b 1 -b 2 -b 3 -b 1 c.ppm c4.jpg").code, 0);
  const Bytes grey = gdal_pixels(dir, dir / "g.jpg"), colour = gdal_pixels(dir, dir / "c.jpg");
  const Bytes four = gdal_pixels(dir, dir / "c4.jpg", "--config GDAL_JPEG_TO_RGB NO");
  struct Case {
    const char* file;
    const char* options;
    const Bytes* theirs;
    int bands;
    std::vector<int> planes;
  } cases[] = {
      {"g.jpg", "", &grey, 1, {0}},
      {"c.jpg", "", &colour, 3, {0, 1, 2}},
      {"c.jpg", "--band 2", &colour, 3, {1}},
      {"c.jpg", "--rgb 3 1 2", &colour, 3, {2, 0, 1}},
      {"c.jpg", "--rgb 2 2 1", &colour, 3, {1, 1, 0}},
      {"c4.jpg", "--rgb 1 2 3", &four, 4, {0, 1, 2}},
      {"c4.jpg", "--band 4", &four, 4, {3}},
      {"c4.jpg", "--rgb 4 2 1", &four, 4, {3, 1, 0}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(dir, dir / c.file, c.options);
    ASSERT_EQ(d.code, 0) << c.file << " " << c.options << ": " << d.text;
    EXPECT_NE(d.text.find("type 15 rows 21 cols 37 bands " + std::to_string(c.bands)), std::string::npos) << d.text;
    EXPECT_TRUE(d.pixels == pick(*c.theirs, h, w, c.bands, c.planes)) << c.file << " " << c.options;
  }
  // Windows: the first column at odd places, widths a run of sixteen
  // pixels does not divide, of all components, a band or planes in turn.
  struct Window {
    const char* file;
    const char* options;
    const Bytes* theirs;
    int bands;
    std::vector<int> planes;
    int col, row, cols, rows;
  } windows[] = {
      {"c.jpg", "", &colour, 3, {0, 1, 2}, 3, 2, 33, 17},
      {"c.jpg", "", &colour, 3, {0, 1, 2}, 20, 0, 17, 21},
      {"c.jpg", "--rgb 3 1 2", &colour, 3, {2, 0, 1}, 1, 5, 31, 4},
      {"c.jpg", "--band 3", &colour, 3, {2}, 5, 1, 7, 9},
      {"g.jpg", "", &grey, 1, {0}, 9, 3, 19, 11},
      {"c4.jpg", "--rgb 1 2 3", &four, 4, {0, 1, 2}, 2, 2, 35, 3},
      {"c4.jpg", "--rgb 2 4 3", &four, 4, {1, 3, 2}, 3, 1, 30, 5},
      {"c4.jpg", "", &four, 4, {0, 1, 2, 3}, 4, 2, 29, 6},
  };
  for (const Window& c : windows) {
    const std::string window = std::to_string(c.col) + " " + std::to_string(c.row) + " " + std::to_string(c.cols) +
                               " " + std::to_string(c.rows);
    const Decoded d = decode(dir, dir / c.file, std::string(c.options) + " --window " + window);
    ASSERT_EQ(d.code, 0) << c.file << " " << window << ": " << d.text;
    const Bytes all = pick(*c.theirs, h, w, c.bands, c.planes);
    Bytes want;
    const std::size_t n = c.planes.size();
    for (int r = c.row; r < c.row + c.rows; ++r)
      for (std::size_t p = 0; p < n; ++p) {
        const auto at = all.begin() + std::ptrdiff_t((std::size_t(r) * n + p) * std::size_t(w) + std::size_t(c.col));
        want.insert(want.end(), at, at + c.cols);
      }
    EXPECT_TRUE(d.pixels == want) << c.file << " " << c.options << " window " << window;
  }
  // Opened whole with kind 0 there is no colour map; shown (kind 1), a grey ramp.
  EXPECT_NE(decode(dir, dir / "g.jpg").text.find("cmap 0\n"), std::string::npos);
  const std::string shown = decode(dir, dir / "g.jpg", "--kind 1").text;
  EXPECT_NE(shown.find("cmap 256\n"), std::string::npos);
  EXPECT_NE(shown.find("\n200 200 200 200\n"), std::string::npos);

  struct Refusal {
    const char* file;
    const char* options;
    const char* message;
  } refusals[] = {
      {"c.jpg", "--band 4", "Invalid band number, "},
      {"g.jpg", "--rgb 1 1 1", "Not a JFIF multi-band image, "},
      {"c.jpg", "--rgb 1 4 2", "Invalid band number 4, "},
      {"c4.jpg", "--rgb 1 5 2", "Invalid band number 5, "},
  };
  for (const Refusal& r : refusals) {
    const Decoded d = decode(dir, dir / r.file, std::string("--type 15 ") + r.options);
    EXPECT_EQ(d.code, 1) << r.options;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << d.text;
  }
  // A stream without its scan header fails the open; one cut inside its scan
  // is an error, with libjpeg's warning, unless --partial asks for what was
  // decoded: then it is read to its end (the rest grey, as GDAL has it).
  const std::string bytes = testkit::slurp(dir / "c.jpg");
  testkit::spit(dir / "headless.jpg", bytes.substr(0, 40));
  testkit::spit(dir / "cut.jpg", bytes.substr(0, bytes.size() - 100));
  const Decoded headless = decode(dir, dir / "headless.jpg", "--type 15");
  EXPECT_EQ(headless.code, 1) << headless.text;
  for (const char* type : {"--type 15", ""}) {
    const Decoded cut = decode(dir, dir / "cut.jpg", type);
    EXPECT_EQ(cut.code, 1) << cut.text;
    EXPECT_NE(cut.text.find("Premature end of JPEG file"), std::string::npos) << cut.text;
    EXPECT_NE(cut.text.find("cut.jpg is cut short: the rows past its end are made up (--partial takes them)"),
              std::string::npos)
        << cut.text;
    const Decoded taken = decode(dir, dir / "cut.jpg", std::string(type) + " --partial");
    EXPECT_EQ(taken.code, 0) << taken.text;
    EXPECT_EQ(taken.pixels.size(), colour.size()) << taken.text;
    EXPECT_NE(taken.text.find("cut.jpg is cut short"), std::string::npos) << taken.text;
  }
  // Whole files and windows that end before the cut stay as they were.
  EXPECT_EQ(decode(dir, dir / "c.jpg", "--type 15").code, 0);
  EXPECT_EQ(decode(dir, dir / "cut.jpg", "--type 15 --window 0 0 4 2").code, 0);
}

TEST(BmpReader, RowsEqualGdalsPixels) {
  if (!have("gdal_translate") || !have("ppmtobmp")) GTEST_SKIP() << "GDAL or netpbm is not installed";
  testkit::TempDir dir("bmpread-");
  const int w = 37, h = 21;
  make_sources(dir, w, h);
  ASSERT_EQ(testkit::run_shell(
                "cd " + dir.path() +
                " && gdal_translate -q -of BMP g.pgm g8.bmp && gdal_translate -q -of BMP c.ppm c24.bmp && ppmtobmp " +
                "-bpp 1 two.ppm 2>/dev/null > b1.bmp && ppmtobmp -bpp 4 sixteen.ppm 2>/dev/null > b4.bmp")
                .code,
            0);
  // The same rows stored top first: a negative height and the rows reversed.
  for (const char* name : {"b1", "b4", "c24"}) {
    std::string b = testkit::slurp(dir / (std::string(name) + ".bmp"));
    const std::uint32_t offset = le32(b, 10);
    const auto height = static_cast<std::int32_t>(le32(b, 22));
    const std::size_t row = (b.size() - offset) / std::size_t(height);
    std::string flipped = b.substr(0, offset);
    for (int r = height - 1; r >= 0; --r) flipped += b.substr(offset + std::size_t(r) * row, row);
    put_le32(flipped, 22, static_cast<std::uint32_t>(-height));
    testkit::spit(dir / (std::string(name) + "_top.bmp"), flipped);
  }
  struct Case {
    const char* file;
    const char* options;
    const char* window;  // GDAL's -srcwin for a window
    int bands;
    std::vector<int> planes;
  } cases[] = {
      {"g8.bmp", "", "", 1, {0}},
      {"b1.bmp", "", "", 1, {0}},
      {"b4.bmp", "", "", 1, {0}},
      {"b1.bmp", "--window 3 2 20 10", "-srcwin 3 2 20 10", 1, {0}},
      {"b4.bmp", "--window 3 5 31 16", "-srcwin 3 5 31 16", 1, {0}},
      {"b1_top.bmp", "", "", 1, {0}},
      {"b4_top.bmp", "--window 1 1 30 19", "-srcwin 1 1 30 19", 1, {0}},
      {"c24.bmp", "", "", 3, {0, 1, 2}},
      {"c24.bmp", "--band 3", "", 3, {2}},
      {"c24.bmp", "--rgb 2 3 1", "", 3, {1, 2, 0}},
      {"c24.bmp", "--rgb 3 2 1 --window 4 0 30 21", "-srcwin 4 0 30 21", 3, {2, 1, 0}},
      {"c24_top.bmp", "--rgb 1 2 3", "", 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    const std::string source = std::string(c.file).find("_top") != std::string::npos
                                   ? std::string(c.file).replace(std::string(c.file).find("_top"), 4, "")
                                   : std::string(c.file);
    const Bytes theirs = gdal_pixels(dir, dir / source, c.window);
    const Decoded d = decode(dir, dir / c.file, c.options);
    ASSERT_EQ(d.code, 0) << c.file << " " << c.options << ": " << d.text;
    int cols = w, rows = h;
    if (*c.window) std::sscanf(c.window, "-srcwin %*d %*d %d %d", &cols, &rows);
    EXPECT_TRUE(d.pixels == pick(theirs, rows, cols, c.bands, c.planes)) << c.file << " " << c.options;
  }
  // The palettes: 256 grey entries, 16 and 2 colours as netpbm wrote them.
  const std::string grey = decode(dir, dir / "g8.bmp").text, four = decode(dir, dir / "b4.bmp").text;
  EXPECT_NE(grey.find("cmap 256\n"), std::string::npos);
  EXPECT_NE(grey.find("\n77 77 77 77\n"), std::string::npos);
  EXPECT_NE(four.find("cmap 16\n"), std::string::npos) << four;
  EXPECT_NE(decode(dir, dir / "b1.bmp").text.find("cmap 2\n0 0 0 0\n1 255 255 255\n"), std::string::npos);
  EXPECT_NE(decode(dir, dir / "c24.bmp").text.find("cmap 0\n"), std::string::npos);

  // Refusals: compression, a palette past 256 entries, bands beyond the image.
  std::string rle = testkit::slurp(dir / "g8.bmp"), big = rle, cut = rle;
  put_le32(rle, 30, 1);
  testkit::spit(dir / "rle.bmp", rle);
  put_le32(big, 46, 300);
  testkit::spit(dir / "big.bmp", big);
  testkit::spit(dir / "cut.bmp", cut.substr(0, cut.size() - 200));
  struct Refusal {
    const char* file;
    const char* options;
    const char* message;
  } refusals[] = {
      {"rle.bmp", "", "BMP files with an 8-Bit RLE compression is not supported"},
      {"big.bmp", "", "BMP palette of 300 colours is not supported"},
      {"g8.bmp", "--band 2", "Invalid band number, "},
      {"g8.bmp", "--rgb 1 2 3", "Not a BMP multi-band image, "},
      {"b4.bmp", "--rgb 1 2 3", "Not a BMP multi-band image, "},
      {"c24.bmp", "--rgb 1 2 4", "Invalid band number 4, "},
      {"cut.bmp", "", "Row "},  // the rows nearest the top are not there
  };
  for (const Refusal& r : refusals) {
    const Decoded d = decode(dir, dir / r.file, std::string("--type 14 ") + r.options);
    EXPECT_EQ(d.code, 1) << r.file << " " << r.options;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << d.text;
  }
}

// A raw image laid out by line, by pixel or band-sequential with its ".hdr".
struct Layout {
  const char* layout;
  int bits, bands;
  char order;                                  // 'I' or 'M'
  int band_row_extra, total_extra, gap, skip;  // 0: keyword not written (gap, skip: 0 written)
};

// The values, band after band, row after row, go to `v`.
std::string write_raw(const testkit::TempDir& dir, const std::string& name, const Layout& l, int w, int h,
                      unsigned seed, std::vector<std::uint32_t>& v) {
  std::mt19937 rng(seed);
  v.assign(std::size_t(w) * h * l.bands, 0);
  for (auto& x : v) x = l.bits == 32 ? rng() : rng() & ((1u << l.bits) - 1);
  auto value = [&](int b, int r, int c) { return v[(std::size_t(b) * h + r) * w + c]; };
  const int bytes = l.bits / 8;
  const std::string kind = l.layout;
  // Pack `n` values (MSB first below 8 bits) of band b, row r from column c0.
  auto pack = [&](int b, int r) {
    std::string s;
    if (l.bits < 8) {
      s.assign((std::size_t(w) * l.bits + 7) / 8, '\0');
      for (int c = 0; c < w; ++c)
        for (int k = 0; k < l.bits; ++k)
          if ((value(b, r, c) >> (l.bits - 1 - k)) & 1) {
            const std::size_t bit = std::size_t(c) * l.bits + k;
            s[bit / 8] = static_cast<char>(s[bit / 8] | (0x80 >> (bit % 8)));
          }
      return s;
    }
    for (int c = 0; c < w; ++c)
      for (int k = 0; k < bytes; ++k)
        s += static_cast<char>(value(b, r, c) >> (8 * (l.order == 'I' ? k : bytes - 1 - k)));
    return s;
  };
  const std::size_t band_row = (std::size_t(w) * l.bits + 7) / 8 + std::size_t(l.band_row_extra);
  std::string data(std::size_t(l.skip), 'S');
  if (kind == "BIP") {
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int c = 0; c < w; ++c)
        for (int b = 0; b < l.bands; ++b)
          for (int k = 0; k < bytes; ++k)
            row += static_cast<char>(value(b, r, c) >> (8 * (l.order == 'I' ? k : bytes - 1 - k)));
      row.resize(row.size() + std::size_t(l.total_extra), 'T');
      data += row;
    }
  } else if (kind == "BIL") {
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int b = 0; b < l.bands; ++b) {
        std::string s = pack(b, r);
        s.resize(band_row, 'B');
        row += s;
      }
      row.resize(row.size() + std::size_t(l.total_extra), 'T');
      data += row;
    }
  } else {
    for (int b = 0; b < l.bands; ++b) {
      for (int r = 0; r < h; ++r) {
        std::string s = pack(b, r);
        s.resize(band_row + std::size_t(l.total_extra), 'B');
        data += s;
      }
      if (b + 1 < l.bands) data += std::string(std::size_t(l.gap), 'G');
    }
  }
  testkit::spit(dir / (name + ".img"), data);
  std::ostringstream hdr;
  hdr << "BYTEORDER " << l.order << "\nLAYOUT " << l.layout << "\nNROWS " << h << "\nNCOLS " << w << "\nNBANDS "
      << l.bands << "\nNBITS " << l.bits << "\nSKIPBYTES " << l.skip << "\n";
  if (l.band_row_extra) hdr << "BANDROWBYTES " << band_row << "\n";
  if (l.total_extra) {
    const std::size_t stored = kind == "BSQ"   ? band_row
                               : kind == "BIP" ? std::size_t(w) * bytes * l.bands
                                               : band_row * l.bands;
    hdr << "TOTALROWBYTES " << stored + std::size_t(l.total_extra) << "\n";
  }
  if (l.gap) hdr << "BANDGAPBYTES " << l.gap << "\n";
  if (l.bits == 32) hdr << "PIXELTYPE UNSIGNEDINT\n";
  testkit::spit(dir / (name + ".hdr"), hdr.str());
  return dir / (name + ".img");
}

TEST(BandInterleavedReader, RowsEqualGdalsPixels) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("bilread-");
  const int w = 29, h = 13;
  const Layout layouts[] = {
      {"BIL", 8, 3, 'I', 0, 0, 0, 0},   {"BIL", 16, 3, 'M', 6, 4, 0, 100}, {"BIL", 32, 2, 'I', 0, 0, 0, 0},
      {"BIL", 4, 3, 'I', 1, 0, 0, 0},   {"BIL", 1, 1, 'I', 0, 0, 0, 3},    {"BIP", 8, 3, 'I', 0, 3, 0, 0},
      {"BIP", 16, 3, 'M', 0, 0, 0, 10}, {"BIP", 32, 2, 'M', 0, 0, 0, 0},   {"BSQ", 8, 3, 'I', 0, 0, 7, 0},
      {"BSQ", 16, 2, 'M', 2, 0, 5, 20}, {"BSQ", 4, 3, 'I', 0, 0, 0, 0},    {"BSQ", 32, 3, 'I', 0, 0, 3, 0},
  };
  unsigned seed = 1;
  for (const Layout& l : layouts) {
    const std::string name = std::string(l.layout) + std::to_string(l.bits) + l.order;
    std::vector<std::uint32_t> v;
    const std::string file = write_raw(dir, name, l, w, h, seed++, v);
    const int type = std::string(l.layout) == "BIL" ? 8 : std::string(l.layout) == "BIP" ? 9 : 11;
    const int size = l.bits <= 8 ? 1 : l.bits / 8;
    // The values as GDAL gives them: rows of bands, little-endian.
    Bytes values;
    for (int r = 0; r < h; ++r)
      for (int b = 0; b < l.bands; ++b)
        for (int c = 0; c < w; ++c)
          for (int k = 0; k < size; ++k)
            values.push_back(static_cast<unsigned char>(v[(std::size_t(b) * h + r) * w + c] >> (8 * k)));
    // GDAL reads the same values where it reads the keywords alike: it takes
    // band rows of their natural length whatever BANDROWBYTES says, no gap
    // between the bands of a band-sequential image and rows by pixel without
    // TOTALROWBYTES, and it does not read these rows of fewer than 8 bits.
    const std::string kind = l.layout;
    const bool alike =
        l.band_row_extra == 0 && l.bits >= 8 && !(kind == "BSQ" && l.gap) && !(kind == "BIP" && l.total_extra);
    if (alike) {
      EXPECT_TRUE(gdal_pixels(dir, file) == values) << name;
    }
    const Bytes& theirs = values;
    struct Open {
      std::string options;
      std::vector<int> planes;
      int x = 0, y = 0, cols = w, rows = h;
    };
    std::vector<Open> opens = {{"", {}}};
    for (int b = 0; b < l.bands; ++b) opens[0].planes.push_back(b);
    opens.push_back({"--band " + std::to_string(l.bands), {l.bands - 1}});
    opens.push_back({"--band 1 --window 3 2 20 9", {0}, 3, 2, 20, 9});
    opens.push_back({"--band " + std::to_string(l.bands) + " --window 4 1 25 11", {l.bands - 1}, 4, 1, 25, 11});
    if (l.bands >= 3 && l.bits >= 4) {
      opens.push_back({"--kind 1 --rgb 3 1 2", {2, 0, 1}});
      opens.push_back({"--kind 1 --rgb 2 2 3 --window 1 3 21 8", {1, 1, 2}, 1, 3, 21, 8});
    }
    for (const Open& o : opens) {
      const Decoded d = decode(dir, file, "--type " + std::to_string(type) + " " + o.options);
      ASSERT_EQ(d.code, 0) << name << " " << o.options << ": " << d.text;
      Bytes want;
      for (int r = o.y; r < o.y + o.rows; ++r)
        for (int b : o.planes) {
          const auto at = theirs.begin() + ((std::ptrdiff_t(r) * l.bands + b) * w + o.x) * size;
          want.insert(want.end(), at, at + std::ptrdiff_t(o.cols) * size);
        }
      EXPECT_TRUE(d.pixels == want) << name << " " << o.options;
    }
  }
}

TEST(BandInterleavedReader, ColourFilesStretchesAndRefusals) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("bilside-");
  make_sources(dir, 37, 21);
  testkit::spit(dir / "pal.vrt",
                "<VRTDataset rasterXSize=\"37\" rasterYSize=\"21\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
                "<ColorInterp>Palette</ColorInterp><ColorTable><Entry c1=\"0\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry "
                "c1=\"255\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry c1=\"0\" c2=\"128\" c3=\"255\" c4=\"255\"/><Entry "
                "c1=\"9\" c2=\"99\" c3=\"199\" c4=\"255\"/></ColorTable><ComplexSource><SourceFilename "
                "relativeToVRT=\"1\">g.pgm</SourceFilename><SourceBand>1</SourceBand><ScaleRatio>0.01</ScaleRatio>"
                "</ComplexSource></VRTRasterBand></VRTDataset>");
  ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q -of EHdr pal.vrt pal.bil && gdal_translate -q -of EHdr " +
               "-ot UInt16 -scale 0 255 0 65535 c.ppm c16.bil && gdal_translate -q -of EHdr -ot UInt16 g.pgm g16.bil")
                .code,
            0);
  // GDAL's colour file: the palette's four colours.
  const Decoded pal = decode(dir, dir / "pal.bil", "--type 8");
  ASSERT_EQ(pal.code, 0) << pal.text;
  EXPECT_NE(pal.text.find("cmap 4\n0 0 0 0\n1 255 0 0\n2 0 128 255\n3 9 99 199\n"), std::string::npos) << pal.text;
  EXPECT_TRUE(pal.pixels == gdal_pixels(dir, dir / "pal.bil"));
  // A colour file of values 5 to 8 with 6 left out: 30, 30, 30 there.
  testkit::spit(dir / "g16.clr", "# value red green blue\n5 1 2 3\n7 4 5 6\n! a remark\n8 7 8 9\n");
  EXPECT_NE(decode(dir, dir / "g16.bil", "--type 8").text.find("cmap 4\n0 1 2 3\n1 30 30 30\n2 4 5 6\n3 7 8 9\n"),
            std::string::npos);
  // Side files beside an image whose path is longer than 128 characters.
  const std::string deep = dir / (std::string(150, 'd') + "/" + std::string(40, 'e'));
  std::filesystem::create_directories(deep);
  for (const char* ext : {".bil", ".hdr", ".clr"})
    std::filesystem::copy_file(dir / (std::string("g16") + ext), deep + "/g16" + ext);
  EXPECT_NE(decode(dir, deep + "/g16.bil", "--type 8").text.find("cmap 4\n0 1 2 3\n"), std::string::npos);
  std::remove((dir / "g16.clr").c_str());

  // Stretches of 16-bit data shown (kind 1): none given, the bounds, the mean
  // and two deviations, the extremes; per band for three bands.
  struct Stretch {
    const char* stx;
    const char* options;
    const char* line;
  } stretches[] = {
      {"", "--kind 1 --band 1", "stretch 0 65535 0.00390625\n"},
      {"1 0 60000 3000 200 100 1100\n", "--kind 1 --band 1", "stretch 100 1100 0.256\n"},
      {"1 0 60000 3000 200\n", "--kind 1 --band 1", "stretch 2600 3400 0.32\n"},
      {"1 10 60010\n", "--kind 1 --band 1", "stretch 10 60010 0.00426667\n"},
      {"1 0 70000 0 -5 -200 90000\n", "--kind 1 --band 1", "stretch 0 65535 0.00390631\n"},
  };
  for (const Stretch& s : stretches) {
    if (*s.stx) testkit::spit(dir / "g16.stx", s.stx);
    const Decoded d = decode(dir, dir / "g16.bil", std::string("--type 8 ") + s.options);
    ASSERT_EQ(d.code, 0) << d.text;
    EXPECT_NE(d.text.find(s.line), std::string::npos) << s.stx << "\n" << d.text;
    EXPECT_NE(d.text.find("cmap 257\n0 0 0 0\n1 0 0 0\n2 1 1 1\n"), std::string::npos) << d.text;
  }
  testkit::spit(dir / "c16.stx", "# band min max mean sd\n1 0 1000\n3 0 65535 30000 # #\n2 5 5\n");
  const Decoded rgb = decode(dir, dir / "c16.bil", "--type 8 --kind 1 --rgb 3 2 1");
  ASSERT_EQ(rgb.code, 0) << rgb.text;
  EXPECT_NE(rgb.text.find("band 1 0 65535 0.00390631\nband 2 5 5 256\nband 3 0 1000 0.256\n"), std::string::npos)
      << rgb.text;

  // Refusals.
  const std::string hdr = testkit::slurp(dir / "g16.hdr");
  auto with = [&](const std::string& from, const std::string& to) {
    std::string h = hdr;
    const std::size_t at = h.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) h.replace(at, from.size(), to);
    testkit::spit(dir / "g16.hdr", h);
  };
  struct Refusal {
    const char* from;
    const char* to;
    const char* options;
    const char* message;
  } refusals[] = {
      {"NBITS          16", "NBITS 12", "", "Standard 12-Bit data not supported"},
      {"BANDROWBYTES   74", "BANDROWBYTES 73", "", "Inconsistent value for BANDROWBYTES in header"},
      {"TOTALROWBYTES  74", "TOTALROWBYTES 70", "", "Inconsistent value for TOTALROWBYTES in header"},
      {"NBANDS         1", "NBANDS 1", "--band 2", "Invalid band number, "},
  };
  for (const Refusal& r : refusals) {
    with(r.from, r.to);
    const Decoded d = decode(dir, dir / "g16.bil", std::string("--type 8 ") + r.options);
    EXPECT_EQ(d.code, 1) << r.to;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << d.text;
  }
  testkit::spit(dir / "g16.hdr", hdr);
  // Rows past a cut file fail; a header that gives no image is refused.
  const std::string data = testkit::slurp(dir / "g16.bil");
  testkit::spit(dir / "g16.bil", data.substr(0, data.size() / 2));
  const Decoded cut = decode(dir, dir / "g16.bil", "--type 8");
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.text.find("Row 10 cannot be read"), std::string::npos) << cut.text;
  with("NROWS          21", "NROWS 0");
  EXPECT_EQ(decode(dir, dir / "g16.bil", "--type 8").code, 1);
}

// An ERDAS 7.4 header of `bands` bands of pack type `pack`.
std::string erdas_header(int pack, int bands, int cols, int rows) {
  std::string h(128, '\0');
  std::memcpy(h.data(), "HEAD74", 6);
  h[6] = static_cast<char>(pack);
  h[8] = static_cast<char>(bands);
  put_le32(h, 16, std::uint32_t(cols));
  put_le32(h, 20, std::uint32_t(rows));
  return h;
}

// A statistics record of 1152 bytes whose floats A and B are at 12 and 24.
std::string sta_record(const char* mark, float a, float b) {
  std::string r(1152, '\0');
  std::memcpy(r.data(), mark, 7);
  std::memcpy(r.data() + 12, &a, 4);
  std::memcpy(r.data() + 24, &b, 4);
  return r;
}

TEST(ErdasReader, LanAndGisImages) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("erdasread-");
  const int w = 37, h = 21;
  make_sources(dir, w, h);
  ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q -of LAN c.ppm c.lan && gdal_translate -q -of LAN -ot " +
               "Int16 -scale 0 255 0 30000 c.ppm w.LAN && gdal_translate -q -of LAN g.pgm g.gis")
                .code,
            0);
  // 4-bit images of an odd number of columns, one band and two, as ERDAS
  // stores them: the low nibble first. GDAL takes the high nibble first, so
  // their values are those written here, rows of bands as GDAL gives them.
  std::map<std::string, Bytes> nibbles;
  for (int bands : {1, 2}) {
    std::string data = erdas_header(1, bands, 29, 9);
    Bytes& values = nibbles["n" + std::to_string(bands) + ".lan"];
    std::mt19937 rng{unsigned(bands)};
    for (int r = 0; r < 9; ++r)
      for (int b = 0; b < bands; ++b)
        for (int c = 0; c < 15; ++c) {
          const auto byte = static_cast<unsigned char>(rng() & (c == 14 ? 0x0F : 0xFF));
          data += static_cast<char>(byte);
          values.push_back(byte & 15);
          if (c < 14) values.push_back(byte >> 4);
        }
    testkit::spit(dir / ("n" + std::to_string(bands) + ".lan"), data);
  }
  struct Case {
    const char* file;
    const char* options;
    int bands, cols, rows, size;
    std::vector<int> planes;
  } cases[] = {
      {"c.lan", "", 3, w, h, 1, {0, 1, 2}},
      {"c.lan", "--band 2", 3, w, h, 1, {1}},
      {"c.lan", "--band 3 --window 5 3 20 12", 3, w, h, 1, {2}},
      {"c.lan", "--rgb 3 1 2", 3, w, h, 1, {2, 0, 1}},
      {"w.LAN", "", 3, w, h, 2, {0, 1, 2}},
      {"w.LAN", "--band 1", 3, w, h, 2, {0}},
      {"w.LAN", "--rgb 2 3 3", 3, w, h, 2, {1, 2, 2}},
      {"g.gis", "", 1, w, h, 1, {0}},
      {"n1.lan", "--band 1", 1, 29, 9, 1, {0}},
      {"n1.lan", "--band 1 --window 3 2 20 5", 1, 29, 9, 1, {0}},
      {"n2.lan", "--band 2", 2, 29, 9, 1, {1}},
      {"n2.lan", "--rgb 2 1 2", 2, 29, 9, 1, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0, cols = c.cols, rows = c.rows;
    std::string window;
    if (const char* at = std::strstr(c.options, "--window")) {
      std::sscanf(at, "--window %d %d %d %d", &x, &y, &cols, &rows);
      window = "-srcwin " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cols) + " " +
               std::to_string(rows);
    }
    const bool written = nibbles.count(c.file) > 0;
    const Bytes theirs = written ? nibbles[c.file] : gdal_pixels(dir, dir / c.file, window);
    const Decoded d = decode(dir, dir / c.file, std::string("--type 3 ") + c.options);
    ASSERT_EQ(d.code, 0) << c.file << " " << c.options << ": " << d.text;
    Bytes want;
    const int stride = written ? c.cols : cols, x0 = written ? x : 0, y0 = written ? y : 0;
    for (int r = 0; r < rows; ++r)
      for (int b : c.planes) {
        const auto at = theirs.begin() + ((std::ptrdiff_t(r + y0) * c.bands + b) * stride + x0) * c.size;
        want.insert(want.end(), at, at + std::ptrdiff_t(cols) * c.size);
      }
    EXPECT_TRUE(d.pixels == want) << c.file << " " << c.options;
  }

  // Statistics: band 2's record A 100, B 20 stretches 60..140; A 10 and 250
  // clamp to the depth. Beside "w.LAN" only "w.STA" exists.
  testkit::spit(dir / "c.sta", sta_record("TRAIL74", 1, 1) + sta_record("TRAIL74", 100, 20) +
                                   sta_record("TRAILER", 250, 20) + sta_record("NOTHING", 5, 5));
  std::string big = sta_record("TRAILER", 10, 20);
  testkit::spit(dir / "w.STA", big);
  struct Stretch {
    const char* file;
    const char* options;
    const char* line;
  } stretches[] = {
      {"c.lan", "--band 2", "stretch 60 140 3.2\n"},
      {"c.lan", "--kind 1 --rgb 2 3 1", "band 1 60 140 3.2\nband 2 210 255 5.68889\nband 3 0 3 85.3333\n"},
      {"w.LAN", "--band 1", "stretch 0 50 5.12\n"},
  };
  for (const Stretch& s : stretches) {
    const Decoded d = decode(dir, dir / s.file, std::string("--type 3 ") + s.options);
    ASSERT_EQ(d.code, 0) << d.text;
    EXPECT_NE(d.text.find(s.line), std::string::npos) << s.options << "\n" << d.text;
  }
  // The trailer of a GIS image: green, red, blue after a 128-byte record;
  // one cut short gives no colours.
  std::string trailer = "TRAILER" + std::string(121, '\0');
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 256; ++i) trailer += static_cast<char>((i + 60 * k) % 256);
  testkit::spit(dir / "g.trl", trailer);
  const Decoded gis = decode(dir, dir / "g.gis", "--type 3");
  EXPECT_NE(gis.text.find("cmap 256\n0 60 0 120\n1 61 1 121\n"), std::string::npos) << gis.text;
  testkit::spit(dir / "g.trl", trailer.substr(0, 700));
  EXPECT_NE(decode(dir, dir / "g.gis", "--type 3").text.find("cmap 0\n"), std::string::npos);

  struct Refusal {
    const char* file;
    const char* options;
    int code;
    const char* message;
  } refusals[] = {
      {"g.gis", "--band 2", 0, "An ERDAS GIS image has only 1 band"},
      {"c.lan", "--band 4", 1, "Invalid band number, "},
      {"g.gis", "--rgb 1 1 1", 1, ""},
      {"c.lan", "--rgb 1 2 4", 1, ""},
      {"bad.lan", "", 1, "Erdas 7-Bit data not supported"},
      {"c.img", "", 1, "Unknown Erdas File Type"},
  };
  std::string bad = testkit::slurp(dir / "c.lan");
  bad[6] = 7;
  testkit::spit(dir / "bad.lan", bad);
  testkit::spit(dir / "c.img", testkit::slurp(dir / "c.lan"));
  for (const Refusal& r : refusals) {
    const Decoded d = decode(dir, dir / r.file, std::string("--type 3 ") + r.options);
    EXPECT_EQ(d.code, r.code) << r.file << " " << r.options << ": " << d.text;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << d.text;
  }
  // A cut file: the rows past its end fail.
  testkit::spit(dir / "cut.lan", testkit::slurp(dir / "c.lan").substr(0, 128 + 5 * 111));
  const Decoded cut = decode(dir, dir / "cut.lan", "--type 3 --band 2");
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.text.find("Row 5 cannot be read"), std::string::npos) << cut.text;
}

// A GRASS 4 database made from the raster format: cell headers, cell files
// plain and in both compressed forms, reclass, colour and range files.
class GrassReader : public ::testing::Test {
 protected:
  testkit::TempDir dir{"grassread-"};
  static constexpr int kCols = 20, kRows = 6;
  void SetUp() override {
    for (const char* e : {"cellhd", "cell", "colr", "cell_misc"})
      std::filesystem::create_directories(std::filesystem::path(dir.path()) / "PERMANENT" / e);
  }
  void put(const std::string& element, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(dir / ("PERMANENT/" + element + "/" + name)).parent_path());
    testkit::spit(dir / ("PERMANENT/" + element + "/" + name), text);
  }
  std::string cell(const std::string& name) { return dir / ("PERMANENT/cell/" + name); }
  void header(const std::string& name, int format, const char* compressed) {
    std::string h =
        "proj: 0\nzone: 0\nnorth: 6\nsouth: 0\neast: 20\nwest: 0\ncols: 20\nrows: 6\ne-w resol: 1\n"
        "n-s resol: 1\nformat: " +
        std::to_string(format) + "\n";
    if (*compressed) h += std::string("compressed: ") + compressed + "\n";
    put("cellhd", name, h);
  }
  // Value of cell (r, c): runs of equal values, some 0, below 2^(8n); the
  // values of row 2 fit a byte.
  static std::int64_t value(int r, int c, int n) {
    const std::int64_t v = (r * 7 + c / 3 * 5) % 13;
    return n == 1 || r == 2 ? v : v * (n == 2 ? 300 : n == 3 ? 70000 : 9000000);
  }
  static std::string cell_bytes(std::int64_t v, int w) {
    std::string s;
    for (int k = w - 1; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
  }
  // Runs of a count byte and a cell of w bytes.
  static std::string runs(int r, int n, int w) {
    std::string s;
    for (int c = 0; c < kCols;) {
      int k = c;
      while (k < kCols && value(r, k, n) == value(r, c, n) && k - c < 255) ++k;
      s += static_cast<char>(k - c) + cell_bytes(value(r, c, n), w);
      c = k;
    }
    return s;
  }
  std::string plain(int n) {
    std::string s;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) s += cell_bytes(value(r, c, n), n);
    return s;
  }
  // The first compressed form: magic, machine-order offsets, runs.
  std::string packed_v1(int n) {
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(runs(r, n, n));
    std::string s = "\xFB\xFF\xFB";
    std::int32_t at = 3 + 4 * (kRows + 1);
    for (int r = 0; r <= kRows; ++r) {
      s.append(reinterpret_cast<const char*>(&at), 4);
      if (r < kRows) at += std::int32_t(rows[std::size_t(r)].size());
    }
    for (const auto& x : rows) s += x;
    return s;
  }
  // The compressed form: offset width 4, then rows of their own cell width,
  // stored as runs or as they are.
  std::string packed(int n) {
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) {
      const int w = r == 2 ? 1 : n;  // row 2 stored a byte a cell
      std::string cells;
      for (int c = 0; c < kCols; ++c) cells += cell_bytes(value(r, c, n), w);
      rows.push_back(static_cast<char>(w) + (r % 2 ? cells : runs(r, n, w)));
    }
    std::string s(1, '\x04');
    std::uint32_t at = 1 + 4 * (kRows + 1);
    for (int r = 0; r <= kRows; ++r) {
      s += cell_bytes(at, 4);
      if (r < kRows) at += std::uint32_t(rows[std::size_t(r)].size());
    }
    for (const auto& x : rows) s += x;
    return s;
  }
  // The values (or colour-map entries) of the rows as the tool writes them.
  static Bytes expected(int n, const std::function<std::int64_t(std::int64_t)>& map) {
    Bytes out;
    const int size = n == 1 ? 1 : n == 2 ? 2 : 4;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const std::int64_t v = map(value(r, c, n));
        for (int k = 0; k < size; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
      }
    return out;
  }
};

TEST_F(GrassReader, PlainCompressedAndReclassedRasters) {
  auto same = [](std::int64_t v) { return v; };
  struct Case {
    const char* name;
    int n;
    const char* compressed;
    int form;  // 0 plain, 1 first compressed form, 2 compressed
  } cases[] = {
      {"p8", 1, "0", 0},    {"p16", 2, "0", 0}, {"v1", 1, "", 1},   {"v16", 2, "", 1},
      {"plainv", 3, "", 0}, {"c8", 1, "1", 2},  {"c24", 3, "1", 2}, {"c32", 4, "1", 2},
  };
  for (const Case& c : cases) {
    header(c.name, c.n - 1, c.compressed);
    put("cell", c.name, c.form == 0 ? plain(c.n) : c.form == 1 ? packed_v1(c.n) : packed(c.n));
    put("cell_misc", std::string(c.name) + "/range", "0 0 1 12\n");
    const Decoded d = decode(dir, cell(c.name), "--type 4");
    ASSERT_EQ(d.code, 0) << c.name << ": " << d.text;
    EXPECT_NE(d.text.find("No GRASS colormap found"), std::string::npos);
    EXPECT_NE(d.text.find("stretch 1 12 23.2727\n"), std::string::npos) << d.text;
    EXPECT_TRUE(d.pixels == expected(c.n, same)) << c.name;
  }
  // A reclass of p8: 3 -> 30, 4 -> 40, 5 -> 50, every other value 0.
  put("cellhd", "rc", "reclass\nname: p8\nmapset: PERMANENT\n#3\n30\n40\n50\n");
  const Decoded rc = decode(dir, cell("rc"), "--type 4");
  ASSERT_EQ(rc.code, 0) << rc.text;
  EXPECT_TRUE(rc.pixels == expected(1, [](std::int64_t v) { return v >= 3 && v <= 5 ? v * 10 : 0; }));
  // The colour table of categories 1 to 10: entry 0 the colour of 0, entry 1
  // black, entry v + 1 of v; shown (kind 1) values give their entries.
  put("colr", "p8", "% 1 10\n1:255:0:0 10:0:0:255\n");
  const Decoded shown = decode(dir, cell("p8"), "--type 4 --kind 1");
  ASSERT_EQ(shown.code, 0) << shown.text;
  EXPECT_NE(shown.text.find("cmap 12\n0 255 255 255\n1 0 0 0\n2 255 0 0\n"), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find("\n11 0 0 255\n"), std::string::npos) << shown.text;
  EXPECT_TRUE(shown.pixels == expected(1, [](std::int64_t v) { return v == 0 ? 0 : v > 10 ? 1 : v + 1; }));
  // Without colours or range: stretch 0 .. 0, scale 256.
  header("bare", 0, "0");
  put("cell", "bare", plain(1));
  EXPECT_NE(decode(dir, cell("bare"), "--type 4").text.find("stretch 0 0 256\n"), std::string::npos);
}

TEST_F(GrassReader, Refusals) {
  struct Refusal {
    const char* name;
    int format;
    const char* compressed;
    std::string data;
    const char* range;
    const char* message;
  } refusals[] = {
      {"zlib", 0, "2", plain(1), "0 0 1 12\n", "GRASS compression 2 is not supported"},
      {"wide", 4, "0", plain(1), "0 0 1 12\n", "More than 4 bytes per cell"},
      {"negative", 3, "0", plain(4), "-5 -1 1 12\n", "Cannot Display Grass Negative Data"},
      {"pointers", 0, "1", std::string("\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10), "0 0 1 12\n",
       "Cannot read row ptrs in GRASS compressed file"},
      {"badrange", 0, "0", plain(1), "x\n", "No GRASS range structure found, cannot display data"},
  };
  for (const Refusal& r : refusals) {
    header(r.name, r.format, r.compressed);
    put("cell", r.name, r.data);
    put("cell_misc", std::string(r.name) + "/range", r.range);
    const Decoded d = decode(dir, cell(r.name), "--type 4");
    EXPECT_EQ(d.code, 1) << r.name;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << r.name << ": " << d.text;
  }
  put("cellhd", "lost", "reclass\nname: gone\nmapset: PERMANENT\n#1\n5\n");
  EXPECT_NE(decode(dir, cell("lost"), "--type 4").text.find("reclass source gone in PERMANENT  does not exist"),
            std::string::npos);
  EXPECT_NE(decode(dir, dir / "p8", "--type 4").text.find("Invalid format for GRASS name"), std::string::npos);
  // Row offsets past the file and runs past the row: the row fails or stops
  // at its end, nothing is written past it.
  header("wild", 0, "1");
  std::string w = packed(1);
  w[1 + 4 * 2] = '\x7F';  // row 2 starts far past the end
  put("cell", "wild", w);
  put("cell_misc", "wild/range", "0 0 1 12\n");
  const Decoded wild = decode(dir, cell("wild"), "--type 4");
  EXPECT_EQ(wild.code, 1);
  EXPECT_NE(wild.text.find("Row 1 cannot be read"), std::string::npos) << wild.text;
}

TEST(RasterProductReader, ProductsThroughTheirHandlers) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("udfread-");
  const int w = 37, h = 21;
  make_sources(dir, w, h);
  // NITF images as GDAL writes them, made NITF 2.0 by their header tag.
  for (const char* make : {"c.ppm c.ntf", "-ot UInt16 -scale 0 255 0 65535 g.pgm w.ntf", "g.pgm g.ntf"})
    ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q -of NITF -a_srs EPSG:4326 -a_ullr 10 50 10.4 49.76 " +
                 "-co ICORDS=G " + make + " && printf NITF02.00 | dd of=" + std::string(std::strrchr(make, ' ') + 1) +
                 " bs=1 conv=notrunc 2>/dev/null")
                  .code,
              0)
        << make;
  const Bytes colour = gdal_pixels(dir, dir / "c.ntf"), grey = gdal_pixels(dir, dir / "g.ntf");
  struct Case {
    const char* file;
    const char* options;
    const Bytes* theirs;
    int bands;
    std::vector<int> planes;
  } cases[] = {
      {"c.ntf", "", &colour, 3, {0, 1, 2}},
      {"c.ntf", "--band 2", &colour, 3, {1}},
      {"c.ntf", "--kind 1 --rgb 3 2 1", &colour, 3, {2, 1, 0}},
      {"c.ntf", "--band 3 --window 2 4 30 10", &colour, 3, {2}},
      {"g.ntf", "", &grey, 1, {0}},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0, cols = w, rows = h;
    if (const char* at = std::strstr(c.options, "--window"))
      std::sscanf(at, "--window %d %d %d %d", &x, &y, &cols, &rows);
    const Decoded d = decode(dir, dir / c.file, c.options);
    ASSERT_EQ(d.code, 0) << c.file << " " << c.options << ": " << d.text;
    EXPECT_NE(d.text.find("type 1002 rows 21 cols 37"), std::string::npos) << d.text;
    Bytes want;
    for (int r = y; r < y + rows; ++r)
      for (int b : c.planes) {
        const auto at = c.theirs->begin() + (std::ptrdiff_t(r) * c.bands + b) * w + x;
        want.insert(want.end(), at, at + cols);
      }
    EXPECT_TRUE(d.pixels == want) << c.file << " " << c.options;
  }
  // 16-bit samples come divided as their ABPP says; shown, without a
  // stretch of their own, they get the full range and a grey map.
  const Bytes wide = gdal_pixels(dir, dir / "w.ntf");
  const Decoded values = decode(dir, dir / "w.ntf");
  ASSERT_EQ(values.code, 0) << values.text;
  Bytes divided;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    const int v = (wide[i] | wide[i + 1] << 8) >> 8;
    divided.push_back(static_cast<unsigned char>(v));
    divided.push_back(static_cast<unsigned char>(v >> 8));
  }
  EXPECT_TRUE(values.pixels == divided);
  const Decoded shown = decode(dir, dir / "w.ntf", "--kind 1 --band 1");
  EXPECT_NE(shown.text.find("cmap 256\n"), std::string::npos);
  EXPECT_NE(shown.text.find("stretch 0 65535 0.00390625\n"), std::string::npos) << shown.text;
  // CIB frames of an outside producer: the rows the handler gives.
  const std::string frame = std::string(VOK_SHARED_DIR) + "/data/rpf/ftdrum/rpf/n44w076/004b1r16.i12";
  if (std::filesystem::exists(frame)) {
    const Decoded cib = decode(dir, frame);
    ASSERT_EQ(cib.code, 0) << cib.text;
    EXPECT_NE(cib.text.find("type 1000 rows 1536 cols 1536 bands 1 bits 8"), std::string::npos);
    const auto product = sh("'" + vokdev() + "' img product '" + frame + "' '" + (dir / "frame.raw") + "'");
    ASSERT_EQ(product.code, 0) << product.out;
    EXPECT_TRUE(cib.pixels == testkit::read_bytes(dir / "frame.raw"));
  }
  // A CADRG frame made from the format (an absent subframe, transparent
  // kernels): three planes, one band or three bands in any order.
  rpf_fixture::FrameParts parts;
  parts.absent = 8;
  testkit::spit(dir / "frame.on5", rpf_fixture::frame(parts));
  const auto made = sh("'" + vokdev() + "' img product '" + (dir / "frame.on5") + "' '" + (dir / "cadrg.raw") + "'");
  ASSERT_EQ(made.code, 0) << made.out;
  const Bytes rgb = testkit::read_bytes(dir / "cadrg.raw");
  ASSERT_EQ(rgb.size(), std::size_t(3 * 1536 * 1536));
  struct Frame {
    const char* options;
    std::vector<int> planes;
  } frames[] = {{"", {0, 1, 2}}, {"--band 2", {1}}, {"--kind 1 --rgb 3 1 2", {2, 0, 1}}};
  for (const Frame& f : frames) {
    const Decoded d = decode(dir, dir / "frame.on5", f.options);
    ASSERT_EQ(d.code, 0) << f.options << ": " << d.text;
    EXPECT_NE(d.text.find("type 1001 rows 1536 cols 1536"), std::string::npos) << d.text;
    EXPECT_TRUE(d.pixels == pick(rgb, 1536, 1536, 3, f.planes)) << f.options;
  }

  // Refusals.
  const Decoded beyond = decode(dir, dir / "c.ntf", "--band 4");
  EXPECT_EQ(beyond.code, 1);
  EXPECT_NE(beyond.text.find("Invalid band number, "), std::string::npos) << beyond.text;
  EXPECT_EQ(decode(dir, dir / "g.ntf", "--kind 1 --rgb 1 1 1").code, 1);
  EXPECT_EQ(decode(dir, dir / "c.ntf", "--kind 0 --rgb 1 2 3").code, 1);
}

// One band of one bit read from the window's first byte: a window that
// starts in a later byte of the row takes that byte's bits.
TEST(BandInterleavedReader, OneBitWindowsPastTheFirstByte) {
  testkit::TempDir dir("bilbits-");
  const int w = 21, h = 3;
  Bytes data;
  const auto bit = [](int c, int r) { return (c * 7 / 3 + r) % 2; };
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < 3; ++x) {
      int byte = 0;
      for (int b = 0; b < 8; ++b)
        if (x * 8 + b < w && bit(x * 8 + b, r)) byte |= 0x80 >> b;
      data.push_back(static_cast<unsigned char>(byte));
    }
  testkit::write_bytes(dir / "h.bil", data);
  testkit::spit(dir / "h.hdr", "BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 21\nNBANDS 1\nNBITS 1\n");
  for (const auto& [c0, cols] : std::vector<std::pair<int, int>>{{0, 21}, {9, 10}, {8, 1}, {13, 8}}) {
    const Decoded d = decode(dir, dir / "h.bil",
                             "--kind 1 --band 1 --window " + std::to_string(c0) + " 0 " + std::to_string(cols) + " 3");
    ASSERT_EQ(d.code, 0) << d.text;
    Bytes want;
    for (int r = 0; r < h; ++r)
      for (int c = c0; c < c0 + cols; ++c) want.push_back(static_cast<unsigned char>(bit(c, r)));
    EXPECT_EQ(d.pixels, want) << "window from column " << c0;
  }
}

// Lattices made from GDAL's values (XYZ through "vokdev lattice from-xyz"):
// values as stored spread the lattice's range over 12 bits, for display over
// 8 bits with a grey ramp.
TEST(LatticeReader, ValuesScaledFromTheLatticesRange) {
  if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir dir("latread-");
  const int w = 13, h = 7;
  std::string pgm = "P5\n13 7\n255\n";
  for (int i = 0; i < w * h; ++i) pgm += static_cast<char>((i * 37 + i / w * 11) % 256);
  testkit::spit(dir / "l.pgm", pgm);
  ASSERT_EQ(sh("cd '" + dir.path() + "' && gdal_translate -q -of XYZ -ot Float32 -a_ullr 100 70 230 0 " +
               "-scale 0 255 -10.5 300.25 l.pgm l.xyz && '" + vokdev() + "' lattice from-xyz l.xyz l.lat")
                .code,
            0);
  // GDAL's values, top row first.
  std::vector<float> z;
  {
    std::istringstream in(testkit::slurp(dir / "l.xyz"));
    double x = 0, y = 0, v = 0;
    while (in >> x >> y >> v) z.push_back(static_cast<float>(v));
  }
  ASSERT_EQ(z.size(), std::size_t(w) * h);
  const float lo = *std::min_element(z.begin(), z.end()), hi = *std::max_element(z.begin(), z.end());
  const auto values = [](const Bytes& b) {
    std::vector<std::int32_t> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  };
  for (const auto& [kind, levels, mask] :
       std::vector<std::tuple<int, float, int>>{{0, 4095.0f, 0xFFF}, {1, 255.0f, 0xFF}})
    for (const auto& [c0, r0, cols, rows] :
         std::vector<std::array<int, 4>>{{0, 0, w, h}, {5, 2, 6, 4}, {12, 6, 1, 1}}) {
      const Decoded d = decode(dir, dir / "l.lat",
                               "--type 6 --kind " + std::to_string(kind) + " --window " + std::to_string(c0) + " " +
                                   std::to_string(r0) + " " + std::to_string(cols) + " " + std::to_string(rows));
      ASSERT_EQ(d.code, 0) << d.text;
      EXPECT_NE(d.text.find("bits 32"), std::string::npos) << d.text;
      EXPECT_NE(d.text.find(kind ? "cmap 256" : "cmap 0"), std::string::npos);
      const float scale = levels / (hi - lo);
      std::vector<std::int32_t> want;
      for (int r = r0; r < r0 + rows; ++r)
        for (int c = c0; c < c0 + cols; ++c)
          want.push_back(static_cast<std::int32_t>((z[std::size_t(r) * w + c] - lo) * scale) & mask);
      EXPECT_EQ(values(d.pixels), want) << "kind " << kind << " window from " << c0 << "," << r0;
    }
  // A lattice written by hand: a value above the header's maximum lies
  // outside (-9999, or 0 for display), and a range of no width shows every
  // value as 0.
  const auto lattice = [&](const std::string& name, float zmin, float zmax, const std::vector<float>& cells) {
    const std::string d = dir / name;
    std::filesystem::create_directory(d);
    std::ostringstream hdr;
    hdr << "vok lattice 1\ntype float\nncols " << cells.size() << "\nnrows 1\nx0 0\ny0 0\ncx 1\ncy 1\nzmin " << zmin
        << "\nzmax " << zmax << "\n";
    testkit::spit(d + "/hdr", hdr.str());
    Bytes b;
    for (float v : cells) {
      std::uint32_t u;
      std::memcpy(&u, &v, 4);
      for (int k = 3; k >= 0; --k) b.push_back(static_cast<unsigned char>(u >> (8 * k)));
    }
    testkit::write_bytes(d + "/cells", b);
    return d;
  };
  const std::string over = lattice("over.lat", 0, 100, {0, 50, 100, 100.5f, -1});
  EXPECT_EQ(values(decode(dir, over, "--type 6 --kind 0").pixels),
            (std::vector<std::int32_t>{0, 2047, 4095, -9999, -9999}));
  EXPECT_EQ(values(decode(dir, over, "--type 6 --kind 1").pixels), (std::vector<std::int32_t>{0, 127, 255, 0, 0}));
  const std::string flat = lattice("flat.lat", 7, 7, {7, 7, 7});
  EXPECT_EQ(values(decode(dir, flat, "--type 6 --kind 0").pixels), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(values(decode(dir, flat, "--type 6 --kind 1").pixels), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(decode(dir, dir / "missing.lat", "--type 6 --kind 0").code, 1);
}

// ---- Sun rasters ----

// A PNM file (P4, P5 or P6, no comments) as one colour a pixel, red in the
// high byte.
struct Pnm {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
};
Pnm read_pnm(const std::string& path) {
  Pnm p;
  const Bytes b = testkit::read_bytes(path);
  std::string text(b.begin(), b.end());
  std::istringstream in(text);
  std::string magic;
  int maxval = 1;
  in >> magic >> p.w >> p.h;
  if (magic != "P4") in >> maxval;
  in.get();
  std::size_t at = static_cast<std::size_t>(in.tellg());
  for (int r = 0; r < p.h; ++r)
    for (int c = 0; c < p.w; ++c) {
      std::uint32_t v = 0;
      if (magic == "P4") {
        const int bit = (b[at + std::size_t(r) * ((p.w + 7) / 8) + std::size_t(c) / 8] >> (7 - c % 8)) & 1;
        v = bit ? 0 : 0xFFFFFF;
      } else if (magic == "P5") {
        const std::uint32_t g = b[at++];
        v = g << 16 | g << 8 | g;
      } else {
        v = std::uint32_t(b[at]) << 16 | std::uint32_t(b[at + 1]) << 8 | b[at + 2];
        at += 3;
      }
      p.rgb.push_back(v);
    }
  return p;
}

// The colour map "I R G B" lines that img decode prints.
std::vector<std::uint32_t> printed_map(const std::string& text) {
  std::vector<std::uint32_t> map;
  std::istringstream in(text.substr(text.find("cmap ")));
  std::string word;
  int n = 0;
  in >> word >> n;
  for (int i = 0, k, r, g, b; i < n && in >> k >> r >> g >> b; ++i)
    map.push_back(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
  return map;
}

TEST(SunReader, RowsEqualNetpbmsDecoding) {
  if (!have("pnmtorast") || !have("rasttopnm")) GTEST_SKIP() << "netpbm is not installed";
  testkit::TempDir dir("sunread-");
  const int w = 37, h = 21;
  make_sources(dir, w, h);
  {
    std::ostringstream pbm;
    pbm << "P4\n" << w << " " << h << "\n";
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < (w + 7) / 8; ++x) pbm << static_cast<char>((r * 37 + x * 101) % 256);
    testkit::spit(dir / "b.pbm", pbm.str());
  }
  // 1 bit, 8 bits with a grey map, 8 bits with a colour map, 24 bits.
  for (const char* source : {"b.pbm", "g.pgm", "sixteen.ppm", "c.ppm"})
    for (const char* form : {"-standard", "-rle"}) {
      const std::string ras = dir / (std::string(source) + form + ".ras");
      // (The tools' notes on stderr kept out of their output.)
      ASSERT_EQ(
          testkit::run_shell("pnmtorast " + std::string(form) + " '" + (dir / source) + "' 2>/dev/null > '" + ras + "'")
              .code,
          0);
      ASSERT_EQ(testkit::run_shell("rasttopnm '" + ras + "' 2>/dev/null > '" + (dir / "netpbm.pnm") + "'").code, 0);
      const Pnm want = read_pnm(dir / "netpbm.pnm");
      ASSERT_EQ(want.w, w);
      const std::string what = std::string(source) + " " + form;
      for (const std::string window : {"", "--window 9 2 20 10", "--window 17 20 1 1"}) {
        int c0 = 0, r0 = 0, cols = w, rows = h;
        if (!window.empty()) std::sscanf(window.c_str(), "--window %d %d %d %d", &c0, &r0, &cols, &rows);
        const Decoded d = decode(dir, ras, "--kind 0 " + window);
        ASSERT_EQ(d.code, 0) << what << d.text;
        int bits = 0, bands = 0;
        std::sscanf(d.text.c_str() + d.text.find("bands"), "bands %d bits %d", &bands, &bits);
        EXPECT_NE(d.text.find("type 2 "), std::string::npos) << d.text;
        const auto map = printed_map(d.text);
        std::vector<std::uint32_t> got;
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < cols; ++c) {
            const std::size_t row = std::size_t(r) * cols * bands;
            if (bands == 3) {
              got.push_back(std::uint32_t(d.pixels[row + c]) << 16 | std::uint32_t(d.pixels[row + cols + c]) << 8 |
                            d.pixels[row + 2 * cols + c]);
            } else {
              const unsigned v = d.pixels[row + c];
              if (bits == 1) got.push_back(v ? 0 : 0xFFFFFF);
              else got.push_back(v < map.size() ? map[v] : 0xFF000000u);
            }
          }
        std::vector<std::uint32_t> expected;
        for (int r = r0; r < r0 + rows; ++r)
          for (int c = c0; c < c0 + cols; ++c) expected.push_back(want.rgb[std::size_t(r) * w + c]);
        EXPECT_EQ(got, expected) << what << " " << window << "\n" << d.text.substr(0, 60);
      }
      // Display use keeps 24-bit pixels whole: red in the low byte.
      if (std::string(source) == "c.ppm") {
        const Decoded whole = decode(dir, ras, "--kind 1");
        ASSERT_EQ(whole.code, 0) << whole.text;
        EXPECT_NE(whole.text.find("bands 1 bits 24"), std::string::npos) << whole.text;
        ASSERT_EQ(whole.pixels.size(), std::size_t(w) * h * 4);
        for (int i = 0; i < w * h; ++i) {
          const std::uint32_t v = want.rgb[std::size_t(i)];
          const unsigned char* p = &whole.pixels[std::size_t(i) * 4];
          EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3]}),
                    (Bytes{static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                           static_cast<unsigned char>(v), 0}))
              << what << " pixel " << i;
        }
      }
    }
}

TEST(SunReader, RefusalsAndDamagedFiles) {
  testkit::TempDir dir("sunbad-");
  // A header of eight big-endian words, then `data`.
  const auto sun = [&](const std::string& name, std::vector<std::uint32_t> words, const Bytes& data) {
    Bytes b;
    for (std::uint32_t v : words)
      for (int k = 3; k >= 0; --k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    b.insert(b.end(), data.begin(), data.end());
    testkit::write_bytes(dir / name, b);
    return dir / name;
  };
  const Bytes rows(4 * 2, 7);
  // Width 3, depth 8: rows of 4 bytes (padded to 16 bits).
  const Decoded plain = decode(dir, sun("plain.ras", {0x59A66A95u, 3, 2, 8, 8, 1, 0, 0}, rows), "--kind 0");
  ASSERT_EQ(plain.code, 0) << plain.text;
  EXPECT_EQ(plain.pixels, (Bytes{7, 7, 7, 7, 7, 7}));
  // A raw colour map and a type no fetcher reads (3, which common tools
  // write) are refused without a message; depth 4 is named.
  const Decoded raw = decode(dir, sun("raw.ras", {0x59A66A95u, 3, 2, 8, 8, 1, 2, 0}, rows), "--kind 0");
  EXPECT_EQ(raw.code, 1);
  EXPECT_EQ(raw.text, "");
  const Decoded odd = decode(dir, sun("odd.ras", {0x59A66A95u, 3, 2, 8, 8, 3, 0, 0}, rows), "--kind 0");
  EXPECT_EQ(odd.code, 1);
  EXPECT_EQ(odd.text, "");
  const Decoded four = decode(dir, sun("four.ras", {0x59A66A95u, 3, 2, 4, 8, 1, 0, 0}, rows), "--kind 0 --type 2");
  EXPECT_EQ(four.code, 1);
  EXPECT_NE(four.text.find("SUNRASTER 4-Bit data not supported"), std::string::npos) << four.text;
  // A colour map longer than the file, rows cut short, and byte-encoded
  // data that ends early: a status, never bytes invented.
  EXPECT_EQ(decode(dir, sun("map.ras", {0x59A66A95u, 3, 2, 8, 8, 1, 1, 768}, rows), "--kind 0").code, 1);
  const Decoded cut = decode(dir, sun("cut.ras", {0x59A66A95u, 3, 2, 8, 8, 1, 0, 0}, Bytes(6, 7)), "--kind 0");
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.text.find("Row 1 cannot be read"), std::string::npos) << cut.text;
  // 0x80 0x04 0x07 stands for five 7s: the second row lacks three bytes.
  const Decoded ended =
      decode(dir, sun("rle.ras", {0x59A66A95u, 3, 2, 8, 3, 2, 0, 0}, Bytes{0x80, 0x04, 0x07}), "--kind 0");
  EXPECT_EQ(ended.code, 1);
  EXPECT_NE(ended.text.find("Row 1 cannot be read"), std::string::npos) << ended.text;
  // Sizes that are no image.
  EXPECT_EQ(decode(dir, sun("empty.ras", {0x59A66A95u, 0, 2, 8, 8, 1, 0, 0}, rows), "--kind 0").code, 1);
  EXPECT_EQ(decode(dir, sun("huge.ras", {0x59A66A95u, 0x7FFFFFFF, 2, 32, 8, 1, 0, 0}, rows), "--kind 0").code, 1);
}

}  // namespace
