// Image blocks: raster bands of a caller's pixel buffer, laid out as a
// device-independent bitmap in the display's depth, drawn on the current
// canvas and its backing bitmap, opaque or through a one-bit mask.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kImageBlockMarker = 106;

struct ImageBlock {
  HWND window = nullptr;
  HDC windowDC = nullptr;
  win32::HPALETTE windowPalette = nullptr;
  HDC imageDC = nullptr;
  win32::HBITMAP imageBitmap = nullptr;
  HGDIOBJ imagePrevious = nullptr;
  int paletteMode = 0;
  win32::HPALETTE imagePalette = nullptr;
  std::vector<unsigned char> header;  // BITMAPINFOHEADER and, in palette mode, 256 indices
  const unsigned char* pixels = nullptr;
  std::int16_t depth = 0;
  std::int32_t width = 0, height = 0;
  int backing = 0;
  HDC backingDC = nullptr;
  win32::HPALETTE backingPalette = nullptr;
  win32::HBITMAP backingBitmap = nullptr;
  HGDIOBJ backingPrevious = nullptr;
  COLORREF stencil = 0;
  std::vector<unsigned char> maskBits;
  win32::HBITMAP maskBitmap = nullptr;
  HDC maskDC = nullptr;
  int maskMode = 0;
  std::int16_t tag = kImageBlockMarker;
};

Status ImageCreate(std::int16_t width, std::int16_t height, ImageBlock*& block);
void ImageSetPixels(ImageBlock* block, const void* pixels);
Status ImagePutRows(ImageBlock* block, const RECT& rect, int transparent);
// Opaque rows whose pixel buffer holds each distinct row once: rectangle
// row i shows buffer row rows[i] (rows[0] is 0, each next one the same or
// one more). Each buffer row is converted once and copied to every
// rectangle row showing it, on the window and the backing bitmap; 0 (nothing
// drawn) for fewer entries than rectangle rows or entries not so.
Status ImagePutRepeatedRows(ImageBlock* block, const RECT& rect, std::span<const std::int32_t> rows);
Status ImagePutRowsTransparent(ImageBlock* block, const RECT& rect, int mask_mode, COLORREF colour);
Status ImageDestroy(ImageBlock* block);
// Bytes of one row of the caller's pixel buffer and of one mask row.
int ImageRowBytes(const ImageBlock& block);
int ImageMaskRowBytes(const ImageBlock& block);

}  // namespace wsys
