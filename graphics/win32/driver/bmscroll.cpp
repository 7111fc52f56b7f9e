#include "driver/bmscroll.hpp"

#include <cstdio>
#include <cstring>
#include <new>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "widgets/formloop.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/bmscrl";
constexpr const char* kControlClass = "BITMAPSCROLLCLASS";
constexpr const char* kCanvasClass = "SCROLLCANVASCLASS";

long g_requests = 0;
DialogIdLookup g_dialog_id = nullptr;

template <class Match>
Status find(Match match, BmScrollRecord*& out) {
  if (KeyedListFirst(kBitmapScrollList) != 1) return 0;
  while (void* p = KeyedListCurrent(kBitmapScrollList)) {
    auto* r = static_cast<BmScrollRecord*>(p);
    if (r->marker != kBmScrollMarker) return kBmScrollMarker;
    if (match(*r)) {
      out = r;
      return 1;
    }
    if (KeyedListStep(kBitmapScrollList, 0) == 2) break;
  }
  return 0;
}

Status register_class(const char* name, HBRUSH background, int line) {
  return RegisterControlClass(name, BmScrollWndProc, background, kUnit, line);
}

void bitmap_size(win32::HBITMAP bitmap, std::int16_t& width, std::int16_t& height) {
  width = height = 0;
  if (!bitmap) return;
  GetBitmapSize(bitmap, height, width);
  if (canvas_options().dynamicPanning) width /= 3, height /= 3;
}

}  // namespace

Status ScrollCanvasCreate(HWND owner, std::int16_t id, const RECT& rect, int scrolling, HWND& window,
                          std::int16_t& canvas_id) {
  RECT r = rect;
  if (scrolling) r.bottom = r.top + 1000;
  window = CheckedCreateWindow(kCanvasClass, "", win32::WS_CHILD, r, owner,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id + 20000)));
  if (!window) return 0;
  canvas_id = NextCanvasId();
  CanvasOpen(window, canvas_id, 1, 1);
  return 1;
}

void SetDialogIdLookup(DialogIdLookup lookup) { g_dialog_id = lookup; }

std::vector<int> BmScrollCanvasIds() {
  std::vector<int> ids;
  if (KeyedListFirst(kBitmapScrollList) != 1) return ids;
  while (void* p = KeyedListCurrent(kBitmapScrollList)) {
    auto* r = static_cast<BmScrollRecord*>(p);
    if (r->marker == kBmScrollMarker && r->canvas) ids.push_back(r->canvasId);
    if (KeyedListStep(kBitmapScrollList, 0) == 2) break;
  }
  return ids;
}

Status BmScrollRegisterClass() {
  return register_class(kControlClass, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(win32::COLOR_BTNFACE + 1)),
                        436);
}
Status ScrollCanvasRegisterClass() {
  return register_class(
      kCanvasClass,
      static_cast<HBRUSH>(win32::GetStockObject(IsCanvasBlack() ? win32::BLACK_BRUSH : win32::WHITE_BRUSH)), 892);
}

Status BmScrollAddRecord(HWND owner, std::int16_t id) {
  if (KeyedListFirst(kBitmapScrollList) == 0)
    if (const Status st = KeyedList(kBitmapScrollList); st != 1) return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(BmScrollRecord)) != 1 || !block) return 999;
  auto* r = new (block) BmScrollRecord;
  r->controlId = id;
  r->owner = owner;
  if (const Status st = KeyedListAdd(kBitmapScrollList, 1, r); st != 1) {
    MemFree(block);
    return st;
  }
  return 1;
}

Status BmScrollFind(HWND owner, std::int16_t id, BmScrollRecord*& record) {
  return find([&](const BmScrollRecord& r) { return r.owner == owner && r.controlId == id; }, record);
}
Status BmScrollFindByWindow(HWND control, BmScrollRecord*& record) {
  return find([&](const BmScrollRecord& r) { return r.control == control; }, record);
}
Status BmScrollFindByCanvas(std::int16_t canvas_id, BmScrollRecord*& record) {
  return find([&](const BmScrollRecord& r) { return r.canvasId == canvas_id && r.canvas; }, record);
}

Status BmScrollUnlink(HWND owner, std::int16_t id) {
  if (KeyedListFirst(kBitmapScrollList) != 1) return 0;
  while (void* p = KeyedListCurrent(kBitmapScrollList)) {
    auto* r = static_cast<BmScrollRecord*>(p);
    if (r->owner == owner && r->controlId == id) return KeyedListDeleteCurrent(kBitmapScrollList);
    if (KeyedListStep(kBitmapScrollList, 0) == 2) break;
  }
  return 0;
}

HWND BmScrollCreate(HWND owner, std::int16_t id, const RECT& rect, int scrolling) {
  BmScrollRecord* r = nullptr;
  if (BmScrollRegisterClass() != 1 || ScrollCanvasRegisterClass() != 1 || BmScrollAddRecord(owner, id) != 1 ||
      BmScrollFind(owner, id, r) != 1)
    return nullptr;
  r->scrolling = scrolling;
  std::uint32_t style = win32::WS_CHILD | win32::WS_VISIBLE | win32::WS_TABSTOP;
  if (scrolling) style |= win32::WS_VSCROLL;
  r->control = CheckedCreateWindow(kControlClass, "", style, rect, owner,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)));
  HWND canvas = nullptr;
  std::int16_t canvas_id = 0;
  if (r->control && ScrollCanvasCreate(owner, id, rect, scrolling, canvas, canvas_id) == 1) {
    r->canvas = canvas;
    r->canvasId = canvas_id;
    r->rect = rect;
    CanvasGetBitmap(canvas, r->bitmap);
    BmScrollUpdateRange(*r);
    return r->control;
  }
  BmScrollDestroy(owner, id);
  return nullptr;
}

Status BmScrollCanvasId(HWND owner, std::int16_t id, std::int16_t& canvas_id) {
  BmScrollRecord* r = nullptr;
  const Status st = BmScrollFind(owner, id, r);
  if (st == 1) canvas_id = r->canvasId;
  return st;
}

Status BmScrollCheck(HWND owner, std::int16_t id) {
  BmScrollRecord* r = nullptr;
  return BmScrollFind(owner, id, r) == 1 ? 1 : 0;
}

Status BmScrollUpdateRange(BmScrollRecord& r) {
  r.maximum = 0;
  if (r.bitmap) {
    bitmap_size(r.bitmap, r.bitmapWidth, r.bitmapHeight);
    RECT client{};
    if (r.control) win32::GetClientRect(r.control, &client);
    const int m = r.bitmapHeight - (client.bottom - client.top);
    r.maximum = static_cast<std::int16_t>(m > 0 ? m : 0);
  }
  if (r.scrolling && r.control) SetWindowScrollRange(r.control, 1, 0, r.maximum);
  return 1;
}

Status BmScrollSetBitmap(std::int16_t canvas_id, win32::HBITMAP bitmap) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByCanvas(canvas_id, r); st != 1) return st;
  if (!r->scrolling && r->control && bitmap) {
    std::int16_t w = 0, h = 0;
    bitmap_size(bitmap, w, h);
    RECT at{};
    GetWindowRectInParent(r->control, at);
    CheckedMoveWindow(r->control, RECT{at.left, at.top, at.left + w, at.top + h});
  }
  r->x = r->y = 0;
  r->bitmap = bitmap;
  BmScrollUpdateRange(*r);
  if (r->control) win32::InvalidateRect(r->control, nullptr, TRUE);
  return 1;
}

Status BmScrollRefresh(std::int16_t canvas_id) {
  ++g_requests;
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByCanvas(canvas_id, r); st != 1) return st;
  if (r->control) win32::InvalidateRect(r->control, nullptr, TRUE);
  return 1;
}

long BmScrollRefreshCount() { return g_requests; }

void CanvasScrollNotify(const CanvasRecord& record) {
  if (record.canvasKind == 1) BmScrollRefresh(record.id);
}

Status BmScrollOnKey(HWND window, WPARAM key) {
  int code = -1;
  switch (key) {
    case win32::VK_PRIOR: code = win32::SB_PAGEUP; break;
    case win32::VK_NEXT: code = win32::SB_PAGEDOWN; break;
    case win32::VK_END: code = win32::SB_BOTTOM; break;
    case win32::VK_HOME: code = win32::SB_TOP; break;
    case win32::VK_UP: code = win32::SB_LINEUP; break;
    case win32::VK_DOWN: code = win32::SB_LINEDOWN; break;
    default: return 0;
  }
  win32::SendMessage(window, win32::WM_VSCROLL, static_cast<WPARAM>(code), 0);
  return 1;
}

Status BmScrollOnVScroll(HWND window, int code, int thumb) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByWindow(window, r); st != 1) return st;
  if (!r->scrolling) return 1;
  if (code > win32::SB_BOTTOM) return 0;
  const int old = r->y;
  int pos = old;
  switch (code) {
    case win32::SB_LINEUP: pos = old - 5; break;
    case win32::SB_LINEDOWN: pos = old + 5; break;
    case win32::SB_PAGEUP: pos = old - 50; break;
    case win32::SB_PAGEDOWN: pos = old + 50; break;
    case win32::SB_THUMBPOSITION:
    case win32::SB_THUMBTRACK: pos = thumb; break;
    case win32::SB_TOP: pos = 0; break;
    case win32::SB_BOTTOM: pos = r->maximum; break;
    default: break;
  }
  if (pos < 0) pos = 0;
  if (pos > r->maximum) pos = r->maximum;
  if (pos == old) return 1;
  r->y = static_cast<std::int16_t>(pos);
  if (!win32::ScrollWindowEx(window, 0, old - pos, nullptr, nullptr, nullptr, nullptr, win32::SW_INVALIDATE))
    ReportWin32Error(kUnit, 724, "ScrollWindowEx", static_cast<int>(win32::GetLastError()));
  UpdateWindowNow(window);
  SetWindowScrollPos(window, 1, r->y);
  return 1;
}

Status BmScrollPaint(HWND window) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByWindow(window, r); st != 1) {
    // Not a control of ours: the paint request is still answered.
    win32::PAINTSTRUCT ps{};
    win32::BeginPaint(window, &ps);
    win32::EndPaint(window, &ps);
    return st;
  }
  win32::PAINTSTRUCT ps{};
  HDC dc = win32::BeginPaint(window, &ps);
  POINT source{ps.rcPaint.left, r->y + ps.rcPaint.top};
  if (canvas_options().dynamicPanning) source.x += r->bitmapWidth, source.y += r->bitmapHeight;
  if (dc && r->bitmap) DrawBitmapPart(dc, r->bitmap, ps.rcPaint, source);
  win32::EndPaint(window, &ps);
  return 1;
}

Status BmScrollOnButton(HWND window, UINT, WPARAM, LPARAM lparam) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByWindow(window, r); st != 1) return st;
  if (!r->scrolling) return 1;
  const auto px = static_cast<std::int16_t>(win32::LOWORD(lparam));
  const auto py = static_cast<std::int16_t>(static_cast<std::int16_t>(win32::HIWORD(lparam)) + r->y);
  double x = 0, y = 0;
  if (CanvasPixelsToInput(r->canvas, px, py, x, y) != 1) return 0;
  int canvas = r->canvasId, result = -1;
  cb_sywpck(canvas, x, y, result);
  if (result == -1) return 0;
  FormEndLoop(g_dialog_id ? g_dialog_id(r->owner) : 0, r->controlId, 1000);
  return 1;
}

Status BmScrollSymbolText(HWND owner, std::int16_t id, char* text, int length) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFind(owner, id, r); st != 1) return st;
  int window = r->canvasId, symbol = -1;
  cb_sywkur(window, symbol);
  char number[16];
  std::snprintf(number, sizeof number, "%d", symbol);
  if (text && length > 0) std::strncpy(text, number, static_cast<std::size_t>(length));
  return 1;
}

Status BmScrollFitCanvas(HWND control) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFindByWindow(control, r); st != 1) return st;
  RECT rc{};
  if (const Status st = CheckedGetWindowRect(control, rc); st != 1) return st;
  rc.right -= 17;
  return CheckedMoveWindow(r->canvas, rc);
}

Status BmScrollDestroy(HWND owner, std::int16_t id) {
  BmScrollRecord* r = nullptr;
  if (const Status st = BmScrollFind(owner, id, r); st != 1) return st;
  if (r->control) CheckedDestroyWindow(r->control);
  int window = r->canvasId, status = 0;
  if (r->canvas) {
    cb_sywcls(window, status);
    if (const Status st = CanvasClose(r->canvas); st != 1) return st;
  }
  if (const Status st = BmScrollUnlink(owner, id); st != 1) return st;
  r->~BmScrollRecord();
  MemFree(r);
  return 1;
}

Status BmScrollDestroyAll(HWND owner) {
  for (;;) {
    BmScrollRecord* r = nullptr;
    if (find([&](const BmScrollRecord& x) { return x.owner == owner; }, r) != 1) break;
    if (BmScrollDestroy(owner, r->controlId) != 1) break;
  }
  return 1;
}

Status BmScrollExtent(HWND owner, RECT& rect) {
  rect = RECT{};
  std::int16_t right = 0, bottom = 0;
  if (KeyedListFirst(kBitmapScrollList) == 1) {
    while (void* p = KeyedListCurrent(kBitmapScrollList)) {
      auto* r = static_cast<BmScrollRecord*>(p);
      if (r->owner == owner) {
        if (static_cast<std::int16_t>(r->rect.right) > right) right = static_cast<std::int16_t>(r->rect.right);
        if (static_cast<std::int16_t>(r->rect.bottom) > bottom) bottom = static_cast<std::int16_t>(r->rect.bottom);
      }
      if (KeyedListStep(kBitmapScrollList, 0) == 2) break;
    }
  }
  rect.right = right, rect.bottom = bottom;
  return 1;
}

LRESULT BmScrollWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case win32::WM_PAINT: BmScrollPaint(window); return 0;
    case win32::WM_KEYDOWN:
      if (BmScrollOnKey(window, wparam)) return 0;
      break;
    case win32::WM_VSCROLL:
      if (BmScrollOnVScroll(window, win32::LOWORD(wparam), win32::HIWORD(wparam))) return 0;
      break;
    case win32::WM_LBUTTONDOWN:
    case win32::WM_RBUTTONDOWN:
    case win32::WM_MBUTTONDOWN:
      if (BmScrollOnButton(window, message, wparam, lparam)) return 0;
      break;
    default: break;
  }
  return win32::DefWindowProc(window, message, wparam, lparam);
}

}  // namespace wsys
