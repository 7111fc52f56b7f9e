// The polyline buffer, the drawing of polylines into window and backing
// bitmap, the inverting two-point line and the raster modes of rubber bands.
#pragma once
#include <cstdint>
#include <vector>

#include "xlib/error.hpp"

namespace wsys {

using win32::HBITMAP;

// The bounding rectangle of the polyline points drawn since the last copy
// to the window.
RECT& DirtyRect();
void ResetDirtyRect();
void ExtendDirtyRect(int x, int y);

Status PolylineDraw(HWND window, const POINT* points, int count, win32::HPEN pen, COLORREF colour, int xor_flag,
                    int backing, HBITMAP bitmap, int scroll, int id);
Status PolylineDrawNow(HWND window, const POINT* points, int count, win32::HPEN pen, int xor_flag, int backing,
                       HBITMAP bitmap, int scroll, int id);
Status PolylineDrawHeld(const POINT* points, int count);
Status LineBufferAdd(int count, const POINT* points);
Status LineBufferFlush();
Status LineBufferFlushOwn();
Status LineBufferDiscard();
Status LineBufferFree();
Status DrawPointList(HDC dc, const POINT* points, int count);
Status XorLineDraw(HWND window, int x0, int y0, int x1, int y1, int backing, HBITMAP bitmap);
Status SetRubberRop(HDC dc, std::int16_t& previous);

// Inspection for tests.
int LineBufferLineCount();
int LineBufferPointCount();
// The polylines held, each with its points.
std::vector<std::vector<POINT>> LineBufferLines();
long LineBufferFlushCount();
void LineResetForTest();

}  // namespace wsys
