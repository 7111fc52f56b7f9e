// Menus: menu bars and popups, their items and states, the system menu,
// drawing the menu bar, and popup menus as windows of their own with a
// modal loop (TrackPopupMenu, and a menu bar item that is clicked).
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "user_internal.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

constexpr int kItemHeight = 18, kSeparatorHeight = 8;

struct Found {
  Menu* menu = nullptr;
  std::size_t index = 0;
};

// An item by command (searching the popups too) or by position.
Found find_item(HMENU h, UINT item, UINT flags) {
  Menu* m = menu_of(h);
  if (!m) return {};
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return {};
    return {m, item};
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.popup) {
      Found f = find_item(it.popup, item, flags);
      if (f.menu) return f;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      return {m, i};
    }
  }
  return {};
}

std::string label_of(const std::string& text) {
  const auto tab = text.find('\t');
  return strip_amp(text.substr(0, tab));
}

bool same_label(const std::string& text, const std::string& wanted) {
  const std::string label = strip_amp(wanted);
  return strcasecmp(label_of(text).c_str(), label.c_str()) == 0 ||
         strcasecmp(strip_amp(text).c_str(), label.c_str()) == 0;
}

// ---- popup menu windows ----

struct PopupData : ControlData {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  HWND parent_popup = nullptr, child_popup = nullptr;
  int hot = -1;
  bool done = false;
  UINT_PTR chosen = 0;
  bool sys = false;
};

PopupData* pdata(HWND h) {
  Window* w = win(h);
  return w && w->control ? static_cast<PopupData*>(w->control.get()) : nullptr;
}

std::vector<RECT> popup_rows(HMENU menu, int width) {
  std::vector<RECT> rows;
  Menu* m = menu_of(menu);
  int y = 3;
  if (!m) return rows;
  for (const MenuItem& it : m->items) {
    const int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    rows.push_back({3, y, width - 3, y + h});
    y += h;
  }
  return rows;
}

SIZE popup_size(HMENU menu) {
  Menu* m = menu_of(menu);
  int width = 60, height = 6;
  if (!m) return {width, height};
  HFONT f = window_font(nullptr);
  for (const MenuItem& it : m->items) {
    if (it.flags & MF_SEPARATOR) {
      height += kSeparatorHeight;
      continue;
    }
    height += kItemHeight;
    const auto tab = it.text.find('\t');
    int w = text_size(f, strip_amp(it.text.substr(0, tab))).cx + 44;
    if (tab != std::string::npos) w += text_size(f, it.text.substr(tab + 1)).cx + 16;
    width = std::max(width, w);
  }
  return {width, height};
}

void end_all_popups(UINT_PTR chosen, bool picked) {
  if (PopupData* d = pdata(us().tracking_menu)) {
    d->done = true;
    d->chosen = picked ? chosen : 0;
    if (!picked) d->chosen = 0;
  }
}

HWND open_popup(HMENU menu, HWND owner, int x, int y, HWND parent_popup, bool sys);

void open_child(HWND h, int index) {
  PopupData* d = pdata(h);
  if (!d) return;
  Menu* m = menu_of(d->menu);
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size()) return;
  if (d->child_popup) {
    DestroyWindow(d->child_popup);
    if (!(d = pdata(h))) return;
    d->child_popup = nullptr;
  }
  const MenuItem& it = m->items[static_cast<std::size_t>(index)];
  if (!it.popup) return;
  RECT wr;
  GetWindowRect(h, &wr);
  const std::vector<RECT> rows = popup_rows(d->menu, wr.right - wr.left);
  const HMENU sub = it.popup;
  const HWND owner = d->owner;
  const bool sys = d->sys;
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, sys ? 1 : 0));
  if (!(d = pdata(h))) return;
  d->child_popup = open_popup(sub, owner, wr.right - 3, wr.top + rows[static_cast<std::size_t>(index)].top - 3, h, sys);
}

void choose(HWND h, int index) {
  PopupData* d = pdata(h);
  if (!d) return;
  Menu* m = menu_of(d->menu);
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size()) return;
  const MenuItem& it = m->items[static_cast<std::size_t>(index)];
  if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) return;
  if (it.popup) {
    open_child(h, index);
    return;
  }
  end_all_popups(it.id, true);
}

int row_at(HWND h, POINT client) {
  PopupData* d = pdata(h);
  RECT r;
  GetClientRect(h, &r);
  const std::vector<RECT> rows = popup_rows(d->menu, r.right);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (client.x >= rows[i].left && client.x < rows[i].right && client.y >= rows[i].top && client.y < rows[i].bottom)
      return static_cast<int>(i);
  return -1;
}

// The open popup (innermost first) under a screen point.
HWND popup_at(POINT screen) {
  HWND h = us().tracking_menu;
  HWND found = nullptr;
  while (h) {
    RECT r;
    GetWindowRect(h, &r);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) found = h;
    PopupData* d = pdata(h);
    h = d ? d->child_popup : nullptr;
  }
  return found;
}

HWND innermost_popup() {
  HWND h = us().tracking_menu;
  while (PopupData* d = pdata(h)) {
    if (!d->child_popup) break;
    h = d->child_popup;
  }
  return h;
}

LRESULT CALLBACK_popup(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  PopupData* d = pdata(h);
  if (!d) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      fill_rect(dc, r, GetSysColor(COLOR_MENU));
      draw_3d(dc, r, true);
      Menu* m = menu_of(d->menu);
      const std::vector<RECT> rows = popup_rows(d->menu, r.right);
      HFONT f = window_font(nullptr);
      for (std::size_t i = 0; m && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        const RECT row = rows[i];
        if (it.flags & MF_SEPARATOR) {
          const int y = (row.top + row.bottom) / 2 - 1;
          fill_rect(dc, {row.left + 1, y, row.right - 1, y + 1}, GetSysColor(COLOR_BTNSHADOW));
          fill_rect(dc, {row.left + 1, y + 1, row.right - 1, y + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
          continue;
        }
        const bool hot = static_cast<int>(i) == d->hot;
        const bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
        if (hot) fill_rect(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF tc = grey  ? GetSysColor(COLOR_GRAYTEXT)
                            : hot ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : GetSysColor(COLOR_MENUTEXT);
        const auto tab = it.text.find('\t');
        draw_label(dc, it.text.substr(0, tab), {row.left + 18, row.top, row.right - 4, row.bottom},
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE, tc, f);
        if (tab != std::string::npos)
          draw_label(dc, it.text.substr(tab + 1), {row.left + 18, row.top, row.right - 14, row.bottom},
                     DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, tc, f);
        if (it.flags & MF_CHECKED)
          for (int k = 0; k < 7; ++k) {
            const int x = row.left + 5 + k, y = k < 3 ? row.top + 7 + k : row.top + 11 - (k - 2);
            fill_rect(dc, {x, y, x + 1, y + 3}, tc);
          }
        if (it.popup)
          for (int k = 0; k < 4; ++k)
            fill_rect(dc,
                      {row.right - 10 + k, (row.top + row.bottom) / 2 - 3 + k, row.right - 9 + k,
                       (row.top + row.bottom) / 2 + 4 - k},
                      tc);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &p);
      HWND under = popup_at(p);
      if (!under) return 0;
      POINT c = p;
      ScreenToClient(under, &c);
      PopupData* u = pdata(under);
      const int row = row_at(under, c);
      if (u && row != u->hot) {
        u->hot = row;
        invalidate_window(under, true, false);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &p);
      HWND under = popup_at(p);
      if (!under) {
        if (msg != WM_LBUTTONUP && msg != WM_RBUTTONUP) end_all_popups(0, false);
        return 0;
      }
      if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) return 0;
      POINT c = p;
      ScreenToClient(under, &c);
      const int row = row_at(under, c);
      if (PopupData* u = pdata(under)) u->hot = row;
      choose(under, row);
      return 0;
    }
    case WM_KEYDOWN: {
      HWND in = innermost_popup();
      PopupData* u = pdata(in);
      Menu* m = u ? menu_of(u->menu) : nullptr;
      if (!m) return 0;
      const int n = static_cast<int>(m->items.size());
      auto step = [&](int dir) {
        int i = u->hot;
        for (int k = 0; k < n; ++k) {
          i = (i + dir + n) % n;
          if (!(m->items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR)) break;
        }
        u->hot = i;
        invalidate_window(in, true, false);
      };
      switch (wp) {
        case VK_ESCAPE:
          if (u->parent_popup) {
            HWND parent = u->parent_popup;
            DestroyWindow(in);
            if (PopupData* pd = pdata(parent)) pd->child_popup = nullptr;
          } else {
            end_all_popups(0, false);
          }
          break;
        case VK_UP: step(-1); break;
        case VK_DOWN: step(1); break;
        case VK_RIGHT:
          if (u->hot >= 0 && m->items[static_cast<std::size_t>(u->hot)].popup) open_child(in, u->hot);
          break;
        case VK_LEFT:
          if (u->parent_popup) {
            HWND parent = u->parent_popup;
            DestroyWindow(in);
            if (PopupData* pd = pdata(parent)) pd->child_popup = nullptr;
          }
          break;
        case VK_RETURN: choose(in, u->hot); break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR: {
      // A mnemonic chooses its item.
      HWND in = innermost_popup();
      PopupData* u = pdata(in);
      Menu* m = u ? menu_of(u->menu) : nullptr;
      if (!m) return 0;
      const int c = std::tolower(static_cast<int>(wp));
      for (std::size_t i = 0; i < m->items.size(); ++i) {
        const std::string& t = m->items[i].text;
        const auto a = t.find('&');
        if (a != std::string::npos && a + 1 < t.size() && std::tolower(static_cast<unsigned char>(t[a + 1])) == c) {
          u->hot = static_cast<int>(i);
          choose(in, static_cast<int>(i));
          break;
        }
      }
      return 0;
    }
    case WM_DESTROY:
      if (d->child_popup) DestroyWindow(d->child_popup);
      return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

HWND open_popup(HMENU menu, HWND owner, int x, int y, HWND parent_popup, bool sys) {
  WNDCLASSA probe;
  if (!GetClassInfoA(nullptr, "#32768", &probe)) {
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = CALLBACK_popup;
    wc.lpszClassName = "#32768";
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
  }
  const SIZE z = popup_size(menu);
  x = std::clamp(x, 0, std::max(0, 1280 - static_cast<int>(z.cx)));
  y = std::clamp(y, 0, std::max(0, 1024 - static_cast<int>(z.cy)));
  HWND h = CreateWindowExA(WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, z.cx, z.cy, nullptr, nullptr, nullptr, nullptr);
  if (!h) return nullptr;
  auto d = std::make_unique<PopupData>();
  d->menu = menu;
  d->owner = owner;
  d->parent_popup = parent_popup;
  d->sys = sys;
  win(h)->control = std::move(d);
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return h;
}

// Runs a popup menu: its command, or 0 when it was left.
UINT_PTR run_popup(HMENU menu, HWND owner, int x, int y, bool sys) {
  auto& u = us();
  if (us().tracking_menu && win(us().tracking_menu)) return 0;  // one menu at a time
  HWND h = open_popup(menu, owner, x, y, nullptr, sys);
  if (!h) return 0;
  u.tracking_menu = h;
  const HWND old_capture = GetCapture();
  SetCapture(h);
  modal_loop([&]() {
    PopupData* d = pdata(h);
    return !d || d->done || !win(owner);
  });
  PopupData* d = pdata(h);
  const UINT_PTR chosen = d ? d->chosen : 0;
  if (GetCapture() == h) ReleaseCapture();
  if (old_capture && win(old_capture)) SetCapture(old_capture);
  u.tracking_menu = nullptr;
  if (win(h)) DestroyWindow(h);
  return chosen;
}

void detach_menu(HMENU h) {
  for (HWND c : win(us().desktop)->children)
    if (Window* w = win(c); w && w->menu == h && !(w->style & WS_CHILD)) {
      w->menu = nullptr;
      w->nc_dirty = true;
    }
}

HMENU new_menu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  return static_cast<HMENU>(handles().add(std::move(m)));
}

bool set_item(MenuItem& it, UINT flags, UINT_PTR id, LPCSTR text) {
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                      MF_RIGHTJUSTIFY | MF_DEFAULT | MF_OWNERDRAW);
  if (flags & MF_POPUP) {
    if (!menu_of(reinterpret_cast<HMENU>(id))) return false;
    it.popup = reinterpret_cast<HMENU>(id);
    it.id = id;
  } else {
    it.popup = nullptr;
    it.id = id;
  }
  it.text = (flags & (MF_SEPARATOR | MF_OWNERDRAW)) || !text ? "" : text;
  return true;
}

}  // namespace

void destroy_menu_tree(HMENU h) {
  Menu* m = menu_of(h);
  if (!m) return;
  std::vector<HMENU> subs;
  for (const MenuItem& it : m->items)
    if (it.popup) subs.push_back(it.popup);
  handles().remove(h);
  for (HMENU s : subs) destroy_menu_tree(s);
}

std::vector<RECT> menu_bar_items(HWND h) {
  std::vector<RECT> out;
  Window* w = win(h);
  Menu* m = w ? menu_of(w->menu) : nullptr;
  if (!m) return out;
  const RECT c = client_rect_in_window(*w);
  const int mh = menu_bar_height(*w);
  const int top = c.top - mh - ((w->ex_style & WS_EX_CLIENTEDGE) ? 2 : 0);
  HFONT f = window_font(nullptr);
  int x = c.left - ((w->ex_style & WS_EX_CLIENTEDGE) ? 2 : 0);
  for (const MenuItem& it : m->items) {
    const int wd = text_size(f, label_of(it.text)).cx + 14;
    out.push_back({x, top, x + wd, top + mh});
    x += wd;
  }
  return out;
}

void draw_menu_bar(HWND h, HDC dc, const RECT& bar) {
  fill_rect(dc, bar, GetSysColor(COLOR_MENU));
  Window* w = win(h);
  Menu* m = w ? menu_of(w->menu) : nullptr;
  if (!m) return;
  const std::vector<RECT> items = menu_bar_items(h);
  HFONT f = window_font(nullptr);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = m->items[i];
    const bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
    RECT r = items[i];
    r.right = std::min(r.right, bar.right);
    draw_label(dc, it.text.substr(0, it.text.find('\t')), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
               grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT), f);
  }
}

void menu_bar_click(HWND h, POINT screen) {
  Window* w = win(h);
  if (!w) return;
  const RECT wr = window_screen_rect(*w);
  const std::vector<RECT> items = menu_bar_items(h);
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RECT& r = items[i];
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    Menu* m = menu_of(w->menu);
    if (!m || i >= m->items.size()) return;
    const MenuItem it = m->items[i];
    if (it.flags & (MF_GRAYED | MF_DISABLED)) return;
    const HMENU bar = w->menu;
    SendMessageA(h, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (!it.popup) {
      PostMessageA(h, WM_COMMAND, MAKEWPARAM(static_cast<int>(it.id), 0), 0);
      return;
    }
    if (!menu_of(it.popup) || !win(h)) return;
    SendMessageA(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.popup), MAKELPARAM(static_cast<int>(i), 0));
    if (!win(h)) return;
    const UINT_PTR id = run_popup(it.popup, h, wr.left + r.left, wr.top + r.bottom, false);
    if (id && win(h)) PostMessageA(h, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    return;
  }
}

const MenuItem* find_menu_path(HMENU menu, const std::vector<std::string>& labels, HMENU* owner_menu) {
  const MenuItem* found = nullptr;
  HMENU at = menu;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    Menu* m = menu_of(at);
    if (!m) return nullptr;
    found = nullptr;
    for (const MenuItem& it : m->items)
      if (!(it.flags & MF_SEPARATOR) && same_label(it.text, labels[k])) {
        found = &it;
        break;
      }
    if (!found) return nullptr;
    if (owner_menu) *owner_menu = at;
    if (k + 1 < labels.size()) {
      if (!found->popup) return nullptr;
      at = found->popup;
    }
  }
  return found;
}

bool popup_item_point(const std::string& label, POINT& at) {
  for (HWND h = innermost_popup(); h;) {
    PopupData* d = pdata(h);
    if (!d) break;
    Menu* m = menu_of(d->menu);
    RECT wr;
    GetWindowRect(h, &wr);
    const std::vector<RECT> rows = popup_rows(d->menu, wr.right - wr.left);
    for (std::size_t i = 0; m && i < m->items.size(); ++i)
      if (!(m->items[i].flags & MF_SEPARATOR) && same_label(m->items[i].text, label)) {
        POINT p{(rows[i].left + rows[i].right) / 2, (rows[i].top + rows[i].bottom) / 2};
        ClientToScreen(h, &p);
        at = p;
        return true;
      }
    h = d->parent_popup;
  }
  return false;
}

bool close_command_enabled(HWND h) {
  Window* w = win(h);
  if (!w || !w->system_menu) return true;
  const UINT s = GetMenuState(w->system_menu, SC_CLOSE, MF_BYCOMMAND);
  return s == static_cast<UINT>(-1) || !(s & (MF_GRAYED | MF_DISABLED));
}

void track_system_menu(HWND h) {
  Window* w = win(h);
  if (!w) return;
  const HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return;
  const RECT c = client_screen_rect(*win(h));
  SendMessageA(h, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (!win(h) || !menu_of(menu)) return;
  SendMessageA(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
  if (!win(h) || !menu_of(menu)) return;
  const UINT_PTR id = run_popup(menu, h, c.left, c.top - menu_bar_height(*win(h)), true);
  if (id && win(h)) PostMessageA(h, WM_SYSCOMMAND, id, 0);
}

HWND open_popup_window() { return us().tracking_menu && win(us().tracking_menu) ? innermost_popup() : nullptr; }

bool choose_popup_path(const std::vector<std::string>& labels, std::string& why) {
  HWND in = innermost_popup();
  PopupData* d = pdata(in);
  if (!d) {
    why = "no popup menu is open";
    return false;
  }
  // The path starts in the innermost open popup, else in the outermost.
  HMENU owner = nullptr;
  const MenuItem* it = find_menu_path(d->menu, labels, &owner);
  if (!it && pdata(us().tracking_menu)) it = find_menu_path(pdata(us().tracking_menu)->menu, labels, &owner);
  if (!it) {
    why = "no such item in the open popup menu";
    return false;
  }
  if (it->flags & (MF_GRAYED | MF_DISABLED)) {
    why = "the item is greyed";
    return false;
  }
  if (it->popup) {
    why = "the item opens a popup";
    return false;
  }
  end_all_popups(it->id, true);
  return true;
}

}  // namespace win32::detail

namespace win32 {
using namespace detail;

HMENU CreateMenu() {
  if (kernel::injected_failure("CreateMenu")) return nullptr;
  return new_menu(false);
}
HMENU CreatePopupMenu() {
  if (kernel::injected_failure("CreatePopupMenu")) return nullptr;
  return new_menu(true);
}

BOOL DestroyMenu(HMENU h) {
  if (kernel::injected_failure("DestroyMenu")) return FALSE;
  if (!menu_of(h)) return fail<BOOL>(1401 /* ERROR_INVALID_MENU_HANDLE */, FALSE);
  detach_menu(h);
  destroy_menu_tree(h);
  return TRUE;
}

BOOL IsMenu(HMENU h) { return menu_of(h) ? TRUE : FALSE; }

BOOL InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* m = menu_of(h);
  if (!m) return fail<BOOL>(1401, FALSE);
  MenuItem it;
  if (!set_item(it, flags, id, text)) return fail<BOOL>(1401, FALSE);
  std::size_t at = m->items.size();
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      at = std::min<std::size_t>(position, m->items.size());
    } else {
      Found f = find_item(h, position, 0);
      if (!f.menu) return fail<BOOL>(1456 /* ERROR_MENU_ITEM_NOT_FOUND */, FALSE);
      f.menu->items.insert(f.menu->items.begin() + static_cast<long>(f.index), it);
      return TRUE;
    }
  }
  m->items.insert(m->items.begin() + static_cast<long>(at), it);
  return TRUE;
}

BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
  if (kernel::injected_failure("AppendMenu")) return FALSE;
  return InsertMenuA(h, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

BOOL ModifyMenuA(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  if (kernel::injected_failure("ModifyMenu")) return FALSE;
  Found f = find_item(h, position, flags);
  if (!f.menu) return fail<BOOL>(1456, FALSE);
  MenuItem it;
  if (!set_item(it, flags, id, text)) return fail<BOOL>(1401, FALSE);
  MenuItem& old = f.menu->items[f.index];
  if (old.popup && old.popup != it.popup) destroy_menu_tree(old.popup);
  old = it;
  return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags) {
  if (kernel::injected_failure("DeleteMenu")) return FALSE;
  Found f = find_item(h, position, flags);
  if (!f.menu) return fail<BOOL>(1456, FALSE);
  const HMENU sub = f.menu->items[f.index].popup;
  f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
  if (sub) destroy_menu_tree(sub);
  return TRUE;
}

BOOL RemoveMenu(HMENU h, UINT position, UINT flags) {
  Found f = find_item(h, position, flags);
  if (!f.menu) return fail<BOOL>(1456, FALSE);
  f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
  return TRUE;
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Found f = find_item(h, item, flags);
  if (!f.menu) return static_cast<UINT>(-1);
  MenuItem& it = f.menu->items[f.index];
  const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  Found f = find_item(h, item, flags);
  if (!f.menu) return static_cast<DWORD>(-1);
  MenuItem& it = f.menu->items[f.index];
  const DWORD old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Found f = find_item(h, item, flags);
  if (!f.menu) return static_cast<UINT>(-1);
  const MenuItem& it = f.menu->items[f.index];
  UINT state = it.flags & ~MF_POPUP & 0xFFFF;
  if (it.popup) {
    Menu* sub = menu_of(it.popup);
    state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = menu_of(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) {
  Menu* m = menu_of(h);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  return it.popup ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU h, int position) {
  Menu* m = menu_of(h);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(position)].popup;
}

int GetMenuStringA(HMENU h, UINT item, LPSTR text, int size, UINT flags) {
  Found f = find_item(h, item, flags);
  if (!f.menu) return 0;
  const std::string& s = f.menu->items[f.index].text;
  if (!text || size <= 0) return static_cast<int>(s.size());
  const int n = std::min<int>(size - 1, static_cast<int>(s.size()));
  std::memcpy(text, s.data(), static_cast<std::size_t>(n));
  text[n] = '\0';
  return n;
}

HMENU GetMenu(HWND h) {
  Window* w = win(h);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu) {
  if (kernel::injected_failure("SetMenu")) return FALSE;
  Window* w = win(h);
  if (!w || (w->style & WS_CHILD)) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (menu && !menu_of(menu)) return fail<BOOL>(1401, FALSE);
  const bool had = w->menu != nullptr;
  w->menu = menu;
  w->nc_dirty = true;
  if (had != (menu != nullptr))
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND h) {
  Window* w = win(h);
  if (!w) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  w->nc_dirty = true;
  return TRUE;
}

HMENU GetSystemMenu(HWND h, BOOL revert) {
  Window* w = win(h);
  if (!w) return nullptr;
  if (revert) {
    if (w->system_menu) destroy_menu_tree(w->system_menu);
    w->system_menu = nullptr;
    return nullptr;
  }
  if (!w->system_menu) {
    HMENU m = new_menu(true);
    AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    if (!(w = win(h))) return nullptr;
    w->system_menu = m;
  }
  return w->system_menu;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  if (kernel::injected_failure("LoadMenu")) return nullptr;
  const auto* items = find_menu_resource(module, resource_id(name));
  if (!items) return fail<HMENU>(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */, nullptr);
  HMENU bar = new_menu(false);
  std::vector<HMENU> stack{bar};
  for (const MenuItemTemplate& t : *items) {
    if (stack.empty()) break;
    HMENU at = stack.back();
    if (t.flags & MF_POPUP) {
      HMENU sub = new_menu(true);
      AppendMenuA(at, MF_POPUP | (t.flags & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(sub), t.text);
      stack.push_back(sub);
      continue;
    }
    if (t.flags & MF_SEPARATOR) AppendMenuA(at, MF_SEPARATOR, 0, nullptr);
    else if (t.text && *t.text) AppendMenuA(at, t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED), t.id, t.text);
    if (t.flags & MF_END) stack.pop_back();
  }
  return bar;
}

BOOL GetMenuItemRect(HWND h, HMENU menu, UINT position, RECT* rect) {
  Window* w = win(h);
  if (!w || !rect || menu != w->menu) return FALSE;
  const std::vector<RECT> items = menu_bar_items(h);
  if (position >= items.size()) return FALSE;
  const RECT wr = window_screen_rect(*w);
  const RECT& r = items[position];
  *rect = {wr.left + r.left, wr.top + r.top, wr.left + r.right, wr.top + r.bottom};
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (kernel::injected_failure("TrackPopupMenu")) return FALSE;
  if (!menu_of(menu) || !win(owner)) return fail<BOOL>(1401, FALSE);
  const SIZE z = popup_size(menu);
  if (flags & TPM_RIGHTALIGN) x -= z.cx;
  else if (flags & TPM_CENTERALIGN) x -= z.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= z.cy;
  else if (flags & TPM_VCENTERALIGN) y -= z.cy / 2;
  if (!(flags & TPM_NONOTIFY)) {
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!win(owner) || !menu_of(menu)) return FALSE;
  }
  const UINT_PTR id = run_popup(menu, owner, x, y, false);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (id && win(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
  return TRUE;
}

}  // namespace win32
