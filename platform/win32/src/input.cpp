// Scripted input: the steps of VMW32_INPUT, turned into the mouse and
// keyboard events a user would make, each delivered as Windows would (hit
// testing, capture, activation, focus) when the program waits; message box
// answers; snapshots at every wait; and the end of a run out of input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "user_internal.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

struct InputState {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::deque<RawEvent> pending;
  std::string answer;  // for the next message box
  int snaps = 0;
  unsigned long screen_dcs_at_snap = 0;
  std::string snap_dir;
  std::function<void(const std::string&)> exhausted;
  bool loaded = false;
  bool set_by_program = false;  // set_script was called
};

std::unique_ptr<InputState>& input_slot() {
  static std::unique_ptr<InputState> s;
  return s;
}

void load_lines(InputState& s, std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    s.lines.push_back(line);
  }
}

InputState& st() {
  auto& slot = input_slot();
  if (!slot) slot = std::make_unique<InputState>();
  InputState& s = *slot;
  if (!s.loaded) {
    s.loaded = true;
    if (const char* path = std::getenv("VMW32_INPUT"); path && *path) {
      std::ifstream in(path);
      if (!in) std::fprintf(stderr, "VMW32_INPUT: cannot read %s\n", path);
      else load_lines(s, in);
    }
    if (const char* dir = std::getenv("VMW32_SNAP"); dir && *dir) s.snap_dir = dir;
  }
  return s;
}

std::string trim(std::string_view v) { return vm::base::trim(v, " \t"); }

bool parse_point(std::string_view t, POINT& p) {
  const auto comma = t.find(',');
  if (comma == std::string_view::npos) return false;
  char* end = nullptr;
  const std::string a(t.substr(0, comma)), b(t.substr(comma + 1));
  const long x = std::strtol(a.c_str(), &end, 10);
  if (a.empty() || *end) return false;
  const long y = std::strtol(b.c_str(), &end, 10);
  if (b.empty() || *end) return false;
  p = {static_cast<LONG>(x), static_cast<LONG>(y)};
  return true;
}

bool text_matches(const std::string& have, std::string want) {
  if (have.empty()) return false;
  want = strip_amp(want);
  const std::string a = strip_amp(have.substr(0, have.find('\t')));
  return a == want || strip_amp(have) == want;
}

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool class_is(HWND h, const char* name) {
  Window* w = win(h);
  return w && w->cls && strcasecmp(w->cls->name.c_str(), name) == 0;
}

// The window, list entry or menu item of that text, topmost first.
bool find_text(const std::string& text, POINT& at, HWND* window) {
  if (popup_item_point(text, at)) {
    if (window) *window = open_popup_window();
    return true;
  }
  std::function<bool(HWND)> search = [&](HWND h) -> bool {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return false;
    for (HWND c : std::vector<HWND>(w->children))
      if (search(c)) return true;
    w = win(h);
    if (!w) return false;
    if (class_is(h, "LISTBOX")) {
      const int n = static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0));
      const int top = static_cast<int>(SendMessageA(h, LB_GETTOPINDEX, 0, 0));
      RECT cr;
      GetClientRect(h, &cr);
      for (int i = top; i < n; ++i) {
        RECT r;
        if (SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR) break;
        if (r.top >= cr.bottom) break;
        const int len = static_cast<int>(SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        std::string s(static_cast<std::size_t>(std::max(0, len)) + 1, '\0');
        SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<std::size_t>(std::max(0, len)));
        if (s == text) {
          POINT p = centre({r.left, r.top, r.right, std::min(r.bottom, cr.bottom)});
          ClientToScreen(h, &p);
          at = p;
          if (window) *window = h;
          return true;
        }
      }
    }
    if (Menu* m = menu_of(GetMenu(h))) {
      const std::vector<RECT> items = menu_bar_items(h);
      const RECT wr = window_screen_rect(*w);
      for (std::size_t i = 0; i < items.size() && i < m->items.size(); ++i)
        if (text_matches(m->items[i].text, text)) {
          at = centre(
              {wr.left + items[i].left, wr.top + items[i].top, wr.left + items[i].right, wr.top + items[i].bottom});
          if (window) *window = h;
          return true;
        }
    }
    if (text_matches(w->text, text)) {
      RECT r = window_screen_rect(*w);
      if (!(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION) {
        // The caption of a top-level window.
        const RECT c = client_screen_rect(*w);
        r.bottom = c.top - menu_bar_height(*w);
        r.top = r.bottom - GetSystemMetrics(SM_CYCAPTION) + 1;
        r.right -= 40;
      }
      at = centre(r);
      if (window) *window = h;
      return true;
    }
    return false;
  };
  for (HWND top : std::vector<HWND>(win(us().desktop)->children))
    if (search(top)) return true;
  return false;
}

HWND find_id(HWND root, int id) {
  Window* w = win(root);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    if (Window* cw = win(c); cw && cw->id == id && (cw->style & WS_CHILD)) return c;
    if (HWND d = find_id(c, id)) return d;
  }
  return nullptr;
}

// Resolves TARGET to a screen point (and the window it names).
bool resolve(const std::string& target, POINT& at, HWND* window, std::string& why) {
  if (window) *window = nullptr;
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
    const std::string text = target.substr(1, target.size() - 2);
    if (find_text(text, at, window)) return true;
    why = "nothing shows the text \"" + text + "\"";
    return false;
  }
  if (!target.empty() && target[0] == '#') {
    const auto atsign = target.find('@');
    const std::string num = target.substr(1, atsign == std::string::npos ? std::string::npos : atsign - 1);
    char* end = nullptr;
    const long id = std::strtol(num.c_str(), &end, 10);
    if (num.empty() || *end) {
      why = "bad control id in " + target;
      return false;
    }
    HWND active = us().active;
    HWND c = find_id(active, static_cast<int>(id));
    if (!c) {
      why = "the active window has no control " + num;
      return false;
    }
    if (window) *window = c;
    if (atsign == std::string::npos) {
      at = centre(window_screen_rect(*win(c)));
      return true;
    }
    POINT p;
    if (!parse_point(target.substr(atsign + 1), p)) {
      why = "bad point in " + target;
      return false;
    }
    ClientToScreen(c, &p);
    at = p;
    return true;
  }
  if (parse_point(target, at)) {
    if (window) *window = hit_window(at, nullptr);
    return true;
  }
  why = "bad target " + target;
  return false;
}

struct KeyName {
  const char* name;
  WORD vk;
};
constexpr KeyName kKeys[] = {
    {"enter", VK_RETURN}, {"return", VK_RETURN}, {"tab", VK_TAB},        {"escape", VK_ESCAPE},
    {"esc", VK_ESCAPE},   {"space", VK_SPACE},   {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"left", VK_LEFT},    {"up", VK_UP},         {"right", VK_RIGHT},    {"down", VK_DOWN},
    {"home", VK_HOME},    {"end", VK_END},       {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT}};

bool parse_key(std::string name, RawEvent& down, std::string& why) {
  down = {};
  down.kind = RawEvent::Key;
  for (;;) {
    auto take = [&](const char* prefix) {
      const std::size_t n = std::strlen(prefix);
      if (name.size() > n && strncasecmp(name.c_str(), prefix, n) == 0) {
        name.erase(0, n);
        return true;
      }
      return false;
    };
    if (take("ctrl+")) down.ctrl = true;
    else if (take("shift+")) down.shift = true;
    else if (take("alt+")) down.alt = true;
    else break;
  }
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isalpha(c)) {
      // A bare capital is typed with Shift; after Ctrl+ or Alt+ the letter
      // names the key.
      down.vk = static_cast<WORD>(std::toupper(c));
      if (std::isupper(c) && !down.ctrl && !down.alt) down.shift = true;
    } else if (std::isdigit(c)) {
      down.vk = c;
    } else if (c == ' ') {
      down.vk = VK_SPACE;
    } else {
      down.kind = RawEvent::Char;
      down.ch = static_cast<char>(c);
    }
    return true;
  }
  for (const KeyName& k : kKeys)
    if (strcasecmp(k.name, name.c_str()) == 0) {
      down.vk = k.vk;
      return true;
    }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) {
      down.vk = static_cast<WORD>(VK_F1 + n - 1);
      return true;
    }
  }
  why = "unknown key " + name;
  return false;
}

HWND key_target() {
  auto& u = us();
  if (HWND p = open_popup_window()) return p;
  if (win(u.focus)) return u.focus;
  return win(u.active) ? u.active : nullptr;
}

WPARAM mouse_keys() {
  auto& u = us();
  WPARAM k = 0;
  if (u.key_down[VK_SHIFT]) k |= MK_SHIFT;
  if (u.key_down[VK_CONTROL]) k |= MK_CONTROL;
  if (u.key_down[VK_LBUTTON]) k |= MK_LBUTTON;
  if (u.key_down[VK_RBUTTON]) k |= MK_RBUTTON;
  if (u.key_down[VK_MBUTTON]) k |= MK_MBUTTON;
  return k;
}

bool enabled_chain(HWND h) {
  for (Window* w = win(h); w && w->self != us().desktop; w = win(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

void step_error(std::size_t line, const std::string& why) {
  std::fprintf(stderr, "input line %zu: %s\n", line, why.c_str());
}

std::vector<std::string> split_path(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  for (;;) {
    const auto gt = s.find('>', i);
    out.push_back(trim(s.substr(i, gt == std::string::npos ? std::string::npos : gt - i)));
    if (gt == std::string::npos) break;
    i = gt + 1;
  }
  return out;
}

void menu_step(const std::string& path, std::size_t line) {
  const std::vector<std::string> labels = split_path(path);
  std::string why;
  if (open_popup_window()) {
    if (!choose_popup_path(labels, why)) step_error(line, why);
    return;
  }
  auto& u = us();
  HWND owner = win(u.active) && GetMenu(u.active) ? u.active : nullptr;
  if (!owner)
    for (HWND c : win(u.desktop)->children)
      if (is_visible(c) && GetMenu(c)) {
        owner = c;
        break;
      }
  if (!owner) {
    step_error(line, "no window with a menu bar");
    return;
  }
  const HMENU bar = GetMenu(owner);
  SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  // Each popup on the way is initialised as it would be when opened.
  HMENU at = bar;
  for (std::size_t k = 0; k + 1 < labels.size() && win(owner); ++k) {
    Menu* m = menu_of(at);
    if (!m) break;
    HMENU next = nullptr;
    int index = 0;
    for (std::size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].popup && text_matches(m->items[i].text, labels[k])) {
        next = m->items[i].popup;
        index = static_cast<int>(i);
        if (m->items[i].flags & (MF_GRAYED | MF_DISABLED)) {
          step_error(line, "menu " + labels[k] + " is greyed");
          return;
        }
        break;
      }
    if (!next) break;
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(next), MAKELPARAM(index, 0));
    at = next;
  }
  if (!win(owner)) return;
  const MenuItem* it = find_menu_path(GetMenu(owner), labels, nullptr);
  if (!it) {
    step_error(line, "no menu item " + path);
    return;
  }
  if (it->flags & (MF_GRAYED | MF_DISABLED)) {
    step_error(line, "menu item " + path + " is greyed");
    return;
  }
  if (it->popup) {
    step_error(line, "menu item " + path + " opens a popup");
    return;
  }
  post(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(it->id), 0), 0);
}

void queue_click(const POINT& p, int button, bool dbl, bool shift, bool ctrl) {
  auto& q = st().pending;
  RawEvent mods;
  mods.kind = RawEvent::Mods;
  mods.shift = shift;
  mods.ctrl = ctrl;
  if (shift || ctrl) q.push_back(mods);
  RawEvent e;
  e.p = p;
  e.button = button;
  e.kind = RawEvent::Move;
  q.push_back(e);
  e.kind = RawEvent::Down;
  q.push_back(e);
  e.kind = RawEvent::Up;
  q.push_back(e);
  if (dbl) {
    e.kind = RawEvent::Down;
    e.dbl = true;
    q.push_back(e);
    e.kind = RawEvent::Up;
    e.dbl = false;
    q.push_back(e);
  }
  if (shift || ctrl) q.push_back(RawEvent{RawEvent::Mods});
}

// Runs one line of the script.
void run_step(const std::string& text, std::size_t line) {
  InputState& s = st();
  const auto sp = text.find(' ');
  const std::string verb = text.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : trim(text.substr(sp + 1));
  std::string why;
  if (verb == "click" || verb == "dblclick" || verb == "rclick") {
    std::string target = rest, mods;
    if (!rest.empty() && rest[0] == '"') {
      const auto close = rest.find('"', 1);
      if (close == std::string::npos) return step_error(line, "unclosed quote");
      target = rest.substr(0, close + 1);
      mods = rest.substr(close + 1);
    } else {
      const auto e = rest.find(' ');
      target = rest.substr(0, e);
      mods = e == std::string::npos ? "" : rest.substr(e);
    }
    std::istringstream ms(mods);
    bool shift = false, ctrl = false;
    for (std::string m; ms >> m;) {
      if (m == "shift") shift = true;
      else if (m == "ctrl") ctrl = true;
      else return step_error(line, "unknown modifier " + m);
    }
    POINT p;
    if (!resolve(target, p, nullptr, why)) return step_error(line, why);
    queue_click(p, verb == "rclick" ? 1 : 0, verb == "dblclick", shift, ctrl);
  } else if (verb == "key") {
    RawEvent e;
    if (!parse_key(rest, e, why)) return step_error(line, why);
    if (e.kind == RawEvent::Char) {
      s.pending.push_back(e);
      return;
    }
    RawEvent mods{RawEvent::Mods};
    mods.shift = e.shift;
    mods.ctrl = e.ctrl;
    mods.alt = e.alt;
    const bool any = e.shift || e.ctrl || e.alt;
    if (any) s.pending.push_back(mods);
    s.pending.push_back(e);
    RawEvent up = e;
    up.kind = RawEvent::KeyUp;
    s.pending.push_back(up);
    if (any) s.pending.push_back(RawEvent{RawEvent::Mods});
  } else if (verb == "type") {
    const std::string chars = sp == std::string::npos ? "" : text.substr(sp + 1);
    for (char c : chars) {
      RawEvent e{RawEvent::Char};
      e.ch = c;
      s.pending.push_back(e);
    }
  } else if (verb == "menu") {
    menu_step(rest, line);
  } else if (verb == "move") {
    RawEvent e{RawEvent::Move};
    if (!parse_point(rest, e.p)) return step_error(line, "bad point " + rest);
    s.pending.push_back(e);
  } else if (verb == "drag") {
    std::istringstream ps(rest);
    std::string a, b;
    ps >> a >> b;
    POINT p1, p2;
    if (!parse_point(a, p1) || !parse_point(b, p2)) return step_error(line, "bad points " + rest);
    RawEvent e{RawEvent::Move};
    e.p = p1;
    s.pending.push_back(e);
    e.kind = RawEvent::Down;
    s.pending.push_back(e);
    e.kind = RawEvent::Move;
    e.p = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    s.pending.push_back(e);
    e.p = p2;
    s.pending.push_back(e);
    e.kind = RawEvent::Up;
    s.pending.push_back(e);
  } else if (verb == "close") {
    POINT p;
    HWND h = nullptr;
    if (!resolve(rest, p, &h, why)) return step_error(line, why);
    // The top-level window or MDI child that holds it.
    while (Window* w = win(h)) {
      if (!(w->style & WS_CHILD) || (w->ex_style & WS_EX_MDICHILD)) break;
      h = w->parent;
    }
    if (!win(h)) return step_error(line, "no window at " + rest);
    if (!close_command_enabled(h)) return step_error(line, "the window cannot be closed");
    post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (verb == "answer") {
    if (rest != "yes" && rest != "no" && rest != "ok" && rest != "cancel")
      return step_error(line, "bad answer " + rest);
    s.answer = rest;
  } else if (verb == "wait") {
    char* end = nullptr;
    const long ms = std::strtol(rest.c_str(), &end, 10);
    if (rest.empty() || *end || ms < 0) return step_error(line, "bad wait " + rest);
    virtual_tick() += static_cast<DWORD>(ms);
  } else if (verb == "snap") {
    if (rest.empty()) return step_error(line, "snap needs a file");
    HDC dc = GetDC(nullptr);
    std::string err;
    if (!SavePng(dc, rest, err)) step_error(line, err);
    ReleaseDC(nullptr, dc);
  } else {
    step_error(line, "unknown step " + verb);
  }
}

}  // namespace

void deliver(const RawEvent& e) {
  auto& u = us();
  switch (e.kind) {
    case RawEvent::Mods:
      u.key_down[VK_SHIFT] = e.shift;
      u.key_down[VK_CONTROL] = e.ctrl;
      u.key_down[VK_MENU] = e.alt;
      return;
    case RawEvent::Key:
    case RawEvent::KeyUp: {
      HWND t = key_target();
      const bool up = e.kind == RawEvent::KeyUp;
      // A key held down repeats with bit 30 (the key was down) set.
      const bool repeat = !up && u.key_down[e.vk];
      u.key_down[e.vk] = !up;
      if (!t) return;
      const bool sys = u.key_down[VK_MENU] && !u.key_down[VK_CONTROL];
      post(t, sys ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN), e.vk,
           up       ? 0xC0000001
           : repeat ? 0x40000001
                    : 1);
      return;
    }
    case RawEvent::Wheel: {
      // The wheel turns at the focus; a child passes what it does not use
      // to its parent (the default window procedure).
      u.cursor_pos = e.p;
      HWND t = key_target();
      if (!t || !enabled_chain(t)) return;
      post(t, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(mouse_keys()), static_cast<WORD>(e.delta)),
           MAKELPARAM(e.p.x, e.p.y));
      return;
    }
    case RawEvent::Char:
      if (HWND t = key_target()) post(t, WM_CHAR, static_cast<unsigned char>(e.ch), 1);
      return;
    case RawEvent::Move:
    case RawEvent::Down:
    case RawEvent::Up: {
      u.cursor_pos = e.p;
      LRESULT hit = HTCLIENT;
      HWND t = u.capture;
      if (!win(t)) {
        t = hit_window(e.p, &hit);
        while (t && hit == HTTRANSPARENT) {
          Window* w = win(t);
          t = w && (w->style & WS_CHILD) ? w->parent : nullptr;
          hit = t ? SendMessageA(t, WM_NCHITTEST, 0, MAKELPARAM(e.p.x, e.p.y)) : HTNOWHERE;
        }
      }
      if (!t) return;
      if (e.kind != RawEvent::Move && !u.capture && !enabled_chain(t)) {
        MessageBeep(0);
        return;
      }
      const bool right = e.button == 1, middle = e.button == 2;
      const WORD button_key = middle ? VK_MBUTTON : right ? VK_RBUTTON : VK_LBUTTON;
      if (e.kind == RawEvent::Down) u.key_down[button_key] = true;
      if (e.kind == RawEvent::Up) u.key_down[button_key] = false;
      if (e.kind == RawEvent::Move && !u.capture)
        SendMessageA(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
      if (!win(t)) return;
      if (e.kind == RawEvent::Down && !u.capture) {
        SendMessageA(t, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top_level_of(t)),
                     MAKELPARAM(static_cast<int>(hit), 0));
        if (!win(t)) return;
        activate(top_level_of(t), true);
        if (!win(t)) return;
      }
      const bool client = u.capture == t || hit == HTCLIENT;
      // The middle button has no meaning outside a client area.
      if (middle && !client && e.kind != RawEvent::Move) return;
      UINT msg = 0;
      const bool dbl = e.dbl && win(t)->cls && (win(t)->cls->style & CS_DBLCLKS);
      if (e.kind == RawEvent::Move) msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
      else if (middle) msg = e.kind == RawEvent::Up ? WM_MBUTTONUP : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
      else if (e.kind == RawEvent::Down)
        msg = client ? (right ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN))
                     : (right ? WM_NCRBUTTONDOWN : (e.dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN));
      else msg = client ? (right ? WM_RBUTTONUP : WM_LBUTTONUP) : (right ? WM_NCRBUTTONUP : WM_NCLBUTTONUP);
      if (client) {
        POINT c = e.p;
        ScreenToClient(t, &c);
        post(t, msg, mouse_keys(), MAKELPARAM(c.x, c.y));
      } else {
        post(t, msg, static_cast<WPARAM>(hit), MAKELPARAM(e.p.x, e.p.y));
      }
      return;
    }
  }
}

bool script_given() {
  InputState& s = st();
  const char* path = std::getenv("VMW32_INPUT");
  return s.set_by_program || !s.lines.empty() || (path && *path);
}

bool have_input() {
  InputState& s = st();
  return !s.pending.empty() || s.next < s.lines.size();
}

bool take_input_step() {
  InputState& s = st();
  if (!s.pending.empty()) {
    const RawEvent e = s.pending.front();
    s.pending.pop_front();
    deliver(e);
    return true;
  }
  while (s.next < s.lines.size()) {
    const std::size_t line = s.next + 1;
    const std::string text = trim(s.lines[s.next++]);
    if (text.empty() || text[0] == '#') continue;
    run_step(text, line);
    return true;
  }
  return false;
}

void snapshot_at_wait() {
  InputState& s = st();
  if (s.snap_dir.empty()) return;
  // A wait after which nothing could have drawn on the screen (a timer that
  // only counts, say) gives the same picture again: it is not written.
  if (s.snaps > 0 && gdi().screen_dcs == s.screen_dcs_at_snap) return;
  char name[32];
  std::snprintf(name, sizeof name, "/%04d.png", ++s.snaps);
  HDC dc = GetDC(nullptr);
  std::string err;
  if (!SavePng(dc, s.snap_dir + name, err)) std::fprintf(stderr, "VMW32_SNAP: %s\n", err.c_str());
  ReleaseDC(nullptr, dc);
  s.screen_dcs_at_snap = gdi().screen_dcs;
}

int message_box_answer(UINT type) {
  InputState& s = st();
  std::string a = s.answer;
  s.answer.clear();
  if (a.empty() && s.pending.empty()) {
    // An answer that is the script's next step is taken now.
    std::size_t i = s.next;
    while (i < s.lines.size() && (trim(s.lines[i]).empty() || trim(s.lines[i])[0] == '#')) ++i;
    if (i < s.lines.size()) {
      const std::string t = trim(s.lines[i]);
      if (t.rfind("answer ", 0) == 0) {
        a = trim(t.substr(7));
        s.next = i + 1;
      }
    }
  }
  if (a.empty())
    if (const char* env = std::getenv("VMW32_MSGBOX"); env && *env) a = env;
  if (a.empty()) a = "yes";
  const UINT kind = type & MB_TYPEMASK;
  const bool yes_no = kind == MB_YESNO || kind == MB_YESNOCANCEL;
  const bool has_cancel = kind == MB_OKCANCEL || kind == MB_YESNOCANCEL || kind == MB_RETRYCANCEL;
  if (kind == MB_ABORTRETRYIGNORE) return a == "no" || a == "cancel" ? IDABORT : IDRETRY;
  if (kind == MB_RETRYCANCEL) return a == "no" || a == "cancel" ? IDCANCEL : IDRETRY;
  if (a == "no") return yes_no ? IDNO : has_cancel ? IDCANCEL : IDOK;
  if (a == "cancel") return has_cancel ? IDCANCEL : yes_no ? IDNO : IDOK;
  return yes_no ? IDYES : IDOK;
}

bool report_no_input(const char* where) {
  InputState& s = st();
  const std::string message = std::string("no input left (") + where + ")";
  if (s.exhausted) {
    s.exhausted(message);
    return false;
  }
  std::fflush(stdout);
  vm::fatalC(message.c_str());
}

void reset_input() { input_slot().reset(); }

}  // namespace win32::detail

namespace win32::input {

void set_script(std::string_view text) {
  auto& s = detail::st();
  s.lines.clear();
  s.next = 0;
  s.pending.clear();
  s.set_by_program = true;
  std::istringstream in{std::string(text)};
  detail::load_lines(s, in);
}

void set_exhausted_handler(std::function<void(const std::string&)> handler) {
  detail::st().exhausted = std::move(handler);
}

int steps_left() {
  auto& s = detail::st();
  int n = static_cast<int>(s.pending.size());
  for (std::size_t i = s.next; i < s.lines.size(); ++i) {
    const std::string t = detail::trim(s.lines[i]);
    if (!t.empty() && t[0] != '#') ++n;
  }
  return n;
}

}  // namespace win32::input
