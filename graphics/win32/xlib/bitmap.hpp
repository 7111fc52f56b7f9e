// Bitmaps, icons and picture files: .bmp files, X bitmap and Sun icon text
// files, copies between bitmaps and device contexts, button faces.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

using win32::HBITMAP;
using win32::HICON;

Status LoadBmpFile(HDC dc, const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height);
// An X bitmap file, or a Sun icon file when the first line does not start
// with "#".
Status LoadBitmapTextFile(const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height);
Status LoadSunIconFile(const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height);

Status DrawBitmapAt(HDC dc, HBITMAP bitmap, const RECT& rect);
Status DrawBitmapPart(HDC dc, HBITMAP bitmap, const RECT& rect, POINT source);
Status CopyDCToBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
Status CopyBitmapPart(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect);
Status CopyBitmapInto(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect);
int StretchBitmapCopy(HDC dc, int source_width, int source_height, const RECT& rect, HBITMAP source, HBITMAP& copy);
Status DrawBitmapDisabled(HDC dc, HBITMAP bitmap, const RECT& rect);
Status DrawButtonFace(HDC dc, const RECT& rect, int pressed);
int FillRectColor(HDC dc, const RECT& rect, COLORREF colour);
int DrawFocusFrame(HDC dc, const RECT& rect);
// height first
Status GetBitmapSize(HBITMAP bitmap, std::int16_t& height, std::int16_t& width);
Status CheckedCreateMonoBitmap(int width, int height, const void* bits, HBITMAP& bitmap);
Status CheckedCreateCompatibleBitmap(int width, int height, HDC dc, HBITMAP& bitmap);
Status ExtractWindowIcon(HWND window, const char* file, HICON& icon);
Status DrawIconAt(HWND window, HICON icon, POINT point);

// The bit order of a byte reversed.
std::uint8_t ReverseBits(std::uint8_t byte);

}  // namespace wsys
