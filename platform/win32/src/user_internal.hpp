// The window manager's records: classes, windows, menus, timers and the
// message queue, shared by the window, message, control, menu and dialog
// sources of the layer.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "gdi_internal.hpp"
#include "win32/gdi.hpp"
#include "win32/user.hpp"

namespace win32::detail {

struct WndClassRec {
  std::string name;  // as registered
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu_name;
  bool system = false;
};

struct ScrollState {
  int min = 0, max = 100, pos = 0;
  UINT page = 0;
  UINT disabled = ESB_ENABLE_BOTH;
};

// A control's own data (buttons, edits, list boxes, statics, scroll bars).
struct ControlData {
  virtual ~ControlData() = default;
};

struct Window : Object {
  Window() : Object(Kind::Window) {}
  HWND self = nullptr;
  std::shared_ptr<WndClassRec> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, ex_style = 0;
  std::string text;
  RECT rect{};  // in the parent's client coordinates (top-level: screen)
  HWND parent = nullptr, owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  HMENU menu = nullptr;        // the menu bar of a window that is not a child
  int id = 0;                  // a child's id
  HMENU system_menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR user_data = 0;
  std::vector<LONG_PTR> extra;
  HFONT font = nullptr;
  bool destroying = false;
  bool minimized = false;
  // Painting: the update region in client coordinates.
  std::vector<RECT> update;
  bool erase = false;
  bool nc_dirty = true;
  ScrollState hscroll, vscroll;
  std::unique_ptr<ControlData> control;
  // Dialogs.
  DLGPROC dlgproc = nullptr;
  bool is_dialog = false;
  LONG_PTR msg_result = 0;
  bool dialog_ended = false;
  INT_PTR dialog_result = 0;
  HWND dialog_focus = nullptr;  // the control that had the focus
  WORD def_id = IDOK;
  // MDI client data.
  HMENU mdi_window_menu = nullptr;
  UINT mdi_first_child = 0;
  HWND mdi_active = nullptr;
};

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::string text;
};
struct Menu : Object {
  Menu() : Object(Kind::Menu) {}
  bool popup = false;
  std::vector<MenuItem> items;
};

struct Picture : Object {
  Picture() : Object(Kind::Picture) {}
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<std::uint32_t> rgb;  // 0xFF000000: transparent
  bool shared = false;             // loaded from resources: DestroyIcon leaves it
};

struct AccelTable : Object {
  AccelTable() : Object(Kind::Accel) {}
  std::vector<ACCEL> entries;
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  DWORD due = 0;
  TIMERPROC proc = nullptr;
};

struct UserState {
  HWND desktop = nullptr;
  std::map<std::string, std::shared_ptr<WndClassRec>> classes;  // lower-case name
  std::deque<MSG> queue;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 1;
  HWND focus = nullptr, active = nullptr, capture = nullptr;
  HCURSOR cursor = nullptr;
  POINT cursor_pos{640, 512};
  bool key_down[256] = {};
  MSG last{};
  int send_depth = 0;
  std::vector<std::unique_ptr<Object>> graveyard;  // destroyed windows, freed when no call runs
  int call_depth = 0;
  HFONT gui_font = nullptr;
  std::map<int, HBRUSH> sys_brushes;
  std::map<std::tuple<std::string, int, bool>, HICON> pictures;  // loaded pictures
  HWND tracking_menu = nullptr;                                  // the outermost open popup menu window
  DWORD idle = 0;                                                // virtual time spent waiting since the last input
  DWORD last_click_time = 0;
  HWND last_click_window = nullptr;
  UINT last_click_message = 0;
};
UserState& us();

Window* win(HWND h);
Menu* menu_of(HMENU h);

// ---- windows (window.cpp) ----
RECT window_screen_rect(const Window& w);
RECT client_screen_rect(const Window& w);
RECT client_rect_in_window(const Window& w);  // client area relative to the window's top-left
int menu_bar_height(const Window& w);
bool is_visible(HWND h);  // it and its ancestors are visible
HWND top_level_of(HWND h);
// The screen area of `h` (its client area, or the whole window) that no
// window above it covers, in screen coordinates.
std::vector<RECT> visible_region(HWND h, bool client);
void invalidate_screen(const RECT& r);
void invalidate_window(HWND h, bool erase, bool frame);
// A device context on the screen clipped to the window's visible part.
HDC window_dc(HWND h, bool client);
HWND hit_window(POINT screen, LRESULT* hit);
HFONT window_font(HWND h);
void draw_nonclient(HWND h);
void fill_desktop(const std::vector<RECT>& area);
// Runs a window procedure, keeping destroyed windows alive until it returns.
LRESULT call_proc(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l);
void activate(HWND h, bool mouse);
bool is_dialog_window(HWND h);

// ---- messages (message.cpp) ----
void post(HWND h, UINT msg, WPARAM w, LPARAM l);
void remove_window_messages(HWND h);
DWORD now();
// Runs a modal loop until `done` answers true (true), or the input fails
// or WM_QUIT comes (false); with a dialog, its keys go through
// IsDialogMessage.
bool modal_loop(const std::function<bool()>& done, HWND dialog = nullptr);

// ---- controls (controls.cpp, scrollbars.cpp, mdi.cpp) ----
void register_control_classes();
void scrollbar_draw(HDC dc, const RECT& r, bool vertical, const ScrollState& s);
int scroll_hit(const RECT& r, bool vertical, const ScrollState& s, POINT p);  // SB_ code or -1
LRESULT CALLBACK_scrollbar(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK_mdiclient(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// ---- menus (menu.cpp) ----
void draw_menu_bar(HWND h, HDC window_dc, const RECT& bar);
std::vector<RECT> menu_bar_items(HWND h);  // in window coordinates
void menu_bar_click(HWND h, POINT screen);
const MenuItem* find_menu_path(HMENU menu, const std::vector<std::string>& labels, HMENU* owner_menu);
std::string strip_amp(const std::string& s);
HWND open_popup_window();
// The screen point of the open popup menus' item of that label.
bool popup_item_point(const std::string& label, POINT& at);
bool choose_popup_path(const std::vector<std::string>& labels, std::string& why);
void destroy_menu_tree(HMENU h);
// The system menu as a popup below the caption; its command goes to the
// window as WM_SYSCOMMAND.
void track_system_menu(HWND h);
// False when the system menu's Close is greyed.
bool close_command_enabled(HWND h);

// ---- drawing helpers (controls.cpp) ----
void fill_rect(HDC dc, const RECT& r, COLORREF c);
void frame_rect(HDC dc, const RECT& r, COLORREF c);
void draw_3d(HDC dc, const RECT& r, bool raised);
// Text with "&" prefixes (the letter after it underlined), clipped to r.
void draw_label(HDC dc, const std::string& text, const RECT& r, UINT format, COLORREF colour, HFONT font);
SIZE text_size(HFONT font, const std::string& text);

// ---- resources (dialog.cpp) ----
std::string module_key(HMODULE m);
const std::vector<MenuItemTemplate>* find_menu_resource(HMODULE m, int id);
const std::vector<ACCEL>* find_accel_resource(HMODULE m, int id);
const PictureTemplate* find_picture_resource(HMODULE m, int id, bool cursor);
int resource_id(LPCSTR name);  // -1: a name, not a number

// ---- input (input.cpp) ----
// One thing a user does with the mouse or keyboard, as the scripted steps
// and the display turn it into the layer's input.
struct RawEvent {
  enum Kind { Mods, Move, Down, Up, Key, KeyUp, Char, Wheel } kind = Move;
  POINT p{};
  int button = 0;  // 0 left, 1 right, 2 middle
  bool dbl = false;
  WORD vk = 0;
  char ch = 0;
  bool shift = false, ctrl = false, alt = false;
  int delta = 0;  // Wheel: WHEEL_DELTA a notch, away from the user positive
};
// Delivers the event as Windows would: hit testing, capture, activation,
// focus; posts its messages.
void deliver(const RawEvent& e);
// True when the program's input is a script (VMW32_INPUT, or set_script).
bool script_given();
// Takes the next step of the script when one is left (true), else false.
bool take_input_step();
bool have_input();
void snapshot_at_wait();
// The answer to a message box (IDYES...), by the box's type.
int message_box_answer(UINT type);
bool report_no_input(const char* where);  // false when the handler returned

// ---- the display (display.cpp) ----
// True when the screen is shown on an X server: no script, and DISPLAY
// (or VMW32_DISPLAY) names a server that answers. The first call decides
// and opens the window.
bool display_live();
// Shows what changed on the screen since the last call.
void display_flush();
// A wait on the live display: shows the screen, then blocks until the user
// does something (delivered as one event) or the next timer is due.
bool display_wait();
// Without blocking: shows the screen when a frame has passed and delivers
// one event the user made; false when there was none.
bool display_pump();
void real_sleep(unsigned int ms);

void reset_user();
void reset_input();

}  // namespace win32::detail
