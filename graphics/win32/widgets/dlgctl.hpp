// Dialog controls: children of a dialog window made from one table of
// control classes, placed in dialog units and subclassed by one procedure
// that turns keys and clicks into picks and moves the focus with the arrow
// keys inside groups. Also the button grid of matrix menus.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {
using win32::HFONT;

constexpr std::int16_t kControlRecordMarker = 87;
constexpr std::int16_t kControlLayoutMarker = 88;
constexpr std::int16_t kGridEntryMarker = 104;

enum ControlClass : std::int32_t {
  kPushButton = 0,
  kDefPushButton = 1,
  kCheckBox = 2,
  kRadioButton = 3,
  kGroupBox = 4,
  kOwnerDrawButton = 5,
  kTextControl = 6,
  kEditControl = 7,
  kListBoxControl = 8,
  kVScrollBar = 9,
  kHScrollBar = 10,
  kBitmapScroll = 11,
  kScrollCanvas = 12,
};
constexpr int kControlClassCount = 13;

struct ControlClassInfo {
  const char* name;  // null where the class has none
  const char* windowClass;
  std::uint32_t style;
  std::int16_t width, height;
};
const ControlClassInfo& ControlClassAt(int index);

struct ControlLayout {
  std::int32_t classIndex = 0;
  std::uint32_t style = 0;
  RECT rect{};
  std::int16_t marker = kControlLayoutMarker;
};

struct ControlRecord {
  std::int16_t id = 0;
  HWND window = nullptr;
  std::int32_t dialogId = 0;
  HWND dialog = nullptr;
  ControlLayout* layout = nullptr;
  std::int16_t controlList = 0;
  WNDPROC previous = nullptr;
  std::int32_t enabled = 1;
  std::int16_t marker = kControlRecordMarker;
};

Status DlgCreateControl(std::int32_t class_index, std::int32_t dialog_id, std::int16_t id, const char* text,
                        std::uint32_t style, const RECT& rect);
Status DlgControlHwnd(std::int32_t dialog_id, std::int16_t id, HWND& window);
Status DlgControlIdOfWindow(std::int32_t dialog_id, HWND window, std::int16_t& id);
std::int32_t DlgControlKind(std::int32_t dialog_id, std::int16_t id);
Status DlgControlEnabledFlag(std::int32_t dialog_id, std::int16_t id, std::int32_t& flag);
Status DlgEnableControl(std::int32_t dialog_id, std::int16_t id, std::int32_t flag);
Status DlgEnableControls(std::int32_t dialog_id, std::int32_t flag);
Status DlgControlsExtent(std::int16_t control_list, RECT& rect);
Status DlgSetControlsFont(std::int16_t control_list, HFONT font, std::int16_t base_x, std::int16_t base_y);
Status DlgDestroyControls(std::int16_t control_list);
Status ControlRecordDestroy(std::int16_t control_list, std::int16_t id);
Status ControlFind(std::int16_t control_list, std::int16_t id, ControlRecord*& record);
Status ControlFindByWindow(std::int16_t control_list, HWND window, ControlRecord*& record);
LRESULT ControlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

void SendFontToWindow(HWND window, HFONT font);
void DeleteFontHandle(HFONT font);
RECT PixelsToDlgUnits(std::int16_t base_x, std::int16_t base_y, const RECT& pixels);
RECT DlgUnitsToPixels(std::int16_t base_x, std::int16_t base_y, const RECT& units);

Status ButtonGridAddItem(const char* label);
Status ButtonGridMeasure(std::int16_t& longest, std::int16_t& total);
// The grid's cells come from the grid-rectangle callback of the bridge.
Status ButtonGridCreate(std::int32_t dialog_id, std::int32_t orientation, const char* title);
Status ButtonGridClear();

// Forgets the window last pressed (for tests).
void DialogControlsResetForTest();
}  // namespace wsys
