// TIFF files written by the GDAL tools (and reworked by the TIFF tools),
// decoded through "vokdev img decode" and compared with GDAL's own pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

using testkit::have;

using testkit::vokdev;

// An ENVI image of `bands` planes (band sequential) of samples of `bytes`
// bytes below 2^bits; `data_type` is ENVI's code.
std::string make_source(const testkit::TempDir& dir, const std::string& name, int w, int h, int bands, int bits,
                        unsigned seed) {
  // Depths round up to whole 1, 2 or 4 byte samples, so 12 bits take 2 bytes and 17 would take 4.
  // The ENVI type follows from the size: 1 is a byte, 12 an unsigned 16-bit and 13 an unsigned
  // 32-bit number.
  const int bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
  const int data_type = bytes == 1 ? 1 : bytes == 2 ? 12 : 13;
  // The standard fixes the output of mt19937 for a seed, so a failing case gets the same pixels on
  // each run.
  std::mt19937 rng(seed);
  Bytes data;
  for (long i = 0; i < long(w) * h * bands; ++i) {
    std::uint64_t v = rng();
    // A depth of 5 gives the mask 31. At 32 bits the generator's value already fills the range and
    // needs no mask.
    if (bits < 32) v &= (std::uint64_t(1) << bits) - 1;
    // Low byte first, to agree with "byte order = 0" in the header: 0x0102 is stored as 02 01.
    for (int k = 0; k < bytes; ++k) data.push_back(static_cast<unsigned char>(v >> (8 * k)));
  }
  testkit::write_bytes(dir / (name + ".raw"), data);
  std::ostringstream hdr;
  hdr << "ENVI\nsamples = " << w << "\nlines = " << h << "\nbands = " << bands
      << "\nheader offset = 0\nfile type = ENVI Standard\ndata type = " << data_type
      << "\ninterleave = bsq\nbyte order = 0\n";
  // GDAL finds the header through the shared stem, so both files must stay side by side; callers
  // get the path of the raw file.
  testkit::spit(dir / (name + ".hdr"), hdr.str());
  return dir / (name + ".raw");
}

// Joins the error stream to the output, because the tests search one text for refusals and for
// tool errors.
testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line + " 2>&1"); }

// GDAL's pixels of `tif` (a window when given), row by row, bands one after
// the other.
Bytes gdal_pixels(const testkit::TempDir& dir, const std::string& tif, const std::string& window = "") {
  // Each call overwrites this one file. The bytes are read into memory before returning, so two
  // results can still be compared with each other.
  const std::string out = dir / "gdal.bil";
  // BIL puts all columns of band 1, then of band 2 and so on, before the next row: 37 columns of 3
  // byte bands make 111 bytes a row. The window text goes in unquoted, so callers can also pass
  // band choices such as "-b 3 -b 1".
  const auto r = sh("gdal_translate -q -of ENVI -co INTERLEAVE=BIL " + window + " '" + tif + "' '" + out + "'");
  // An ASSERT needs a function returning void, so a failed translation is recorded here and the
  // test carries on with whatever was read.
  EXPECT_EQ(r.code, 0) << r.out;
  return testkit::read_bytes(out);
}

// Result of one decoder run. The pixels stay empty unless the exit code is 0, so tests check the
// code before comparing them.
struct Decoded {
  int code = -1;
  std::string text;
  Bytes pixels;
};

Decoded decode(const testkit::TempDir& dir, const std::string& tif, const std::string& options = "") {
  const std::string out = dir / "ours.bin";
  // Removes the output of the run before. Otherwise a decoder that ended with 0 without writing
  // would be judged by old pixels.
  std::remove(out.c_str());
  // Paths are quoted, but the options are not: they have to split into several arguments.
  const auto r = sh("'" + vokdev() + "' img decode " + options + " '" + tif + "' '" + out + "'");
  Decoded d;
  d.code = r.code;
  d.text = r.out;
  if (r.code == 0) d.pixels = testkit::read_bytes(out);
  return d;
}

// The bits bound the samples of the ENVI source, so they have to agree with any NBITS in the
// options.
struct Case {
  const char* name;
  int bits, bands;
  const char* options;  // gdal_translate creation options
};

// Skipping in SetUp keeps the test body from running. GoogleTest builds a new fixture for each
// test, so file names need to differ just within one test.
class TiffOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
  }
  testkit::TempDir dir;
};

// Kind 0 delivers GDAL's pixels for every compression, strip height, layout,
// depth and byte order; windows too.
TEST_F(TiffOracle, StoredValuesEqualGdalsPixels) {
  // The images are 37 x 23. Strips of 7 rows therefore end in a short one (7, 7, 7, 2), while
  // heights of 1 and 23 give a strip per row and a single strip. 37 columns leave unused bits at
  // the row end at the depths below 8: one bit deep they take 5 bytes with 3 bits over, three bits
  // deep 14 bytes with 1 bit over.
  const Case cases[] = {
      {"none_8_strip1", 8, 1, "-co COMPRESS=NONE -co BLOCKYSIZE=1"},
      {"lzw_8_strip7", 8, 1, "-co COMPRESS=LZW -co BLOCKYSIZE=7"},
      {"packbits_8_all", 8, 1, "-co COMPRESS=PACKBITS -co BLOCKYSIZE=23"},
      {"lzw_1bit", 1, 1, "-co COMPRESS=LZW -co NBITS=1 -co BLOCKYSIZE=7"},
      {"none_2bit", 2, 1, "-co NBITS=2 -co BLOCKYSIZE=7"},
      {"packbits_4bit", 4, 1, "-co COMPRESS=PACKBITS -co NBITS=4 -co BLOCKYSIZE=1"},
      {"none_3bit", 3, 1, "-co NBITS=3"},
      {"lzw_5bit", 5, 1, "-co COMPRESS=LZW -co NBITS=5 -co BLOCKYSIZE=7"},
      {"none_7bit", 7, 1, "-co NBITS=7 -co BLOCKYSIZE=7"},
      {"lzw_16_little", 16, 1, "-co COMPRESS=LZW -co BLOCKYSIZE=7"},
      {"none_16_big", 16, 1, "-co ENDIANNESS=BIG -co BLOCKYSIZE=7"},
      {"packbits_32_big", 32, 1, "-co COMPRESS=PACKBITS -co ENDIANNESS=BIG -co BLOCKYSIZE=7"},
      {"lzw_32", 32, 1, "-co COMPRESS=LZW -co BLOCKYSIZE=1"},
      {"chunky_rgb_lzw", 8, 3, "-co COMPRESS=LZW -co INTERLEAVE=PIXEL -co BLOCKYSIZE=7"},
      {"chunky_rgb_none", 8, 3, "-co INTERLEAVE=PIXEL -co BLOCKYSIZE=23"},
      {"planar_rgb_packbits", 8, 3, "-co COMPRESS=PACKBITS -co INTERLEAVE=BAND -co BLOCKYSIZE=7"},
      {"miniswhite_1bit", 1, 1, "-co NBITS=1 -co PHOTOMETRIC=MINISWHITE -co BLOCKYSIZE=7"},
      {"miniswhite_8", 8, 1, "-co PHOTOMETRIC=MINISWHITE -co COMPRESS=LZW"},
  };
  // Counts on through both loops, so each case has pixels of its own.
  unsigned seed = 1;
  // Depths given sample by sample are true colour only as three of 8 bits.
  const struct Refused {
    Case c;
    // The message lists three depths: four 8-bit samples still show as (8,8,8), and two 16-bit
    // ones leave a 0 in third place.
    const char* message;
  } refused[] = {
      {{"planar_4_none", 8, 4, "-co INTERLEAVE=BAND -co BLOCKYSIZE=7"}, "Non_Standard true color image (8,8,8)\n"},
      {{"chunky_2x16_lzw", 16, 2, "-co COMPRESS=LZW -co INTERLEAVE=PIXEL -co BLOCKYSIZE=7"},
       "Non_Standard true color image (16,16,0)\n"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.c.name);
    const std::string src = make_source(dir, r.c.name, 37, 23, r.c.bands, r.c.bits, seed++);
    const std::string tif = dir / (std::string(r.c.name) + ".tif");
    ASSERT_EQ(sh("gdal_translate -q -of GTiff " + std::string(r.c.options) + " '" + src + "' '" + tif + "'").code, 0);
    const Decoded got = decode(dir, tif, "--kind 0");
    EXPECT_EQ(got.code, 1);
    EXPECT_NE(got.text.find(r.message), std::string::npos) << got.text;
  }
  // A failed ASSERT in this loop ends the whole test, so later cases don't run; a failed EXPECT
  // lets them go on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = make_source(dir, c.name, 37, 23, c.bands, c.bits, seed++);
    const std::string tif = dir / (std::string(c.name) + ".tif");
    const auto made = sh("gdal_translate -q -of GTiff " + std::string(c.options) + " '" + src + "' '" + tif + "'");
    ASSERT_EQ(made.code, 0) << made.out;
    const Decoded all = decode(dir, tif, "--kind 0");
    ASSERT_EQ(all.code, 0) << all.text;
    // The reference is read back from the TIFF and not taken from the source, so both sides start
    // from the same file. Big-endian samples must come out in the byte order of GDAL's ENVI
    // output.
    EXPECT_EQ(all.pixels, gdal_pixels(dir, tif));
    // Columns 5 to 23 and rows 6 to 16. With strips of 7 rows this begins on the last row of the
    // first strip and ends inside the third. Column 5 of a 3-bit row starts at bit 15, so its
    // sample straddles two bytes.
    const Decoded part = decode(dir, tif, "--kind 0 --window 5 6 19 11");
    ASSERT_EQ(part.code, 0) << part.text;
    EXPECT_EQ(part.pixels, gdal_pixels(dir, tif, "-srcwin 5 6 19 11"));
  }
}

// The display forms: WhiteIsZero inversion, the low byte of wide samples and
// the chosen band of several.
TEST_F(TiffOracle, DisplayFormsFollowFromGdalsPixels) {
  // Bands count from 1, and 0 stands for no choice in a single-band image. The flag to invert goes
  // with the MINISWHITE files.
  struct Display {
    const char* name;
    int bits, bands, band;
    const char* options;
    bool invert;
  };
  const Display cases[] = {
      {"black_is_zero_1bit", 1, 1, 0, "-co NBITS=1 -co COMPRESS=LZW -co BLOCKYSIZE=7", false},
      {"white_is_zero_1bit", 1, 1, 0, "-co NBITS=1 -co PHOTOMETRIC=MINISWHITE", true},
      {"white_is_zero_4bit", 4, 1, 0, "-co NBITS=4 -co PHOTOMETRIC=MINISWHITE -co COMPRESS=PACKBITS", true},
      {"white_is_zero_8", 8, 1, 0, "-co PHOTOMETRIC=MINISWHITE", true},
      {"grey_16_big", 16, 1, 0, "-co ENDIANNESS=BIG -co COMPRESS=LZW", false},
      {"grey_32", 32, 1, 0, "-co BLOCKYSIZE=7", false},
      {"band_2_of_chunky", 8, 3, 2, "-co INTERLEAVE=PIXEL -co COMPRESS=LZW -co BLOCKYSIZE=7", false},
      {"band_3_of_planar", 8, 3, 3, "-co INTERLEAVE=BAND -co BLOCKYSIZE=7", false},
  };
  unsigned seed = 100;
  for (const Display& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = make_source(dir, c.name, 29, 17, c.bands, c.bits, seed++);
    const std::string tif = dir / (std::string(c.name) + ".tif");
    ASSERT_EQ(sh("gdal_translate -q -of GTiff " + std::string(c.options) + " '" + src + "' '" + tif + "'").code, 0);
    // The band choice travels in the window argument, so GDAL's output holds that one band and the
    // loop below can step through plain samples.
    const std::string band = c.band ? " -b " + std::to_string(c.band) : "";
    const Bytes gdal = gdal_pixels(dir, tif, band);
    // The sample size in GDAL's output, by the same rounding as in make_source.
    const int width = c.bits <= 8 ? 1 : c.bits <= 16 ? 2 : 4;
    const int out_width = c.bands > 1 ? width : width;
    Bytes want;
    for (std::size_t i = 0; i + width <= gdal.size(); i += static_cast<std::size_t>(width)) {
      std::uint32_t v = gdal[i];  // the low byte (little-endian ENVI output)
      // One-bit images show black as 1. In a BlackIsZero file a stored 0 is black and becomes 1;
      // in a WhiteIsZero file black is already 1 and passes unchanged. That is the reverse of the
      // deeper images, where WhiteIsZero is the case that changes.
      if (c.bits == 1) {
        v = c.invert ? v : 1 - v;
      } else if (c.invert) {
        // Inverts within the depth and doesn't stretch to 255: a 4-bit 3 becomes 15 - 3 = 12, an
        // 8-bit 3 becomes 252.
        v = (c.bits < 8 ? (1u << c.bits) - 1 : 255u) - v;
      }
      // Samples keep their width but carry just the low byte: 16-bit 0x1234 is expected as 34 00,
      // a 32-bit sample as one byte and three zeros.
      for (int k = 0; k < out_width; ++k) want.push_back(k == 0 ? static_cast<unsigned char>(v) : 0);
    }
    const Decoded got = decode(dir, tif, "--kind 1 --band " + std::to_string(c.band));
    ASSERT_EQ(got.code, 0) << got.text;
    EXPECT_EQ(got.pixels, want);
  }
}

TEST_F(TiffOracle, ThreeBandsAreDeliveredInTheChosenOrder) {
  for (const char* layout : {"PIXEL", "BAND"}) {
    SCOPED_TRACE(layout);
    // Size and seed are the same for both layouts, so they hold the same pixels and differ in how
    // the strips store them. The 13 rows make strips of 5, 5 and 3, once for PIXEL and once per
    // band for BAND.
    const std::string src = make_source(dir, std::string("rgb") + layout, 31, 13, 3, 8, 7);
    const std::string tif = dir / (std::string("rgb") + layout + ".tif");
    ASSERT_EQ(sh("gdal_translate -q -of GTiff -co COMPRESS=LZW -co BLOCKYSIZE=5 -co INTERLEAVE=" + std::string(layout) +
                 " '" + src + "' '" + tif + "'")
                  .code,
              0);
    // Three-band output is the same in both kinds: per row 31 samples of band 3, then of band 1,
    // then of band 2.
    for (const char* kind : {"1", "0"}) {
      const Decoded got = decode(dir, tif, std::string("--rgb 3 1 2 --kind ") + kind);
      ASSERT_EQ(got.code, 0) << got.text;
      EXPECT_EQ(got.pixels, gdal_pixels(dir, tif, "-b 3 -b 1 -b 2")) << "kind " << kind;
    }
  }
}

TEST_F(TiffOracle, PaletteEqualsGdalsColourTable) {
  // The VRT below names pal.raw relative to itself, so both must be in the same directory.
  const std::string src = make_source(dir, "pal", 19, 11, 1, 8, 3);
  std::ostringstream vrt;
  vrt << "<VRTDataset rasterXSize=\"19\" rasterYSize=\"11\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
      << "<ColorInterp>Palette</ColorInterp><ColorTable>";
  // Each channel follows its own rule, so swapped channels or shifted entries show up: entry 10 is
  // (70, 245, 100) and entry 40 is (24, 215, 64).
  for (int i = 0; i < 256; ++i)
    vrt << "<Entry c1=\"" << (i * 7) % 256 << "\" c2=\"" << (255 - i) << "\" c3=\"" << (i * i) % 256
        << "\" c4=\"255\"/>";
  vrt << "</ColorTable><SimpleSource><SourceFilename relativeToVRT=\"1\">pal.raw</SourceFilename>"
      << "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>";
  testkit::spit(dir / "pal.vrt", vrt.str());
  const std::string tif = dir / "pal.tif";
  ASSERT_EQ(
      sh("gdal_translate -q -of GTiff -co COMPRESS=PACKBITS '" + std::string(dir / "pal.vrt") + "' '" + tif + "'").code,
      0);
  // The expected table comes from what GDAL reads back out of the TIFF, not from the formulas
  // above.
  const auto info = sh("gdalinfo '" + tif + "'");
  std::string want = "cmap 256\n";
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    int i, r, g, b, a;
    // A colour line such as "10: 70,245,100,255" yields all five numbers; other lines yield fewer
    // and are passed over. The alpha value is read to recognise the line and then dropped.
    if (std::sscanf(line.c_str(), " %d: %d,%d,%d,%d", &i, &r, &g, &b, &a) == 5)
      want += std::to_string(i) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
  }
  const Decoded got = decode(dir, tif, "--kind 1");
  ASSERT_EQ(got.code, 0) << got.text;
  // Searched as one block, so the entries must follow the "cmap 256" line in order and without
  // gaps.
  EXPECT_NE(got.text.find(want), std::string::npos) << got.text;
  // Palette images keep their indexes in the display form; the colours are reported apart from the
  // pixels.
  EXPECT_EQ(got.pixels, gdal_pixels(dir, tif));
}

TEST_F(TiffOracle, FillOrderTwoIsReadInBitOrder) {
  if (!have("tiffcp")) GTEST_SKIP() << "tiffcp is not installed";
  // 45 one-bit columns take 6 bytes with 3 bits unused, so the order of bits also matters in the
  // last, partly filled byte.
  const std::string src = make_source(dir, "fill", 45, 9, 1, 1, 11);
  const std::string tif = dir / "fill.tif", lsb = dir / "fill_lsb.tif";
  ASSERT_EQ(sh("gdal_translate -q -of GTiff -co NBITS=1 '" + src + "' '" + tif + "'").code, 0);
  // The copy holds the same pixels with the bits of each byte reversed: a lone leftmost pixel is
  // 0x01 in place of 0x80.
  ASSERT_EQ(sh("tiffcp -f lsb2msb '" + tif + "' '" + lsb + "'").code, 0);
  const Decoded got = decode(dir, lsb, "--kind 0");
  ASSERT_EQ(got.code, 0) << got.text;
  // The unreversed file supplies the reference, since both files show the same image.
  EXPECT_EQ(got.pixels, gdal_pixels(dir, tif));
}

// A one-bit image (ENVI bytes 0 and 1) whose runs bring in every code: each
// terminating and make-up length for both colours and the extended make-up
// codes, rows beginning with black, rows of random runs, and rows that drift
// from the row above by a few columns (the vertical and pass modes of Group 4).
std::string make_runs_source(const testkit::TempDir& dir, const std::string& name, int w, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> lengths;
  // The colour flips after each run, so adding a length twice gives it once in colour 0 and once
  // in colour 1. The even count also makes each pair start with the same colour.
  const auto twice = [&](int n) { lengths.insert(lengths.end(), {n, n}); };
  // Lengths 1 to 63 need a terminating code alone.
  for (int t = 1; t < 64; ++t) twice(t);
  // Longer runs are coded as a make-up code for a multiple of 64 plus a terminating code. For m =
  // 7 these are 448, with terminating length 0, and 448 + 77 % 64 = 461, with terminating length
  // 13.
  for (int m = 1; m <= 40; ++m) {
    twice(64 * m);
    twice(64 * m + (m * 11) % 64);
  }
  // 4357 is past the longest make-up code, 2560, and so needs a second one before the terminating
  // 5. The 5220 that follows is wider than a 5000-column row and has to continue on another.
  twice(2560 + 1792 + 5);
  twice(2560 + 2560 + 100);
  // A row is kept as the rising columns where its colour flips, starting from colour 0. A leading
  // 0 therefore means that the row begins with colour 1.
  std::vector<std::vector<int>> rows;  // changes of each row
  std::vector<int> row;
  int x = 0, colour = 0;
  for (int n : lengths) {
    // Cuts a run at the row edge. With 5000 columns, a run of 500 in colour 1 from column 4800
    // fills 200 columns, closes the row, and the next row starts as {0, 300}.
    while (n > 0) {
      const int take = std::min(n, w - x);
      x += take;
      n -= take;
      if (x == w) {
        rows.push_back(row);
        row.clear();
        x = 0;
        // The run goes on at the start of the next row.
        if (colour == 1) row.push_back(0);
      }
    }
    colour ^= 1;
    if (x > 0) row.push_back(x);
  }
  // Closes the last, partly filled row; its columns after the last change take the other colour.
  if (x > 0) rows.push_back(row);
  for (int r = 0; r < 20; ++r) {  // random runs, short and long
    row.clear();
    // About a third of the rows start with a change at column 0, the others between columns 1 and
    // 40.
    for (int at = static_cast<int>(rng() % 3 == 0 ? 0 : 1 + rng() % 40); at < w;) {
      row.push_back(at);
      // The added 1 keeps the columns strictly rising. About a quarter of the runs reach up to
      // 3000 columns, the others up to 30.
      at += 1 + static_cast<int>(rng() % 4 == 0 ? rng() % 3000 : rng() % 30);
    }
    rows.push_back(row);
  }
  for (int r = 0; r < 40; ++r) {  // drifting rows
    std::vector<int> next;
    // Starts from the row added last, so the shifts build up over the 40 rows.
    for (int c : rows.back()) {
      // Without this change the colours to its right are swapped until another one drops out.
      if (rng() % 9 == 0) continue;  // a change drops out
      // Moves the change by -4 to +4 columns. The vertical mode of Group 4 reaches 3 columns
      // either way, so a shift of 4 needs another mode.
      const int d = c + static_cast<int>(rng() % 9) - 4;
      // Drops changes that leave the row or would no longer rise, because the expansion below
      // walks the list once from left to right.
      if (d >= 0 && d < w && (next.empty() || d > next.back())) next.push_back(d);
      // A speck adds two changes enclosing one column, so the colours after it stay as they were.
      if (rng() % 15 == 0 && d + 2 < w && d >= 0 && (next.empty() || d + 1 > next.back())) {
        next.push_back(d + 1);  // a new black or white speck
        next.push_back(d + 2);
      }
    }
    rows.push_back(next);
  }
  Bytes data;
  for (const auto& changes : rows) {
    // Expands the changes to one byte per pixel: {0, 300} gives 300 ones and then zeros to the row
    // end.
    unsigned char v = 0;
    std::size_t k = 0;
    for (int c = 0; c < w; ++c) {
      while (k < changes.size() && changes[k] == c) {
        v ^= 1;
        ++k;
      }
      data.push_back(v);
    }
  }
  testkit::write_bytes(dir / (name + ".raw"), data);
  std::ostringstream hdr;
  // The height is known just here, since it depends on how the runs fell into rows.
  hdr << "ENVI\nsamples = " << w << "\nlines = " << rows.size()
      << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 1\ninterleave = bsq\n"
         "byte order = 0\n";
  testkit::spit(dir / (name + ".hdr"), hdr.str());
  return dir / (name + ".raw");
}

// Modified Huffman and Group 4 strips, from GDAL and reworked by the TIFF
// tools (another byte order, fill order 2), expand to GDAL's pixels; the
// display form shows black as 1.
TEST_F(TiffOracle, CcittStripsEqualGdalsPixels) {
  // At 5000 columns the runs fill 48 rows; with 20 random and 40 drifting ones the image has 108,
  // so a strip height of 200 holds it whole.
  const std::string src = make_runs_source(dir, "runs", 5000, 21);
  // Uncompressed input for the tiffcp cases, which do their own compression.
  const std::string plain = dir / "runs.tif";
  ASSERT_EQ(sh("gdal_translate -q -of GTiff -co NBITS=1 '" + src + "' '" + plain + "'").code, 0);
  struct Ccitt {
    const char* name;
    const char* command;  // with IN (the ENVI source or the plain TIFF) and OUT
  };
  const Ccitt cases[] = {
      {"rle_strips_7", "gdal_translate -q -of GTiff -co NBITS=1 -co COMPRESS=CCITTRLE -co BLOCKYSIZE=7 SRC OUT"},
      {"rle_one_strip", "gdal_translate -q -of GTiff -co NBITS=1 -co COMPRESS=CCITTRLE -co BLOCKYSIZE=200 SRC OUT"},
      {"g4_strips_7", "gdal_translate -q -of GTiff -co NBITS=1 -co COMPRESS=CCITTFAX4 -co BLOCKYSIZE=7 SRC OUT"},
      {"g4_one_strip", "gdal_translate -q -of GTiff -co NBITS=1 -co COMPRESS=CCITTFAX4 -co BLOCKYSIZE=200 SRC OUT"},
      {"g4_miniswhite",
       "gdal_translate -q -of GTiff -co NBITS=1 -co COMPRESS=CCITTFAX4 -co PHOTOMETRIC=MINISWHITE SRC OUT"},
      {"tiffcp_g4_big_endian", "tiffcp -B -c g4 -r 5 PLAIN OUT"},
      {"tiffcp_g4_lsb2msb", "tiffcp -f lsb2msb -c g4 -r 9 PLAIN OUT"},
  };
  for (const Ccitt& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = c.command;
    // Leaves out the tiffcp cases where that tool is missing; the GDAL cases still run.
    if (line.rfind("tiffcp", 0) == 0 && !have("tiffcp")) continue;
    const std::string tif = dir / (std::string(c.name) + ".tif");
    // Replaces the words SRC, PLAIN and OUT with quoted paths. A command holds each word at most
    // once, so replacing the first match is enough.
    for (const auto& [word, path] : {std::pair{std::string("SRC"), src}, std::pair{std::string("PLAIN"), plain},
                                     std::pair{std::string("OUT"), tif}}) {
      const auto at = line.find(word);
      if (at != std::string::npos) line.replace(at, word.size(), "'" + path + "'");
    }
    const auto made = sh(line);
    ASSERT_EQ(made.code, 0) << made.out;
    const Bytes gdal = gdal_pixels(dir, tif);
    const Decoded all = decode(dir, tif, "--kind 0");
    ASSERT_EQ(all.code, 0) << all.text;
    EXPECT_TRUE(all.pixels == gdal) << "the whole image differs";
    // Rows 9 to 72 take in all three sorts of row. With strips of 7 the window starts on the third
    // row of a strip, so the coded rows before it have to be passed first, and column 2003 lies
    // inside a byte.
    const Decoded part = decode(dir, tif, "--kind 0 --window 2003 9 2950 64");
    ASSERT_EQ(part.code, 0) << part.text;
    EXPECT_TRUE(part.pixels == gdal_pixels(dir, tif, "-srcwin 2003 9 2950 64")) << "the window differs";
    // Skips just the display check: without tiffinfo the file's sense of black and white isn't
    // known here.
    if (!have("tiffinfo")) continue;
    const bool white_is_zero = sh("tiffinfo '" + tif + "'").out.find("min-is-white") != std::string::npos;
    Bytes want = gdal;
    // The display form has black as 1. Where white is zero the stored values already say so,
    // otherwise 0 and 1 change places.
    for (unsigned char& v : want) v = white_is_zero ? v : 1 - v;
    const Decoded shown = decode(dir, tif, "--kind 1");
    ASSERT_EQ(shown.code, 0) << shown.text;
    EXPECT_TRUE(shown.pixels == want) << "the display form differs";
  }
}

// What the reader cannot show is refused with its message.
TEST_F(TiffOracle, RefusalsNameTheirCause) {
  struct Refusal {
    const char* name;
    int bits;
    const char* options;
    const char* tiffset;  // a tag to set afterwards, or null
    // Null marks the case that is decoded after all, with a report.
    const char* message;
  };
  const Refusal cases[] = {
      {"deflate", 8, "-co COMPRESS=DEFLATE", nullptr, "Unknown compression(8)"},
      {"jpeg", 8, "-co COMPRESS=JPEG", nullptr, "Unknown compression(7)"},
      {"fax3", 1, "-co NBITS=1 -co COMPRESS=CCITTFAX3", nullptr, "CCITT group 3 compression is not supported"},
      {"predictor", 8, "-co COMPRESS=LZW -co PREDICTOR=2", nullptr, "Can't handle PREDICTION scheme"},
      {"orientation", 8, "", "-s 274 3", "Can't handle Orientation (3)"},
      {"twelve_bits", 12, "-co NBITS=12", nullptr, "BitsPerSample = 12 is not supported"},
      {"tiled", 8, "-co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", nullptr, "Tiled TIFF images are not supported"},
      {"threshholding", 8, "", "-s 263 2", nullptr},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that patch a tag need tiffset; the others run without it.
    if (c.tiffset && !have("tiffset")) continue;
    const std::string src = make_source(dir, c.name, 33, 21, 1, c.bits, 5);
    const std::string tif = dir / (std::string(c.name) + ".tif");
    const auto made = sh("gdal_translate -q -of GTiff " + std::string(c.options) + " '" + src + "' '" + tif + "'");
    if (made.code != 0) continue;  // this GDAL lacks the codec
    if (c.tiffset) {
      // Sets the tag in the finished file, so the pixels stay those GDAL wrote.
      ASSERT_EQ(sh("tiffset " + std::string(c.tiffset) + " '" + tif + "'").code, 0);
    }
    // Uses the display form, and a refusal must both end with code 1 and name its cause.
    const Decoded got = decode(dir, tif, "--kind 1");
    if (!c.message) {
      // Threshholding is reported and ignored.
      EXPECT_EQ(got.code, 0) << got.text;
      EXPECT_NE(got.text.find("Tag THRESHOLD = 2 is ignored"), std::string::npos) << got.text;
      continue;
    }
    EXPECT_EQ(got.code, 1) << got.text;
    EXPECT_NE(got.text.find(c.message), std::string::npos) << got.text;
  }
}

TEST_F(TiffOracle, BandBeyondTheSamplesIsRefused) {
  const std::string src = make_source(dir, "three", 8, 8, 3, 8, 9);
  const std::string tif = dir / "three.tif";
  ASSERT_EQ(sh("gdal_translate -q -of GTiff '" + src + "' '" + tif + "'").code, 0);
  // Bands count from 1, so 4 is the first number past the three bands of this file. The message
  // has to carry the path and the band count.
  const Decoded got = decode(dir, tif, "--band 4");
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(got.text.find("Invalid band number, " + tif + " has 3 band(s)"), std::string::npos) << got.text;
}

}  // namespace
