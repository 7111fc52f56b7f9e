// Image blocks: bands of a caller's pixel buffer drawn opaque or through
// their mask into a canvas and its backing bitmap.
#include <algorithm>
#include <span>
#include <vector>

#include "canvas_fixture.hpp"
#include "driver/image.hpp"
#include "xlib/keyedlist.hpp"

namespace wsys {
namespace {

using drawtest::CanvasFixture;
using drawtest::Pixels;

class ImageBlocks : public CanvasFixture {
 protected:
  void TearDown() override {
    if (block) ImageDestroy(block);
    CanvasFixture::TearDown();
  }
  // A 24-bit buffer of `rows` rows of `width` pixels, 32-bit aligned.
  static std::vector<unsigned char> buffer(int width, int rows, std::uint32_t rgb) {
    const int stride = (24 * width + 31) / 32 * 4;
    std::vector<unsigned char> b(static_cast<std::size_t>(stride * rows), 0);
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &b[static_cast<std::size_t>(r * stride + 3 * x)];
        p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
      }
    return b;
  }
  Pixels backing() {
    CanvasRecord* r = nullptr;
    CanvasFindById(1, r);
    return drawtest::of_bitmap(r->backingBitmap);
  }
  ImageBlock* block = nullptr;
};

TEST_F(ImageBlocks, OpaqueBandsGoToWindowAndBackingFromTheBufferStart) {
  open(200, 100);
  ASSERT_EQ(ImageCreate(5, 4, block), 1);
  EXPECT_EQ(block->tag, kImageBlockMarker);
  EXPECT_EQ(ImageRowBytes(*block), 16);  // 15 bytes of pixels and one of padding
  auto pixels = buffer(5, 4, 0x0000FF);
  ImageSetPixels(block, pixels.data());
  // a rectangle lower than the block: only its own two rows
  ASSERT_EQ(ImagePutRows(block, RECT{10, 20, 15, 22}, 0), 1);
  for (const Pixels& p : {drawtest::screen(), backing()}) {
    EXPECT_EQ(p.at(10, 20) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p.at(14, 21) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p.at(10, 22) & 0xFFFFFF, 0u);
    EXPECT_EQ(p.at(15, 20) & 0xFFFFFF, 0u);
  }
}

// The mask bits of 8-bit and 24-bit rows: each pixel row is read to its
// 32-bit padding, each mask row is padded to a 16-bit word, and the padding
// bytes of the pixel rows never show in the mask.
TEST(ImageMasks, RowsReadToTheirPaddingAndMaskRowsWholeWords) {
  struct Case {
    const char* name;
    int depth, width, rows;
    std::vector<unsigned char> pixels, mask;
  };
  std::vector<unsigned char> wide(20, 0);
  wide[16] = 5;
  const Case cases[] = {
      // 3 pixels: a pixel row of 4 bytes (its fourth is padding, here set)
      {"8-bit", 8, 3, 2, {1, 0, 7, 0xFF, 0, 9, 0, 0xFF}, {0xA0, 0, 0x40, 0}},
      // 5 pixels of 3 bytes: 15 bytes and one of padding a row
      {"24-bit",
       24,
       5,
       2,
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0xFF, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF},
       {0x88, 0, 0x40, 0}},
      // 17 pixels: a mask row of 4 bytes, the 17th bit in its third
      {"8-bit wide", 8, 17, 1, wide, {0, 0, 0x80, 0}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> mask(c.mask.size(), 0xEE);
    const Status st =
        c.depth == 8 ? ImageMask8(c.pixels, c.width, c.rows, mask) : ImageMask24(c.pixels, c.width, c.rows, mask);
    EXPECT_EQ(st, 1) << c.name;
    EXPECT_EQ(mask, c.mask) << c.name;
  }
  // a pixel buffer or mask shorter than the rows asked for writes nothing
  std::vector<unsigned char> mask(4, 0xEE);
  EXPECT_EQ(ImageMask8(std::vector<unsigned char>(7, 1), 3, 2, mask), 0);
  EXPECT_EQ(ImageMask24(std::vector<unsigned char>(16, 1), 5, 2, mask), 0);
  EXPECT_EQ(ImageMask8(std::vector<unsigned char>(8, 1), 3, 2, std::span<unsigned char>(mask).first(3)), 0);
  EXPECT_EQ(mask, std::vector<unsigned char>(4, 0xEE));
}

TEST_F(ImageBlocks, RepeatedRowsShowTheirBufferRowOnWindowAndBacking) {
  open(200, 100);
  ASSERT_EQ(ImageCreate(3, 5, block), 1);
  // Buffer rows red, green, blue (the two rows after them unused).
  auto pixels = buffer(3, 5, 0);
  const int stride = ImageRowBytes(*block);
  const std::uint32_t colour[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int r = 0; r < 3; ++r) {
    const auto row = buffer(3, 1, colour[r]);
    std::copy(row.begin(), row.end(), pixels.begin() + r * stride);
  }
  ImageSetPixels(block, pixels.data());
  struct Case {
    std::vector<std::int32_t> rows;
    int top;
  };
  // Repeats first, last and between runs of successive rows.
  const std::vector<Case> cases = {
      {{0, 0, 1, 1, 2}, 10}, {{0, 1, 2, 2, 2}, 20}, {{0, 0, 0, 1, 2}, 30}, {{0, 1, 2}, 40}};
  for (const Case& c : cases) {
    const int h = static_cast<int>(c.rows.size());
    ASSERT_EQ(ImagePutRepeatedRows(block, RECT{50, c.top, 53, c.top + h}, c.rows), 1) << c.top;
    for (const Pixels& p : {drawtest::screen(), backing()}) {
      for (int i = 0; i < h; ++i)
        for (int x : {50, 52})
          EXPECT_EQ(p.at(x, c.top + i) & 0xFFFFFF, colour[c.rows[static_cast<std::size_t>(i)]]) << c.top << " " << i;
      EXPECT_EQ(p.at(53, c.top) & 0xFFFFFF, 0u);
      EXPECT_EQ(p.at(50, c.top + h) & 0xFFFFFF, 0u);
    }
  }
  // Lists that do not start at buffer row 0, skip a row, go back or are
  // shorter than the rectangle draw nothing.
  for (const std::vector<std::int32_t>& rows :
       std::vector<std::vector<std::int32_t>>{{1, 1, 2}, {0, 2, 2}, {0, 1, 0}, {0, 0}}) {
    EXPECT_EQ(ImagePutRepeatedRows(block, RECT{100, 60, 103, 63}, rows), 0);
    for (const Pixels& p : {drawtest::screen(), backing()})
      for (int y = 60; y < 63; ++y) EXPECT_EQ(p.at(100, y) & 0xFFFFFF, 0u) << y;
  }
}

TEST_F(ImageBlocks, MaskedBandsLeaveZeroPixelsAsTheyWere) {
  open(200, 100);
  ASSERT_EQ(ImageCreate(5, 1, block), 1);
  auto pixels = buffer(5, 1, 0x00FF00);
  pixels[6] = pixels[7] = pixels[8] = 0;  // the third pixel is transparent
  ImageSetPixels(block, pixels.data());
  ASSERT_EQ(ImagePutRowsTransparent(block, RECT{30, 40, 35, 41}, 1, 0xFFFFFF), 1);
  EXPECT_EQ(block->maskBits[0], 0xD8);  // 1 1 0 1 1, then padding bits
  EXPECT_EQ(block->maskBits[1], 0x00);
  ASSERT_EQ(ImagePutRows(block, RECT{30, 40, 35, 41}, 1), 1);
  const Pixels p = drawtest::screen();
  EXPECT_EQ(p.at(30, 40) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(p.at(32, 40) & 0xFFFFFF, 0u);  // the black canvas shows through
  EXPECT_EQ(p.at(34, 40) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ImageBlocks, StencilColourByDepthAndNullBlocks) {
  open(100, 100);
  SetDisplayDepth(8);
  ASSERT_EQ(ImageCreate(4, 2, block), 1);
  std::vector<unsigned char> pixels(8, 3);
  ImageSetPixels(block, pixels.data());
  ImagePutRowsTransparent(block, RECT{0, 0, 4, 2}, 0, 0x00AB0004);
  EXPECT_EQ(block->stencil, 0x01000004u);  // a palette index for 8-bit blocks
  EXPECT_EQ(block->maskMode, 0);
  EXPECT_EQ(block->maskBits[0], 0xF0);
  EXPECT_EQ(block->maskBits[2], 0xF0);  // rows of whole 16-bit words
  ImageDestroy(block);
  block = nullptr;
  SetDisplayDepth(24);
  ASSERT_EQ(ImageCreate(4, 2, block), 1);
  ImagePutRowsTransparent(block, RECT{0, 0, 4, 2}, 0, 0x00AB0004);
  EXPECT_EQ(block->stencil, 0x00AB0004u);
  EXPECT_EQ(ImagePutRows(nullptr, RECT{0, 0, 1, 1}, 0), 0);
  EXPECT_EQ(ImagePutRowsTransparent(nullptr, RECT{0, 0, 1, 1}, 1, 0), 0);
  EXPECT_EQ(ImageDestroy(nullptr), 0);
  ImageSetPixels(nullptr, pixels.data());
  // the block is listed until destroyed
  EXPECT_EQ(KeyedListFirst(kImageBlockList), 1);
  ImageDestroy(block);
  block = nullptr;
  EXPECT_NE(KeyedListFirst(kImageBlockList), 1);
}

TEST_F(ImageBlocks, DynamicPanningShiftsTheBackingCopy) {
  canvas_options().dynamicPanning = 1;
  open(60, 40);
  ASSERT_EQ(ImageCreate(2, 1, block), 1);
  auto pixels = buffer(2, 1, 0xFF0000);
  ImageSetPixels(block, pixels.data());
  ASSERT_EQ(ImagePutRows(block, RECT{5, 6, 7, 7}, 0), 1);
  const Pixels b = backing();
  ASSERT_EQ(b.width, 180);
  EXPECT_EQ(b.at(65, 46) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.at(5, 6) & 0xFFFFFF, 0u);
  EXPECT_EQ(drawtest::screen().at(5, 6) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ImageBlocks, AFailedSetDIBitsDrawsNothing) {
  open(100, 100);
  ASSERT_EQ(ImageCreate(2, 1, block), 1);
  auto pixels = buffer(2, 1, 0xFFFFFF);
  ImageSetPixels(block, pixels.data());
  ::setenv("VMW32_MSGBOX", "yes", 1);
  ImageDestroy(block);
  block = nullptr;
  CanvasResetForTest();
  win32::DestroyWindow(window);
  window = nullptr;
  KeyedListResetForTest();
  ::setenv("VMW32_FAIL", "SetDIBits:8", 1);
  win32::kernel::reset_for_test();
  open(100, 100);
  ASSERT_EQ(ImageCreate(2, 1, block), 1);
  ImageSetPixels(block, pixels.data());
  EXPECT_EQ(ImagePutRows(block, RECT{1, 1, 3, 2}, 0), 0);
  EXPECT_EQ(drawtest::screen().at(1, 1) & 0xFFFFFF, 0u);
  ImageDestroy(block);
  block = nullptr;
  ::unsetenv("VMW32_FAIL");
  ::unsetenv("VMW32_MSGBOX");
}

}  // namespace
}  // namespace wsys
