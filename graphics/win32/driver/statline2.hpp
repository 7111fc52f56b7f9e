// The drawing status line: a one-line strip along the bottom of a canvas
// window's client area, painted as a sunken face-coloured band with its text
// in a bold font. One strip per parent, kept in keyed list 14.
//
// Statuses: 1 success, 0 failure, 999 no memory for the record, 102 the
// record found carries the wrong tag.
#pragma once
#include <cstdint>
#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kDrawingStatusLineTag = 102;

struct DrawingStatusLineRecord {
  std::int16_t id = 0;
  HWND parent = nullptr;
  HWND window = nullptr;
  win32::HFONT font = nullptr;
  std::int16_t charWidth = 0;
  std::int16_t textHeight = 0;
  std::int16_t tag = kDrawingStatusLineTag;
};

Status DrawingStatusLineCreate(HWND parent, std::int16_t id, const char* face, int point_size, const char* text);
Status DrawingStatusLineSetFont(HWND parent, const char* face, int point_size);
Status DrawingStatusLinePlace(HWND parent);
Status DrawingStatusLineSetText(HWND parent, const char* text);
Status DrawingStatusLineHeight(HWND parent, std::int16_t& height);
Status DrawingStatusLineClose(HWND parent);
Status DrawingStatusLineRegister();
LRESULT DrawingStatusLineWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

Status DrawingStatusLineAdd(HWND parent, std::int16_t id);
Status DrawingStatusLineFind(HWND parent, DrawingStatusLineRecord*& record);
Status DrawingStatusLineFindByWindow(HWND window, DrawingStatusLineRecord*& record);
// 1 when the parent has no strip.
int DrawingStatusLineAbsent(HWND parent);
Status DrawingStatusLineRemove(HWND parent);
Status DrawingStatusLineDestroy(HWND parent);
win32::HFONT DrawingStatusLineFont(HWND window);
Status DrawingStatusLinePaint(HWND window);

}  // namespace wsys
