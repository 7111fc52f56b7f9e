// The message dialog (a scrolling list of output lines with Continue, Pause
// and Quit, which stops once at its 36th line) and the popup list (a list of
// entries to pick one from with OK or a double click, or to leave with
// Cancel). Both are modeless dialogs of the shared resources that stay on
// top and report through the widget message loop; one at a time.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kPopupEntryMarker = 96;

struct PopupEntry {
  char* text = nullptr;
  std::int16_t marker = kPopupEntryMarker;
};

Status MessageDialogOpen();
// 1, or -2 when the user quit or the dialog is not open.
std::int32_t MessageDialogAddLine(const char* text);
// 1, -2 for Quit, 0 when the dialog is not open.
std::int32_t MessageDialogWait();
win32::INT_PTR MessageDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
HWND MessageDialogWindow();

// 999 when out of memory.
Status PopupListAddItem(const char* text);
// A position of (0, 0) centres the list; a null title keeps "Popup".
Status PopupListOpen(std::int32_t window_id, const char* title, std::int32_t x, std::int32_t y);
// Dismisses an open popup list as Cancel does.
Status PopupListRun();
win32::INT_PTR PopupListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
HWND PopupListWindow();
// Selects entry INDEX (from 0) of the open popup list, so that OK and Enter
// answer it; 0 when no list is open.
Status PopupListSelect(std::int32_t index);

// Forgets both dialogs (for tests).
void MessageDialogsResetForTest();

}  // namespace wsys
