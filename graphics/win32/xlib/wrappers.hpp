// Wrappers of the Windows calls on menus, dialogs, cursors, scroll bars,
// buttons, list boxes and window texts, the system metrics and the shell
// check. Checked ones report through ReportWin32Error.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

using win32::DLGPROC;
using win32::HCURSOR;
using win32::INT_PTR;

// window texts (unit graphics/win32/xlib/settext)
void CheckedSetDlgItemText(HWND dialog, std::int16_t item, const char* text);
Status CheckedSetWindowText(HWND window, const char* text);
LRESULT LimitEditText(HWND edit, std::int16_t count);

// menus (unit graphics/win32/xlib/menu)
int CheckMenuCommand(HWND window, std::int16_t command, int flag);
void EnableMenuCommand(HWND window, std::int16_t command, int flag);
void EnableMenuPosition(HWND window, int position, int flag);
void RenameMenuCommand(HWND window, std::int16_t command, const char* text);
void RenameMenuPosition(HWND window, int position, const char* text);
int IsMenuCommandChecked(HWND window, std::int16_t command);
Status CheckedSetMenu(HWND window, HMENU menu);
int CheckedDestroyMenu(HMENU menu);
Status CheckedDeleteMenu(HWND window, std::int16_t command);
int EnableCloseCommand(HWND window, int flag);

// dialogs (unit graphics/win32/xlib/dialog) and parents (graphics/win32/xlib/parent)
INT_PTR CheckedDialogBox(HWND owner, int template_id, DLGPROC procedure);
HWND CreateResourceDialog(HWND owner, int template_id, DLGPROC procedure);
int CloseDialog(HWND dialog, std::int16_t result);
Status CheckedDestroyWindow(HWND window);
int ShowOrHideWindow(HWND window, int flag);
HWND CheckedGetParent(HWND window);

// cursors (unit graphics/win32/xlib/cursor)
HCURSOR SetArrowCursor();
HCURSOR SetWaitCursor();
Status LoadResourceCursor(int cursor_id, HCURSOR& cursor);
Status SetCursorIfAny(HCURSOR cursor);
Status CheckedGetCursorPos(POINT& point);
Status CheckedSetCursorPos(std::int16_t x, std::int16_t y);

// scroll bars (unit graphics/win32/xlib/scrollbar)
Status CheckedSetScrollBarRange(HWND bar, int minimum, int maximum);
Status SetScrollBarPos(HWND bar, int position);
int EnableScrollBarArrows(HWND bar, int flag);
Status SetWindowScrollRange(HWND window, int vertical, std::int16_t minimum, std::int16_t maximum);
Status SetWindowScrollPos(HWND window, int vertical, std::int16_t position);

// buttons (graphics/win32/xlib/setbtn) and list boxes (graphics/win32/xlib/listbox)
void CheckedCheckDlgButton(HWND dialog, std::int16_t item, int state);
LRESULT SetButtonCheck(HWND button, int state);
int IsDlgButtonOn(HWND dialog, std::int16_t item);
LRESULT ListBoxClear(HWND dialog, std::int16_t item);
Status ListBoxSelectString(HWND dialog, std::int16_t item, const char* text);
LRESULT ListBoxGetSelection(HWND dialog, std::int16_t item);
LRESULT ListBoxSetSelection(HWND dialog, std::int16_t item, std::int16_t index);
LRESULT ListBoxSetExtent(HWND dialog, std::int16_t item, std::int16_t width);
int ListBoxGetCaretText(HWND dialog, std::int16_t item, char* buffer, std::int16_t length);
Status ListBoxAddString(HWND dialog, std::int16_t item, const char* text);

// system metrics and version
Status GetScreenSize(std::int16_t& width, std::int16_t& height);
Status GetDlgFrameSize(std::int16_t& width, std::int16_t& height);
Status GetFrameSize(std::int16_t& width, std::int16_t& height);
Status GetCaptionHeight(std::int16_t& height);
Status GetMenuBarHeight(std::int16_t& height);
int HasNewShell();

// The shared window resources, found by module name.
win32::HMODULE ResourceModule();

}  // namespace wsys
