// The TIFF reader through the image kernel: row order by compression, the
// repairs of the directory and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/images.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

using testkit::have_gdal;

// A 40 x 30 8-bit grey TIFF made by GDAL, samples i * 7 + row.
std::string make_tiff(const testkit::TempDir& dir, const std::string& name, const std::string& options) {
  Bytes raw;
  // The value follows from the position, so tests can compute it without the file. It wraps at
  // 256: column 3 of row 10 holds 31, column 39 of row 29 holds 302 - 256 = 46.
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 40; ++c) raw.push_back(static_cast<unsigned char>(c * 7 + r));
  testkit::write_bytes(dir / (name + ".raw"), raw);
  testkit::spit(dir / (name + ".hdr"),
                "ENVI\nsamples = 40\nlines = 30\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                "data type = 1\ninterleave = bsq\nbyte order = 0\n");
  const std::string tif = dir / (name + ".tif");
  // The options stay unquoted so that they split into separate arguments. Using a name again
  // overwrites the earlier files.
  const auto r = testkit::run_shell("gdal_translate -q -of GTiff " + options + " '" +
                                    std::string(dir / (name + ".raw")) + "' '" + tif + "' 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  return tif;
}

// A 40 x 30 one-bit TIFF made by GDAL: runs of every length up to 7.
int bilevel(int c, int r) { return ((c * (r % 7 + 1) + r) / (r % 5 + 2)) % 2; }
// The source has a byte of 0 or 1 per pixel, and NBITS=1 makes GDAL pack them, 40 columns to
// exactly 5 bytes. The pattern changes with the row: column 10 of row 3 is (10 * 4 + 3) / 5 = 8,
// which is even and gives 0.
std::string make_bilevel(const testkit::TempDir& dir, const std::string& name, const std::string& options) {
  Bytes raw;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 40; ++c) raw.push_back(static_cast<unsigned char>(bilevel(c, r)));
  testkit::write_bytes(dir / (name + ".raw"), raw);
  testkit::spit(dir / (name + ".hdr"),
                "ENVI\nsamples = 40\nlines = 30\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                "data type = 1\ninterleave = bsq\nbyte order = 0\n");
  const std::string tif = dir / (name + ".tif");
  const auto r = testkit::run_shell("gdal_translate -q -of GTiff -co NBITS=1 " + options + " '" +
                                    std::string(dir / (name + ".raw")) + "' '" + tif + "' 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  return tif;
}

// Little-endian entries of the first directory: tag, and where the entry is.
struct Entry {
  std::uint16_t tag, type;
  // The value is the raw four bytes of the entry. Where the data is longer than that, as with a
  // colour map, it is the offset of the data in the file.
  std::uint32_t count, value;
  std::size_t at;
};
// Expects a file whose header and first directory are complete, and a little-endian host, since
// the fields are copied as they stand.
std::vector<Entry> entries(const Bytes& b) {
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  std::uint32_t off;
  std::memcpy(&off, b.data() + 4, 4);
  std::uint16_t n;
  std::memcpy(&n, b.data() + off, 2);
  std::vector<Entry> e;
  for (std::size_t i = 0; i < n; ++i) {
    Entry x;
    // Entries of 12 bytes follow the 2-byte count: for a directory at 8, entry 0 is at 10 and
    // entry 2 at 34.
    x.at = off + 2 + 12 * i;
    std::memcpy(&x.tag, b.data() + x.at, 2);
    std::memcpy(&x.type, b.data() + x.at + 2, 2);
    std::memcpy(&x.count, b.data() + x.at + 4, 4);
    std::memcpy(&x.value, b.data() + x.at + 8, 4);
    e.push_back(x);
  }
  return e;
}
// Rewrites tag, count and value of a matching entry but keeps its type, so the new value must suit
// the old type. A tag that is absent changes nothing. The loop runs over a copy of the entries, so
// patching the bytes doesn't disturb it.
void set_entry(Bytes& b, std::uint16_t tag, std::uint16_t new_tag, std::uint32_t count, std::uint32_t value) {
  for (const Entry& e : entries(b))
    if (e.tag == tag) {
      std::memcpy(b.data() + e.at, &new_tag, 2);
      std::memcpy(b.data() + e.at + 4, &count, 4);
      std::memcpy(b.data() + e.at + 8, &value, 4);
    }
}

// Opens an image for one test and closes it at the end of the scope. After a result of 1 the
// context is ready to read whole rows; after another result just the result and the printed text
// are of use.
struct Opened {
  vp::ImageContext ctx;
  int result = -1;
  std::string said;
  explicit Opened(const std::string& path, int band = 0, int kind = 0) {
    // The reader's messages go to standard output, so they are captured around the open call
    // alone. Messages from later row reads aren't part of the text.
    testing::internal::CaptureStdout();
    result = vp::img_open(ctx, path.c_str(), 7, band, kind, nullptr, nullptr);
    said = testing::internal::GetCapturedStdout();
    if (result == 1) {
      // The window covers the full width. It has to be set before the pixel row is allocated and
      // the row fetch is reset, which comes last.
      ctx.first_col = 0;
      ctx.win_cols = ctx.out_cols = ctx.cols;
      EXPECT_EQ(vp::img_alloc_pixel_row(ctx), 1);
      vp::reset_row_fetch(ctx);
    }
  }
  // Runs after a failed open too.
  ~Opened() { vp::img_close(ctx); }
};

// Skips each test here when GDAL is missing, since the test images are made on the spot.
class TiffReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_gdal()) GTEST_SKIP() << "gdal_translate is not installed";
  }
  testkit::TempDir dir;
};

TEST_F(TiffReader, CompressedImagesCannotGoBack) {
  struct Case {
    const char* options;
    bool can_go_back;
  };
  const Case cases[] = {{"-co COMPRESS=LZW -co BLOCKYSIZE=4", false},
                        {"-co COMPRESS=PACKBITS -co BLOCKYSIZE=4", false},
                        {"-co COMPRESS=NONE -co BLOCKYSIZE=4", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // With strips of 4 rows, row 10 lies in the third strip and row 5 in the second, so going back
    // means leaving the current strip.
    Opened o(make_tiff(dir, "order", c.options));
    ASSERT_EQ(o.result, 1) << o.said;
    ASSERT_EQ(o.ctx.read_row(o.ctx, 10), 0);
    // Column 3 of row 10 is 31, below 256, so no wrap is involved.
    EXPECT_EQ(o.ctx.cur_pixel8[3], 3 * 7 + 10);
    EXPECT_EQ(o.ctx.read_row(o.ctx, 5) == 0, c.can_go_back);
    if (c.can_go_back) {
      EXPECT_EQ(o.ctx.cur_pixel8[3], 3 * 7 + 5);
    }
    // A refused step back must not spoil the reader: the last row can still be read after it, and
    // row 30 is the first one past the end.
    EXPECT_EQ(o.ctx.read_row(o.ctx, 29), 0);
    EXPECT_EQ(o.ctx.read_row(o.ctx, 30), -1);
  }
}

// CCITT strips: rows forward only (the same row again is allowed), a window
// from any column, and the runs of each row add up to its pixels.
TEST_F(TiffReader, CcittRowsAndRuns) {
  for (const char* options : {"-co COMPRESS=CCITTRLE -co BLOCKYSIZE=8", "-co COMPRESS=CCITTFAX4 -co BLOCKYSIZE=8"}) {
    SCOPED_TRACE(options);
    const std::string tif = make_bilevel(dir, "fax", options);
    {
      Opened o(tif);
      ASSERT_EQ(o.result, 1) << o.said;
      // No unpacking step is set for these strips, yet cur_pixel8 below holds one value per pixel.
      EXPECT_EQ(o.ctx.unpack_row, nullptr);
      // Skips rows inside a strip, repeats row 3, then moves on to the second and third strips of
      // 8 rows.
      for (int r : {0, 3, 3, 9, 17}) {
        ASSERT_EQ(o.ctx.read_row(o.ctx, r), 0) << r;
        for (int c = 0; c < 40; ++c) ASSERT_EQ(o.ctx.cur_pixel8[c], bilevel(c, r)) << r << " " << c;
      }
      // Row 16 shares a strip with row 17, so going back is refused even within a strip. Row 29
      // must still be readable afterwards.
      EXPECT_EQ(o.ctx.read_row(o.ctx, 16), -1);
      EXPECT_EQ(o.ctx.read_row(o.ctx, 29), 0);
      EXPECT_EQ(o.ctx.read_row(o.ctx, 30), -1);
    }
    {
      // A window of columns 13 to 33 handed over by the reset.
      Opened o(tif);
      ASSERT_EQ(o.result, 1);
      o.ctx.first_col = 13;
      o.ctx.win_cols = 21;
      // Opened has already reset the fetch for the full width, so the new window needs another
      // reset.
      vp::reset_row_fetch(o.ctx);
      for (int r = 5; r < 30; r += 4) {
        ASSERT_EQ(o.ctx.read_row(o.ctx, r), 0) << r;
        for (int i = 0; i < 21; ++i) ASSERT_EQ(o.ctx.cur_pixel8[i], bilevel(13 + i, r)) << r << " " << i;
      }
    }
    Opened o(tif, 0, 1);  // the display form: the file is BlackIsZero
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(vp::img_has_runs(o.ctx), 1);
    // Must come before read_runs is used.
    ASSERT_EQ(vp::img_select_runs(o.ctx), 1);
    // A row of 40 pixels has at most 40 runs, one per pixel, so these buffers are large enough.
    std::vector<std::uint16_t> runs(40);
    std::vector<unsigned char> colours(40);
    for (int r = 0; r < 30; ++r) {
      int count = -1;
      ASSERT_EQ(o.ctx.read_runs(o.ctx, r, count, runs.data(), colours.data()), 0) << r;
      std::vector<int> row;
      // Appends runs[k] copies of colours[k], rebuilding the row pixel by pixel.
      for (int k = 0; k < count; ++k) row.insert(row.end(), runs[k], colours[k]);
      // Has to hold before the row is indexed up to column 39.
      ASSERT_EQ(row.size(), 40u) << r;
      // The display form has black as 1 while the file stores it as 0, hence the complement.
      for (int c = 0; c < 40; ++c) ASSERT_EQ(row[c], 1 - bilevel(c, r)) << r << " " << c;
    }
    int count = 0;
    EXPECT_EQ(o.ctx.read_runs(o.ctx, 2, count, runs.data(), colours.data()), -1) << "an earlier row";
  }
}

TEST_F(TiffReader, DirectoryRepairs) {
  const Bytes lzw = testkit::read_bytes(make_tiff(dir, "one", "-co COMPRESS=LZW"));
  const Bytes none = testkit::read_bytes(make_tiff(dir, "plain", "-co COMPRESS=NONE"));
  struct Case {
    const char* name;
    Bytes file;
    int result;
    const char* message;  // expected in what was said, or "" for nothing
  };
  // Each case starts from a copy of an intact file and changes one directory entry, so the
  // expected message can be put down to that change.
  Bytes lzw_no_counts = lzw;
  set_entry(lzw_no_counts, 279, 65000, 1, 0);  // StripByteCounts becomes an unknown tag
  Bytes plain_no_counts = none;
  set_entry(plain_no_counts, 279, 65000, 1, 0);
  Bytes opti = none;
  Bytes blank = none;
  Bytes fewer_counts = testkit::read_bytes(make_tiff(dir, "strips", "-co BLOCKYSIZE=7"));
  // 30 rows in strips of 7 make five strips, so five offsets now face a claimed two byte counts.
  set_entry(fewer_counts, 279, 279, 2, entries(fewer_counts)[0].value);
  Bytes tiled = none;
  // StripOffsets turns into TileOffsets, which is enough for the file to count as tiled.
  set_entry(tiled, 273, 324, 1, 8);
  Bytes text_wrap = none;
  // PlanarConfiguration becomes an ImageDescription with the largest 32-bit count; one more would
  // wrap to 0. The file must still open, as the TIFF default for the lost tag is the chunky
  // layout.
  set_entry(text_wrap, 284, 270, 0xFFFFFFFFu, 8);
  Bytes orientation = none;
  set_entry(orientation, 284, 274, 1, 4);
  Bytes wide = none;  // a width no file of this size holds a row of
  set_entry(wide, 256, 256, 1, 1258291968u);
  for (const Entry& e : entries(wide))
    if (e.tag == 256) {
      // set_entry leaves the type alone, and a width this large doesn't fit a 16-bit SHORT, so the
      // entry is made a LONG.
      const std::uint16_t long_type = 4;
      std::memcpy(wide.data() + e.at + 2, &long_type, 2);
    }
  const Case cases[] = {
      {"one-strip LZW without byte counts", lzw_no_counts, 1, "StripByteCount is Adjusted to: "},
      {"one-strip plain without byte counts", plain_no_counts, 1, ""},
      {"byte counts fewer than offsets", fewer_counts, -1, "StripByteCounts and StripOffsets differ in length"},
      {"tiled", tiled, -1, "Tiled TIFF images are not supported"},
      {"text count that would wrap", text_wrap, 1, ""},
      {"orientation", orientation, -1, "Can't handle Orientation (4)"},
      {"plain rows past the file", wide, -1, "An image row of 1258291968 columns is longer than the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::write_bytes(dir / "case.tif", c.file);
    Opened o(dir / "case.tif");
    EXPECT_EQ(o.result, c.result) << o.said;
    // An empty message is a demand of its own: the open must print nothing at all.
    if (*c.message) {
      EXPECT_NE(o.said.find(c.message), std::string::npos) << o.said;
    } else {
      EXPECT_EQ(o.said, "");
    }
    // An accepted file must also deliver each row in order. The last sample is 39 * 7 + 29 = 302,
    // stored as 46.
    if (o.result == 1) {
      for (int r = 0; r < 30; ++r) ASSERT_EQ(o.ctx.read_row(o.ctx, r), 0) << r;
      EXPECT_EQ(o.ctx.cur_pixel8[39], static_cast<unsigned char>(39 * 7 + 29));
    }
  }
}

// Every cut of a file and a bit flipped in every byte: each open and row
// fails cleanly or reads, never past a buffer (the sanitizer build shows it).
TEST_F(TiffReader, CutAndFlippedFilesFailCleanly) {
  for (const char* options : {"-co COMPRESS=LZW -co BLOCKYSIZE=7", "-co COMPRESS=PACKBITS -co BLOCKYSIZE=7",
                              "-co COMPRESS=NONE -co BLOCKYSIZE=7", "-co COMPRESS=CCITTRLE -co BLOCKYSIZE=7",
                              "-co COMPRESS=CCITTFAX4 -co BLOCKYSIZE=7"}) {
    SCOPED_TRACE(options);
    // The CCITT codes need one-bit pixels, so those cases take the bilevel image.
    const bool fax = std::string(options).find("CCITT") != std::string::npos;
    const Bytes good =
        testkit::read_bytes(fax ? make_bilevel(dir, "damage", options) : make_tiff(dir, "damage", options));
    int failed_rows = 0;
    // Cuts at each seventh length, from the empty file upwards. Being refused at the open is a
    // valid outcome, and so is a row that fails.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
      testkit::write_bytes(dir / "cut.tif", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
      Opened o(dir / "cut.tif");
      if (o.result != 1) continue;
      for (int r = 0; r < o.ctx.rows; ++r)
        if (o.ctx.read_row(o.ctx, r) == -1) {
          ++failed_rows;
          break;
        }
    }
    // At least one cut file must open and then fail in a row; otherwise the loop would have tested
    // the open call alone.
    EXPECT_GT(failed_rows, 0);
    for (std::size_t i = 0; i < good.size(); i += 3) {
      Bytes bad = good;
      // Steps of 3 bytes with the bit taken from i % 8 go through all eight bit positions: bytes
      // 0, 3, 6 and 9 lose bits 0, 3, 6 and 1.
      bad[i] ^= static_cast<unsigned char>(1u << (i % 8));
      testkit::write_bytes(dir / "flip.tif", bad);
      Opened o(dir / "flip.tif");
      if (o.result != 1) continue;
      // A flipped bit can inflate the row count enormously, so the reading stops at 4096 rows. No
      // result is expected here; the loop passes if it gets through.
      for (int r = 0; r < o.ctx.rows && r < 4096; ++r)
        if (o.ctx.read_row(o.ctx, r) == -1) break;
    }
  }
}

// A colour-map value that the map's scale leaves above 255 shows at full
// intensity instead of wrapping.
TEST_F(TiffReader, ColourMapValuesStayInAByte) {
  std::string vrt =
      "<VRTDataset rasterXSize=\"40\" rasterYSize=\"30\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
      "<ColorInterp>Palette</ColorInterp><ColorTable>";
  // The colours don't matter, since the table is overwritten below. They are there to make GDAL
  // write a colour map of 256 entries.
  for (int i = 0; i < 256; ++i) vrt += "<Entry c1=\"1\" c2=\"2\" c3=\"3\" c4=\"255\"/>";
  vrt +=
      "</ColorTable><SimpleSource><SourceFilename relativeToVRT=\"1\">pal.raw</SourceFilename>"
      "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>";
  // Called for the pal.raw and pal.hdr it leaves behind, which the VRT refers to.
  make_tiff(dir, "pal", "");
  testkit::spit(dir / "pal.vrt", vrt);
  ASSERT_EQ(testkit::run_shell("gdal_translate -q -of GTiff '" + std::string(dir / "pal.vrt") + "' '" +
                               std::string(dir / "cmap.tif") + "' 2>&1")
                .code,
            0);
  Bytes b = testkit::read_bytes(dir / "cmap.tif");
  for (const Entry& e : entries(b)) {
    if (e.tag != 320) continue;
    // Tag 320 is the ColorMap: 256 reds, then the greens, then the blues, each 16 bits wide, 1536
    // bytes in all. Both checks come before the overwrite, which relies on that size.
    ASSERT_EQ(e.count, 768u);
    ASSERT_LE(e.value + 1536u, b.size());
    std::memset(b.data() + e.value, 0, 1536);
    const std::uint16_t high = 300;  // the only value: the scale stays 1
    // Two bytes in is the second red value, so just red[1] is set.
    std::memcpy(b.data() + e.value + 2, &high, 2);
  }
  testkit::write_bytes(dir / "cmap.tif", b);
  Opened o(dir / "cmap.tif", 0, 1);
  ASSERT_EQ(o.result, 1) << o.said;
  ASSERT_EQ(o.ctx.cmap.count, 256);
  // Cut to a byte, 300 would show as 44. The zeros checked next show that its neighbours weren't
  // touched.
  EXPECT_EQ(o.ctx.cmap.red[1], 255);
  EXPECT_EQ(o.ctx.cmap.red[0], 0);
  EXPECT_EQ(o.ctx.cmap.green[1], 0);
}

TEST_F(TiffReader, DescriptionAndRuns) {
  Opened o(make_tiff(dir, "desc", "-co COMPRESS=LZW -co BLOCKYSIZE=8"));
  ASSERT_EQ(o.result, 1);
  vp::TiffDescription d;
  vp::ColourMap cmap;
  ASSERT_EQ(vp::tiff_get_description(o.ctx, d, cmap), 0);
  EXPECT_EQ(d.width, 40u);
  EXPECT_EQ(d.rows_per_strip, 8u);
  // 30 rows in strips of 8 make three full strips and one of 6.
  EXPECT_EQ(d.strip_count, 4u);
  // make_tiff asks for no resolution, and 1.0 is what the description then gives.
  EXPECT_EQ(d.x_resolution, 1.0);
  // 18761 is 0x4949, the "II" mark of a little-endian file.
  EXPECT_EQ(vp::tiff_file_byte_order(), 18761);
  EXPECT_EQ(vp::img_select_runs(o.ctx), -1);  // an 8-bit image has no runs
  EXPECT_EQ(vp::img_has_runs(o.ctx), 0);
}

}  // namespace
