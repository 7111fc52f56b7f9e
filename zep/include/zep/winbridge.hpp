// The bridge between the menu and form run-time and the window system: the
// ZW entries (arguments by reference, texts with their declared and used
// lengths), the callbacks through which the window system reads the menu
// stores and draws symbols, and the placement of menu and form windows.
//
// Window ids are the callers': a form 7,000,000 + its record, a pulldown
// 1,000,000 + its record, a matrix 3,000,000 + its record, the popup list 1.
// The bridge's own: window 56 "Dummy", window 2500 "Message" with text 2501.
//
// Statuses: 0 success, 10 unknown window, control or kind, -1 a failed
// window operation or a value a control rejects, -2 and -3 as each entry says.
#pragma once

#include <cstdint>

#include <string>

#include "vmbase/ftext.hpp"
#include "xlib/error.hpp"

namespace zep {

// Where a window opens (mode, x, y, anchor, reference point, offset x, y)
// and how large it is (a word set to 0 when filled, width, height; pixels
// when both are set, else sized automatically and written back in dialog
// units).
struct Placement {
  int mode = 0, x = 0, y = 0, anchor = -1, reference = 0, offset_x = 0, offset_y = 0;
};
struct WindowSize {
  int filled = 0, width = 0, height = 0;
};

inline constexpr int kDummyWindow = 56, kMessageWindow = 2500, kMessageText = 2501, kPopupWindow = 1;

// Makes the window system call back into the menu stores, the symbol
// windows and the enabling by name. Idempotent.
void zw_install();
// The class the window system made a control with; a symbol list counts as
// 20, the window's status line as 11 and an icon button it does not list as
// 5; -1 for no such control.
int zw_control_kind(int window, int control);
// Frees the base library's show buffer once a choice or list was made from it.
void zw_shwfre();
// The menu builder's callbacks: entry NUMBER (advanced) of the current
// pulldown record's headers and choices, and of the current form's menu
// bar: its code, label (blank-padded to SIZE, LENGTH used) and state.
void zw_pd_header_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size);
void zw_pd_choice_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size);
void zw_np_header_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size);
void zw_np_choice_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size);
// The pause of a timed message on a terminal: SECONDS (at most an hour).
void zw_cmdtim(const char* text, int length, int seconds);

// A text argument as the window system takes it: at most min(n, declared)
// characters and never more than 2047; a negative n counts as 0.
std::string zw_text_arg(vm::CFStr text, int n);

// The dialog font from VOKMEROFONTNAME (at most 31 characters, a longer
// value is ignored) and VOKMEROFONTSIZE (0 when unset).
void zw_font_from_env(std::string& face, int& points);

// Kept placement from ZWFMOPEN to ZWSHOW (the size record is the caller's,
// written back by ZWSHOW), and the kept title.
void zw_placement_store(int window, const Placement& placement, WindowSize& size);
bool zw_placement_take(int& window, Placement& placement, WindowSize*& size);
void zw_placement_clear();
void zw_title_keep(std::string_view title);
std::string zw_title_take();
// Selects entry INDEX (from 0) of the open pop-up list: OK and Enter then
// answer it.
void zw_popup_select(int index);

// Takes and dispatches what is waiting, without waiting.
void zw_pump();
// Gives CONTROL of WINDOW the keyboard focus whatever its kind (ZWFOCUS
// focuses input fields and lists only): a prompt form's button that the
// form starts on.
void zw_focus_control(int window, int control);

// ---- the entries ------------------------------------------------------------

void ZWFMOPEN(const int& rows, const int& columns, const int& window, vm::CFStr title, const int& n,
              Placement& placement, WindowSize& size, int& status, const int& menu_bar);
void ZWFMCLOSE(const int& window);
void ZWRECT(const int& window, int& x, int& y, int& height, int& width, int& status);
void ZWFMREFRESH(const int& window);
void ZWSHOW();
void ZWWAIT(int& control, int& window, int& state);
void ZWDISABLEALL();
void ZWENABLE(const int& count, const int* windows);
void ZWCTLNEW(const int& window, vm::CFStr label, const int& n, vm::CFStr value, const int& value_n, const int& length,
              const int& width, const float& low, const float& high, const float& step, const int& column,
              const int& row, const int& kind, const int& flag, const int& control, int& status);
void ZWCTLSET(vm::CFStr text, const int& n, const int& control, const int& window, int& status);
void ZWCTLGET(vm::FStr text, int& n, const int& control, const int& window, int& status);
void ZWLSTFILL(const int& window, const int& control, vm::CFStr text, const int& n, const int& count, int& status);
void ZWSYMSET(const int& window, vm::CFStr text, const int& n, const int& symbol_kind, const int& further,
              const int& field_kind, const int& control, int& status);
void ZWLSTSEL(int& number, const int& control, const int& window, int& status);
void ZWPSC(int& position, const int& control, const int& window, int& status);
void ZWFOCUS(const int& control, const int& window, const int& mode);
void ZWPDHEADER(vm::CFStr text, const int& index, const int& n, const int& count, const int& first);
void ZWPDITEM(vm::CFStr text, const int& index, const int& n);
void ZWPDOPEN(const int& kind, const int& window, vm::CFStr title, const int& n, Placement& placement, WindowSize& size,
              int& status);
void ZWNPOPEN(const int& kind, const int& window, vm::CFStr title, const int& n, Placement& placement, WindowSize& size,
              int& status);
void ZWPDCLOSE(const int& window);
void ZWMXCLOSE(const int& window);
void ZWMSGOPEN(const int& lines);
void ZWMSGLINE(const int& n, vm::CFStr text, int& status);
int ZWMSGWAIT();
void ZWPOPITEM(vm::CFStr text, const int& index, const int& n);
void ZWPOPOPEN(const int& x, const int& y, const int& window, int& status);
void ZWPOPCLOSE(const int& window);
void ZWCTLPOS(const int& control, const int& window, int& x, int& y);
void ZWFOCUSGET(const int& window, int& control);
void ZWMXITEM(vm::CFStr text, const int& index, const int& n);
void ZWMXOPEN(const int& direction, const int& window, vm::CFStr title, const int& n, const int& default_placement,
              Placement& placement, WindowSize& size, int& status);
void ZWTIMMSG(vm::CFStr text, const int& seconds, const int& mode);
void ZWCTLENABLE(const int& window, const int& control, const int& state);
void ZWITEMENABLE(const int& window, const int& item, const int& state);
void ZWBARENABLE(const int& window, const int& item, const int& state);
void ZWPLACE(const int& flag);

// ---- placement --------------------------------------------------------------

// The window's rectangle in its dialog units (left, top, right, bottom); may
// fill the size record.
void zw_place_window(int window, const Placement& placement, WindowSize& size, int rect[4]);
// Its steps: the window's width W and height H in dialog units (from the
// size record's pixels, or the window's present size written back into the
// record); the top-left corner (X, Y) by the placement mode; for an
// anchored placement the anchor's rectangle with the reference point on
// it, and the corner from that point.
void zw_window_size(int window, WindowSize& size, int& w, int& h);
void zw_place_origin(int window, const Placement& placement, int w, int h, int& x, int& y);
void zw_anchor_point(int window, const Placement& placement, win32::RECT& anchor, win32::POINT& point);
void zw_align_to_anchor(const Placement& placement, const win32::POINT& at, const win32::RECT& anchor, int w, int h,
                        int& x, int& y);
// Fits a pulldown window with automatic sizing to its one-line menu bar.
void zw_fit_menu_bar(int window);
// The rectangle, in dialog units, of a window that holds exactly MENU as its
// menu bar, placed and sized as PLACEMENT and SIZE say (a hidden window 56
// "Dummy" outside the multiple-document frame is measured and closed).
void zw_menu_bar_size(win32::HMENU menu, const Placement& placement, WindowSize& size, int rect[4]);
// Moves a pixel rectangle back onto the screen (a right or bottom edge
// beyond it moves the window left or up, a negative left or top edge
// becomes 0) and the window there.
void zw_keep_on_screen(win32::HWND window, win32::RECT rect);
// The cell of a matrix window's button grid at COLUMN, ROW, WIDTH characters
// by LINES rows, in the dialog's units; 1 on success, else the window
// system's status.
wsys::Status zw_grid_button_rect(std::int32_t dialog_id, std::int32_t column, std::int32_t row, std::int32_t width,
                                 std::int32_t lines, win32::RECT& rect);
// Forgets the cascade position, the kept placement and title (for tests).
void zw_reset_for_test();

// ---- the pulldown record read entry by entry --------------------------------

void PDHGET(int& index, int& kind, vm::FStr text, int& length, int& state);
void PDCGET(int& index, int& kind, vm::FStr text, int& length, int& state);

}  // namespace zep
