// Image blocks and copies of ready-made bitmaps into a canvas window and its
// backing bitmap.
#include "driver/image.hpp"

#include <cstring>
#include <memory>
#include <new>

#include "driver/colour.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/keyedlist.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/image";

const win32::BITMAPINFO* info_of(const ImageBlock& b) {
  return reinterpret_cast<const win32::BITMAPINFO*>(b.header.data());
}

// An image block owned until it is handed to the caller: its contexts and
// bitmaps are given back with it.
struct BlockRelease {
  void operator()(ImageBlock* b) const {
    ImageReleaseDCs(*b);
    delete b;
  }
};
using OwnedBlock = std::unique_ptr<ImageBlock, BlockRelease>;

// The screen's device context while the guard lives.
class ScreenDC {
 public:
  ScreenDC() : dc_(win32::GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_) win32::ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A window's device context with the display palette while the guard lives.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window) {
    CheckedGetDC(window_, dc_);
    if (dc_) SelectDisplayPalette(dc_, palette_);
  }
  ~WindowDC() {
    if (!dc_) return;
    RestoreDisplayPalette(dc_, palette_);
    CheckedReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  HPALETTE palette_ = nullptr;
};

// A memory context compatible with `like` holding `object` (with the
// display palette when asked) while the guard lives; the object selected
// before goes back and the context is deleted.
class MemoryDC {
 public:
  MemoryDC(HDC like, HGDIOBJ object, bool palette) : dc_(win32::CreateCompatibleDC(like)), palette_used_(palette) {
    if (!dc_) return;
    if (palette_used_) SelectDisplayPalette(dc_, palette_);
    previous_ = win32::SelectObject(dc_, object);
  }
  ~MemoryDC() {
    if (!dc_) return;
    if (previous_) win32::SelectObject(dc_, previous_);
    if (palette_used_) RestoreDisplayPalette(dc_, palette_);
    win32::DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  bool palette_used_;
  HPALETTE palette_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

Status unlink_block(ImageBlock* block) {
  if (KeyedListFirst(kImageBlockList) != 1) return 0;
  while (void* p = KeyedListCurrent(kImageBlockList)) {
    if (p == block) return KeyedListDeleteCurrent(kImageBlockList);
    if (KeyedListStep(kImageBlockList, 0) == 2) break;
  }
  return 0;
}

// One band into a context at (x, y): opaque, or cleared through the mask
// and then filled from the image (mask mode 1) or with the stencil colour.
void draw_band(const ImageBlock& b, HDC dc, int x, int y, int w, int h, int transparent) {
  if (transparent != 1) {
    win32::BitBlt(dc, x, y, w, h, b.imageDC, 0, 0, win32::SRCCOPY);
    return;
  }
  if (b.maskBitmap) win32::SelectObject(b.maskDC, b.maskBitmap);
  const COLORREF old_back = win32::SetBkColor(dc, 0x02000000);
  const COLORREF old_text = win32::SetTextColor(dc, 0x02FFFFFF);
  win32::BitBlt(dc, x, y, w, h, b.maskDC, 0, 0, win32::SRCAND);
  win32::SetBkColor(dc, b.stencil);
  win32::SetTextColor(dc, 0x02000000);
  win32::BitBlt(dc, x, y, w, h, b.maskMode == 1 ? b.imageDC : b.maskDC, 0, 0, win32::SRCPAINT);
  win32::SetBkColor(dc, old_back);
  win32::SetTextColor(dc, old_text);
}

}  // namespace

// Gives back every context and bitmap that the block holds, in the reverse
// order of their making; a block made only in part gives back what it got.
void ImageReleaseDCs(ImageBlock& b) {
  if (b.imageDC) {
    if (b.imagePrevious) win32::SelectObject(b.imageDC, b.imagePrevious);
    if (b.backingDC) {
      if (b.backingPrevious) win32::SelectObject(b.backingDC, b.backingPrevious);
      RestoreDisplayPalette(b.backingDC, b.backingPalette);
      win32::DeleteDC(b.backingDC);
    }
    RestoreDisplayPalette(b.imageDC, b.imagePalette);
  }
  if (b.maskBitmap) win32::DeleteObject(b.maskBitmap);
  if (b.imageBitmap) win32::DeleteObject(b.imageBitmap);
  if (b.maskDC) win32::DeleteDC(b.maskDC);
  if (b.imageDC) win32::DeleteDC(b.imageDC);
  if (b.windowDC) {
    RestoreDisplayPalette(b.windowDC, b.windowPalette);
    CheckedReleaseDC(b.window, b.windowDC);
  }
  b.imageDC = b.maskDC = b.backingDC = b.windowDC = nullptr;
  b.imageBitmap = b.maskBitmap = nullptr;
}

int ImageRowBytes(const ImageBlock& b) { return (b.depth * b.width + 31) / 32 * 4; }
int ImageMaskRowBytes(const ImageBlock& b) { return (b.width + 15) / 16 * 2; }

Status ImageCreateBlock(std::int16_t width, std::int16_t height, ImageBlock*& out) {
  out = nullptr;
  if (KeyedListFirst(kImageBlockList) == 0 && KeyedList(kImageBlockList) != 1) return 0;
  if (width <= 0 || height <= 0) return 0;
  auto* b = new (std::nothrow) ImageBlock;
  if (!b) return 999;
  b->width = width, b->height = height;
  b->depth = static_cast<std::int16_t>(GetDisplayDepth());
  b->paletteMode = display_palette().hasPalette ? 1 : 0;
  out = b;
  return 1;
}

Status ImageInitBitmapHeader(ImageBlock& b) {
  b.header.assign(40 + (b.paletteMode ? 512 : 0), 0);
  win32::BITMAPINFOHEADER h{};
  h.biWidth = b.width;
  h.biHeight = -b.height;
  h.biBitCount = static_cast<win32::WORD>(b.depth);
  h.biCompression = win32::BI_RGB;
  h.biSizeImage = static_cast<win32::DWORD>(ImageRowBytes(b) * b.height);
  if (const ScreenDC screen; screen.get()) {
    h.biXPelsPerMeter =
        static_cast<win32::LONG>(win32::GetDeviceCaps(screen.get(), win32::LOGPIXELSX) * 39.37007874015748);
    h.biYPelsPerMeter =
        static_cast<win32::LONG>(win32::GetDeviceCaps(screen.get(), win32::LOGPIXELSY) * 39.37007874015748);
  }
  if (b.paletteMode) {
    h.biClrUsed = h.biClrImportant = 256;
    auto* indices = reinterpret_cast<std::uint16_t*>(b.header.data() + 40);
    for (int i = 0; i < 256; ++i) indices[i] = static_cast<std::uint16_t>(i);
  }
  std::memcpy(b.header.data(), &h, sizeof h);
  return 1;
}

Status ImageInitDCs(ImageBlock& b) {
  if (b.windowDC) return 0;  // made once; ImageReleaseDCs gives them back
  HWND window = nullptr;
  if (CanvasGetCurrent(window) != 1 || !window) return 0;
  b.window = window;
  if (CheckedGetDC(window, b.windowDC) != 1 || !b.windowDC) return 0;
  b.maskDC = win32::CreateCompatibleDC(b.windowDC);
  SelectDisplayPalette(b.windowDC, b.windowPalette);
  b.imageDC = win32::CreateCompatibleDC(b.windowDC);
  if (!b.imageDC) return 0;
  if (CheckedCreateCompatibleBitmap(b.width, b.height, b.windowDC, b.imageBitmap) != 1 || !b.imageBitmap) return 0;
  b.imagePrevious = win32::SelectObject(b.imageDC, b.imageBitmap);
  SelectDisplayPalette(b.imageDC, b.imagePalette);
  HBITMAP backing = nullptr;
  if (CanvasGetBitmap(window, backing) == 1 && backing) {
    b.backing = 1;
    b.backingBitmap = backing;
    b.backingDC = win32::CreateCompatibleDC(b.windowDC);
    if (b.backingDC) {
      SelectDisplayPalette(b.backingDC, b.backingPalette);
      b.backingPrevious = win32::SelectObject(b.backingDC, backing);
    } else {
      b.backing = 0;
    }
  }
  return 1;
}

Status ImageCreate(std::int16_t width, std::int16_t height, ImageBlock*& out) {
  out = nullptr;
  ImageBlock* made = nullptr;
  if (ImageCreateBlock(width, height, made) != 1) return 0;
  // On every failure below the block gives back what it got so far.
  OwnedBlock b(made);
  if (ImageInitBitmapHeader(*b) != 1 || ImageInitDCs(*b) != 1) return 0;
  b->maskBits.assign(static_cast<std::size_t>(width + 16 - width % 16) * static_cast<std::size_t>(height), 0);
  if (KeyedListAdd(kImageBlockList, 0, b.get()) != 1) return 0;
  out = b.release();
  return 1;
}

void ImageSetPixels(ImageBlock* block, const void* pixels) {
  if (block) block->pixels = static_cast<const unsigned char*>(pixels);
}

Status ImageDrawRows(ImageBlock& b, const RECT& rect, int transparent) {
  if (!b.imageDC) return 0;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (h <= 0 || w <= 0) return 1;
  const int lines = h < b.height ? h : b.height;
  if (!b.pixels || !win32::SetDIBits(b.windowDC, b.imageBitmap, 0, static_cast<UINT>(lines), b.pixels, info_of(b),
                                     win32::DIB_PAL_COLORS)) {
    ReportWin32Error(kUnit, __LINE__ - 2, "SetDIBits", static_cast<int>(win32::GetLastError()));
    return 0;
  }
  draw_band(b, b.windowDC, rect.left, rect.top, w, lines, transparent);
  if (b.backing == 1 && b.backingDC) {
    int dx = 0, dy = 0;
    PanningOffset(b.window, dx, dy);
    draw_band(b, b.backingDC, rect.left + dx, rect.top + dy, w, lines, transparent);
  }
  return 1;
}

Status ImagePutRows(ImageBlock* block, const RECT& rect, int transparent) {
  return block ? ImageDrawRows(*block, rect, transparent) : 0;
}

Status ImagePutRepeatedRows(ImageBlock* b, const RECT& rect, std::span<const std::int32_t> rows) {
  if (!b || !b->imageDC) return 0;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (h <= 0 || w <= 0) return 1;
  const int lines = h < b->height ? h : b->height;
  if (rows.size() < static_cast<std::size_t>(lines) || rows[0] != 0) return 0;
  for (int i = 1; i < lines; ++i) {
    const std::int32_t step = rows[static_cast<std::size_t>(i)] - rows[static_cast<std::size_t>(i) - 1];
    if (step != 0 && step != 1) return 0;
  }
  const int distinct = rows[static_cast<std::size_t>(lines) - 1] + 1;
  if (!b->pixels || !win32::SetDIBits(b->windowDC, b->imageBitmap, 0, static_cast<UINT>(distinct), b->pixels,
                                      info_of(*b), win32::DIB_PAL_COLORS)) {
    ReportWin32Error(kUnit, __LINE__ - 2, "SetDIBits", static_cast<int>(win32::GetLastError()));
    return 0;
  }
  int dx = 0, dy = 0;
  const bool backing = b->backing == 1 && b->backingDC;
  if (backing) PanningOffset(b->window, dx, dy);
  // Rectangle rows i0 .. i1 - 1 showing successive buffer rows go in one copy.
  for (int i0 = 0; i0 < lines;) {
    const std::int32_t first = rows[static_cast<std::size_t>(i0)];
    int i1 = i0 + 1;
    while (i1 < lines && rows[static_cast<std::size_t>(i1)] == first + (i1 - i0)) ++i1;
    win32::BitBlt(b->windowDC, rect.left, rect.top + i0, w, i1 - i0, b->imageDC, 0, first, win32::SRCCOPY);
    if (backing)
      win32::BitBlt(b->backingDC, rect.left + dx, rect.top + i0 + dy, w, i1 - i0, b->imageDC, 0, first, win32::SRCCOPY);
    i0 = i1;
  }
  return 1;
}

namespace {
// One bit a pixel, 1 where the pixel holds a value other than 0, packed from
// the high bit of each byte; a mask row is whole 16-bit words, a pixel row
// whole 32-bit words of `bytes` bytes a pixel.
Status build_mask(std::span<const unsigned char> pixels, int width, int rows, std::span<unsigned char> mask,
                  int bytes) {
  if (width <= 0 || rows <= 0) return 1;
  const std::size_t pixel_row = static_cast<std::size_t>((8 * bytes * width + 31) / 32 * 4);
  const std::size_t mask_row = static_cast<std::size_t>((width + 15) / 16 * 2);
  const auto n = static_cast<std::size_t>(rows);
  if (pixels.size() < pixel_row * n || mask.size() < mask_row * n) return 0;
  for (std::size_t r = 0; r < n; ++r) {
    const unsigned char* src = pixels.data() + r * pixel_row;
    unsigned char* dst = mask.data() + r * mask_row;
    std::memset(dst, 0, mask_row);
    for (int x = 0; x < width; ++x) {
      bool on = false;
      for (int k = 0; k < bytes; ++k) on = on || src[x * bytes + k] != 0;
      if (on) dst[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  return 1;
}
}  // namespace

Status ImageMask8(std::span<const unsigned char> pixels, int width, int rows, std::span<unsigned char> mask) {
  return build_mask(pixels, width, rows, mask, 1);
}

Status ImageMask24(std::span<const unsigned char> pixels, int width, int rows, std::span<unsigned char> mask) {
  return build_mask(pixels, width, rows, mask, 3);
}

Status ImageBuildMask(ImageBlock& b, const RECT& rect, int mask_mode, COLORREF colour) {
  b.maskMode = mask_mode;
  b.stencil = b.depth == 8 ? (0x01000000u | (colour & 0xFFFF)) : colour;
  int rows = rect.bottom - rect.top;
  if (rows > b.height) rows = b.height;
  if (rows < 0) rows = 0;
  if (b.pixels && (b.depth == 8 || b.depth == 24)) {
    // the caller's buffer holds the block's rows
    const std::span<const unsigned char> pixels(
        b.pixels, static_cast<std::size_t>(ImageRowBytes(b)) * static_cast<std::size_t>(rows));
    if (b.depth == 8) ImageMask8(pixels, b.width, rows, b.maskBits);
    else ImageMask24(pixels, b.width, rows, b.maskBits);
  }
  if (b.maskBitmap) win32::DeleteObject(b.maskBitmap);
  b.maskBitmap = nullptr;
  if (rows <= 0) return 0;
  CheckedCreateMonoBitmap(b.width, rows, b.maskBits.data(), b.maskBitmap);
  return b.maskBitmap ? 1 : 0;
}

Status ImagePutRowsTransparent(ImageBlock* block, const RECT& rect, int mask_mode, COLORREF colour) {
  return block ? ImageBuildMask(*block, rect, mask_mode, colour) : 0;
}

Status ImageRelease(ImageBlock* b) {
  if (!b) return 0;
  unlink_block(b);
  const OwnedBlock owned(b);  // gives back its contexts and bitmaps
  return 1;
}

Status ImageDestroy(ImageBlock* block) { return ImageRelease(block); }

Status WindowBlitBitmap(HWND window, HBITMAP bitmap, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t height, std::int16_t sx, std::int16_t sy, win32::DWORD rop, int backing,
                        HBITMAP backing_bitmap) {
  const WindowDC dc(window);
  if (!dc.get()) return 1;
  const MemoryDC source(dc.get(), bitmap, false);
  if (!source.get()) return 1;
  win32::BitBlt(dc.get(), x, y, width, height, source.get(), sx, sy, rop);
  if (backing == 1) {
    int dx = 0, dy = 0;
    PanningOffset(window, dx, dy);
    if (const MemoryDC mem(dc.get(), backing_bitmap, true); mem.get())
      win32::BitBlt(mem.get(), x + dx, y + dy, width, height, source.get(), sx, sy, rop);
  }
  return 1;
}

}  // namespace wsys
