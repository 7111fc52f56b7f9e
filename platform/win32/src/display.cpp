// The screen on an X server: when the program's input is no script and
// VMW32_DISPLAY or DISPLAY names a server, the layer's screen is shown in
// one X window of its size and the user's pointer and keyboard in that
// window become the layer's input.
//
// What the window shows is kept in an image of the server's pixel format
// (in shared memory where the server offers MIT-SHM); before every wait the
// screen is compared with the copy behind it in squares of kTile pixels and
// only the runs of squares that changed are sent. Expose repaints from the
// image. A wait blocks in poll() on the connection with the next timer as
// its timeout, so an idle program takes no processor time; the clock is
// the real one from the moment the window opens.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tile_runs.hpp"
#include "user_internal.hpp"
#include "vmbase/msg.hpp"
#include "win32/display.hpp"

#ifdef VMW32_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#ifdef VMW32_HAVE_XSHM
#include <X11/extensions/XShm.h>
#endif
#endif

namespace win32::detail {

void real_sleep(unsigned int ms) {
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

#ifdef VMW32_HAVE_X11

namespace {

constexpr int kTile = 64;                    // the side of the squares compared
constexpr unsigned long kDoubleClick = 500;  // ms between the presses of a double click
constexpr auto kFrame = std::chrono::milliseconds(16);

// What the user did, in the order the server reported it.
struct LiveEvent {
  enum Kind { Input, Close, FocusLost } kind = Input;
  RawEvent raw;
};

struct Live {
  Display* dpy = nullptr;
  std::string name;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // what the window shows, in the server's format
  bool shm = false;
#ifdef VMW32_HAVE_XSHM
  XShmSegmentInfo segment{};
#endif
  bool fast = false;                        // image pixels are 0x00RRGGBB words
  std::vector<std::uint32_t> shown;         // the screen as last sent, in its own format
  std::array<PALETTEENTRY, 256> palette{};  // the system palette then (8-bit screen)
  bool sent = false;                        // something was sent at all
  int width = 0, height = 0;
  Atom wm_protocols = 0, wm_delete = 0;
  std::deque<LiveEvent> pending;
  bool shift = false, ctrl = false, alt = false;
  // The last button press, for double clicks.
  unsigned int last_button = 0;
  Time last_time = 0;
  POINT last_at{};
  bool last_was_double = false;
  std::chrono::steady_clock::time_point last_flush{};
};

enum class State { Undecided, Off, On, Lost };
State g_state = State::Undecided;

Live& live() {
  static Live l;
  return l;
}

int on_io_error(Display*) {
  if (g_state == State::Lost) _exit(2);
  g_state = State::Lost;
  std::fflush(stdout);
  const std::string m = "The connection to the display " + live().name + " was lost";
  vm::fatalC(m.c_str());
}

// Protocol errors while the shared image is attached are caught here (a
// server on another machine refuses it); others are reported.
bool g_trap = false, g_trapped = false;
int on_error(Display* d, XErrorEvent* e) {
  if (g_trap) {
    g_trapped = true;
    return 0;
  }
  char text[160] = {};
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "display: X error %s (request %d)\n", text, e->request_code);
  return 0;
}

std::uint32_t rgb_of(const Surface& s, std::uint32_t v, const std::array<PALETTEENTRY, 256>& pal) {
  if (s.bpp == 32) return v & 0xFFFFFFu;
  if (s.bpp == 8) {
    const PALETTEENTRY& p = pal[v & 0xFF];
    return (std::uint32_t{p.peRed} << 16) | (std::uint32_t{p.peGreen} << 8) | p.peBlue;
  }
  return v ? 0xFFFFFFu : 0;
}

int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

void make_image(Live& l) {
  Display* d = l.dpy;
  const int scr = DefaultScreen(d);
  Visual* vis = DefaultVisual(d, scr);
  const int depth = DefaultDepth(d, scr);
#ifdef VMW32_HAVE_XSHM
  if (XShmQueryExtension(d)) {
    l.image = XShmCreateImage(d, vis, static_cast<unsigned>(depth), ZPixmap, nullptr, &l.segment,
                              static_cast<unsigned>(l.width), static_cast<unsigned>(l.height));
    if (l.image) {
      const std::size_t bytes = static_cast<std::size_t>(l.image->bytes_per_line) * l.image->height;
      l.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (l.segment.shmid >= 0) {
        l.segment.shmaddr = static_cast<char*>(shmat(l.segment.shmid, nullptr, 0));
        if (l.segment.shmaddr != reinterpret_cast<char*>(-1)) {
          l.image->data = l.segment.shmaddr;
          l.segment.readOnly = False;
          g_trap = true;
          g_trapped = false;
          XShmAttach(d, &l.segment);
          XSync(d, False);
          g_trap = false;
          l.shm = !g_trapped;
          if (!l.shm) shmdt(l.segment.shmaddr);
        }
        // Gone once both sides have let go of it.
        shmctl(l.segment.shmid, IPC_RMID, nullptr);
      }
      if (!l.shm) {
        l.image->data = nullptr;
        XDestroyImage(l.image);
        l.image = nullptr;
      }
    }
  }
#endif
  if (!l.image) {
    l.image = XCreateImage(d, vis, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, static_cast<unsigned>(l.width),
                           static_cast<unsigned>(l.height), 32, 0);
    if (!l.image) return;
    l.image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(l.image->bytes_per_line), static_cast<std::size_t>(l.height)));
  }
  const std::uint32_t one = 1;
  const bool little = *reinterpret_cast<const unsigned char*>(&one) == 1;
  l.fast = l.image->bits_per_pixel == 32 && l.image->red_mask == 0xFF0000 && l.image->green_mask == 0xFF00 &&
           l.image->blue_mask == 0xFF && (l.image->byte_order == LSBFirst) == little;
}

// Copies a rectangle of the screen into the image.
void convert(Live& l, const Surface& s, int x0, int y0, int w, int h) {
  const auto& pal = gdi().system;
  if (l.fast && s.bpp == 32) {
    for (int y = y0; y < y0 + h; ++y) {
      auto* out =
          reinterpret_cast<std::uint32_t*>(l.image->data + static_cast<std::size_t>(y) * l.image->bytes_per_line);
      const std::uint32_t* in = &s.px[static_cast<std::size_t>(y) * s.width];
      for (int x = x0; x < x0 + w; ++x) out[x] = in[x] & 0xFFFFFFu;
    }
    return;
  }
  const unsigned long rm = l.image->red_mask, gm = l.image->green_mask, bm = l.image->blue_mask;
  const int rs = shift_of(rm), gs = shift_of(gm), bs = shift_of(bm);
  auto scale = [](std::uint32_t c, unsigned long mask, int sh) {
    const unsigned long max = mask >> sh;
    return (static_cast<unsigned long>(c) * max / 255) << sh;
  };
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const std::uint32_t c = rgb_of(s, s.px[static_cast<std::size_t>(y) * s.width + x], pal);
      const unsigned long pixel =
          scale(c >> 16 & 0xFF, rm, rs) | scale(c >> 8 & 0xFF, gm, gs) | scale(c & 0xFF, bm, bs);
      XPutPixel(l.image, x, y, pixel);
    }
}

void put(Live& l, int x, int y, int w, int h) {
#ifdef VMW32_HAVE_XSHM
  if (l.shm) {
    XShmPutImage(l.dpy, l.window, l.gc, l.image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
    return;
  }
#endif
  XPutImage(l.dpy, l.window, l.gc, l.image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

bool tile_changed(const Live& l, const Surface& s, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * s.width + x0;
    if (std::memcmp(&s.px[at], &l.shown[at], sizeof(std::uint32_t) * static_cast<std::size_t>(w)) != 0) return true;
  }
  return false;
}

void flush_now(Live& l) {
  const Surface& s = gdi().screen;
  l.last_flush = std::chrono::steady_clock::now();
  if (s.width != l.width || s.height != l.height || s.px.size() != l.shown.size()) return;
  // A new palette changes every pixel of an 8-bit screen.
  bool all = !l.sent;
  if (s.bpp == 8 && std::memcmp(l.palette.data(), gdi().system.data(), sizeof l.palette) != 0) {
    l.palette = gdi().system;
    all = true;
  }
  bool any = false;
  for (int ty = 0; ty < l.height; ty += kTile) {
    const int th = std::min(kTile, l.height - ty);
    const auto runs = changed_runs(l.width, kTile, [&](int tx, int tw) {
      if (!all && !tile_changed(l, s, tx, ty, tw, th)) return false;
      for (int y = ty; y < ty + th; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * s.width + tx;
        std::memcpy(&l.shown[at], &s.px[at], sizeof(std::uint32_t) * static_cast<std::size_t>(tw));
      }
      convert(l, s, tx, ty, tw, th);
      return true;
    });
    for (const auto& [x, w] : runs) put(l, x, ty, w, th);
    any = any || !runs.empty();
  }
  l.sent = true;
  // The server has the pixels (and is done with the shared image) when
  // this returns.
  if (any) XSync(l.dpy, False);
}

void push(Live& l, const RawEvent& e) {
  LiveEvent le;
  le.raw = e;
  l.pending.push_back(le);
}

// The modifiers of an event; a change reaches the layer before the event.
void modifiers(Live& l, unsigned int state) {
  const bool shift = state & ShiftMask, ctrl = state & ControlMask, alt = state & Mod1Mask;
  if (shift == l.shift && ctrl == l.ctrl && alt == l.alt) return;
  l.shift = shift;
  l.ctrl = ctrl;
  l.alt = alt;
  RawEvent m{RawEvent::Mods};
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = alt;
  push(l, m);
}

// The virtual key of a key that has one.
WORD virtual_key(KeySym k) {
  if (k >= XK_a && k <= XK_z) return static_cast<WORD>('A' + (k - XK_a));
  if (k >= XK_A && k <= XK_Z) return static_cast<WORD>('A' + (k - XK_A));
  if (k >= XK_0 && k <= XK_9) return static_cast<WORD>('0' + (k - XK_0));
  if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<WORD>('0' + (k - XK_KP_0));
  if (k >= XK_F1 && k <= XK_F12) return static_cast<WORD>(VK_F1 + (k - XK_F1));
  switch (k) {
    case XK_space:
    case XK_KP_Space: return VK_SPACE;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return VK_TAB;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    default: return 0;
  }
}

// A key: the virtual key's down and up as a scripted "key" step gives
// them (letters, digits and the named keys), or the character it types as
// a scripted "type" step does (punctuation, shifted digits, accented
// letters). The modifier keys themselves only change the modifiers.
void key(Live& l, XKeyEvent& e, bool press) {
  char text[8] = {};
  KeySym sym = NoSymbol;
  const int n = XLookupString(&e, text, sizeof text, &sym, nullptr);
  modifiers(l, e.state);
  WORD vk = virtual_key(sym);
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return;
  // A digit typed with Shift is the character the keyboard gives it.
  const bool shifted_digit = vk >= '0' && vk <= '9' && n == 1 && text[0] != static_cast<char>(vk);
  if (vk && !shifted_digit) {
    RawEvent k{press ? RawEvent::Key : RawEvent::KeyUp};
    k.vk = vk;
    push(l, k);
    return;
  }
  if (!press) return;
  // Latin-1 characters are the keysyms' own codes.
  unsigned char c = 0;
  if (sym >= 0x20 && sym <= 0xFF) c = static_cast<unsigned char>(sym);
  else if (n == 1 && static_cast<unsigned char>(text[0]) >= 0x20) c = static_cast<unsigned char>(text[0]);
  if (!c || (l.ctrl && c < 0x80 && !std::isalnum(c))) return;
  RawEvent ch{RawEvent::Char};
  ch.ch = static_cast<char>(c);
  push(l, ch);
}

void button(Live& l, const XButtonEvent& e, bool press) {
  modifiers(l, e.state);
  const POINT at{e.x, e.y};
  if (e.button == Button4 || e.button == Button5) {
    if (!press) return;
    RawEvent w{RawEvent::Wheel};
    w.p = at;
    w.delta = e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    push(l, w);
    return;
  }
  if (e.button != Button1 && e.button != Button2 && e.button != Button3) return;
  RawEvent b{press ? RawEvent::Down : RawEvent::Up};
  b.p = at;
  b.button = e.button == Button1 ? 0 : e.button == Button3 ? 1 : 2;
  if (press) {
    // The second press of one button soon after the first, near it, is a
    // double click (the server's time stamps); a third starts anew.
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    b.dbl = !l.last_was_double && l.last_button == e.button && e.time - l.last_time <= kDoubleClick &&
            std::abs(at.x - l.last_at.x) <= dx && std::abs(at.y - l.last_at.y) <= dy;
    l.last_was_double = b.dbl;
    l.last_button = e.button;
    l.last_time = e.time;
    l.last_at = at;
  }
  // The pointer is where the button went down before it goes down.
  RawEvent m{RawEvent::Move};
  m.p = at;
  if (press && (us().cursor_pos.x != at.x || us().cursor_pos.y != at.y)) push(l, m);
  push(l, b);
}

void motion(Live& l, const XMotionEvent& e) {
  modifiers(l, e.state);
  RawEvent m{RawEvent::Move};
  m.p = {e.x, e.y};
  // Moves not yet delivered are one move to the last place.
  if (!l.pending.empty() && l.pending.back().kind == LiveEvent::Input && l.pending.back().raw.kind == RawEvent::Move) {
    l.pending.back().raw.p = m.p;
    return;
  }
  push(l, m);
}

void read_events(Live& l) {
  while (XPending(l.dpy) > 0) {
    XEvent e;
    XNextEvent(l.dpy, &e);
    switch (e.type) {
      case Expose:
        put(l, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
        if (e.xexpose.count == 0) XSync(l.dpy, False);
        break;
      case KeyPress: key(l, e.xkey, true); break;
      case KeyRelease: key(l, e.xkey, false); break;
      case ButtonPress: button(l, e.xbutton, true); break;
      case ButtonRelease: button(l, e.xbutton, false); break;
      case MotionNotify: motion(l, e.xmotion); break;
      case FocusOut:
        if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed)
          l.pending.push_back({LiveEvent::FocusLost, {}});
        break;
      case ClientMessage:
        if (e.xclient.message_type == l.wm_protocols && static_cast<Atom>(e.xclient.data.l[0]) == l.wm_delete)
          l.pending.push_back({LiveEvent::Close, {}});
        break;
      default: break;
    }
  }
}

// The window manager's close request closes the active window as its
// close box would (a dialog is cancelled); with no window left, or one
// that cannot be closed, the program is asked to quit (WM_QUIT).
void close_request() {
  auto& u = us();
  HWND h = win(u.active) && is_visible(u.active) ? u.active : nullptr;
  if (!h)
    for (HWND c : win(u.desktop)->children)
      if (is_visible(c)) {
        h = c;
        break;
      }
  if (!h) {
    PostQuitMessage(0);
    return;
  }
  // A window that cannot be closed (its Close greyed) leaves the X window
  // no way to end but asking the program to quit.
  if (close_command_enabled(h)) post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  else PostQuitMessage(0);
}

// The keyboard went elsewhere: keys and buttons held are let go of.
void focus_lost(Live& l) {
  auto& u = us();
  for (WORD k : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) u.key_down[k] = false;
  l.shift = l.ctrl = l.alt = false;
  if (u.capture) ReleaseCapture();
}

bool deliver_pending(Live& l) {
  if (l.pending.empty()) return false;
  const LiveEvent e = l.pending.front();
  l.pending.pop_front();
  switch (e.kind) {
    case LiveEvent::Input: deliver(e.raw); break;
    case LiveEvent::Close: close_request(); break;
    case LiveEvent::FocusLost: focus_lost(l); break;
  }
  return true;
}

// Milliseconds to the next timer, -1 with none.
int next_timer() {
  const auto& timers = us().timers;
  if (timers.empty()) return -1;
  const DWORD t = now();
  long best = -1;
  for (const Timer& tm : timers) {
    const long left = tm.due > t ? static_cast<long>(tm.due - t) : 0;
    if (best < 0 || left < best) best = left;
  }
  return static_cast<int>(std::min(best, 24L * 3600 * 1000));
}

bool open_display(Live& l) {
  const char* name = std::getenv("VMW32_DISPLAY");
  if (!name || !*name) name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  l.name = name;
  XSetIOErrorHandler(on_io_error);
  XSetErrorHandler(on_error);
  l.dpy = XOpenDisplay(name);
  if (!l.dpy) {
    std::fprintf(stderr, "display: cannot open the X display %s\n", name);
    return false;
  }
  const Surface& s = gdi().screen;
  l.width = s.width;
  l.height = s.height;
  const int scr = DefaultScreen(l.dpy);
  XSetWindowAttributes a{};
  a.background_pixmap = None;
  a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  l.window = XCreateWindow(l.dpy, RootWindow(l.dpy, scr), 0, 0, static_cast<unsigned>(l.width),
                           static_cast<unsigned>(l.height), 0, DefaultDepth(l.dpy, scr), InputOutput,
                           DefaultVisual(l.dpy, scr), CWBackPixmap | CWEventMask, &a);
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->min_width = hints->max_width = l.width;
    hints->min_height = hints->max_height = l.height;
    XSetWMNormalHints(l.dpy, l.window, hints);
    XFree(hints);
  }
  XStoreName(l.dpy, l.window, program_invocation_short_name);
  l.wm_protocols = XInternAtom(l.dpy, "WM_PROTOCOLS", False);
  l.wm_delete = XInternAtom(l.dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(l.dpy, l.window, &l.wm_delete, 1);
  // Keys held down repeat as presses alone.
  XkbSetDetectableAutoRepeat(l.dpy, True, nullptr);
  l.gc = XCreateGC(l.dpy, l.window, 0, nullptr);
  make_image(l);
  if (!l.image || !l.image->data) {
    std::fprintf(stderr, "display: no image of %d x %d on %s\n", l.width, l.height, name);
    XCloseDisplay(l.dpy);
    l.dpy = nullptr;
    return false;
  }
  l.shown.assign(s.px.size(), 0);
  XMapWindow(l.dpy, l.window);
  XSync(l.dpy, False);
  return true;
}

}  // namespace

bool display_live() {
  if (g_state == State::On) return true;
  if (g_state != State::Undecided || script_given()) return false;
  Live& l = live();
  g_state = open_display(l) ? State::On : State::Off;
  if (g_state == State::On) use_real_clock();
  return g_state == State::On;
}

void display_flush() {
  if (g_state == State::On) flush_now(live());
}

bool display_wait() {
  Live& l = live();
  if (deliver_pending(l)) return true;
  for (;;) {
    flush_now(l);
    read_events(l);
    if (deliver_pending(l)) return true;
    const int timeout = next_timer();
    if (timeout == 0) return true;
    pollfd p{ConnectionNumber(l.dpy), POLLIN, 0};
    const int r = poll(&p, 1, timeout);
    if (r == 0) return true;  // a timer is due
    if (r < 0 && errno != EINTR) {
      const std::string m = "The connection to the display " + l.name + " failed: " + std::strerror(errno);
      vm::fatalC(m.c_str());
    }
  }
}

bool display_pump() {
  Live& l = live();
  if (std::chrono::steady_clock::now() - l.last_flush >= kFrame) flush_now(l);
  if (deliver_pending(l)) return true;
  read_events(l);
  return deliver_pending(l);
}

#else  // no Xlib: the screen stays in memory

bool display_live() { return false; }
void display_flush() {}
bool display_wait() { return false; }
bool display_pump() { return false; }

#endif

}  // namespace win32::detail

namespace win32::display {

bool live() { return detail::display_live(); }
void flush() { detail::display_flush(); }

}  // namespace win32::display
