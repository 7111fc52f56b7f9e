#include "driver/statline2.hpp"

#include <new>

#include "widgets/dlgfont.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/driver/statline2";
constexpr const char* kClass = "DrawingStatusLine";

template <class Match>
Status find(Match match, DrawingStatusLineRecord*& out) {
  if (KeyedListFirst(kDrawingStatusLineList) != 1) return 0;
  while (void* p = KeyedListCurrent(kDrawingStatusLineList)) {
    auto* r = static_cast<DrawingStatusLineRecord*>(p);
    if (match(*r)) {
      if (r->tag != kDrawingStatusLineTag) return kDrawingStatusLineTag;
      out = r;
      return 1;
    }
    if (KeyedListStep(kDrawingStatusLineList, 0) == 2) break;
  }
  return 0;
}

void free_record(DrawingStatusLineRecord* r) {
  r->tag = 0;
  r->~DrawingStatusLineRecord();
  MemFree(r);
}

void refresh(HWND window) {
  win32::InvalidateRect(window, nullptr, FALSE);
  win32::UpdateWindow(window);
}
}  // namespace

Status DrawingStatusLineRegister() {
  return RegisterControlClass(kClass, DrawingStatusLineWndProc,
                              reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(win32::COLOR_BTNFACE + 1)), kUnit,
                              __LINE__);
}

Status DrawingStatusLineFind(HWND parent, DrawingStatusLineRecord*& record) {
  return find([parent](const DrawingStatusLineRecord& r) { return r.parent == parent; }, record);
}

Status DrawingStatusLineFindByWindow(HWND window, DrawingStatusLineRecord*& record) {
  if (!window) return 0;
  return find([window](const DrawingStatusLineRecord& r) { return r.window == window; }, record);
}

int DrawingStatusLineAbsent(HWND parent) {
  DrawingStatusLineRecord* r = nullptr;
  return DrawingStatusLineFind(parent, r) == 0 ? 1 : 0;
}

Status DrawingStatusLineAdd(HWND parent, std::int16_t id) {
  if (KeyedListFirst(kDrawingStatusLineList) != 1) {
    if (const Status st = KeyedList(kDrawingStatusLineList); st != 1) return st;
  }
  if (!DrawingStatusLineAbsent(parent)) return 0;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(DrawingStatusLineRecord)) != 1) return 999;
  auto* r = new (block) DrawingStatusLineRecord();
  r->id = id;
  r->parent = parent;
  if (KeyedListAdd(kDrawingStatusLineList, 1, r) != 1) {
    free_record(r);
    return 0;
  }
  return 1;
}

Status DrawingStatusLineRemove(HWND parent) {
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  // the search leaves the record's node current
  KeyedListDeleteCurrent(kDrawingStatusLineList);
  free_record(r);
  return 1;
}

Status DrawingStatusLineCreate(HWND parent, std::int16_t id, const char* face, int point_size, const char* text) {
  DrawingStatusLineRegister();
  if (const Status st = DrawingStatusLineAdd(parent, id); st != 1) return st;
  DrawingStatusLineRecord* r = nullptr;
  DrawingStatusLineFind(parent, r);
  const RECT empty{0, 0, 0, 0};
  r->window = CheckedCreateWindow(kClass, text, win32::WS_CHILD | win32::WS_VISIBLE, empty, parent,
                                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)));
  if (!r->window) {
    DrawingStatusLineRemove(parent);
    return 0;
  }
  DrawingStatusLineSetFont(parent, face, point_size);
  DrawingStatusLinePlace(parent);
  return 1;
}

Status DrawingStatusLineSetFont(HWND parent, const char* face, int point_size) {
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  if (!face || point_size == 0) return GetDlgBaseUnits(r->window, r->font, r->charWidth, r->textHeight);
  if (r->font) {
    if (!win32::DeleteObject(r->font)) return 0;
    r->font = nullptr;
  }
  r->font = CreateDialogFont(r->window, face, point_size);
  if (!r->font) {
    // The text is painted in the default font: the strip is made as high as
    // that font, not left 3 pixels high.
    GetDlgBaseUnits(r->window, nullptr, r->charWidth, r->textHeight);
    DrawingStatusLinePlace(parent);
    return 0;
  }
  SendWindowMessage(r->window, win32::WM_SETFONT, reinterpret_cast<WPARAM>(r->font), 0);
  GetDlgBaseUnits(r->window, r->font, r->charWidth, r->textHeight);
  DrawingStatusLinePlace(parent);
  return 1;
}

Status DrawingStatusLinePlace(HWND parent) {
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  RECT client{};
  if (CheckedGetClientRect(parent, client) != 1) return 0;
  const auto h = static_cast<std::int16_t>(r->textHeight + 3);
  RECT rect{};
  RectFromXYWH(rect, 0, static_cast<std::int16_t>(client.bottom - h),
               static_cast<std::int16_t>(client.right - client.left), h);
  return CheckedMoveWindow(r->window, rect);
}

Status DrawingStatusLineSetText(HWND parent, const char* text) {
  if (!text) return 0;
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  return CheckedSetWindowText(r->window, text);
}

Status DrawingStatusLineHeight(HWND parent, std::int16_t& height) {
  height = 0;
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  height = static_cast<std::int16_t>(r->textHeight + 3);
  return 1;
}

Status DrawingStatusLineDestroy(HWND parent) {
  DrawingStatusLineRecord* r = nullptr;
  if (const Status st = DrawingStatusLineFind(parent, r); st != 1) return st;
  if (r->font) {
    if (!win32::DeleteObject(r->font)) return 0;
    r->font = nullptr;
  }
  HWND window = r->window;
  r->window = nullptr;
  if (window) CheckedDestroyWindow(window);
  return DrawingStatusLineRemove(parent);
}

Status DrawingStatusLineClose(HWND parent) { return DrawingStatusLineDestroy(parent); }

win32::HFONT DrawingStatusLineFont(HWND window) {
  DrawingStatusLineRecord* r = nullptr;
  return DrawingStatusLineFindByWindow(window, r) == 1 ? r->font : nullptr;
}

Status DrawingStatusLinePaint(HWND window) {
  DrawingStatusLineRecord* r = nullptr;
  if (DrawingStatusLineFindByWindow(window, r) != 1) return 0;
  win32::PAINTSTRUCT paint{};
  HDC dc = win32::BeginPaint(window, &paint);
  if (!dc) return 0;
  RECT rc{};
  win32::GetClientRect(window, &rc);
  HBRUSH face = win32::CreateSolidBrush(win32::GetSysColor(win32::COLOR_BTNFACE));
  win32::FillRect(dc, &rc, face);
  win32::DeleteObject(face);
  HPEN frame = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_WINDOWFRAME));
  HPEN shadow = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_BTNSHADOW));
  HPEN light = win32::CreatePen(win32::PS_SOLID, 1, win32::GetSysColor(win32::COLOR_BTNHIGHLIGHT));
  HGDIOBJ old_pen = win32::SelectObject(dc, frame);
  win32::MoveToEx(dc, rc.left, rc.top, nullptr);
  win32::LineTo(dc, rc.right, rc.top);
  rc.left += 1;
  rc.top += 2;
  rc.right -= 1;
  rc.bottom -= 1;
  win32::SelectObject(dc, shadow);
  win32::MoveToEx(dc, rc.left, rc.bottom, nullptr);
  win32::LineTo(dc, rc.left, rc.top);
  win32::LineTo(dc, rc.right, rc.top);
  win32::SelectObject(dc, light);
  win32::MoveToEx(dc, rc.right, rc.top + 1, nullptr);
  win32::LineTo(dc, rc.right, rc.bottom);
  win32::LineTo(dc, rc.left + 1, rc.bottom);
  win32::SelectObject(dc, old_pen);
  win32::SetBkMode(dc, win32::TRANSPARENT);
  win32::SetTextColor(
      dc, win32::GetSysColor(win32::IsWindowEnabled(window) ? win32::COLOR_BTNTEXT : win32::COLOR_BTNSHADOW));
  HGDIOBJ old_font = r->font ? win32::SelectObject(dc, r->font) : nullptr;
  int y = rc.top + ((rc.bottom - rc.top - r->textHeight) >> 1);
  if (y < rc.top) y = rc.top;
  char text[513] = {};
  const int length = win32::GetWindowText(window, text, 513);
  if (length > 0) win32::TextOut(dc, 4, y, text, length);
  if (old_font) win32::SelectObject(dc, old_font);
  win32::EndPaint(window, &paint);
  win32::DeleteObject(frame);
  win32::DeleteObject(shadow);
  win32::DeleteObject(light);
  return 1;
}

LRESULT DrawingStatusLineWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win32::WM_SETTEXT: {
      // The stored text's answer goes back, so that setting the text is not
      // reported as a failure.
      const LRESULT stored = win32::DefWindowProc(window, message, wparam, lparam);
      refresh(window);
      return stored;
    }
    case win32::WM_ENABLE: refresh(window); return 0;
    case win32::WM_PAINT: DrawingStatusLinePaint(window); return 0;
    case win32::WM_ERASEBKGND:
    case win32::WM_DESTROY: return 0;
    case win32::WM_GETFONT: return reinterpret_cast<LRESULT>(DrawingStatusLineFont(window));
    default: return win32::DefWindowProc(window, message, wparam, lparam);
  }
}

}  // namespace wsys
