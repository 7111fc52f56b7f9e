// Dialog windows: the registry of the windows that carry the controls of the
// macro language's menus and forms, each known by the caller's dialog id.
// Rectangles are kept in dialog units (quarters of the average character
// width across, eighths of the character height down).
//
// Statuses: 1 success, 0 failure, 999 out of memory, the marker of a record
// that fails its check.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {
using win32::HFONT;

constexpr std::int16_t kDialogRecordMarker = 85;
constexpr std::int16_t kDialogStateMarker = 86;
constexpr int kMenuItemStates = 100;
constexpr std::int16_t kAlwaysOnTopCommand = 9999;

struct DialogWindowState {
  std::uint32_t style = 0;
  std::int16_t baseX = 0, baseY = 0;
  RECT rect{};
  HWND parent = nullptr;
  HMENU menu = nullptr;
  std::int32_t enabled = 1;
  std::int32_t itemStates[kMenuItemStates];
  HWND focus = nullptr;
  std::int16_t marker = kDialogStateMarker;
  DialogWindowState() {
    for (auto& s : itemStates) s = 1;
  }
};

struct DialogRecord {
  std::int32_t id = 0;
  HWND window = nullptr;
  HFONT font = nullptr;
  DialogWindowState* state = nullptr;
  std::int16_t controlList = 0;
  std::int16_t marker = kDialogRecordMarker;
};

Status DlgRegisterClass();
Status DlgCreate(std::int32_t id, const char* title, const char* face, std::int32_t point_size, std::uint32_t style,
                 const RECT& rect);
Status DlgSetPlacementFlag(std::int32_t flag);
Status DlgSetFont(std::int32_t id, const char* face, std::int32_t point_size);
Status DlgSetRect(std::int32_t id, const RECT& rect);
Status DlgGetRect(std::int32_t id, RECT& rect);
Status DlgGetFontUnits(std::int32_t id, HFONT& font, std::int16_t& base_x, std::int16_t& base_y);
Status DlgGetHwnd(std::int32_t id, HWND& window);
Status DlgGetWindowAndList(std::int32_t id, HWND& window, std::int16_t& control_list);
Status DlgIdOfWindow(HWND window, std::int32_t& id);
Status DlgControlListOfWindow(HWND window, std::int16_t& control_list);
// Tidies the form's registered fields and sizes the window to them.
Status DlgFitToContents(std::int32_t id);
// Mode 0: a menu bar from the menu definition (or, for the new format, from
// the menu store `flag` names); mode 1: the definition as a column of
// buttons that open their popups, the dialog sized to them.
Status DlgAttachMenu(std::int32_t id, std::int32_t mode);
Status DlgAttachNewMenu(std::int32_t id, std::int32_t mode, std::int32_t flag);
Status DlgScreenSizeInUnits(std::int32_t id, std::int16_t& width, std::int16_t& height);
Status DlgWindowRectInUnits(std::int32_t id, std::int16_t canvas_id, RECT& rect);
Status DlgPixelsToUnits(std::int32_t id, POINT& point);
Status DlgGetFocusControl(std::int32_t id, std::int16_t& control);
Status DlgSetFocusControl(std::int32_t id, std::int16_t control);
Status DlgEnable(std::int32_t id, std::int32_t flag);
Status DlgEnableAll(std::int32_t flag);
Status DialogFind(std::int32_t id, DialogRecord*& record);
Status DialogFindByWindow(HWND window, DialogRecord*& record);
Status DialogRecordDestroy(DialogRecord* record);
LRESULT DlgWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// What a dialog's WM_COMMAND with notification 0 or 1 ends the loop with.
Status DlgTranslateCommand(std::int32_t id, WPARAM wparam);

// Forgets the module's flag (for tests; records belong to keyed list 1).
void DialogResetForTest();
}  // namespace wsys
