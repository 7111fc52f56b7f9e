// Checked calls on drawing contexts. Most of them return 1 even after a
// reported failure and leave the failed result in their out argument.
#include "xlib/error.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/drawutil";
int last_error() { return static_cast<int>(win32::GetLastError()); }
constexpr COLORREF kInvalidColour = 0xFFFFFFFFu;

Status set_rop(HDC dc, int mode, std::int16_t* old_mode, int line) {
  const int old = win32::SetROP2(dc, mode);
  if (old == 0) ReportWin32Error(kUnit, line, "SetROP2", last_error());
  if (old_mode) *old_mode = static_cast<std::int16_t>(old);
  return 1;
}

Status select_stock(HDC dc, int stock, HGDIOBJ& old, int line) {
  HGDIOBJ object = win32::GetStockObject(stock);
  if (!object) {
    ReportWin32Error(kUnit, line, "GetStockObject", last_error());
    old = nullptr;
    return 1;
  }
  old = win32::SelectObject(dc, object);
  if (!old) ReportWin32Error(kUnit, line + 1, "SelectObject", last_error());
  return 1;
}

Status select(HDC dc, HGDIOBJ object, HGDIOBJ* old, int line) {
  if (!object) return 0;
  HGDIOBJ previous = win32::SelectObject(dc, object);
  if (!previous) ReportWin32Error(kUnit, line, "SelectObject", last_error());
  if (old) *old = previous;
  return 1;
}

Status set_text_colour(HDC dc, COLORREF colour, COLORREF* old, int line) {
  const COLORREF previous = win32::SetTextColor(dc, colour);
  if (previous == kInvalidColour) ReportWin32Error(kUnit, line, "SetTextColor", last_error());
  if (old) *old = previous;
  return 1;
}

Status set_bk_colour(HDC dc, COLORREF colour, COLORREF* old, int line) {
  const COLORREF previous = win32::SetBkColor(dc, colour);
  if (previous == kInvalidColour) ReportWin32Error(kUnit, line, "SetBkColor", last_error());
  if (old) *old = previous;
  return 1;
}
}  // namespace

Status CheckedGetDC(HWND window, HDC& dc) {
  dc = win32::GetDC(window);
  if (!dc) ReportWin32Error(kUnit, __LINE__ - 1, "GetDC", last_error());
  return 1;
}

Status CheckedReleaseDC(HWND window, HDC dc) {
  const int r = win32::ReleaseDC(window, dc);
  if ((r & 0xFFFF) == 0) ReportWin32Error(kUnit, __LINE__ - 1, "ReleaseDC", last_error());
  return 1;
}

Status SetRopNot(HDC dc, std::int16_t& old_mode) { return set_rop(dc, win32::R2_NOT, &old_mode, __LINE__); }
Status SetRopXor(HDC dc, std::int16_t& old_mode) { return set_rop(dc, win32::R2_XORPEN, &old_mode, __LINE__); }
Status CheckedSetRop(HDC dc, std::int16_t mode) { return set_rop(dc, mode, nullptr, __LINE__); }

Status SelectNullBrush(HDC dc, HGDIOBJ& old_brush) { return select_stock(dc, win32::NULL_BRUSH, old_brush, __LINE__); }
Status SelectNullPen(HDC dc, HGDIOBJ& old_pen) { return select_stock(dc, win32::NULL_PEN, old_pen, __LINE__); }

Status CheckedSelectBrush(HDC dc, HBRUSH brush, HGDIOBJ& old_brush) { return select(dc, brush, &old_brush, __LINE__); }
Status CheckedRestoreBrush(HDC dc, HGDIOBJ brush) { return select(dc, brush, nullptr, __LINE__); }
Status CheckedSelectPen(HDC dc, HPEN pen, HGDIOBJ& old_pen) { return select(dc, pen, &old_pen, __LINE__); }
Status CheckedRestorePen(HDC dc, HGDIOBJ pen) { return select(dc, pen, nullptr, __LINE__); }
Status CheckedSelectObject(HDC dc, HGDIOBJ object) { return select(dc, object, nullptr, __LINE__); }

Status CheckedCreateCompatibleDC(HDC dc, HDC& new_dc) {
  new_dc = win32::CreateCompatibleDC(dc);
  if (!new_dc) ReportWin32Error(kUnit, __LINE__ - 1, "CreateCompatibleDC", last_error());
  return 1;
}

int CheckedDeleteDC(HDC dc) {
  const int r = win32::DeleteDC(dc);
  if (r != 1) ReportWin32Error(kUnit, __LINE__ - 1, "DeleteDC", last_error());
  return r;
}

Status CheckedSetTextColor(HDC dc, COLORREF colour, COLORREF& old_colour) {
  return set_text_colour(dc, colour, &old_colour, __LINE__);
}
Status CheckedRestoreTextColor(HDC dc, COLORREF colour) { return set_text_colour(dc, colour, nullptr, __LINE__); }
Status CheckedSetBkColor(HDC dc, COLORREF colour, COLORREF& old_colour) {
  return set_bk_colour(dc, colour, &old_colour, __LINE__);
}
Status CheckedRestoreBkColor(HDC dc, COLORREF colour) { return set_bk_colour(dc, colour, nullptr, __LINE__); }

}  // namespace wsys
