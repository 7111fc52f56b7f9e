// JPEG files: headers, rows by band and as planes, row order, writing from
// samples and through look-up tables, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/jfif.hpp"

namespace {

using namespace vok;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A width x height image: flat colour planes (red 200, green 100, blue 30),
// or a grey level of 10 per row.
void write_jpeg(const std::string& path, int width, int height, int components) {
  File f(std::fopen(path.c_str(), "wb"));
  const std::int32_t header[6] = {width, height, components, 8, 1, 0};
  ASSERT_EQ(jfif_open_write(f.get(), header), 0);
  // Three bytes a pixel is enough for the colour case, and the one buffer serves every row.
  std::vector<unsigned char> buffer(static_cast<std::size_t>(width) * 3);
  for (int r = 0; r < height; ++r) {
    std::vector<std::int32_t> s;
    if (components >= 3) {
      // The planes lie one after another, not interleaved: at width 16, samples 0 to 15 are 456,
      // 16 to 31 are 356 and 32 to 47 are 286. Less 256 these give 200, 100 and 30, so a writer
      // that clamped instead of taking the low byte would fail the tests.
      for (int v : {200, 100, 30}) s.insert(s.end(), static_cast<std::size_t>(width), v + 256);  // low 8 bits
    } else {
      // Long enough for two planes; with one component the second half is surplus.
      s.assign(static_cast<std::size_t>(width) * 2, 10 * r);
    }
    ASSERT_EQ(jfif_write_row(s, buffer, 2, width), 0);
  }
  // Must come before f goes out of scope, because libjpeg writes the end of the image to the
  // stream as it finishes. The call takes no handle: the image being written is state held between
  // the calls.
  ASSERT_EQ(jfif_close_write(), 0);
}

TEST(Jfif, HeadersAndBands) {
  testkit::TempDir d;
  write_jpeg(d / "rgb.jpg", 16, 8, 3);
  write_jpeg(d / "two.jpg", 16, 8, 2);  // two components are written grey
  std::int32_t h[6] = {};
  File f(std::fopen((d / "rgb.jpg").c_str(), "rb"));
  ASSERT_EQ(jfif_read_header(f.get(), h), 0);
  EXPECT_EQ((std::vector<std::int32_t>(h, h + 6)), (std::vector<std::int32_t>{16, 8, 3, 8, 1, 0}));
  File g(std::fopen((d / "two.jpg").c_str(), "rb"));
  ASSERT_EQ(jfif_read_header(g.get(), h), 0);
  EXPECT_EQ(h[2], 1);

  struct Case {
    const char* file;
    int band;
    std::vector<int> expect;  // first sample of each delivered plane
  };
  // All cases read row 3, where the grey image holds 10 * 3 = 30; the colour image is the same in
  // every row.
  const Case cases[] = {
      {"rgb.jpg", 0, {200, 100, 30}}, {"rgb.jpg", 2, {100}}, {"rgb.jpg", 3, {30}},
      {"two.jpg", 0, {30}},           {"two.jpg", 3, {30}},  // grey: one component whatever the band
  };
  for (const auto& c : cases) {
    File in(std::fopen((d / c.file).c_str(), "rb"));
    ASSERT_EQ(jfif_open_read(in.get(), h, c.band), 0);
    // Room for three planes of four samples, so plane p starts at p * 4.
    std::vector<unsigned char> row(3 * 4);
    ASSERT_EQ(jfif_read_rows(row, 3, 2, 4), 0);
    // JPEG is lossy, hence a tolerance of 3 rather than equality.
    for (std::size_t p = 0; p < c.expect.size(); ++p)
      EXPECT_NEAR(row[p * 4], c.expect[p], 3) << c.file << " band " << c.band << " plane " << p;
    EXPECT_EQ(jfif_close_read(), 0);
  }
}

TEST(Jfif, RowsOnlyAheadAndWithinTheImage) {
  testkit::TempDir d;
  write_jpeg(d / "g.jpg", 16, 10, 1);
  File in(std::fopen((d / "g.jpg").c_str(), "rb"));
  std::int32_t h[6];
  ASSERT_EQ(jfif_open_read(in.get(), h, 1), 0);
  std::vector<unsigned char> row(16);
  // Rows 0 to 6 are skipped without being asked for; row 7 holds 10 * 7 = 70.
  ASSERT_EQ(jfif_read_rows(row, 7, 0, 16), 0);
  EXPECT_NEAR(row[0], 70, 3);
  struct Case {
    int row, first, count;
  };
  // In turn: a row behind the last one read, that same row again, a row past the last (9), columns
  // 10 to 16 where the last is 15, and a negative first column.
  for (const Case c : {Case{5, 0, 4}, Case{7, 0, 4}, Case{10, 0, 1}, Case{8, 10, 7}, Case{8, -1, 2}})
    EXPECT_EQ(jfif_read_rows(row, c.row, c.first, c.count), -1) << c.row << " " << c.first << " " << c.count;
  // The refused calls above must leave the reader usable. Columns 12 to 15 end exactly at the
  // image's edge.
  ASSERT_EQ(jfif_read_rows(row, 9, 12, 4), 0);
  EXPECT_NEAR(row[0], 90, 3);
  EXPECT_EQ(jfif_close_read(), 0);
  EXPECT_EQ(jfif_read_rows(row, 9, 0, 1), -1);  // closed
}

TEST(Jfif, MappedRowsAndWritingFailures) {
  testkit::TempDir d;
  std::vector<unsigned char> red(256), green(256), blue(256);
  for (int i = 0; i < 256; ++i) {
    red[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    green[static_cast<std::size_t>(i)] = static_cast<unsigned char>(255 - i);
    blue[static_cast<std::size_t>(i)] = 60;
  }
  {
    File f(std::fopen((d / "m.jpg").c_str(), "wb"));
    const std::int32_t header[6] = {8, 8, 3, 8, 1, 0};
    ASSERT_EQ(jfif_open_write(f.get(), header), 0);
    // The low byte of 296 is 40, which the tables turn into red 40, green 255 - 40 = 215 and blue
    // 60.
    std::vector<std::int32_t> s(8, 256 + 40);
    std::vector<unsigned char> buffer(24);
    for (int r = 0; r < 8; ++r) ASSERT_EQ(jfif_write_mapped_row(s, buffer, 8, red, green, blue), 0);
    // Tried once all eight rows are in, so the refusal leaves a complete image and the close below
    // still succeeds.
    EXPECT_EQ(jfif_write_row(s, buffer, 1, 7), -1);  // not the image's width
    ASSERT_EQ(jfif_close_write(), 0);
  }
  File in(std::fopen((d / "m.jpg").c_str(), "rb"));
  std::int32_t h[6];
  ASSERT_EQ(jfif_open_read(in.get(), h, 0), 0);
  std::vector<unsigned char> row(24);
  ASSERT_EQ(jfif_read_rows(row, 0, 0, 8), 0);
  EXPECT_NEAR(row[0], 40, 3);
  // Eight samples a plane: green starts at 8 and blue at 16.
  EXPECT_NEAR(row[8], 215, 3);
  EXPECT_NEAR(row[16], 60, 3);
  jfif_close_read();
}

// An error while writing is left to libjpeg's standard handler: its
// message on the error output, and the process ends with status 1.
TEST(JfifDeathTest, WritingErrorsEndTheProcess) {
  testkit::TempDir d;
  // EXPECT_EXIT runs this in a child process. The statuses tell the outcomes apart: 3 if opening
  // failed, 0 if closing returned, and 1 from libjpeg's handler, the one expected.
  const auto short_image = [&] {
    File f(std::fopen((d / "short.jpg").c_str(), "wb"));
    const std::int32_t header[6] = {8, 8, 1, 8, 1, 0};
    if (jfif_open_write(f.get(), header) != 0) std::exit(3);
    jfif_close_write();  // before all its rows were written
    std::exit(0);
  };
  EXPECT_EXIT(short_image(), testing::ExitedWithCode(1), "Application transferred too few scanlines");
  const auto empty_image = [&] {
    File f(std::fopen((d / "empty.jpg").c_str(), "wb"));
    const std::int32_t header[6] = {0, 8, 3, 8, 1, 0};
    // The result is ignored because a width of 0 should end the process here; if the call returns,
    // status 0 fails the test.
    jfif_open_write(f.get(), header);
    std::exit(0);
  };
  EXPECT_EXIT(empty_image(), testing::ExitedWithCode(1), "Empty JPEG image");
}

TEST(Jfif, DamagedFilesFail) {
  testkit::TempDir d;
  write_jpeg(d / "g.jpg", 64, 64, 3);
  const auto bytes = testkit::read_bytes(d / "g.jpg");
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      {0xFF, 0xD8},
      {'B', 'M', 0, 0},
      std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100),  // cut in its tables
  };
  for (const auto& c : cases) {
    testkit::write_bytes(d / "bad.jpg", c);
    File f(std::fopen((d / "bad.jpg").c_str(), "rb"));
    std::int32_t h[6];
    // The size printed on failure identifies the case: 0, 2, 4 or 100 bytes.
    EXPECT_EQ(jfif_read_header(f.get(), h), -1) << c.size();
  }
  // Cut in its data: the header reads, the rows come as libjpeg gives them.
  testkit::write_bytes(d / "cut.jpg", std::vector<unsigned char>(bytes.begin(), bytes.end() - 6));
  File f(std::fopen((d / "cut.jpg").c_str(), "rb"));
  std::int32_t h[6];
  ASSERT_EQ(jfif_open_read(f.get(), h, 0), 0);
  std::vector<unsigned char> row(3 * 64);
  // The row results are deliberately unchecked; what is required is that opening and closing
  // succeed around them.
  for (int r = 0; r < 64; ++r) jfif_read_rows(row, r, 0, 64);
  EXPECT_EQ(jfif_close_read(), 0);
}

TEST(JfifOracle, HeaderOfAConvertedImage) {
  if (testkit::run_shell("command -v gdal_create >/dev/null && command -v gdal_translate >/dev/null").code != 0)
    GTEST_SKIP() << "gdal_translate is not installed";
  testkit::TempDir d;
  // The commands are joined by &&, so a failure in any of them gives a non-zero code. Neither 37
  // nor 21 is a multiple of 8, so a header giving sizes padded to whole JPEG blocks would be
  // noticed.
  ASSERT_EQ(testkit::run_shell("cd " + d.path() +
                               " && gdal_create -q -of GTiff -outsize 37 21 -bands 3 -ot Byte s.tif"
                               " && gdal_translate -q -of JPEG s.tif o.jpg")
                .code,
            0);
  File f(std::fopen((d / "o.jpg").c_str(), "rb"));
  std::int32_t h[6];
  ASSERT_EQ(jfif_read_header(f.get(), h), 0);
  EXPECT_EQ(h[0], 37);
  EXPECT_EQ(h[1], 21);
  EXPECT_EQ(h[2], 3);
  EXPECT_EQ(h[3], 8);
}

}  // namespace
