// Window classes, the window tree, window procedures, geometry, showing,
// enabling, focus, activation and capture, painting and the non-client
// parts (frame, caption, menu bar, scroll bars), metrics and colours.
#include <algorithm>
#include <cstring>
#include <functional>

#include "user_internal.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407, ERROR_CLASS_ALREADY_EXISTS = 1410, ERROR_TLW_WITH_WSCHILD = 1406;
constexpr COLORREF kDesktop = RGB(0, 128, 128);

std::unique_ptr<UserState>& user_slot() {
  static std::unique_ptr<UserState> s;
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

void init_user(UserState& u) {
  auto d = std::make_unique<Window>();
  d->style = WS_VISIBLE | WS_CLIPCHILDREN;
  d->rect = {0, 0, 1280, 1024};
  d->text = "Desktop";
  u.desktop = static_cast<HWND>(handles().add(std::move(d)));
  win(u.desktop)->self = u.desktop;
}

bool rect_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

std::vector<RECT> clip_to(const std::vector<RECT>& a, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& x : a) {
    RECT i;
    if (IntersectRect(&i, &x, &r)) out.push_back(i);
  }
  return out;
}

std::vector<RECT> subtract(const std::vector<RECT>& a, const RECT& b) { return rects_minus(a, {b}); }

RECT offset(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

int border_of(DWORD style, DWORD ex) {
  if (style & WS_THICKFRAME) return 4;
  if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) return 3;
  if (style & WS_BORDER) return 1;
  return 0;
}

bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int client_edge(DWORD ex) { return (ex & WS_EX_CLIENTEDGE) ? 2 : 0; }

// Walks from `h` up to the desktop, pre-order over the tree below.
template <class F>
void each_window(HWND h, F&& f) {
  Window* w = win(h);
  if (!w) return;
  f(h);
  const std::vector<HWND> kids = w->children;
  for (HWND c : kids) each_window(c, f);
}

void unlink(HWND h) {
  Window* w = win(h);
  if (!w) return;
  if (Window* p = win(w->parent)) {
    auto& k = p->children;
    k.erase(std::remove(k.begin(), k.end(), h), k.end());
  }
}

// Places `h` in its parent's z-order: before `after`'s follower, at the top
// or at the bottom; topmost top-level windows stay above the others.
void place_z(HWND h, HWND after) {
  Window* w = win(h);
  Window* p = w ? win(w->parent) : nullptr;
  if (!p) return;
  auto& k = p->children;
  k.erase(std::remove(k.begin(), k.end(), h), k.end());
  const bool top_level = w->parent == us().desktop;
  if (after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
  auto first_plain = [&]() {
    return std::find_if(k.begin(), k.end(), [](HWND c) {
      Window* x = win(c);
      return !x || !(x->ex_style & WS_EX_TOPMOST);
    });
  };
  if (after == HWND_BOTTOM) {
    k.push_back(h);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (top_level && !(w->ex_style & WS_EX_TOPMOST)) k.insert(first_plain(), h);
    else k.insert(k.begin(), h);
  } else {
    auto it = std::find(k.begin(), k.end(), after);
    if (it == k.end()) k.insert(k.begin(), h);
    else k.insert(it + 1, h);
  }
}

HWND next_active_candidate(HWND except) {
  Window* d = win(us().desktop);
  for (HWND c : d->children) {
    Window* w = win(c);
    if (c != except && w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
        w->self != us().tracking_menu)
      return c;
  }
  return nullptr;
}

void draw_caption_button(HDC dc, const RECT& r, int kind) {
  fill_rect(dc, r, GetSysColor(COLOR_BTNFACE));
  draw_3d(dc, r, true);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (kind == 0) {  // close: a cross
    for (int d = 0; d < 2; ++d) {
      MoveToEx(dc, cx - 4 + d, cy - 3, nullptr);
      LineTo(dc, cx + 3 + d, cy + 4);
      MoveToEx(dc, cx + 2 + d, cy - 3, nullptr);
      LineTo(dc, cx - 5 + d, cy + 4);
    }
  } else if (kind == 1) {  // maximize: a box
    Rectangle(dc, cx - 4, cy - 4, cx + 5, cy + 4);
    MoveToEx(dc, cx - 4, cy - 3, nullptr);
    LineTo(dc, cx + 4, cy - 3);
  } else {  // minimize: a bar
    MoveToEx(dc, cx - 4, cy + 2, nullptr);
    LineTo(dc, cx + 3, cy + 2);
    MoveToEx(dc, cx - 4, cy + 3, nullptr);
    LineTo(dc, cx + 3, cy + 3);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

UserState& us() {
  auto& s = user_slot();
  if (!s) {
    s = std::make_unique<UserState>();
    init_user(*s);
    register_control_classes();
    fill_desktop({{0, 0, 1280, 1024}});
  }
  return *s;
}

void reset_user() {
  user_slot().reset();
  reset_input();
}

Window* win(HWND h) { return h ? handles().get<Window>(h, Kind::Window) : nullptr; }
Menu* menu_of(HMENU h) { return h ? handles().get<Menu>(h, Kind::Menu) : nullptr; }

LRESULT call_proc(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto& u = us();
  ++u.call_depth;
  const LRESULT r = proc ? proc(h, msg, w, l) : 0;
  if (--u.call_depth == 0) u.graveyard.clear();
  return r;
}

RECT window_screen_rect(const Window& w) {
  RECT r = w.rect;
  for (Window* p = win(w.parent); p && p->self != us().desktop; p = win(p->parent)) {
    const RECT c = client_rect_in_window(*p);
    r = offset(r, p->rect.left + c.left, p->rect.top + c.top);
  }
  return r;
}

int menu_bar_height(const Window& w) {
  if ((w.style & WS_CHILD) || !w.menu) return 0;
  return GetSystemMetrics(SM_CYMENU);
}

RECT client_rect_in_window(const Window& w) {
  const int wd = w.rect.right - w.rect.left, ht = w.rect.bottom - w.rect.top;
  const int b = border_of(w.style, w.ex_style) + client_edge(w.ex_style);
  int top = b + (has_caption(w.style) ? GetSystemMetrics(SM_CYCAPTION) : 0) + menu_bar_height(w);
  int right = wd - b - ((w.style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int bottom = ht - b - ((w.style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  RECT r{b, top, std::max(b, right), std::max(top, bottom)};
  return r;
}

RECT client_screen_rect(const Window& w) {
  const RECT s = window_screen_rect(w);
  const RECT c = client_rect_in_window(w);
  return offset(c, s.left, s.top);
}

bool is_visible(HWND h) {
  for (Window* w = win(h); w; w = win(w->parent)) {
    if (!(w->style & WS_VISIBLE) || w->destroying) return false;
    if (w->self == us().desktop) return true;
  }
  return false;
}

HWND top_level_of(HWND h) {
  Window* w = win(h);
  while (w && w->parent && w->parent != us().desktop) w = win(w->parent);
  return w ? w->self : nullptr;
}

std::vector<RECT> visible_region(HWND h, bool client) {
  Window* w = win(h);
  if (!w || !is_visible(h)) return {};
  std::vector<RECT> region{client ? client_screen_rect(*w) : window_screen_rect(*w)};
  region = clip_to(region, {0, 0, 1280, 1024});
  if (client && (w->style & WS_CLIPCHILDREN))
    for (HWND c : w->children) {
      Window* cw = win(c);
      if (cw && (cw->style & WS_VISIBLE)) region = subtract(region, window_screen_rect(*cw));
    }
  // Up the tree: inside each parent's client area, clear of the siblings
  // above (always for top-level windows).
  for (Window* x = w; x && x->self != us().desktop; x = win(x->parent)) {
    Window* p = win(x->parent);
    if (!p) break;
    if (p->self != us().desktop) region = clip_to(region, client_screen_rect(*p));
    const bool clip_siblings = p->self == us().desktop || (x->style & WS_CLIPSIBLINGS);
    if (!clip_siblings) continue;
    for (HWND s : p->children) {
      if (s == x->self) break;
      Window* sw = win(s);
      if (sw && (sw->style & WS_VISIBLE) && !sw->destroying) region = subtract(region, window_screen_rect(*sw));
    }
  }
  return region;
}

void fill_desktop(const std::vector<RECT>& area) {
  HDC dc = GetDC(nullptr);
  HBRUSH b = CreateSolidBrush(kDesktop);
  for (const RECT& r : area) FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(nullptr, dc);
}

void invalidate_screen(const RECT& r) {
  if (rect_empty(r)) return;
  auto& u = us();
  // What no window covers shows the desktop.
  std::vector<RECT> bare{r};
  for (HWND c : win(u.desktop)->children) {
    Window* w = win(c);
    if (w && (w->style & WS_VISIBLE) && !w->destroying) bare = subtract(bare, window_screen_rect(*w));
  }
  fill_desktop(bare);
  each_window(u.desktop, [&](HWND h) {
    if (h == u.desktop || !is_visible(h)) return;
    Window* w = win(h);
    RECT i;
    const RECT wr = window_screen_rect(*w);
    if (!IntersectRect(&i, &wr, &r)) return;
    const RECT cr = client_screen_rect(*w);
    if (!(i.left >= cr.left && i.top >= cr.top && i.right <= cr.right && i.bottom <= cr.bottom)) w->nc_dirty = true;
    RECT ci;
    if (IntersectRect(&ci, &cr, &r)) {
      w->update.push_back(offset(ci, -cr.left, -cr.top));
      w->erase = true;
    }
  });
}

void invalidate_window(HWND h, bool erase, bool frame) {
  Window* w = win(h);
  if (!w) return;
  const RECT c = client_rect_in_window(*w);
  w->update = {{0, 0, c.right - c.left, c.bottom - c.top}};
  w->erase = w->erase || erase;
  if (frame) w->nc_dirty = true;
  if (!(w->style & WS_CLIPCHILDREN))
    for (HWND k : std::vector<HWND>(w->children)) invalidate_window(k, true, true);
}

HDC window_dc(HWND h, bool client) {
  Window* w = win(h);
  if (!w) return fail<HDC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  const RECT r = client ? client_screen_rect(*w) : window_screen_rect(*w);
  return make_window_dc(h, {r.left, r.top}, r, visible_region(h, client));
}

HFONT window_font(HWND h) {
  Window* w = win(h);
  if (w && w->font) return w->font;
  auto& u = us();
  if (!u.gui_font) {
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    u.gui_font = CreateFontIndirectA(&lf);
  }
  return u.gui_font;
}

HWND hit_window(POINT p, LRESULT* hit) {
  auto& u = us();
  HWND found = nullptr;
  std::function<bool(HWND)> descend = [&](HWND h) -> bool {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return false;
    const RECT wr = window_screen_rect(*w);
    if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom) return false;
    found = h;
    const RECT cr = client_screen_rect(*w);
    if (p.x >= cr.left && p.x < cr.right && p.y >= cr.top && p.y < cr.bottom)
      for (HWND c : w->children)
        if (descend(c)) return true;
    return true;
  };
  for (HWND c : win(u.desktop)->children)
    if (descend(c)) break;
  if (hit) *hit = found ? SendMessageA(found, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) : HTNOWHERE;
  return found;
}

bool is_dialog_window(HWND h) {
  Window* w = win(h);
  return w && w->is_dialog;
}

void draw_nonclient(HWND h) {
  Window* w = win(h);
  if (!w || !is_visible(h)) return;
  const RECT wr = window_screen_rect(*w);
  const int wd = wr.right - wr.left, ht = wr.bottom - wr.top;
  HDC dc = window_dc(h, false);
  // Leave the client area alone.
  const RECT c = client_rect_in_window(*w);
  {
    Dc* d = dc_of(dc);
    std::vector<RECT> v = d->visible ? *d->visible : std::vector<RECT>{};
    d->visible = subtract(v, offset(c, wr.left, wr.top));
  }
  const int b = border_of(w->style, w->ex_style);
  if (b > 0) {
    const RECT all{0, 0, wd, ht};
    if (b == 1) {
      frame_rect(dc, all, RGB(0, 0, 0));
    } else {
      fill_rect(dc, all, GetSysColor(COLOR_BTNFACE));
      draw_3d(dc, all, true);
    }
  }
  int y = b;
  if (has_caption(w->style)) {
    const int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
    // An MDI child shows active when it is its client's active child in the
    // active frame; other windows when their top-level window is active.
    const bool frame_active = top_level_of(h) == us().active;
    const bool active = (w->ex_style & WS_EX_MDICHILD)
                            ? frame_active && win(w->parent) && win(w->parent)->mdi_active == h
                            : frame_active;
    const RECT cap{b, y, wd - b, y + ch};
    fill_rect(dc, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    fill_rect(dc, {b, y + ch, wd - b, y + ch + 1}, GetSysColor(COLOR_BTNFACE));
    int right = wd - b - 2;
    if (w->style & WS_SYSMENU) {
      const int bs = ch - 4;
      draw_caption_button(dc, {right - bs - 2, y + 2, right, y + 2 + bs}, 0);
      right -= bs + 4;
      if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX) && !(w->style & WS_CHILD && !(w->ex_style & WS_EX_MDICHILD))) {
        if (w->style & WS_MAXIMIZEBOX) {
          draw_caption_button(dc, {right - bs - 2, y + 2, right, y + 2 + bs}, 1);
          right -= bs + 2;
        }
        if (w->style & WS_MINIMIZEBOX) {
          draw_caption_button(dc, {right - bs - 2, y + 2, right, y + 2 + bs}, 2);
          right -= bs + 2;
        }
      }
    }
    HFONT bold = nullptr;
    {
      LOGFONTA lf{};
      lf.lfHeight = -11;
      lf.lfWeight = FW_BOLD;
      std::strcpy(lf.lfFaceName, "MS Sans Serif");
      bold = CreateFontIndirectA(&lf);
    }
    int left = b + 4;
    if (w->style & WS_SYSMENU) {
      // The system menu's button: a small window.
      const RECT box{b + 3, y + 3, b + ch - 3, y + ch - 3};
      fill_rect(dc, box, GetSysColor(COLOR_WINDOW));
      frame_rect(dc, box, RGB(0, 0, 0));
      fill_rect(dc, {box.left, box.top, box.right, box.top + 3}, RGB(0, 0, 0));
      left = b + ch + 1;
    }
    draw_label(dc, w->text, {left, y, right - 2, y + ch}, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
               GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), bold);
    DeleteObject(bold);
    y += ch + 1;
  }
  if (const int mh = menu_bar_height(*w)) {
    const RECT bar{b, y, wd - b, y + mh};
    draw_menu_bar(h, dc, bar);
    y += mh;
  }
  if (w->ex_style & WS_EX_CLIENTEDGE) draw_3d(dc, {c.left - 2, c.top - 2, c.right + 2, c.bottom + 2}, false);
  const int sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  if (w->style & WS_VSCROLL) scrollbar_draw(dc, {c.right, c.top, c.right + sv, c.bottom}, true, w->vscroll);
  if (w->style & WS_HSCROLL) scrollbar_draw(dc, {c.left, c.bottom, c.right, c.bottom + sh}, false, w->hscroll);
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
    fill_rect(dc, {c.right, c.bottom, c.right + sv, c.bottom + sh}, GetSysColor(COLOR_BTNFACE));
  ReleaseDC(h, dc);
}

void activate(HWND h, bool mouse) {
  auto& u = us();
  h = top_level_of(h);
  Window* w = win(h);
  if (!w || h == u.active || h == u.tracking_menu) return;
  const HWND old = u.active;
  if (win(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  }
  u.active = h;
  if (!win(h)) return;
  Window* d = win(u.desktop);
  if (!d->children.empty() && d->children.front() != h) {
    place_z(h, HWND_TOP);
    invalidate_screen(window_screen_rect(*win(h)));
  }
  if (win(old)) win(old)->nc_dirty = true;
  SendMessageA(h, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(h, WM_ACTIVATE, mouse ? WA_CLICKACTIVE : WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

}  // namespace win32::detail

namespace win32 {
using namespace detail;

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (kernel::injected_failure("RegisterClass")) return 0;
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  auto& u = us();
  const std::string key = lower(wc->lpszClassName);
  auto it = u.classes.find(key);
  if (it != u.classes.end() && !it->second->system) return fail<ATOM>(ERROR_CLASS_ALREADY_EXISTS, 0);
  auto c = std::make_shared<WndClassRec>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->wnd_extra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menu_name = wc->lpszMenuName;
  u.classes[key] = c;
  return static_cast<ATOM>(0xC000 + u.classes.size());
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  if (!name) return FALSE;
  auto& u = us();
  auto it = u.classes.find(lower(name));
  if (it == u.classes.end() || it->second->system) return fail<BOOL>(ERROR_CANNOT_FIND_WND_CLASS, FALSE);
  u.classes.erase(it);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA* wc) {
  if (!name || !wc) return FALSE;
  auto& u = us();
  auto it = u.classes.find(lower(name));
  if (it == u.classes.end()) return fail<BOOL>(ERROR_CANNOT_FIND_WND_CLASS, FALSE);
  const WndClassRec& c = *it->second;
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbWndExtra = c.wnd_extra;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->hCursor = c.cursor;
  wc->hbrBackground = c.background;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = name;
  return TRUE;
}

int GetClassNameA(HWND h, LPSTR name, int size) {
  Window* w = win(h);
  if (!w || !w->cls || !name || size <= 0) return 0;
  const int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(name, w->cls->name.data(), static_cast<std::size_t>(n));
  name[n] = '\0';
  return n;
}

// ---- windows ----

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param) {
  if (kernel::injected_failure("CreateWindowEx")) return nullptr;
  auto& u = us();
  if (!class_name) return fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  auto it = u.classes.find(lower(class_name));
  if (it == u.classes.end()) return fail<HWND>(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
  if ((style & WS_CHILD) && !win(parent)) return fail<HWND>(ERROR_TLW_WITH_WSCHILD, nullptr);
  if (parent && !win(parent)) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  auto w = std::make_unique<Window>();
  w->cls = it->second;
  w->proc = it->second->proc;
  w->style = style;
  w->ex_style = ex_style;
  if (!(style & (WS_CHILD | WS_POPUP))) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  w->instance = instance;
  w->extra.assign(static_cast<std::size_t>((it->second->wnd_extra + 7) / 8 + 1), 0);
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu_or_id));
  } else {
    w->parent = u.desktop;
    w->owner = parent ? top_level_of(parent) : nullptr;
    w->menu = menu_or_id;
    if (menu_or_id && !menu_of(menu_or_id)) return fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  }
  if (x == CW_USEDEFAULT) {
    static int cascade = 0;
    x = 40 + 24 * (cascade % 10);
    y = 40 + 24 * (cascade % 10);
    ++cascade;
  }
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  const DWORD shown = w->style & WS_VISIBLE;
  w->style &= ~WS_VISIBLE;
  HWND h = static_cast<HWND>(handles().add(std::move(w)));
  Window* nw = win(h);
  nw->self = h;
  if (nw->parent == u.desktop) place_z(h, HWND_TOP);
  else win(nw->parent)->children.push_back(h);

  CREATESTRUCTA cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu_or_id;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  const LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  if (!SendMessageA(h, WM_NCCREATE, 0, lp) || !win(h)) {
    DestroyWindow(h);
    return fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  }
  if (SendMessageA(h, WM_CREATE, 0, lp) == -1 || !win(h)) {
    DestroyWindow(h);
    return fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  }
  Window* cw = win(h);
  const RECT c = client_rect_in_window(*cw);
  SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  if (win(h)) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(win(h)->rect.left + c.left, win(h)->rect.top + c.top));
  if (win(h) && shown) ShowWindow(h, SW_SHOW);
  return win(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h) {
  if (kernel::injected_failure("DestroyWindow")) return FALSE;
  auto& u = us();
  Window* w = win(h);
  if (!w || h == u.desktop) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (w->destroying) return TRUE;
  const bool was_visible = is_visible(h);
  const RECT screen = window_screen_rect(*w);
  const bool top = w->parent == u.desktop;
  w->destroying = true;
  ++u.call_depth;  // keeps the records alive until this call ends
  // Owned windows go first.
  if (top)
    for (HWND c : std::vector<HWND>(win(u.desktop)->children))
      if (Window* o = win(c); o && o->owner == h) DestroyWindow(c);
  std::vector<HWND> tree;
  each_window(h, [&](HWND x) { tree.push_back(x); });
  for (HWND x : tree) {
    if (Window* xw = win(x)) xw->destroying = true;
    if (u.focus == x) u.focus = nullptr;
    if (u.capture == x) u.capture = nullptr;
  }
  for (HWND x : tree)
    if (win(x)) SendMessageA(x, WM_DESTROY, 0, 0);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)
    if (win(*it)) SendMessageA(*it, WM_NCDESTROY, 0, 0);
  for (HWND x : tree) {
    Window* xw = win(x);
    if (!xw) continue;
    u.timers.erase(std::remove_if(u.timers.begin(), u.timers.end(), [&](const Timer& t) { return t.window == x; }),
                   u.timers.end());
    remove_window_messages(x);
    if (!(xw->style & WS_CHILD) && xw->menu) destroy_menu_tree(xw->menu);
    if (xw->system_menu) destroy_menu_tree(xw->system_menu);
    if (u.active == x) u.active = nullptr;
    if (u.tracking_menu == x) u.tracking_menu = nullptr;
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    unlink(*it);
    if (auto o = handles().take(*it)) u.graveyard.push_back(std::move(o));
  }
  if (was_visible) invalidate_screen(screen);
  if (top && !u.active) {
    if (HWND next = next_active_candidate(nullptr)) activate(next, false);
  }
  if (--u.call_depth == 0) u.graveyard.clear();
  return TRUE;
}

BOOL IsWindow(HWND h) { return win(h) && !win(h)->destroying ? TRUE : FALSE; }

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) { return call_proc(proc, h, msg, w, l); }

LONG_PTR GetWindowLongA(HWND h, int index) {
  Window* w = win(h);
  if (!w) return fail<LONG_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->user_data;
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent == us().desktop ? w->owner : w->parent);
    default:
      if (w->is_dialog && index == DWL_MSGRESULT) return w->msg_result;
      if (w->is_dialog && index == DWL_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlgproc);
      if (index >= 0 && static_cast<std::size_t>(index / 8) < w->extra.size() && index % 8 == 0)
        return w->extra[static_cast<std::size_t>(index / 8)];
      if (index >= 0 && index % 4 == 0 && static_cast<std::size_t>(index / 8) < w->extra.size())
        return w->extra[static_cast<std::size_t>(index / 8)];
      return fail<LONG_PTR>(ERROR_INVALID_PARAMETER, 0);
  }
}

LONG_PTR SetWindowLongA(HWND h, int index, LONG_PTR value) {
  if (kernel::injected_failure("SetWindowLong")) return 0;
  Window* w = win(h);
  if (!w) return fail<LONG_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      return old;
    case GWL_ID:
      old = w->id;
      w->id = static_cast<int>(value);
      return old;
    case GWL_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      if (w->is_dialog && index == DWL_MSGRESULT) {
        old = w->msg_result;
        w->msg_result = value;
        return old;
      }
      if (w->is_dialog && index == DWL_DLGPROC) {
        old = reinterpret_cast<LONG_PTR>(w->dlgproc);
        w->dlgproc = reinterpret_cast<DLGPROC>(value);
        return old;
      }
      if (index >= 0 && index % 4 == 0 && static_cast<std::size_t>(index / 8) < w->extra.size()) {
        old = w->extra[static_cast<std::size_t>(index / 8)];
        w->extra[static_cast<std::size_t>(index / 8)] = value;
        return old;
      }
      return fail<LONG_PTR>(ERROR_INVALID_PARAMETER, 0);
  }
}

LONG_PTR GetClassLongA(HWND h, int index) {
  Window* w = win(h);
  if (!w || !w->cls) return 0;
  switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(w->cls->background);
    case GCL_HCURSOR: return reinterpret_cast<LONG_PTR>(w->cls->cursor);
    case GCL_HICON: return reinterpret_cast<LONG_PTR>(w->cls->icon);
    case GCL_STYLE: return static_cast<LONG_PTR>(w->cls->style);
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->cls->proc);
    default: return 0;
  }
}

HWND GetParent(HWND h) {
  Window* w = win(h);
  if (!w) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND SetParent(HWND h, HWND parent) {
  Window* w = win(h);
  Window* p = parent ? win(parent) : win(us().desktop);
  if (!w || !p) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  const HWND old = w->parent;
  const RECT before = window_screen_rect(*w);
  unlink(h);
  w->parent = p->self;
  p->children.insert(p->children.begin(), h);
  invalidate_screen(before);
  invalidate_window(h, true, true);
  return old;
}

HWND GetWindow(HWND h, UINT relation) {
  Window* w = win(h);
  if (!w) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  Window* p = win(w->parent);
  if (!p) return nullptr;
  const auto& k = p->children;
  auto it = std::find(k.begin(), k.end(), h);
  switch (relation) {
    case GW_HWNDFIRST: return k.front();
    case GW_HWNDLAST: return k.back();
    case GW_HWNDNEXT: return it != k.end() && it + 1 != k.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != k.end() && it != k.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

HWND GetDesktopWindow() { return us().desktop; }

BOOL IsChild(HWND parent, HWND h) {
  Window* w = win(h);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = win(w->parent);
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND h) { return is_visible(h) ? TRUE : FALSE; }
BOOL IsIconic(HWND h) { return win(h) && win(h)->minimized ? TRUE : FALSE; }

int GetDlgCtrlID(HWND h) {
  Window* w = win(h);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* d = win(dialog);
  if (!d) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  for (HWND c : d->children)
    if (Window* w = win(c); w && w->id == id) return c;
  return fail<HWND>(1421 /* ERROR_CONTROL_ID_NOT_FOUND */, nullptr);
}

HWND WindowFromPoint(POINT p) { return hit_window(p, nullptr); }

HWND ChildWindowFromPoint(HWND parent, POINT p) {
  Window* w = win(parent);
  if (!w) return nullptr;
  POINT s = p;
  ClientToScreen(parent, &s);
  for (HWND c : w->children) {
    Window* cw = win(c);
    if (!cw) continue;
    const RECT r = window_screen_rect(*cw);
    if (s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom) return c;
  }
  const RECT cr = client_screen_rect(*w);
  return s.x >= cr.left && s.x < cr.right && s.y >= cr.top && s.y < cr.bottom ? parent : nullptr;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  for (HWND c : win(us().desktop)->children) {
    Window* w = win(c);
    if (!w) continue;
    if (class_name && lower(class_name) != lower(w->cls ? w->cls->name : "")) continue;
    if (title && w->text != title) continue;
    return c;
  }
  return nullptr;
}

// ---- geometry ----

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int width, int height, UINT flags) {
  if (kernel::injected_failure("SetWindowPos")) return FALSE;
  Window* w = win(h);
  if (!w || h == us().desktop) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const bool visible = is_visible(h);
  const RECT before = window_screen_rect(*w);
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) r = offset(r, x - r.left, y - r.top);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, width);
    r.bottom = r.top + std::max(0, height);
  }
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  const bool sized =
      (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  w->rect = r;
  if (!(flags & SWP_NOZORDER)) place_z(h, after);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (visible) invalidate_screen(before);
  if (is_visible(h) && !(flags & SWP_NOREDRAW)) {
    invalidate_screen(window_screen_rect(*w));
    invalidate_window(h, true, true);
  }
  if (flags & SWP_FRAMECHANGED) w->nc_dirty = true;
  const RECT c = client_rect_in_window(*w);
  if (sized || (flags & SWP_FRAMECHANGED))
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  if (moved && win(h)) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
  if (win(h) && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !(win(h)->style & WS_CHILD))
    activate(h, false);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
  if (kernel::injected_failure("MoveWindow")) return FALSE;
  return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND h, RECT* rect) {
  if (kernel::injected_failure("GetWindowRect")) return FALSE;
  Window* w = win(h);
  if (!w || !rect) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  *rect = window_screen_rect(*w);
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* rect) {
  if (kernel::injected_failure("GetClientRect")) return FALSE;
  Window* w = win(h);
  if (!w || !rect) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const RECT c = client_rect_in_window(*w);
  *rect = {0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex) {
  if (!rect) return FALSE;
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  const int b = border_of(style, ex) + client_edge(ex);
  rect->left -= b;
  rect->right += b;
  rect->top -= b + (has_caption(style) ? GetSystemMetrics(SM_CYCAPTION) : 0) + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->bottom += b;
  if (style & WS_VSCROLL) rect->right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) rect->bottom += GetSystemMetrics(SM_CYHSCROLL);
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ScreenToClient(HWND h, POINT* p) {
  if (kernel::injected_failure("ScreenToClient")) return FALSE;
  Window* w = win(h);
  if (!w || !p) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const RECT c = client_screen_rect(*w);
  p->x -= c.left;
  p->y -= c.top;
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  if (kernel::injected_failure("ClientToScreen")) return FALSE;
  Window* w = win(h);
  if (!w || !p) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const RECT c = client_screen_rect(*w);
  p->x += c.left;
  p->y += c.top;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT o{0, 0};
  if (from) ClientToScreen(from, &o);
  POINT t{0, 0};
  if (to) ClientToScreen(to, &t);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += o.x - t.x;
    points[i].y += o.y - t.y;
  }
  return MAKELONG(static_cast<WORD>(o.x - t.x), static_cast<WORD>(o.y - t.y));
}

BOOL ShowWindow(HWND h, int command) {
  auto& u = us();
  Window* w = win(h);
  if (!w || h == u.desktop) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    if (!was) return FALSE;
    const bool shown = is_visible(h);
    const RECT r = window_screen_rect(*w);
    SendMessageA(h, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = win(h))) return was;
    w->style &= ~WS_VISIBLE;
    if (u.focus && (u.focus == h || IsChild(h, u.focus))) u.focus = nullptr;
    if (shown) invalidate_screen(r);
    if (u.active == h) {
      u.active = nullptr;
      if (HWND next = next_active_candidate(h)) activate(next, false);
    }
    return was;
  }
  w->minimized = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
  if (!was) {
    SendMessageA(h, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = win(h))) return was;
    w->style |= WS_VISIBLE;
    if (is_visible(h)) {
      invalidate_screen(window_screen_rect(*w));
      invalidate_window(h, true, true);
      for (HWND c : std::vector<HWND>(w->children)) each_window(c, [](HWND x) { invalidate_window(x, true, true); });
    }
  }
  if (win(h) && !(win(h)->style & WS_CHILD) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
      command != SW_MINIMIZE && command != SW_SHOWMINIMIZED)
    activate(h, false);
  return was;
}

BOOL BringWindowToTop(HWND h) {
  if (!win(h)) return FALSE;
  return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- texts ----

BOOL SetWindowTextA(HWND h, LPCSTR text) {
  if (kernel::injected_failure("SetWindowText")) return FALSE;
  if (!win(h)) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND h, LPSTR text, int size) {
  if (!win(h) || !text || size <= 0) return 0;
  return static_cast<int>(SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND h) {
  if (!win(h)) return 0;
  return static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
}

// ---- painting ----

BOOL UpdateWindow(HWND h) {
  Window* w = win(h);
  if (!w) return FALSE;
  if (w->nc_dirty && is_visible(h)) {
    w->nc_dirty = false;
    SendMessageA(h, WM_NCPAINT, 1, 0);
  }
  if ((w = win(h)) && !w->update.empty() && is_visible(h)) SendMessageA(h, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  if (!h) {
    invalidate_screen({0, 0, 1280, 1024});
    return TRUE;
  }
  Window* w = win(h);
  if (!w) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (!rect) {
    invalidate_window(h, erase, false);
    return TRUE;
  }
  const RECT c = client_rect_in_window(*w);
  RECT i;
  const RECT all{0, 0, c.right - c.left, c.bottom - c.top};
  if (IntersectRect(&i, rect, &all)) {
    w->update.push_back(i);
    w->erase = w->erase || erase;
    if (!(w->style & WS_CLIPCHILDREN))
      for (HWND k : w->children)
        if (Window* kw = win(k)) {
          RECT kr = kw->rect, ki;
          if (IntersectRect(&ki, &kr, &i)) invalidate_window(k, true, true);
        }
  }
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
  Window* w = win(h);
  if (!w) return FALSE;
  if (!rect) w->update.clear();
  else w->update = subtract(w->update, *rect);
  return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags) {
  if (!win(h)) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateRect(h, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_FRAME) win(h)->nc_dirty = true;
  if (flags & RDW_ALLCHILDREN)
    each_window(h, [&](HWND x) {
      if (x != h) invalidate_window(x, true, (flags & RDW_FRAME) != 0);
    });
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(h);
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* rect, BOOL) {
  Window* w = win(h);
  if (!w) return FALSE;
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (const RECT& r : w->update) {
    if (!any) box = r;
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
    any = true;
  }
  if (rect) *rect = box;
  return any ? TRUE : FALSE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  Window* w = win(h);
  if (!w || !ps) return nullptr;
  RECT box;
  GetUpdateRect(h, &box, FALSE);
  std::vector<RECT> update = w->update;
  const bool erase = w->erase;
  w->update.clear();
  w->erase = false;
  HDC dc = window_dc(h, true);
  if (Dc* d = dc_of(dc)) {
    std::vector<RECT> limit;
    for (const RECT& r : update) limit.push_back(offset(r, d->origin.x, d->origin.y));
    std::vector<RECT> v;
    for (const RECT& a : *d->visible)
      for (const RECT& b : limit) {
        RECT i;
        if (IntersectRect(&i, &a, &b)) v.push_back(i);
      }
    d->visible = v;
  }
  // A window that does not clip its children paints over them: they are
  // painted again, frames too, after it.
  if (Window* pw = win(h); pw && !(pw->style & WS_CLIPCHILDREN))
    for (HWND k : std::vector<HWND>(pw->children))
      if (Window* kw = win(k); kw && (kw->style & WS_VISIBLE)) {
        RECT i;
        for (const RECT& r : update)
          if (IntersectRect(&i, &r, &kw->rect)) {
            invalidate_window(k, true, true);
            each_window(k, [](HWND x) { invalidate_window(x, true, true); });
            break;
          }
      }
  ps->hdc = dc;
  ps->rcPaint = box;
  ps->fErase = erase ? FALSE : TRUE;
  if (erase) ps->fErase = SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  ReleaseDC(h, ps->hdc);
  return TRUE;
}

HDC GetWindowDC(HWND h) {
  if (!h) return GetDC(nullptr);
  return window_dc(h, false);
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, RECT* updated, UINT flags) {
  Window* w = win(h);
  if (!w) return ERROR;
  RECT all;
  GetClientRect(h, &all);
  const RECT area = scroll ? *scroll : all;
  RECT lim = clip ? *clip : all;
  RECT moved_to = offset(area, dx, dy), keep;
  HDC dc = GetDC(h);
  if (IntersectRect(&keep, &moved_to, &lim))
    BitBlt(dc, keep.left, keep.top, keep.right - keep.left, keep.bottom - keep.top, dc, keep.left - dx, keep.top - dy,
           SRCCOPY);
  ReleaseDC(h, dc);
  std::vector<RECT> exposed = subtract({area}, moved_to);
  for (const RECT& r : exposed)
    if (flags & SW_INVALIDATE) InvalidateRect(h, &r, (flags & SW_ERASE) ? TRUE : FALSE);
  if (flags & SW_SCROLLCHILDREN)
    for (HWND c : std::vector<HWND>(w->children))
      if (Window* cw = win(c))
        SetWindowPos(c, nullptr, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (updated) {
    *updated = exposed.empty() ? RECT{0, 0, 0, 0} : exposed.front();
    for (const RECT& r : exposed)
      *updated = {std::min(updated->left, r.left), std::min(updated->top, r.top), std::max(updated->right, r.right),
                  std::max(updated->bottom, r.bottom)};
  }
  return exposed.empty() ? NULLREGION : SIMPLEREGION;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT) {
  if (!rect) return FALSE;
  draw_3d(dc, *rect, edge != 0x000A /* EDGE_SUNKEN */);
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  const std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
  HFONT f = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
  if (format & DT_CALCRECT) {
    const SIZE z = text_size(f, (format & DT_NOPREFIX) ? s : strip_amp(s));
    rect->right = rect->left + z.cx;
    rect->bottom = rect->top + z.cy;
    return z.cy;
  }
  draw_label(dc, s, *rect, format, GetTextColor(dc), f);
  return text_size(f, s).cy;
}

// ---- state ----

BOOL EnableWindow(HWND h, BOOL enable) {
  auto& u = us();
  Window* w = win(h);
  if (!w) return FALSE;
  const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable ? !was_disabled : was_disabled) return was_disabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (!enable && (u.focus == h || IsChild(h, u.focus))) SetFocus(nullptr);
  if (!enable && u.capture == h) ReleaseCapture();
  if (win(h)) {
    invalidate_window(h, true, true);
    SendMessageA(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return was_disabled;
}

BOOL IsWindowEnabled(HWND h) {
  Window* w = win(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetFocus(HWND h) {
  auto& u = us();
  const HWND previous = u.focus;
  if (h && !win(h)) return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (h == previous) return previous;
  if (h) {
    const HWND top = top_level_of(h);
    if (top != u.active) activate(top, false);
    if (!win(h)) return nullptr;
  }
  // Activation may itself have moved the focus; that window loses it now.
  const HWND old = u.focus;
  if (h == old) return previous;
  u.focus = h;
  if (win(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h && win(h) && u.focus == h) SendMessageA(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return previous;
}

HWND GetFocus() { return us().focus; }
HWND GetActiveWindow() { return us().active; }

HWND SetActiveWindow(HWND h) {
  const HWND old = us().active;
  if (!win(h)) return nullptr;
  activate(h, false);
  return old;
}

BOOL SetForegroundWindow(HWND h) {
  if (!win(h)) return FALSE;
  activate(h, false);
  return TRUE;
}
HWND GetForegroundWindow() { return us().active; }

HWND SetCapture(HWND h) {
  auto& u = us();
  const HWND old = u.capture;
  u.capture = win(h) ? h : nullptr;
  if (old && old != u.capture && win(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  auto& u = us();
  const HWND old = u.capture;
  u.capture = nullptr;
  if (win(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return us().capture; }

short GetKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  return us().key_down[key] ? static_cast<short>(0x8000) : 0;
}
short GetAsyncKeyState(int key) { return GetKeyState(key); }

// ---- metrics and colours ----

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return 1280;
    case SM_CYSCREEN: return 1024;
    case SM_CYFULLSCREEN: return 1024 - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return 0;
  }
}

HBRUSH GetSysColorBrush(int index) {
  auto& u = us();
  auto it = u.sys_brushes.find(index);
  if (it != u.sys_brushes.end()) return it->second;
  HBRUSH b = CreateSolidBrush(GetSysColor(index));
  if (Object* o = handles().find(b)) o->stock = true;
  u.sys_brushes[index] = b;
  return b;
}

BOOL MessageBeep(UINT) { return TRUE; }
HICON ExtractIconA(HINSTANCE, LPCSTR, UINT) { return nullptr; }
BOOL WinHelpA(HWND, LPCSTR, UINT, std::uintptr_t) { return FALSE; }

}  // namespace win32
