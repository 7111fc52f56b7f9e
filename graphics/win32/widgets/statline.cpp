#include "widgets/statline.hpp"

#include <type_traits>
#include <new>

#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/statline";
constexpr const char* kClass = "StatusLine";

Status find_by_window(HWND window, StatusLineRecord*& record) {
  return ListFind(
      kStatusLineList, kStatusLineMarker, [window](const StatusLineRecord& r) { return r.window == window; }, record);
}

void measure(StatusLineRecord& r) { GetDlgBaseUnits(r.window, r.font, r.charWidth, r.charHeight); }

void line(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
  HGDIOBJ old = win32::SelectObject(dc, pen);
  auto it = points.begin();
  win32::MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != points.end(); ++it) win32::LineTo(dc, it->x, it->y);
  win32::SelectObject(dc, old);
}

void paint(HWND window) {
  win32::PAINTSTRUCT ps{};
  HDC dc = win32::BeginPaint(window, &ps);
  StatusLineRecord* r = nullptr;
  if (find_by_window(window, r) != 1 || !dc) {
    win32::EndPaint(window, &ps);
    return;
  }
  RECT client{};
  win32::GetClientRect(window, &client);
  HBRUSH face = win32::CreateSolidBrush(win32::GetSysColor(win32::COLOR_BTNFACE));
  win32::FillRect(dc, &client, face);
  win32::DeleteObject(face);
  HPEN frame = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_WINDOWFRAME));
  HPEN shadow = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_BTNSHADOW));
  HPEN light = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_BTNHIGHLIGHT));
  line(dc, frame, {{client.left, client.top}, {client.right, client.top}});
  const RECT in{client.left + 1, client.top + 2, client.right - 1, client.bottom - 1};
  // a sunken frame
  line(dc, shadow, {{in.left, in.bottom}, {in.left, in.top}, {in.right, in.top}});
  line(dc, light, {{in.right, in.top + 1}, {in.right, in.bottom}, {in.left + 1, in.bottom}});
  win32::SetBkMode(dc, win32::TRANSPARENT);
  win32::SetTextColor(
      dc, win32::GetSysColor(win32::IsWindowEnabled(window) ? win32::COLOR_BTNTEXT : win32::COLOR_BTNSHADOW));
  HGDIOBJ old_font = r->font ? win32::SelectObject(dc, r->font) : nullptr;
  int y = in.top + (in.bottom - in.top - r->charHeight) / 2;
  if (y < in.top) y = in.top;
  char text[513] = {};
  const int n = win32::GetWindowText(window, text, sizeof text - 1);
  win32::TextOutA(dc, 4, y, text, n);
  if (old_font) win32::SelectObject(dc, old_font);
  win32::EndPaint(window, &ps);
  win32::DeleteObject(frame);
  win32::DeleteObject(shadow);
  win32::DeleteObject(light);
}

void repaint_now(HWND window) {
  win32::InvalidateRect(window, nullptr, FALSE);
  win32::UpdateWindow(window);
}
}  // namespace

Status StatusLineFind(std::int32_t dialog, StatusLineRecord*& record) {
  return ListFind(
      kStatusLineList, kStatusLineMarker, [dialog](const StatusLineRecord& r) { return r.dialogId == dialog; }, record);
}

Status StatusLineRegister() {
  return RegisterControlClass(kClass, StatusLineWndProc,
                              reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(win32::COLOR_BTNFACE + 1)), kUnit,
                              __LINE__);
}

Status StatusLineCreate(std::int32_t dialog, std::int16_t control, const char* face, std::int32_t point_size,
                        const char* text) {
  StatusLineRegister();
  StatusLineRecord* existing = nullptr;
  if (StatusLineFind(dialog, existing) == 1) return 0;
  HWND parent = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog, parent, list); st != 1) return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(StatusLineRecord)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<StatusLineRecord>, "a record in a memory block is never destroyed");
  auto* r = new (block) StatusLineRecord();
  r->dialogId = dialog;
  r->controlId = control;
  r->parent = parent;
  if (const Status st = ListAppend(kStatusLineList, r); st != 1) {
    MemFree(r);
    return st;
  }
  r->window = CheckedCreateWindow(kClass, text, win32::WS_CHILD | win32::WS_VISIBLE, RECT{0, 0, 0, 0}, parent,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control)));
  if (!r->window) {
    StatusLineDestroy(dialog);
    return 0;
  }
  StatusLineSetFont(dialog, face, point_size);
  StatusLinePlace(dialog);
  return 1;
}

Status StatusLineSetFont(std::int32_t dialog, const char* face, std::int32_t point_size) {
  StatusLineRecord* r = nullptr;
  if (const Status st = StatusLineFind(dialog, r); st != 1) return st;
  if (!face || (point_size & 0xFFFF) == 0) {
    measure(*r);
    return 1;
  }
  if (r->font) DeleteFontHandle(r->font);
  r->font = CreateDialogFont(r->window, face, static_cast<std::int16_t>(point_size & 0xFFFF));
  if (!r->font) {
    measure(*r);
    return 0;
  }
  SendFontToWindow(r->window, r->font);
  measure(*r);
  return StatusLinePlace(dialog);
}

Status StatusLinePlace(std::int32_t dialog) {
  StatusLineRecord* r = nullptr;
  if (StatusLineFind(dialog, r) != 1) return 1;
  RECT client{};
  if (const Status st = CheckedGetClientRect(r->parent, client); st != 1) return st;
  const int height = r->charHeight + 3;
  return CheckedMoveWindow(r->window, RECT{0, client.bottom - height, client.right, client.bottom});
}

Status StatusLineSetText(std::int32_t dialog, const char* text) {
  if (!text) return 0;
  StatusLineRecord* r = nullptr;
  if (const Status st = StatusLineFind(dialog, r); st != 1) return st;
  CheckedSetWindowText(r->window, text);
  return 1;
}

Status StatusLineHeight(std::int32_t dialog, std::int16_t& height) {
  StatusLineRecord* r = nullptr;
  height = 0;
  if (const Status st = StatusLineFind(dialog, r); st != 1) return st;
  RECT w{};
  if (const Status st = CheckedGetWindowRect(r->window, w); st != 1) return st;
  height = static_cast<std::int16_t>(w.bottom - w.top);
  return 1;
}

Status StatusLineControlId(std::int32_t dialog, std::int16_t& id) {
  StatusLineRecord* r = nullptr;
  id = -1;
  if (const Status st = StatusLineFind(dialog, r); st != 1) return st;
  id = r->controlId;
  return 1;
}

Status StatusLineDestroy(std::int32_t dialog) {
  StatusLineRecord* r = nullptr;
  if (const Status st = StatusLineFind(dialog, r); st != 1) return st;
  if (r->font) DeleteFontHandle(r->font);
  if (const Status st = ListUnlink(kStatusLineList, r); st != 1) return st;
  r->marker = 0;
  MemFree(r);
  return 1;
}

LRESULT StatusLineWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win32::WM_SETTEXT: {
      // The text was taken: SetWindowText reports success.
      const LRESULT taken = win32::DefWindowProc(window, message, wparam, lparam);
      repaint_now(window);
      return taken;
    }
    case win32::WM_ENABLE: repaint_now(window); return 0;
    case win32::WM_PAINT: paint(window); return 0;
    case win32::WM_ERASEBKGND:
    case win32::WM_DESTROY: return 0;
    case win32::WM_GETFONT: {
      StatusLineRecord* r = nullptr;
      if (find_by_window(window, r) != 1) return 0;
      return reinterpret_cast<LRESULT>(r->font);
    }
    default: return win32::DefWindowProc(window, message, wparam, lparam);
  }
}

}  // namespace wsys
