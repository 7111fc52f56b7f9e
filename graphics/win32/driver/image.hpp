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

// The steps the operations above are made of.
// A block of that size for the display's depth and palette mode, without
// header, contexts or mask (keyed list 18 made when missing); 999 when the
// memory cannot be had. Freed by ImageRelease.
Status ImageCreateBlock(std::int16_t width, std::int16_t height, ImageBlock*& block);
// The device-independent bitmap header (and in palette mode the 256 palette
// indices) of the block's size and depth.
Status ImageInitBitmapHeader(ImageBlock& block);
// The current canvas window's context, the image, mask and (when the canvas
// keeps one) backing contexts, and the image bitmap.
Status ImageInitDCs(ImageBlock& block);
// One band of ImagePutRows into the window and the backing bitmap.
Status ImageDrawRows(ImageBlock& block, const RECT& rect, int transparent);
// The mask of the band now in the pixel buffer, the mask mode and the
// stencil colour of ImagePutRowsTransparent.
Status ImageBuildMask(ImageBlock& block, const RECT& rect, int mask_mode, COLORREF colour);
// The mask bits of `rows` rows of 8-bit or 24-bit pixels: 1 for a pixel other
// than 0, from the high bit of each byte, each mask row padded with 0 bits to
// a whole 16-bit word, each pixel row read to its whole 32-bit word; 0 (nothing
// written) when either buffer is too short.
Status ImageMask8(std::span<const unsigned char> pixels, int width, int rows, std::span<unsigned char> mask);
Status ImageMask24(std::span<const unsigned char> pixels, int width, int rows, std::span<unsigned char> mask);
// Unlinks the block from keyed list 18, gives back what it holds and frees it.
Status ImageRelease(ImageBlock* block);
// Puts back the contexts' selections and palettes and deletes the contexts
// and bitmaps the block made; the window's context is released.
void ImageReleaseDCs(ImageBlock& block);
// Bytes of one row of the caller's pixel buffer and of one mask row.
int ImageRowBytes(const ImageBlock& block);
int ImageMaskRowBytes(const ImageBlock& block);

}  // namespace wsys
