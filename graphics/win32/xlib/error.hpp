// The one reporter of failing Windows calls, and the checked calls on
// windows, drawing contexts and messages. A checked call tests the Windows
// function's failure value and hands its unit, line, name and the last system
// error to ReportWin32Error; the box lets the user go on or end the program.
#pragma once
#include <cstdint>

#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "xlib/memory.hpp"

namespace wsys {

using win32::COLORREF;
using win32::FALSE;
using win32::HBRUSH;
using win32::HDC;
using win32::HGDIOBJ;
using win32::HMENU;
using win32::HPEN;
using win32::HWND;
using win32::LPARAM;
using win32::LRESULT;
using win32::POINT;
using win32::RECT;
using win32::TRUE;
using win32::UINT;
using win32::WNDPROC;
using win32::WPARAM;

// Shows "UNIT: Error CODE from CALL on line LINE:" with the system's text in
// the "Windows API Error" box; returns when the user chooses to go on. No
// ends the program through the fatal path of the base library.
int ReportWin32Error(const char* unit, int line, const char* call, std::int32_t code);

// ---- windows (unit graphics/win32/xlib/window) ----
// Registers, once, a global window class of the controls (double clicks,
// redrawn when sized, the arrow cursor); a failure is reported for UNIT and
// LINE. Answers 1.
Status RegisterControlClass(const char* name, win32::WNDPROC procedure, HBRUSH background, const char* unit, int line);
HWND CheckedCreateWindow(const char* class_name, const char* title, std::uint32_t style, const RECT& rect, HWND parent,
                         HMENU menu_or_id);
Status CheckedAdjustWindowRect(RECT& rect, std::uint32_t style);
Status CheckedMoveWindow(HWND window, const RECT& rect);
Status CheckedGetWindowRect(HWND window, RECT& rect);
Status CheckedGetClientRect(HWND window, RECT& rect);
Status CheckedScreenToClient(HWND window, POINT& point);
Status CheckedClientToScreen(HWND window, POINT& point);
int InvalidateWindow(HWND window);
int UpdateWindowNow(HWND window);

// ---- drawing contexts (unit graphics/win32/xlib/drawutil) ----
Status CheckedGetDC(HWND window, HDC& dc);
Status CheckedReleaseDC(HWND window, HDC dc);
Status SetRopNot(HDC dc, std::int16_t& old_mode);
Status SetRopXor(HDC dc, std::int16_t& old_mode);
Status CheckedSetRop(HDC dc, std::int16_t mode);
Status SelectNullBrush(HDC dc, HGDIOBJ& old_brush);
Status SelectNullPen(HDC dc, HGDIOBJ& old_pen);
Status CheckedSelectBrush(HDC dc, HBRUSH brush, HGDIOBJ& old_brush);
Status CheckedRestoreBrush(HDC dc, HGDIOBJ brush);
Status CheckedSelectPen(HDC dc, HPEN pen, HGDIOBJ& old_pen);
Status CheckedRestorePen(HDC dc, HGDIOBJ pen);
Status CheckedSelectObject(HDC dc, HGDIOBJ object);
Status CheckedCreateCompatibleDC(HDC dc, HDC& new_dc);
int CheckedDeleteDC(HDC dc);
Status CheckedSetTextColor(HDC dc, COLORREF colour, COLORREF& old_colour);
Status CheckedRestoreTextColor(HDC dc, COLORREF colour);
Status CheckedSetBkColor(HDC dc, COLORREF colour, COLORREF& old_colour);
Status CheckedRestoreBkColor(HDC dc, COLORREF colour);

// ---- other window calls ----
int CheckedPostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
WNDPROC CheckedSetWindowProc(HWND window, WNDPROC procedure);
int SetWindowEnabled(HWND window, int flag);
int EnableDlgItem(HWND dialog, std::int16_t item, int flag);
int GetWindowString(HWND window, char* buffer, std::int16_t maximum);
int GetDlgItemString(HWND dialog, std::int16_t item, char* buffer, std::int16_t maximum);
HWND FocusWindow(HWND window);
void FocusDlgItem(HWND dialog, std::int16_t item);
Status GetFocusHwnd(HWND& window);
Status GetActiveHwnd(HWND& window);

}  // namespace wsys
