// Shapes drawn with the graphics interface directly: the filled polygons,
// rectangle outlines, dots and the inverting rectangle of the drawing
// operations (window and backing bitmap), and the shapes of the rubber
// bands (window only, exclusive or in the cross-hair colour). A band's move
// routine draws its last-drawn points again, which takes them off the
// screen, draws the new shape and keeps its points; its erase routine draws
// the last-drawn points again and sets them to zero.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

using win32::HBITMAP;

// ---- shapes of the drawing operations ----
Status PolygonFill(HWND window, const POINT* points, int count, HPEN pen, HBRUSH brush, int xor_flag, int backing,
                   HBITMAP bitmap, int tile, COLORREF tile_text, COLORREF tile_back);
// 0 when no drawing batch holds contexts to draw into.
Status PolygonFillBatch(const POINT* points, int count, int tile, COLORREF tile_text, COLORREF tile_back);
// Paints only the set pixels of the brush's pattern (the whole polygon
// without a pattern) in `colour`; 0 when the mask cannot be made.
Status PolygonFillMasked(HWND window, const POINT* points, int count, HPEN pen, HBRUSH brush, int xor_flag, int backing,
                         HBITMAP bitmap, COLORREF colour);
Status RectangleOutline(HWND window, const RECT& rect, HPEN pen, int xor_flag, int backing, HBITMAP bitmap);
Status XorRectangle(HWND window, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                    int backing, HBITMAP bitmap);
Status DotDraw(HWND window, const RECT& square, POINT point, std::int16_t size, COLORREF colour, HPEN pen, int xor_flag,
               int backing, HBITMAP bitmap);

// ---- shapes of the rubber bands ----
Status PolygonBandMove(HWND window, std::int16_t x, std::int16_t y, POINT first, POINT current, POINT last[3]);
Status PolygonBandDraw(HWND window, const POINT old_points[3], const POINT new_points[3]);
Status PolygonBandErase(HWND window, POINT last[3]);
Status BoxBandMove(HWND window, std::int16_t x, std::int16_t y, POINT anchor, POINT last[4]);
Status RatioBoxBandMove(HWND window, std::int16_t x, std::int16_t y, double ratio, POINT anchor, POINT last[4]);
Status BoxBandDraw(HWND window, const POINT old_corners[4], const POINT new_corners[4]);
Status BoxBandErase(HWND window, POINT last[4]);
Status CircleBandMove(HWND window, std::int16_t x, std::int16_t y, POINT centre, RECT& last);
Status FixedCircleBandMove(HWND window, std::int16_t x, std::int16_t y, std::int16_t radius, RECT& last);
Status CircleBandDraw(HWND window, const RECT& old_rect, const RECT& new_rect);
Status CircleBandErase(HWND window, RECT& last);
Status ParallelBandMove(HWND window, std::int16_t x, std::int16_t y, POINT first, POINT second, POINT last[5]);
Status ParallelBandDraw(HWND window, const POINT old_points[5], const POINT new_points[5]);
Status ParallelBandErase(HWND window, POINT last[5]);
Status CrosshairBandMove(HWND window, std::int16_t x, std::int16_t y, POINT vertical[2], POINT horizontal[2]);
Status CrosshairBandDraw(HWND window, const POINT old_lines[4], const POINT new_lines[4]);
Status CrosshairBandErase(HWND window, POINT vertical[2], POINT horizontal[2]);

// A bitmap rectangle copied into a window and, with backing store, into its
// backing bitmap (shifted by the panning offset).
Status WindowBlitBitmap(HWND window, HBITMAP bitmap, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t height, std::int16_t sx, std::int16_t sy, win32::DWORD rop, int backing,
                        HBITMAP backing_bitmap);

}  // namespace wsys
