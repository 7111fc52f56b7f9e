// The message queue: sent and posted messages with filters, painting and
// timers on the virtual clock, keyboard translation, accelerators, the
// dialog keyboard interface and the default window procedure.
#include <algorithm>
#include <cstring>

#include "user_internal.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

// After the script has run out, timers and sleeps may move the clock this
// far (virtual milliseconds) without any message before the wait fails.
constexpr DWORD kIdleBudget = 600000;

bool in_filter(UINT m, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return m >= first && m <= last;
}

bool window_matches(HWND filter, HWND h) {
  if (!filter) return true;
  return h == filter || IsChild(filter, h);
}

void paint_frames() {
  std::vector<HWND> dirty;
  std::function<void(HWND)> walk = [&](HWND h) {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return;
    if (h != us().desktop && w->nc_dirty) dirty.push_back(h);
    for (HWND c : w->children) walk(c);
  };
  walk(us().desktop);
  for (HWND h : dirty)
    if (Window* w = win(h); w && w->nc_dirty) {
      w->nc_dirty = false;
      SendMessageA(h, WM_NCPAINT, 1, 0);
    }
}

HWND window_to_paint(HWND filter) {
  HWND found = nullptr;
  std::function<bool(HWND)> walk = [&](HWND h) -> bool {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return false;
    if (h != us().desktop && !w->update.empty() && window_matches(filter, h)) {
      found = h;
      return true;
    }
    for (HWND c : w->children)
      if (walk(c)) return true;
    return false;
  };
  walk(us().desktop);
  return found;
}

bool peek_internal(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  auto& u = us();
  for (auto it = u.queue.begin(); it != u.queue.end(); ++it) {
    if (!in_filter(it->message, first, last) || !window_matches(filter, it->hwnd)) continue;
    if (filter && !it->hwnd) continue;
    *out = *it;
    if (remove) u.queue.erase(it);
    u.last = *out;
    us().idle = 0;
    return true;
  }
  if (u.quit && !filter) {
    *out = {};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(u.quit_code);
    if (remove) u.quit = false;
    return true;
  }
  paint_frames();
  if (in_filter(WM_PAINT, first, last))
    if (HWND h = window_to_paint(filter)) {
      *out = {};
      out->hwnd = h;
      out->message = WM_PAINT;
      out->time = now();
      u.last = *out;
      return true;
    }
  if (in_filter(WM_TIMER, first, last)) {
    const DWORD t = now();
    for (Timer& tm : u.timers) {
      if (tm.due > t || !window_matches(filter, tm.window)) continue;
      *out = {};
      out->hwnd = tm.window;
      out->message = WM_TIMER;
      out->wParam = tm.id;
      out->lParam = reinterpret_cast<LPARAM>(tm.proc);
      out->time = t;
      if (remove) tm.due = t + std::max<UINT>(tm.elapse, 1);
      u.last = *out;
      return true;
    }
  }
  return false;
}

// Moves the clock to the next timer; false when there is none or the idle
// budget is spent.
bool advance_to_timer() {
  auto& u = us();
  if (u.timers.empty()) return false;
  DWORD next = u.timers.front().due;
  for (const Timer& t : u.timers) next = std::min(next, t.due);
  const DWORD t = now();
  const DWORD step = next > t ? next - t : 0;
  if (us().idle + step > kIdleBudget) return false;
  us().idle += step;
  virtual_tick() = std::max(t, next);
  return true;
}

// A wait for input with an empty queue: a step of the script, else the
// next timer, else the end.
bool wait_for_input(const char* where) {
  snapshot_at_wait();
  if (take_input_step()) {
    us().idle = 0;
    return true;
  }
  // On a live display the wait is a real one: for the user or a timer.
  if (display_live()) return display_wait();
  if (advance_to_timer()) return true;
  return report_no_input(where);
}

char char_of_key(WPARAM vk) {
  auto& u = us();
  const bool shift = u.key_down[VK_SHIFT], ctrl = u.key_down[VK_CONTROL];
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 8;
    default: return 0;
  }
}

HWND first_tab_item(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

bool usable(HWND h) {
  Window* w = win(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying;
}

}  // namespace

DWORD now() { return virtual_tick(); }

void post(HWND h, UINT msg, WPARAM w, LPARAM l) {
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = now();
  m.pt = us().cursor_pos;
  us().queue.push_back(m);
}

void remove_window_messages(HWND h) {
  auto& q = us().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == h; }), q.end());
}

void user_sleep(unsigned int ms) {
  auto& u = us();
  if (!script_given() && display_live()) {
    // A real sleep; what was drawn before it shows meanwhile.
    display_flush();
    real_sleep(ms);
    return;
  }
  virtual_tick() += ms;
  // A sleep while nothing is queued is where input arrives.
  if (u.queue.empty()) {
    if (take_input_step()) {
      us().idle = 0;
      return;
    }
    us().idle += ms;
    if (us().idle > kIdleBudget) {
      us().idle = 0;
      report_no_input("Sleep");
    }
  }
}

bool modal_loop(const std::function<bool()>& done, HWND dialog) {
  // Each step of input may end the loop by itself (a menu item chosen from
  // the script posts nothing), so the end is looked at after every wait.
  while (!done()) {
    MSG m;
    if (!peek_internal(&m, nullptr, 0, 0, true)) {
      if (!wait_for_input("modal loop")) return false;
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    if (dialog && win(dialog) && IsDialogMessageA(dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

}  // namespace win32::detail

namespace win32 {
using namespace detail;

LRESULT SendMessageA(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (kernel::injected_failure("SendMessage")) return 0;
  Window* wnd = win(h);
  if (!wnd) return fail<LRESULT>(ERROR_INVALID_WINDOW_HANDLE, 0);
  auto& u = us();
  ++u.send_depth;
  const WNDPROC proc = wnd->proc ? wnd->proc : DefWindowProcA;
  const LRESULT r = call_proc(proc, h, msg, w, l);
  --u.send_depth;
  return r;
}

BOOL PostMessageA(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (kernel::injected_failure("PostMessage")) return FALSE;
  if (h && !win(h)) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  post(h, msg, w, l);
  return TRUE;
}

void PostQuitMessage(int code) {
  us().quit = true;
  us().quit_code = code;
}

BOOL GetMessageA(MSG* msg, HWND h, UINT first, UINT last) {
  if (!msg) return -1;
  for (;;) {
    if (peek_internal(msg, h, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!wait_for_input("GetMessage")) return -1;
  }
}

BOOL PeekMessageA(MSG* msg, HWND h, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  if (peek_internal(msg, h, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
  // A program that only peeks still sees the display's input, and what it
  // draws still shows.
  if (!script_given() && display_live() && display_pump())
    return peek_internal(msg, h, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
  return FALSE;
}

BOOL WaitMessage() {
  MSG m;
  if (peek_internal(&m, nullptr, 0, 0, false)) return TRUE;
  return wait_for_input("WaitMessage") ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  const char c = char_of_key(msg->wParam);
  if (!c) return FALSE;
  post(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<unsigned char>(c), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    ++us().call_depth;
    proc(msg->hwnd, WM_TIMER, msg->wParam, now());
    if (--us().call_depth == 0) us().graveyard.clear();
    return 0;
  }
  Window* w = win(msg->hwnd);
  if (!w) return 0;
  const LRESULT r = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A paint that was not answered by BeginPaint is validated here, so an
  // idle queue comes back.
  if (msg->message == WM_PAINT)
    if (Window* after = win(msg->hwnd)) after->update.clear();
  return r;
}

DWORD GetMessageTime() { return us().last.time; }
DWORD GetMessagePos() {
  const POINT p = us().last.pt;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}
BOOL InSendMessage() { return us().send_depth > 0 ? TRUE : FALSE; }

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (kernel::injected_failure("SetTimer")) return 0;
  auto& u = us();
  if (h && !win(h)) return fail<UINT_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (!h) id = u.next_timer_id++;
  for (Timer& t : u.timers)
    if (t.window == h && t.id == id) {
      t.elapse = elapse;
      t.due = now() + std::max<UINT>(elapse, 1);
      t.proc = proc;
      return h ? 1 : id;
    }
  u.timers.push_back({h, id, elapse, now() + std::max<UINT>(elapse, 1), proc});
  return h ? 1 : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  auto& t = us().timers;
  const auto n = t.size();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == h && x.id == id; }), t.end());
  auto& q = us().queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG& m) { return m.hwnd == h && m.message == WM_TIMER && m.wParam == id; }),
          q.end());
  return t.size() != n ? TRUE : FALSE;
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return fail<HACCEL>(ERROR_INVALID_PARAMETER, nullptr);
  auto a = std::make_unique<AccelTable>();
  a->entries.assign(entries, entries + count);
  return static_cast<HACCEL>(handles().add(std::move(a)));
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
  if (kernel::injected_failure("LoadAccelerators")) return nullptr;
  const auto* r = find_accel_resource(module, resource_id(name));
  if (!r) return fail<HACCEL>(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */, nullptr);
  return CreateAcceleratorTableA(r->data(), static_cast<int>(r->size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!handles().get<AccelTable>(table, Kind::Accel)) return FALSE;
  handles().remove(table);
  return TRUE;
}

int TranslateAcceleratorA(HWND h, HACCEL table, MSG* msg) {
  auto* a = handles().get<AccelTable>(table, Kind::Accel);
  if (!a || !msg || !win(h)) return 0;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  auto& u = us();
  const bool shift = u.key_down[VK_SHIFT], ctrl = u.key_down[VK_CONTROL], alt = u.key_down[VK_MENU];
  for (const ACCEL& e : a->entries) {
    const bool virt = e.fVirt & FVIRTKEY;
    if (virt != (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)) continue;
    if (msg->wParam != e.key) continue;
    if (virt && (bool(e.fVirt & FSHIFT) != shift || bool(e.fVirt & FCONTROL) != ctrl || bool(e.fVirt & FALT) != alt))
      continue;
    // A command whose item in the window's menu is greyed is not sent.
    if (HMENU menu = GetMenu(h)) {
      const UINT state = GetMenuState(menu, e.cmd, MF_BYCOMMAND);
      if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!msg || !win(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  auto& u = us();
  if (msg->message == WM_KEYDOWN) {
    const LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    const bool wants_all = code & DLGC_WANTALLKEYS;
    HWND focus = u.focus && (u.focus == dialog || IsChild(dialog, u.focus)) ? u.focus : nullptr;
    HWND ctl = focus == dialog ? nullptr : focus;
    switch (msg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        if (HWND next = GetNextDlgTabItem(dialog, ctl, u.key_down[VK_SHIFT] ? TRUE : FALSE)) {
          SetFocus(next);
          if (win(next) && (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
            SendMessageA(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
        if (!ctl) ctl = first_tab_item(dialog);
        if (HWND next = GetNextDlgGroupItem(dialog, ctl, msg->wParam == VK_LEFT || msg->wParam == VK_UP)) {
          SetFocus(next);
          if (win(next) && (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
              (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      case VK_RETURN: {
        if (wants_all) break;
        int id = IDOK;
        HWND button = nullptr;
        if (ctl && (SendMessageA(ctl, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          button = ctl;
          id = GetDlgCtrlID(ctl);
        } else {
          const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
          if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) id = LOWORD(static_cast<std::uintptr_t>(def));
          else if (!is_dialog_window(dialog))
            for (HWND c : win(dialog)->children)
              if ((SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) id = GetDlgCtrlID(c);
          Window* dw = win(dialog);
          for (HWND c : dw ? dw->children : std::vector<HWND>{})
            if (GetDlgCtrlID(c) == id) button = c;
        }
        if (button && !usable(button)) return TRUE;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (wants_all) break;
        HWND cancel = nullptr;
        for (HWND c : win(dialog)->children)
          if (GetDlgCtrlID(c) == IDCANCEL) cancel = c;
        if (cancel && !usable(cancel)) return TRUE;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      default: break;
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = win(dialog);
  if (!d) return nullptr;
  std::vector<HWND> stops;
  for (HWND c : d->children)
    if (usable(c) && (win(c)->style & WS_TABSTOP)) stops.push_back(c);
  if (stops.empty()) return control;
  auto it = std::find(d->children.begin(), d->children.end(), control);
  if (!control || it == d->children.end()) return previous ? stops.back() : stops.front();
  const auto& k = d->children;
  const std::size_t n = k.size();
  std::size_t i = static_cast<std::size_t>(it - k.begin());
  for (std::size_t step = 0; step < n; ++step) {
    i = previous ? (i + n - 1) % n : (i + 1) % n;
    if (usable(k[i]) && (win(k[i])->style & WS_TABSTOP)) return k[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = win(dialog);
  if (!d) return nullptr;
  const auto& k = d->children;
  auto it = std::find(k.begin(), k.end(), control);
  if (it == k.end()) return nullptr;
  // The group: from the last WS_GROUP child at or before the control to the
  // child before the next WS_GROUP.
  std::size_t i = static_cast<std::size_t>(it - k.begin());
  std::size_t start = i;
  while (start > 0 && !(win(k[start])->style & WS_GROUP)) --start;
  std::size_t end = i + 1;
  while (end < k.size() && !(win(k[end])->style & WS_GROUP)) ++end;
  const std::size_t n = end - start;
  std::size_t j = i - start;
  for (std::size_t step = 0; step < n; ++step) {
    j = previous ? (j + n - 1) % n : (j + 1) % n;
    if (usable(k[start + j])) return k[start + j];
  }
  return control;
}

// ---- the default window procedure ----

LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  auto& u = us();
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      w->nc_dirty = true;
      return TRUE;
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      const std::size_t n = std::min<std::size_t>(wp - 1, w->text.size());
      std::memcpy(reinterpret_cast<char*>(lp), w->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (lp) invalidate_window(h, true, false);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_NCPAINT: draw_nonclient(h); return 0;
    case WM_NCACTIVATE: w->nc_dirty = true; return TRUE;
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls ? w->cls->background : nullptr;
      const auto v = reinterpret_cast<std::uintptr_t>(b);
      if (v > 0 && v <= 31) b = GetSysColorBrush(static_cast<int>(v) - 1);
      if (!b) return 0;
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, b);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessageA(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_NCHITTEST: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const RECT wr = window_screen_rect(*w), cr = client_screen_rect(*w);
      if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom) return HTNOWHERE;
      if (p.x >= cr.left && p.x < cr.right && p.y >= cr.top && p.y < cr.bottom) return HTCLIENT;
      if ((w->style & WS_VSCROLL) && p.x >= cr.right && p.x < cr.right + GetSystemMetrics(SM_CXVSCROLL) &&
          p.y >= cr.top && p.y < cr.bottom)
        return HTVSCROLL;
      if ((w->style & WS_HSCROLL) && p.y >= cr.bottom && p.y < cr.bottom + GetSystemMetrics(SM_CYHSCROLL) &&
          p.x >= cr.left && p.x < cr.right)
        return HTHSCROLL;
      const int mh = menu_bar_height(*w);
      if (mh && p.y < cr.top && p.y >= cr.top - mh) return HTMENU;
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        const int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
        const RECT ir = client_rect_in_window(*w);
        const int top = wr.top + ir.top - mh - ch - 1;
        if (p.y >= top && p.y < top + ch) {
          const int bs = ch - 4;
          if ((w->style & WS_SYSMENU) && p.x >= wr.right - (wr.right - cr.right) - bs - 4 && p.x < cr.right)
            return HTCLOSE;
          if ((w->style & WS_SYSMENU) && p.x >= cr.left && p.x < cr.left + ch) return HTSYSMENU;
          return HTCAPTION;
        }
      }
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!(w->style & WS_CHILD) || (w->ex_style & WS_EX_MDICHILD)) activate(h, true);
      switch (static_cast<LRESULT>(wp)) {
        case HTCLOSE:
          if (close_command_enabled(h)) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, lp);
          break;
        case HTSYSMENU: track_system_menu(h); break;
        case HTMENU: menu_bar_click(h, p); break;
        case HTVSCROLL:
        case HTHSCROLL: {
          if (!(w = win(h))) break;
          const bool vert = static_cast<LRESULT>(wp) == HTVSCROLL;
          const RECT cr = client_screen_rect(*w);
          const RECT bar = vert ? RECT{cr.right, cr.top, cr.right + GetSystemMetrics(SM_CXVSCROLL), cr.bottom}
                                : RECT{cr.left, cr.bottom, cr.right, cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
          const int code = scroll_hit(bar, vert, vert ? w->vscroll : w->hscroll, p);
          if (code >= 0) {
            const int pos = vert ? w->vscroll.pos : w->hscroll.pos;
            SendMessageA(h, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
            if (win(h)) SendMessageA(h, vert ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
          }
          break;
        }
        default: break;
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &p);
      SendMessageA(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && win(w->parent)) return SendMessageA(w->parent, msg, wp, lp);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lp)) == HTCLIENT && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEACTIVATE:  // MA_ACTIVATE, unless the parent says otherwise
      if ((w->style & WS_CHILD) && win(w->parent)) return SendMessageA(w->parent, msg, wp, lp);
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_CHILD)) {
        if (!u.focus || (u.focus != h && !IsChild(h, u.focus))) SetFocus(h);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window, whichever of its windows has
      // the focus.
      if (wp == VK_F1 + 3 && u.key_down[VK_MENU])
        if (HWND top = top_level_of(h); top && close_command_enabled(top))
          PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (wp == VK_SPACE && u.key_down[VK_MENU] && (w->style & WS_SYSMENU)) track_system_menu(h);  // Alt+Space
      return 0;
    case WM_SYSCHAR:
      // Alt with a letter opens the menu bar item of that mnemonic.
      if (Menu* m = menu_of(w->menu)) {
        const char c = static_cast<char>(std::tolower(static_cast<int>(wp)));
        const std::vector<RECT> items = menu_bar_items(h);
        for (std::size_t i = 0; i < m->items.size() && i < items.size(); ++i) {
          const std::string& t = m->items[i].text;
          const auto a = t.find('&');
          if (a != std::string::npos && a + 1 < t.size() && std::tolower(static_cast<unsigned char>(t[a + 1])) == c) {
            const RECT wr = window_screen_rect(*w);
            menu_bar_click(
                h, {wr.left + (items[i].left + items[i].right) / 2, wr.top + (items[i].top + items[i].bottom) / 2});
            break;
          }
        }
      }
      return 0;
    case WM_QUERYNEWPALETTE: return 0;
    default: return 0;
  }
}

}  // namespace win32
