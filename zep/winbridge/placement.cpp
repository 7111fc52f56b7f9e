// Where menu and form windows open: absolute, cascaded, or anchored to the
// screen, another window or a canvas; rectangles in the window's dialog
// units.
#include <algorithm>

#include "driver/canvas.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/formctl.hpp"
#include "widgets/mdidlg.hpp"
#include "zep/winbridge.hpp"

namespace zep {
using win32::FALSE;
using win32::HWND;
using win32::POINT;
using win32::RECT;
using win32::TRUE;
namespace {

constexpr int kCascadeStart = 50, kCascadeStep = 25, kCascadeLast = 500;

int& cascade() {
  static int position = kCascadeStart;
  return position;
}

struct Units {
  std::int16_t bx = 0, by = 0;
};

Units units_of(int window) {
  Units u;
  win32::HFONT font = nullptr;
  if (wsys::DlgGetFontUnits(window, font, u.bx, u.by) != 1) u = Units{};
  return u;
}

int px_to_x(const Units& u, int px) { return u.bx > 0 ? px * 4 / u.bx : px; }
int px_to_y(const Units& u, int py) { return u.by > 0 ? py * 8 / u.by : py; }

void screen_units(int window, int& width, int& height) {
  std::int16_t w = 0, h = 0;
  wsys::DlgScreenSizeInUnits(window, w, h);
  width = w;
  height = h;
}

}  // namespace

// The window's size, from the size record's pixels or its present size.
void zw_window_size(int window, WindowSize& size, int& w, int& h) {
  const Units u = units_of(window);
  if (size.width != 0 && size.height != 0) {
    w = px_to_x(u, size.width);
    h = px_to_y(u, size.height);
    return;
  }
  RECT r{};
  wsys::DlgGetRect(window, r);
  w = r.right - r.left;
  h = r.bottom - r.top;
  size.filled = 0;
  size.width = w;
  size.height = h;
}

// The anchor's rectangle and the reference point on it.
void zw_anchor_point(int window, const Placement& p, RECT& anchor, POINT& point) {
  const Units u = units_of(window);
  bool found = false;
  if (p.anchor >= 0) {
    found = wsys::DlgGetRect(p.anchor, anchor) == 1;
  } else if (p.anchor == -2 || p.anchor <= -10) {
    std::int16_t canvas = 0;
    if (p.anchor == -2) found = wsys::CanvasGetCurrentId(canvas) == 1;
    else canvas = static_cast<std::int16_t>(-10 - p.anchor), found = true;
    found = found && wsys::DlgWindowRectInUnits(window, canvas, anchor) == 1;
  }
  int ox = p.offset_x, oy = p.offset_y;
  if (!found) {
    int sw = 0, sh = 0;
    screen_units(window, sw, sh);
    anchor = RECT{0, 0, sw, sh};
    ox = px_to_x(u, ox);
    oy = px_to_y(u, oy);
  }
  const int l = anchor.left, t = anchor.top, r = anchor.right, b = anchor.bottom;
  const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
  switch (p.reference) {
    case 0: point = POINT{l + ox, t + oy}; break;
    case 11: point = POINT{l, t}; break;
    case 12: point = POINT{cx, t}; break;
    case 13: point = POINT{r, t}; break;
    case 14: point = POINT{l, cy}; break;
    case 15: point = POINT{cx, cy}; break;
    case 16: point = POINT{r, cy}; break;
    case 17: point = POINT{l, b}; break;
    case 18: point = POINT{cx, b}; break;
    case 19: point = POINT{r, b}; break;
    default: point = POINT{0, 0}; break;
  }
}

// The window's corner from the reference point by the placement mode.
void zw_align_to_anchor(const Placement& p, const POINT& at, const RECT& anchor, int w, int h, int& x, int& y) {
  const int aw = anchor.right - anchor.left, ah = anchor.bottom - anchor.top;
  x = 0;
  y = 0;
  switch (p.mode) {
    case 1:
    case 17: x = at.x, y = at.y - h; break;
    case 2: x = at.x, y = at.y + ah; break;
    case 3:
    case 13: x = at.x - w, y = at.y; break;
    case 4: x = at.x + aw, y = at.y; break;
    case 5: x = at.x + (aw - w) / 2, y = at.y + (ah - h) / 2; break;
    case 6: x = at.x + p.x, y = at.y + p.y; break;
    case 11: x = at.x, y = at.y; break;
    case 12: x = at.x - w / 2, y = at.y; break;
    case 14: x = at.x, y = at.y - h / 2; break;
    case 15: x = at.x - w / 2, y = at.y - h / 2; break;
    case 16: x = at.x - w, y = at.y - h / 2; break;
    case 18: x = at.x - w / 2, y = at.y - h; break;
    case 19: x = at.x - w, y = at.y - h; break;
    default: break;
  }
}

void zw_place_origin(int window, const Placement& p, int w, int h, int& x, int& y) {
  x = 0;
  y = 0;
  if (p.mode == -99999) {
  } else if (p.mode == -1) {
    x = y = cascade();
    cascade() += kCascadeStep;
    if (cascade() > kCascadeLast) cascade() = kCascadeStart;
  } else if (p.mode == 0) {
    const Units u = units_of(window);
    x = px_to_x(u, p.x);
    y = px_to_y(u, p.y);
  } else {
    RECT anchor{};
    POINT at{};
    zw_anchor_point(window, p, anchor, at);
    zw_align_to_anchor(p, at, anchor, w, h, x, y);
    int sw = 0, sh = 0;
    screen_units(window, sw, sh);
    x = std::min(x, sw - w);
    y = std::min(y, sh - h);
  }
  x = std::max(x, 0);
  y = std::max(y, 0);
}

void zw_place_window(int window, const Placement& placement, WindowSize& size, int rect[4]) {
  int w = 0, h = 0, x = 0, y = 0;
  zw_window_size(window, size, w, h);
  zw_place_origin(window, placement, w, h, x, y);
  int sw = 0, sh = 0;
  screen_units(window, sw, sh);
  int l = x, t = y, r = x + w, b = y + h;
  if (r > sw) l -= r - sw, r = sw;
  if (l < 0) r -= l, l = 0;
  if (t < 0) b -= t, t = 0;
  if (b > sh) t -= b - sh, b = sh;
  rect[0] = l;
  rect[1] = t;
  rect[2] = r;
  rect[3] = b;
}

void zw_keep_on_screen(HWND window, RECT rect) {
  const int sw = win32::GetSystemMetrics(win32::SM_CXSCREEN), sh = win32::GetSystemMetrics(win32::SM_CYSCREEN);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (rect.right > sw) rect.left = sw - w;
  if (rect.bottom > sh) rect.top = sh - h;
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  if (window) win32::MoveWindow(window, rect.left, rect.top, w, h, TRUE);
}

// Rows are one character height apart plus a gap of 0.63 of it.
wsys::Status zw_grid_button_rect(std::int32_t dialog_id, std::int32_t column, std::int32_t row, std::int32_t width,
                                 std::int32_t lines, RECT& rect) {
  win32::HFONT font = nullptr;
  std::int16_t bx = 0, by = 0;
  if (const wsys::Status st = wsys::DlgGetFontUnits(dialog_id, font, bx, by); st != 1) return st;
  const auto gap = static_cast<std::int32_t>(static_cast<float>(by) * 0.63f);
  const std::int32_t x = bx * (column - 1);
  const std::int32_t y = (row - 1) * by + row * gap;
  const std::int32_t w = width * bx;
  const std::int32_t h = gap * (lines - 1) + lines * by;
  rect = wsys::PixelsToDlgUnits(bx, by, RECT{x, y, x + w, y + h});
  return 1;
}

namespace {

bool client_has_height(HWND window) {
  RECT c{};
  return window && win32::GetClientRect(window, &c) && c.bottom - c.top > 0;
}

// Widens the window 2 units at a time until its bar fits on one line (the
// client area has a height) or it is 3001 units wide, then lowers its
// bottom while the client area keeps a height.
void widen_to_bar(int window) {
  HWND w = nullptr;
  wsys::DlgGetHwnd(window, w);
  RECT r{};
  if (wsys::DlgGetRect(window, r) != 1) return;
  while (!client_has_height(w) && r.right - r.left < 3001) {
    r.right += 2;
    wsys::DlgSetRect(window, r);
  }
  while (client_has_height(w) && r.bottom - r.top > 1) {
    r.bottom -= 1;
    wsys::DlgSetRect(window, r);
  }
}

bool bar_by_item_rects() {
  win32::OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!win32::GetVersionExA(&v)) return false;
  return v.dwPlatformId == win32::VER_PLATFORM_WIN32_WINDOWS ||
         (v.dwPlatformId == win32::VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 4);
}
}  // namespace

void zw_fit_menu_bar(int window) {
  HWND w = nullptr;
  wsys::DlgGetHwnd(window, w);
  if (!w) return;
  if (!bar_by_item_rects()) {
    widen_to_bar(window);
    RECT px{};
    win32::GetWindowRect(w, &px);
    zw_keep_on_screen(w, px);
    return;
  }
  RECT px{};
  win32::GetWindowRect(w, &px);
  win32::MoveWindow(w, px.left, px.top, 20000 - px.left, px.bottom - px.top, TRUE);
  win32::HMENU menu = win32::GetMenu(w);
  RECT last{};
  bool any = false;
  for (win32::UINT i = 0; menu && i < 1000; ++i) {
    RECT item{};
    if (!win32::GetMenuItemRect(w, menu, i, &item) || item.right == 0) break;
    last = item;
    any = true;
  }
  if (any) {
    px.right = last.right + win32::GetSystemMetrics(win32::SM_CXFRAME) + 20;
    px.bottom = last.bottom + win32::GetSystemMetrics(win32::SM_CYFRAME);
  }
  zw_keep_on_screen(w, px);
}

void zw_menu_bar_size(win32::HMENU menu, const Placement& placement, WindowSize& size, int rect[4]) {
  // The dummy is a window of its own, not a child of the frame.
  HWND frame = wsys::GetMdiFrame(), client = wsys::GetMdiClient();
  wsys::SetMdiFrame(nullptr);
  wsys::SetMdiClient(nullptr);
  const int height = win32::GetSystemMetrics(win32::SM_CYCAPTION) + win32::GetSystemMetrics(win32::SM_CYFRAME);
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (wsys::DlgCreate(kDummyWindow, "Dummy", nullptr, 0, 0, RECT{0, 0, 2, height}) == 1) {
    HWND w = nullptr;
    wsys::DlgGetHwnd(kDummyWindow, w);
    if (w) win32::SetMenu(w, menu);
    const bool automatic = size.width == 0 && size.height == 0;
    zw_place_window(kDummyWindow, placement, size, rect);
    wsys::DlgSetRect(kDummyWindow, RECT{rect[0], rect[1], rect[2], rect[3]});
    if (automatic) widen_to_bar(kDummyWindow);
    RECT r{};
    if (wsys::DlgGetRect(kDummyWindow, r) == 1) {
      rect[0] = r.left;
      rect[1] = r.top;
      rect[2] = r.right;
      rect[3] = r.bottom;
    }
    // The menu is the frame's: it must outlive the dummy.
    if (w) win32::SetMenu(w, nullptr);
    wsys::FormCloseWindow(kDummyWindow);
  }
  wsys::SetMdiFrame(frame);
  wsys::SetMdiClient(client);
}

void zw_reset_for_test() {
  cascade() = kCascadeStart;
  zw_placement_clear();
  zw_title_take();
}

}  // namespace zep
