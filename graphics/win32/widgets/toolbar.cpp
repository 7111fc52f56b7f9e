#include "widgets/toolbar.hpp"

#include <type_traits>
#include <new>

#include "widgets/createdlg.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/toolbar";
constexpr const char* kClass = "Toolbar";

void paint(HWND window) {
  win32::PAINTSTRUCT ps{};
  HDC dc = win32::BeginPaint(window, &ps);
  ToolbarRecord* r = nullptr;
  const bool known =
      ListFind(
          kToolbarList, kToolbarMarker, [window](const ToolbarRecord& t) { return t.window == window; }, r) == 1;
  if (known && dc) {
    RECT client{};
    win32::GetClientRect(window, &client);
    HBRUSH face = win32::CreateSolidBrush(win32::GetSysColor(win32::COLOR_BTNFACE));
    win32::FillRect(dc, &client, face);
    win32::DeleteObject(face);
    HPEN pen = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_WINDOWFRAME));
    HGDIOBJ old = win32::SelectObject(dc, pen);
    // the lower of the two lies just outside the client area
    for (int y : {client.bottom, client.bottom - 1}) {
      win32::MoveToEx(dc, client.left, y, nullptr);
      win32::LineTo(dc, client.right, y);
    }
    win32::SelectObject(dc, old);
    win32::EndPaint(window, &ps);
    win32::DeleteObject(pen);
    return;
  }
  win32::EndPaint(window, &ps);
}
}  // namespace

Status ToolbarFind(std::int32_t dialog, ToolbarRecord*& record) {
  return ListFind(
      kToolbarList, kToolbarMarker, [dialog](const ToolbarRecord& r) { return r.dialogId == dialog; }, record);
}

Status ToolbarRegister() {
  return RegisterControlClass(kClass, ToolbarWndProc,
                              reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(win32::COLOR_BTNFACE + 1)), kUnit,
                              __LINE__);
}

Status ToolbarCreate(std::int32_t dialog, std::int16_t control, std::int16_t height) {
  ToolbarRegister();
  ToolbarRecord* existing = nullptr;
  if (ToolbarFind(dialog, existing) == 1) return 0;
  HWND parent = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog, parent, list); st != 1) return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(ToolbarRecord)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<ToolbarRecord>, "a record in a memory block is never destroyed");
  auto* r = new (block) ToolbarRecord();
  r->dialogId = dialog;
  r->controlId = control;
  r->height = height;
  r->parent = parent;
  if (const Status st = ListAppend(kToolbarList, r); st != 1) {
    MemFree(r);
    return st;
  }
  r->window = CheckedCreateWindow(kClass, nullptr, win32::WS_CHILD | win32::WS_VISIBLE, RECT{0, 0, 0, height}, parent,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control)));
  if (!r->window) {
    ToolbarDestroy(dialog);
    return 0;
  }
  ToolbarPlace(dialog);
  return 1;
}

Status ToolbarPlace(std::int32_t dialog) {
  ToolbarRecord* r = nullptr;
  if (ToolbarFind(dialog, r) != 1) return 1;
  RECT client{};
  if (const Status st = CheckedGetClientRect(r->parent, client); st != 1) return st;
  return CheckedMoveWindow(r->window, RECT{0, 0, client.right, r->height});
}

Status ToolbarQuery(std::int32_t dialog, std::int32_t flag) {
  if (!flag) return 0;
  ToolbarRecord* r = nullptr;
  return ToolbarFind(dialog, r);
}

Status ToolbarControlId(std::int32_t dialog, std::int16_t& id) {
  ToolbarRecord* r = nullptr;
  id = -1;
  if (const Status st = ToolbarFind(dialog, r); st != 1) return st;
  id = r->controlId;
  return 1;
}

Status ToolbarWindow(std::int32_t dialog, HWND& window) {
  ToolbarRecord* r = nullptr;
  if (const Status st = ToolbarFind(dialog, r); st != 1) return st;
  window = r->window;
  return 1;
}

Status ToolbarDestroy(std::int32_t dialog) {
  ToolbarRecord* r = nullptr;
  if (const Status st = ToolbarFind(dialog, r); st != 1) return st;
  if (const Status st = ListUnlink(kToolbarList, r); st != 1) return st;
  r->marker = 0;
  MemFree(r);
  return 1;
}

LRESULT ToolbarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win32::WM_PAINT: paint(window); return 0;
    case win32::WM_DESTROY:
    case win32::WM_ERASEBKGND: return 0;
    default: return win32::DefWindowProc(window, message, wparam, lparam);
  }
}

}  // namespace wsys
