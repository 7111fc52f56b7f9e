// JPEG and BMP images made by outside tools (GDAL, netpbm), decoded through
// "vokdev img decode" and compared with GDAL's own pixels: JPEG exactly
// (the same libjpeg), BMP of 1, 4, 8 and 24 bits, stored bottom-up and
// top-down, whole and in windows; the readers' refusals and damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

bool have(const char* tool) { return testkit::run_shell(std::string("command -v ") + tool + " >/dev/null").code == 0; }
std::string vokdev() { return std::string(VOK_BIN_DIR) + "/vokdev"; }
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
  };
  for (const Case& c : cases) {
    const Decoded d = decode(dir, dir / c.file, c.options);
    ASSERT_EQ(d.code, 0) << c.file << " " << c.options << ": " << d.text;
    EXPECT_NE(d.text.find("type 15 rows 21 cols 37 bands " + std::to_string(c.bands)), std::string::npos) << d.text;
    EXPECT_TRUE(d.pixels == pick(*c.theirs, h, w, c.bands, c.planes)) << c.file << " " << c.options;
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
  };
  for (const Refusal& r : refusals) {
    const Decoded d = decode(dir, dir / r.file, std::string("--type 15 ") + r.options);
    EXPECT_EQ(d.code, 1) << r.options;
    EXPECT_NE(d.text.find(r.message), std::string::npos) << d.text;
  }
  // A stream without its scan header fails the open; one cut inside its scan
  // is read to its end with libjpeg's warning (the rest grey, as GDAL has it).
  const std::string bytes = testkit::slurp(dir / "c.jpg");
  testkit::spit(dir / "headless.jpg", bytes.substr(0, 40));
  testkit::spit(dir / "cut.jpg", bytes.substr(0, bytes.size() - 100));
  const Decoded headless = decode(dir, dir / "headless.jpg", "--type 15");
  EXPECT_EQ(headless.code, 1) << headless.text;
  const Decoded cut = decode(dir, dir / "cut.jpg", "--type 15");
  EXPECT_EQ(cut.code, 0) << cut.text;
  EXPECT_NE(cut.text.find("Premature end of JPEG file"), std::string::npos) << cut.text;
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

}  // namespace
