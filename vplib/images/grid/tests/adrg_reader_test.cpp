// ADRG images written by GDAL read row by row beside GDAL's own pixels of
// the same image, and damaged images refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/adrg_reader.hpp"
#include "vplib/grid_readers.hpp"
#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace {

// Closes the reader in the destructor because a failed ASSERT returns from the test at once. It
// also runs after opens that were refused.
struct Adrg {
  vp::ImageContext ctx;
  ~Adrg() { vp::adrg_close(ctx); }
};

// A 300 x 200 three-band image of varied bytes, written as ADRG by GDAL and
// read back by GDAL as raw band planes; false when GDAL is not installed.
bool make_image(const testkit::TempDir& t, std::vector<unsigned char>& gdal, int& cols, int& rows) {
  // A missing program, a failing command and a size mismatch all give false, and the tests then
  // skip instead of failing.
  if (testkit::run_shell("command -v gdal_translate >/dev/null").code != 0) return false;
  std::string ppm = "P6\n300 200\n255\n";
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 300; ++c) {
      // Each band follows its own pattern, varying along rows and columns, so that swapped bands
      // or shifted cells show up as differences.
      ppm += static_cast<char>((r * 7 + c) & 0xff);
      ppm += static_cast<char>((r ^ c) & 0xff);
      ppm += static_cast<char>((c * 3 + r / 2) & 0xff);
    }
  std::ofstream(t / "src.ppm", std::ios::binary) << ppm;
  // BSQ interleaving puts the bands one after the other, the layout the tests index. The size is
  // asked of the ADRG file because it can differ from the 300 x 200 source; the tests use these
  // figures throughout.
  const std::string cmd =
      "cd " + t.path() +
      " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN"
      " && gdal_translate -q -of ENVI -co INTERLEAVE=BSQ ABCDEF01.GEN planes.bin"
      " && gdalinfo ABCDEF01.GEN | sed -n 's/^Size is \\([0-9]*\\), \\([0-9]*\\)/\\1 \\2/p' > size.txt";
  if (testkit::run_shell(cmd).code != 0) return false;
  std::ifstream size(t / "size.txt");
  size >> cols >> rows;
  std::ifstream in(t / "planes.bin", std::ios::binary);
  gdal.assign(std::istreambuf_iterator<char>(in), {});
  // Guards the indexing in the tests: the planes must hold exactly three bands of the reported
  // size.
  return gdal.size() == static_cast<std::size_t>(3) * cols * rows;
}

TEST(AdrgReader, OneBandThreeBandsAndCompositeEqualGdal) {
  testkit::TempDir t;
  std::vector<unsigned char> gdal;
  int cols = 0, rows = 0;
  if (!make_image(t, gdal, cols, rows)) GTEST_SKIP() << "gdal_translate is not installed";
  const std::string img = t / "ABCDEF01.IMG";
  // Bands are counted from 0 here but from 1 in the reader's calls. For 384 columns and 256 rows,
  // band 1, row 2, column 3 is byte (256 + 2) * 384 + 3 = 99075.
  auto gdal_at = [&](int band, int r, int c) { return gdal[(static_cast<std::size_t>(band) * rows + r) * cols + c]; };
  for (int band = 1; band <= 3; ++band) {
    Adrg a;
    ASSERT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), band, 1), 1) << band;
    ASSERT_EQ(a.ctx.cols, cols);
    ASSERT_EQ(a.ctx.rows, rows);
    // Differences are counted and checked once per band, so a faulty band gives one message
    // instead of one per pixel.
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
      // For a single band opened this way a good read returns the row number; the three-band and
      // composite opens below return 0.
      ASSERT_EQ(a.ctx.read_row(a.ctx, r), r);
      for (int c = 0; c < cols; ++c) wrong += a.ctx.cur_pixel8[c] != gdal_at(band - 1, r, c);
    }
    EXPECT_EQ(wrong, 0) << band;
    // Rows run from 0 to rows - 1, so rows itself is the first one refused.
    EXPECT_EQ(a.ctx.read_row(a.ctx, rows), -1);
  }
  {
    Adrg a;
    // Asks for bands 3, 1, 2, an order that differs from the file's in every position, so a reader
    // ignoring the request would fail all three comparisons.
    ASSERT_EQ(vp::adrg_open_bands(a.ctx, img.c_str(), 3, 1, 2, 1), 1);
    // Rows 63 and 64 lie in two blocks of 64 rows.
    for (int r : {63, 64, 200, 5}) {
      ASSERT_EQ(a.ctx.read_row(a.ctx, r), 0);
      for (int c = 0; c < cols; c += 7) {
        EXPECT_EQ(a.ctx.cur_band8[0][c], gdal_at(2, r, c));
        EXPECT_EQ(a.ctx.cur_band8[1][c], gdal_at(0, r, c));
        EXPECT_EQ(a.ctx.cur_band8[2][c], gdal_at(1, r, c));
      }
    }
    // The image has three bands, so a request naming a fourth is refused.
    EXPECT_EQ(vp::adrg_open_bands(a.ctx, img.c_str(), 1, 2, 4, 1), -1);
  }
  Adrg a;
  // Band 0 opens all three bands together. A row then holds them one after the other in
  // cur_pixel8, each cols bytes long, which is what k * cols + c reads below.
  ASSERT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), 0, 0), 1);
  EXPECT_EQ(a.ctx.bands, 3);
  std::array<std::int32_t, 5> d{};
  ASSERT_EQ(vp::adrg_get_description(a.ctx, d, nullptr), 0);
  EXPECT_EQ(d[0], rows);
  EXPECT_EQ(d[1], cols);
  ASSERT_EQ(a.ctx.read_row(a.ctx, 130), 0);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < cols; c += 13) EXPECT_EQ(a.ctx.cur_pixel8[k * cols + c], gdal_at(k, 130, c));
  // A window rectangle that leaves the image.
  std::vector<std::uint8_t> block(3 * 4 * 8);
  EXPECT_EQ(vp::adrg_read_window(a.ctx, cols - 4, 0, 8, 4, block.data(), 8, 4), -1);
  EXPECT_EQ(vp::adrg_read_window(a.ctx, 0, rows - 2, 8, 4, block.data(), 8, 4), -1);
  // The description is kept apart from the context: once cleared it cannot be fetched, although a
  // is still open.
  vp::adrg_clear_description();
  EXPECT_EQ(vp::adrg_get_description(a.ctx, d, nullptr), -1);
  // Band 0 was accepted above with a last argument of 0; with 1 it is refused.
  EXPECT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), 0, 1), -1);
}

// Resetting the image readers forgets the saved description as well.
TEST(AdrgReader, ReaderResetForgetsTheDescription) {
  testkit::TempDir t;
  std::vector<unsigned char> gdal;
  int cols = 0, rows = 0;
  if (!make_image(t, gdal, cols, rows)) GTEST_SKIP() << "gdal_translate is not installed";
  vp::install_grid_images();
  vp::ImageContext ctx;
  // This open goes through the general image interface, which needs the readers installed just
  // before. The description it saves is fetched first, so the later -1 can be put down to the
  // reset.
  ASSERT_EQ(vp::img_open(ctx, (t / "ABCDEF01.IMG").c_str(), 13, 0, 0, nullptr, nullptr), 1);
  std::array<std::int32_t, 5> d{};
  ASSERT_EQ(vp::adrg_get_description(ctx, d, nullptr), 0);
  vp::reset_image_readers();
  EXPECT_EQ(vp::adrg_get_description(ctx, d, nullptr), -1);
  vp::img_close(ctx);
  // The installed readers are shared by the whole program, so they are taken out again for the
  // tests that follow.
  vp::set_grid_image_readers(nullptr);
}

TEST(AdrgReader, ShortTileDataFailsTheRow) {
  testkit::TempDir t;
  std::vector<unsigned char> gdal;
  int cols = 0, rows = 0;
  if (!make_image(t, gdal, cols, rows)) GTEST_SKIP() << "gdal_translate is not installed";
  const std::string img = t / "ABCDEF01.IMG";
  std::string bytes = testkit::slurp(img);
  // Keeps the cut below from reaching past the start of the file, and leaves more than 10000 bytes
  // for the rows that must still read.
  ASSERT_GT(bytes.size(), 60000u);
  testkit::spit(img, bytes.substr(0, bytes.size() - 50000));  // the last tile cut short
  Adrg a;
  // The open succeeds on the shortened file; the damage shows when a row needs the lost bytes. Row
  // 0 still reads and the last row gives -1.
  ASSERT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), 1, 1), 1);
  EXPECT_EQ(a.ctx.read_row(a.ctx, 0), 0);
  EXPECT_EQ(a.ctx.read_row(a.ctx, rows - 1), -1);
  testkit::spit(img, "not an image");
  Adrg b;
  // A file of other content and a file that does not exist are both refused at the open.
  EXPECT_EQ(vp::adrg_open_image(b.ctx, img.c_str(), 1, 1), -1);
  EXPECT_EQ(vp::adrg_open_image(b.ctx, (t / "missing.IMG").c_str(), 1, 1), -1);
}

// The image's tile index map in the general information file names tiles 1
// to n; an entry past the last tile refuses the open, as does a file cut
// inside the map (the record no longer reads).
TEST(AdrgReader, DamagedTileIndexMapIsRefusedAtTheOpen) {
  testkit::TempDir t;
  std::vector<unsigned char> gdal;
  int cols = 0, rows = 0;
  if (!make_image(t, gdal, cols, rows)) GTEST_SKIP() << "gdal_translate is not installed";
  // Tiles are 128 x 128, and a partial tile counts as a whole one: 384 x 256 gives 3 * 2 = 6.
  const int tiles = ((cols + 127) / 128) * ((rows + 127) / 128);
  std::string map;
  // Rebuilds the map as it stands in the file, five digits per tile without separators: 00001,
  // 00002 and so on. This is how its position is found below.
  for (int i = 1; i <= tiles; ++i) {
    char e[16];
    std::snprintf(e, sizeof e, "%05d", i);
    map += e;
  }
  const std::string gen = t / "ABCDEF01.GEN", img = t / "ABCDEF01.IMG";
  const std::string good = testkit::slurp(gen);
  const std::size_t at = good.rfind(map);
  ASSERT_NE(at, std::string::npos) << "the image's tile index map";
  {
    // Control: the untouched files open, so the refusals below come from the changes. The scope
    // closes the image before its general file is rewritten.
    Adrg a;
    ASSERT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), 1, 1), 1);
  }
  struct Case {
    const char* what;
    std::string gen;
    const char* message;
  };
  std::string past = good, wrapped = good;
  // Replaces the last entry by 99, more than the image has tiles.
  past.replace(at + map.size() - 5, 5, "00099");
  // Replaces the first entry by a number too large for 16 bits; cut to 16 bits, 99999 would turn
  // into 34463.
  wrapped.replace(at, 5, "99999");
  // The third case ends 7 bytes before the end of the map, losing the last entry and two digits of
  // the one before. The record itself then fails to read, hence a different message from the other
  // two.
  const Case cases[] = {{"an entry past the last tile", past, "Can not read TIM data"},
                        {"an entry beyond 16 bits", wrapped, "Can not read TIM data"},
                        {"the map cut short", good.substr(0, at + map.size() - 7), "Unable to get image extent"}};
  for (const Case& k : cases) {
    // Each case writes the complete file from its own copy, so the damage of one case does not
    // carry over to the next.
    testkit::spit(gen, k.gen);
    // Set up before the open and renewed for each case, so the text checked belongs to this open
    // alone.
    vm::base::testing::MessageCapture messages;
    Adrg a;
    EXPECT_EQ(vp::adrg_open_image(a.ctx, img.c_str(), 1, 1), -1) << k.what;
    EXPECT_TRUE(messages.contains(k.message)) << k.what << ": " << messages.text();
  }
}

// Handed to the image context, the reader answers img_open and
// img_open_bands of type 13; before that they are refused.
TEST(AdrgReader, OpensThroughTheImageContextOnceHandedOver) {
  testkit::TempDir t;
  std::vector<unsigned char> gdal;
  int cols = 0, rows = 0;
  if (!make_image(t, gdal, cols, rows)) GTEST_SKIP() << "gdal_translate is not installed";
  const std::string img = t / "ABCDEF01.IMG";
  auto gdal_at = [&](int band, int r, int c) { return gdal[(static_cast<std::size_t>(band) * rows + r) * cols + c]; };
  // Starts from a known state, since an earlier test may have left readers installed.
  vp::set_grid_image_readers(nullptr);
  {
    vp::ImageContext ctx;
    EXPECT_EQ(vp::img_open(ctx, img.c_str(), 13, 2, 1, "", ""), -1);
    EXPECT_EQ(vp::img_open_bands(ctx, img.c_str(), 13, 3, 1, 2, 1, "", ""), -1);
  }
  vp::install_grid_images();
  {
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, img.c_str(), 13, 2, 1, "", ""), 1);
    ASSERT_EQ(ctx.cols, cols);
    // The window covers the whole image, so column c of the context is column c of the GDAL plane.
    ASSERT_EQ(vp::img_set_window(ctx, 13, 0, 0, cols, rows, 1, 1, -0.5, -0.5), 1);
    // Covers the first row, the two rows on either side of a block boundary, and the last row.
    for (int r : {0, 63, 64, rows - 1}) {
      ASSERT_EQ(ctx.read_row(ctx, r), r);
      for (int c = 0; c < cols; c += 5) EXPECT_EQ(ctx.cur_pixel8[c], gdal_at(1, r, c));
    }
    vp::img_close(ctx);
    EXPECT_EQ(ctx.file, nullptr);
    vp::img_close(ctx);  // a second close finds nothing left
  }
  {
    vp::ImageContext ctx;
    // Same check for three bands: the order 3, 1, 2 must survive the way through the general
    // interface. This context is closed with img_close_bands, the partner of the open used here.
    ASSERT_EQ(vp::img_open_bands(ctx, img.c_str(), 13, 3, 1, 2, 1, "", ""), 1);
    ASSERT_EQ(ctx.read_row(ctx, 100), 0);
    for (int c = 0; c < cols; c += 7) {
      EXPECT_EQ(ctx.cur_band8[0][c], gdal_at(2, 100, c));
      EXPECT_EQ(ctx.cur_band8[2][c], gdal_at(1, 100, c));
    }
    vp::img_close_bands(ctx);
    EXPECT_EQ(ctx.file, nullptr);
  }
  vp::set_grid_image_readers(nullptr);
}

}  // namespace
