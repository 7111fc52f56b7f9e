#include "driver/placement.hpp"

#include "driver/canvasdlg.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
using i16 = std::int16_t;

struct PlacementState {
  i16 cascade = 50;
  DialogWindowLookup dialogs = nullptr;
};
PlacementState& state() {
  static PlacementState s;
  return s;
}

i16 s16(int v) { return static_cast<i16>(v); }

void screen(i16& w, i16& h) {
  w = h = 0;
  GetScreenSize(w, h);
}
}  // namespace

void SetDialogWindowLookup(DialogWindowLookup lookup) { state().dialogs = lookup; }
void PlacementResetForTest() { state() = PlacementState{}; }

Status NextCascadeOffset(i16& offset) {
  offset = state().cascade;
  i16 next = s16(state().cascade + 25);
  state().cascade = next > 500 ? i16{50} : next;
  return 1;
}

Status ClampWindowSize(WindowSize& size, i16& width, i16& height) {
  if (size.width <= 0 || size.height <= 0) {
    size = WindowSize{0, 300, 300};
    width = height = 300;
    return 1;
  }
  width = s16(size.width);
  height = s16(size.height);
  if (size.kind != 1) {
    i16 menu = 0;
    GetMenuBarHeight(menu);
    height = s16(height + menu);
  }
  if (width < 1) width = 10;
  if (height < 1) height = 10;
  i16 sw = 0, sh = 0;
  screen(sw, sh);
  if (width > sw) width = sw;
  if (height > sh) height = sh;
  return 1;
}

Status ReferencePoint(std::int32_t reference, std::int32_t anchor, i16 offset_x, i16 offset_y, i16& px, i16& py,
                      i16& width, i16& height) {
  RECT rect{};
  bool have = false;
  HWND window = nullptr;
  if (reference <= -10) {
    const Status st = GetCanvasFrameWindow(s16(-reference - 10), window);
    if (st != 1) return st;
    have = CheckedGetWindowRect(window, rect) == 1;
  } else if (reference == -2 || reference >= 0) {
    if (reference == -2) GetCanvasFrameWindow(0, window);
    else if (state().dialogs) window = state().dialogs(reference);
    have = CheckedGetWindowRect(window, rect) == 1;
  }
  i16 x0 = 0, y0 = 0, w = 0, h = 0;
  if (have) {
    RectToXYWH(rect, x0, y0, w, h);
  } else {
    screen(w, h);
  }
  const i16 right = s16(x0 + w), bottom = s16(y0 + h), cx = s16(x0 + w / 2), cy = s16(y0 + h / 2);
  switch (anchor) {
    case 0: px = s16(x0 + offset_x), py = s16(y0 + offset_y); break;
    case 12: px = cx, py = y0; break;
    case 13: px = right, py = y0; break;
    case 14: px = x0, py = cy; break;
    case 15: px = cx, py = cy; break;
    case 16: px = right, py = cy; break;
    case 17: px = x0, py = bottom; break;
    case 18: px = cx, py = bottom; break;
    case 19: px = right, py = bottom; break;
    default: px = x0, py = y0; break;
  }
  width = w;
  height = h;
  return 1;
}

Status AnchorWindow(i16 W, i16 H, std::int32_t kind, i16 px, i16 py, i16 rw, i16 rh, i16 x, i16 y, i16& out_x,
                    i16& out_y) {
  int ox = 0, oy = 0;
  switch (kind) {
    case 1: ox = px, oy = py - H; break;
    case 2: ox = px, oy = py + rh; break;
    case 3: ox = px - W, oy = py; break;
    case 4: ox = px + rw, oy = py; break;
    case 5: ox = px + s16(rw - W) / 2, oy = py + s16(rh - H) / 2; break;
    case 6: ox = px + x, oy = py + y; break;
    case 11: ox = px, oy = py; break;
    case 12: ox = px - W / 2, oy = py; break;
    case 13: ox = px - W, oy = py; break;
    case 14: ox = px, oy = py - H / 2; break;
    case 15: ox = px - W / 2, oy = py - H / 2; break;
    case 16: ox = px - W, oy = py - H / 2; break;
    case 17: ox = px, oy = py - H; break;
    case 18: ox = px - W / 2, oy = py - H; break;
    case 19: ox = px - W, oy = py - H; break;
    default: return 0;
  }
  i16 sw = 0, sh = 0;
  screen(sw, sh);
  i16 rx = s16(ox), ry = s16(oy);
  if (s16(rx + W) > sw) rx = s16(sw - W);
  if (s16(ry + H) > sh) ry = s16(sh - H);
  out_x = rx;
  out_y = ry;
  return 1;
}

Status PlaceWindowOrigin(const WindowPlacement& p, i16 width, i16 height, i16& x, i16& y) {
  x = y = 0;
  Status status = 1;
  if (p.kind == -99999) return 0;
  if (p.kind == -1) {
    i16 offset = 0;
    NextCascadeOffset(offset);
    x = y = offset;
  } else if (p.kind == 0) {
    x = s16(p.x);
    y = s16(p.y);
  } else {
    i16 px = 0, py = 0, rw = 0, rh = 0;
    status = ReferencePoint(p.reference, p.anchor, s16(p.offsetX), s16(p.offsetY), px, py, rw, rh);
    if (status != 1) return status;
    if (AnchorWindow(width, height, p.kind, px, py, rw, rh, s16(p.x), s16(p.y), x, y) != 1) {
      x = y = 0;
      return 0;
    }
  }
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return status;
}

Status PlaceWindowRect(const WindowPlacement& placement, WindowSize& size, RECT& rect) {
  i16 width = 0, height = 0, x = 0, y = 0;
  ClampWindowSize(size, width, height);
  PlaceWindowOrigin(placement, width, height, x, y);
  rect = RECT{x, y, x + width, y + height};
  return 1;
}

Status DefaultWindowRect(int kind, WindowSize& size) {
  i16 sw = 0, sh = 0, caption = 0;
  screen(sw, sh);
  GetCaptionHeight(caption);
  i16 w = 0, h = 0;
  switch (kind) {
    case 1: w = 640, h = 480; break;
    case 2: w = s16(static_cast<int>(static_cast<float>(sw) * 0.6666666666666666)), h = s16(sh - caption); break;
    case 3: w = sw, h = s16(sh - 120); break;
    case 4: w = sw, h = sh; break;
    case 5: w = 64, h = 64; break;
    default: return 0;
  }
  size = WindowSize{2, w, h};
  return 1;
}

}  // namespace wsys
