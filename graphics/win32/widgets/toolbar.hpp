// The toolbar of a dialog: a strip of fixed height across the top of the
// client area, in the window class "Toolbar", at most one per dialog. It
// draws its background and a dark line along its bottom edge only.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kToolbarMarker = 98;

struct ToolbarRecord {
  std::int32_t dialogId = 0;
  std::int16_t controlId = 0;
  std::int16_t height = 0;
  HWND parent = nullptr;
  HWND window = nullptr;
  std::int16_t marker = kToolbarMarker;
};

Status ToolbarCreate(std::int32_t dialog, std::int16_t control, std::int16_t height);
Status ToolbarPlace(std::int32_t dialog);
// With the flag set, 1 when the dialog has a toolbar; with it clear, 0.
Status ToolbarQuery(std::int32_t dialog, std::int32_t flag);
Status ToolbarControlId(std::int32_t dialog, std::int16_t& id);
Status ToolbarWindow(std::int32_t dialog, HWND& window);
Status ToolbarDestroy(std::int32_t dialog);
Status ToolbarFind(std::int32_t dialog, ToolbarRecord*& record);
Status ToolbarRegister();
LRESULT ToolbarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace wsys
