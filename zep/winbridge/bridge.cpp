// The ZW entries: each converts its text arguments, calls the window system
// and hands the results back in the caller's words.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/bmscroll.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/baseops.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/showbuf.hpp"
#include "widgets/bridge.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/formctl.hpp"
#include "widgets/formloop.hpp"
#include "widgets/iconbtn.hpp"
#include "widgets/menus.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/msgdlg.hpp"
#include "widgets/statline.hpp"
#include "xlib/keyedlist.hpp"
#include "zep/forms.hpp"
#include "zep/winbridge.hpp"

namespace zep {
using win32::FALSE;
using win32::HWND;
using win32::POINT;
using win32::RECT;
using win32::TRUE;
namespace {

constexpr std::size_t kTextLimit = 2047, kValueLimit = 1024, kTitleLimit = 1023, kFaceLimit = 31;
// The message domain of the window system's texts.
constexpr const char* kDomain = "3";

struct Kept {
  int window = 0;
  Placement placement;
  WindowSize* size = nullptr;
};
Kept& kept() {
  static Kept k;
  return k;
}
std::string& kept_title() {
  static std::string t;
  return t;
}

const char* tr(const std::string& s) { return vm::i18nsubC(kDomain, s.c_str()); }

std::int16_t s16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

HWND dialog_window(int window) {
  HWND w = nullptr;
  wsys::DlgGetHwnd(window, w);
  return w;
}

}  // namespace

int zw_control_kind(int window, int control) {
  const std::int32_t k = wsys::DlgControlKind(window, s16(control));
  if (k == wsys::kBitmapScroll) return 20;
  if (k >= 0) return k;
  std::int16_t status_id = 0;
  if (wsys::StatusLineControlId(window, status_id) == 1 && status_id == control) return 11;
  wsys::IconCtlRecord* icon = nullptr;
  if (wsys::IconCtlFind(window, s16(control), icon) == 1) return 5;
  return -1;
}

namespace {

// Copies a NUL-terminated result into the caller's text, unpadded.
void hand_back(const char* result, vm::FStr text, int& n) {
  const std::size_t len = std::min({std::strlen(result), kValueLimit, static_cast<std::size_t>(std::max(text.n, 0))});
  std::memcpy(text.p, result, len);
  n = static_cast<int>(len);
}

// Menu texts for the window system, read from the stores.
template <void (*Get)(int&, int&, vm::FStr, int&, int&)>
void store_entry(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                 std::int32_t size) {
  int n = number, k = 0, len = 0, st = 0;
  char buffer[512];
  Get(n, k, vm::FStr(buffer, 512), len, st);
  number = n;
  code = k;
  state = st;
  len = std::clamp(len, 0, 512);
  if (text && size > 0) {
    const int copy = std::min(len, size);
    std::memcpy(text, buffer, static_cast<std::size_t>(copy));
    if (copy < size) std::memset(text + copy, ' ', static_cast<std::size_t>(size - copy));
    len = copy;
  }
  length = len;
}

void enable_bar(int window, int number, int value) { ZWBARENABLE(window, number, value); }
void enable_item(int window, int number, int value) { ZWITEMENABLE(window, number, value); }
void enable_control(int window, int number, int value) { ZWCTLENABLE(window, number, value); }

// The created window: the font from the environment, the always-on-top flag
// applied by the window system.
bool create_dialog(int window, const std::string& title, int right, int bottom) {
  std::string face;
  int points = 0;
  zw_font_from_env(face, points);
  return wsys::DlgCreate(window, title.c_str(), points > 0 ? face.c_str() : nullptr, points, 0,
                         RECT{0, 0, right, bottom}) == 1;
}

void show_and_focus(int window) {
  HWND w = dialog_window(window);
  if (w) win32::ShowWindow(w, win32::SW_SHOW);
  wsys::FormSetWindowFocus(window);
}

void move_to_units(int window, const int rect[4]) {
  wsys::DlgSetRect(window, RECT{rect[0], rect[1], rect[2], rect[3]});
}

}  // namespace

// ---- texts, font, kept records ---------------------------------------------

std::string zw_text_arg(vm::CFStr text, int n) {
  const int declared = std::max(text.n, 0);
  const std::size_t len =
      std::min({static_cast<std::size_t>(std::max(n, 0)), static_cast<std::size_t>(declared), kTextLimit});
  return text.p ? std::string(text.p, len) : std::string();
}

void zw_font_from_env(std::string& face, int& points) {
  const char* name = vm::QORA_getenv("VOKMEROFONTNAME");
  face = name && std::strlen(name) <= kFaceLimit ? name : "";
  const char* size = vm::QORA_getenv("VOKMEROFONTSIZE");
  points = size ? std::atoi(size) : 0;
}

void zw_placement_store(int window, const Placement& placement, WindowSize& size) {
  kept().window = window;
  kept().placement = placement;
  kept().size = &size;
}
bool zw_placement_take(int& window, Placement& placement, WindowSize*& size) {
  window = kept().window;
  placement = kept().placement;
  size = kept().size;
  zw_placement_clear();
  return window != 0;
}
void zw_placement_clear() { kept() = Kept{}; }

void zw_title_keep(std::string_view title) { kept_title() = std::string(title.substr(0, kTitleLimit)); }
std::string zw_title_take() {
  std::string t = std::move(kept_title());
  kept_title().clear();
  return t;
}

void zw_pump() {
  win32::MSG msg{};
  while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
    win32::TranslateMessage(&msg);
    win32::DispatchMessageA(&msg);
  }
}

void zw_pd_header_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size) {
  store_entry<PDHGET>(number, code, text, length, state, size);
}
void zw_pd_choice_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size) {
  store_entry<PDCGET>(number, code, text, length, state, size);
}
void zw_np_header_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size) {
  store_entry<FMGHDR>(number, code, text, length, state, size);
}
void zw_np_choice_get(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                      std::int32_t size) {
  store_entry<FMGCHC>(number, code, text, length, state, size);
}

void zw_shwfre() { vm::SHWFRE(); }

void zw_install() {
  wsys::WidgetBridge& b = wsys::bridge();
  b.gridButtonRect = zw_grid_button_rect;
  b.shwfre = zw_shwfre;
  b.pdHeaderGet = zw_pd_header_get;
  b.pdChoiceGet = zw_pd_choice_get;
  b.npHeaderGet = zw_np_header_get;
  b.npChoiceGet = zw_np_choice_get;
  EnableWindowSide side;
  side.bar = enable_bar;
  side.item = enable_item;
  side.control = enable_control;
  set_enable_window_side(side);
}

// ---- form windows ------------------------------------------------------------

void ZWFMOPEN(const int&, const int&, const int& window, vm::CFStr title, const int& n, Placement& placement,
              WindowSize& size, int& status, const int& menu_bar) {
  if (!create_dialog(window, zw_text_arg(title, n), 40, 40)) {
    status = 10;
    return;
  }
  zw_placement_store(window, placement, size);
  if (menu_bar == 1) wsys::DlgAttachNewMenu(window, 0, 1);
  status = 0;
}

void ZWFMCLOSE(const int& window) { wsys::FormCloseWindow(window); }

void ZWRECT(const int& window, int& x, int& y, int& height, int& width, int& status) {
  HWND w = dialog_window(window);
  RECT r{};
  if (!w || !win32::GetWindowRect(w, &r)) {
    status = -1;
    return;
  }
  x = r.left;
  y = r.top;
  height = r.bottom - r.top;
  width = r.right - r.left;
  status = 0;
}

void ZWFMREFRESH(const int&) {}

void ZWSHOW() {
  int window = 0;
  Placement placement;
  WindowSize* size = nullptr;
  zw_placement_take(window, placement, size);
  if (window != 0) {
    WindowSize scratch;
    wsys::DlgFitToContents(window);
    int rect[4] = {0, 0, 0, 0};
    zw_place_window(window, placement, size ? *size : scratch, rect);
    move_to_units(window, rect);
    show_and_focus(window);
  }
  zw_pump();
}

void ZWWAIT(int& control, int& window, int& state) {
  std::int32_t w = 0;
  std::int16_t c = 0, s = 0;
  wsys::FormMessageLoop(w, c, s);
  window = w;
  control = c;
  state = s;
}

// Window by window: a window that is already disabled keeps the menu-bar
// states it remembered (disabling every window at once a second time would
// remember its grayed bar as the one to restore).
void ZWDISABLEALL() {
  std::vector<int> ids;
  if (wsys::KeyedListFirst(wsys::kDialogList) == 1) {
    while (void* p = wsys::KeyedListCurrent(wsys::kDialogList)) {
      ids.push_back(static_cast<wsys::DialogRecord*>(p)->id);
      if (wsys::KeyedListStep(wsys::kDialogList, 0) == 2) break;
    }
  }
  for (const int id : ids) wsys::DlgEnable(id, 0);
}

void ZWENABLE(const int& count, const int* windows) {
  for (int i = 0; i < count && windows; ++i) wsys::DlgEnable(windows[i], 1);
}

// ---- controls ------------------------------------------------------------------

void ZWCTLNEW(const int& window, vm::CFStr label_text, const int& n, vm::CFStr, const int&, const int& length,
              const int& width, const float& low, const float& high, const float& step, const int& column,
              const int& row, const int& kind, const int& flag, const int& control, int& status) {
  const std::string label = tr(zw_text_arg(label_text, n));
  const std::int16_t id = s16(control), r = s16(row), c = s16(column), w = s16(width);
  wsys::Status st = 1;
  switch (kind) {
    case 1: st = wsys::FormCreateInput(window, id, label.c_str(), s16(length), r, c, w); break;
    case 2:
    case 3: st = wsys::FormCreateDisplay(window, id, label.c_str(), r, c, w); break;
    case 4: st = wsys::FormCreateButton(window, id, label.c_str(), r, c, w); break;
    case 5: st = wsys::FormCreatePasswordInput(window, id, label.c_str(), s16(length), r, c, w); break;
    case 6: st = wsys::FormCreateSlider(window, id, low, high, step, flag == 1 ? 1 : 0, w, r, c); break;
    case 7: st = wsys::FormCreateChoice(window, id, s16(static_cast<int>(low)), r, c); break;
    case 8: st = wsys::FormCreatePictureButton(window, id, label.c_str(), r, c, w, s16(static_cast<int>(high))); break;
    case 9: return;
    case 10:
      st = wsys::FormCreateList(window, id, label.c_str(), r, c, w, s16(static_cast<int>(high)));
      if (st == 1) st = wsys::FormFillList(window, id, s16(static_cast<int>(low)));
      break;
    case 12: st = wsys::FormCreateIconButton(window, id, label.c_str(), r, c, w, s16(static_cast<int>(high))); break;
    case 13: st = wsys::FormCreateCheckBox(window, id, r, c); break;
    case 15: st = wsys::FormCreateStatusLine(window, id, label.c_str()); break;
    case 20: st = wsys::FormCreateSymbolList(window, id, label.c_str(), flag, r, c, w, s16(length)); break;
    case 30: st = wsys::FormCreateSymbolPick(window, id, label.c_str(), flag, r, c, w); break;
    default: status = 10; return;
  }
  status = st == 1 ? 0 : -1;
}

void ZWCTLSET(vm::CFStr text, const int& n, const int& control, const int& window, int& status) {
  const std::int16_t id = s16(control);
  wsys::Status st = 1;
  switch (zw_control_kind(window, control)) {
    case wsys::kCheckBox: st = wsys::FormSetCheckBox(window, id, n != 0 ? 1 : 0); break;
    case wsys::kRadioButton: st = wsys::FormSetChoice(window, id, s16(n)); break;
    case wsys::kOwnerDrawButton: st = wsys::FormSetIconButton(window, id, tr(zw_text_arg(text, n))); break;
    case wsys::kTextControl: st = wsys::FormSetDisplayText(window, id, tr(zw_text_arg(text, n))); break;
    case wsys::kEditControl: st = wsys::FormSetInputText(window, id, tr(zw_text_arg(text, n))); break;
    case wsys::kListBoxControl:
      st = wsys::FormSetList(window, id, tr(zw_text_arg(text, n)));
      if (st != 1) {
        status = -1;
        return;
      }
      status = 0;
      break;
    case wsys::kHScrollBar: {
      float value = 0.0f;
      if (std::sscanf(zw_text_arg(text, n).c_str(), "%f", &value) != 1) value = 0.0f;
      st = wsys::FormSetSlider(window, id, value);
      break;
    }
    case 11: st = wsys::FormSetStatusText(window, tr(zw_text_arg(text, n))); break;
    case 20: st = wsys::FormSetSymbolList(window, id, std::atoi(zw_text_arg(text, n).c_str())); break;
    default: status = 10; return;
  }
  if (st != 1) {
    status = -1;
    return;
  }
  zw_pump();
}

void ZWCTLGET(vm::FStr text, int& n, const int& control, const int& window, int& status) {
  const std::int16_t id = s16(control);
  char buffer[kValueLimit + 1] = {};
  // The controls write at most SIZE characters and then a terminating NUL.
  constexpr auto size = static_cast<std::int16_t>(kValueLimit);
  wsys::Status st = 0;
  switch (zw_control_kind(window, control)) {
    case wsys::kCheckBox: {
      std::int32_t on = 0;
      if (wsys::FormGetCheckBox(window, id, on) != 1) break;
      n = on ? 1 : 0;
      status = 0;
      return;
    }
    case wsys::kRadioButton: {
      std::int16_t index = 0;
      if (wsys::FormGetChoice(window, id, index) != 1) break;
      n = index;
      status = 0;
      return;
    }
    case wsys::kTextControl: st = wsys::FormGetDisplayText(window, id, buffer, size); break;
    case wsys::kEditControl: st = wsys::FormGetInputText(window, id, buffer, size); break;
    case wsys::kListBoxControl: st = wsys::FormGetList(window, id, buffer, size); break;
    case wsys::kHScrollBar: st = wsys::FormGetSlider(window, id, buffer, size); break;
    case 20: st = wsys::FormGetSymbolList(window, id, buffer, size); break;
    default: status = 10; return;
  }
  if (st != 1) {
    status = -1;
    return;
  }
  buffer[kValueLimit] = '\0';
  hand_back(buffer, text, n);
  status = 0;
}

void ZWLSTFILL(const int& window, const int& control, vm::CFStr, const int&, const int& count, int& status) {
  const int kind = zw_control_kind(window, control);
  if (kind < 0) {
    status = 10;
    return;
  }
  if (kind != wsys::kListBoxControl) {
    status = -1;
    return;
  }
  status = wsys::FormFillList(window, s16(control), s16(count)) == 1 ? 0 : -1;
}

void ZWSYMSET(const int& window, vm::CFStr text, const int& n, const int& symbol_kind, const int& further,
              const int& field_kind, const int& control, int& status) {
  if (field_kind != 20 && field_kind != 30) {
    status = 10;
    return;
  }
  std::int16_t canvas = 0;
  if (wsys::BmScrollCanvasId(dialog_window(window), s16(control), canvas) != 1) {
    status = 10;
    return;
  }
  status = wsys::bridge().sywset(symbol_kind, zw_text_arg(text, n).c_str(), field_kind == 20 ? 1 : 2, further, canvas);
}

void ZWLSTSEL(int& number, const int& control, const int& window, int& status) {
  const int kind = zw_control_kind(window, control);
  if (kind < 0) {
    status = -3;
    return;
  }
  if (kind != wsys::kListBoxControl) {
    status = -1;
    return;
  }
  std::int16_t index = -1;
  if (wsys::FormListCount(window, s16(control), index) != 1 || index < 0) {
    status = -2;
    return;
  }
  number = index;
  status = 0;
}

void ZWPSC(int& position, const int&, const int&, int& status) {
  --position;
  status = 0;
}

void zw_focus_control(int window, int control) {
  HWND w = dialog_window(window);
  if (w && win32::GetActiveWindow() == w) {
    const bool disabled = !win32::IsWindowEnabled(w);
    if (disabled) win32::EnableWindow(w, TRUE);
    wsys::FormSetFocus(window, s16(control));
    if (disabled) win32::EnableWindow(w, FALSE);
  } else {
    wsys::DlgSetFocusControl(window, s16(control));
  }
}

void ZWFOCUS(const int& control, const int& window, const int& mode) {
  if (mode != -2 && mode <= 0) return;
  const int kind = zw_control_kind(window, control);
  if (kind != wsys::kEditControl && kind != wsys::kListBoxControl) return;
  zw_focus_control(window, control);
}

// ---- menus ---------------------------------------------------------------------

void ZWPDHEADER(vm::CFStr text, const int&, const int& n, const int& count, const int& first) {
  wsys::MenuAddHeader(zw_text_arg(text, n).c_str(), s16(first - 1), s16(first + count - 2));
}

void ZWPDITEM(vm::CFStr text, const int& index, const int& n) {
  wsys::MenuAddItem(s16(index), zw_text_arg(text, n).c_str(), 0, 1, 0, -1);
}

namespace {
void open_pulldown(bool new_format, const int& kind, const int& window, vm::CFStr title, const int& n,
                   Placement& placement, WindowSize& size, int& status) {
  const int height = win32::GetSystemMetrics(win32::SM_CYCAPTION) + win32::GetSystemMetrics(win32::SM_CYFRAME);
  const bool bar = kind == (new_format ? 8 : 1);
  // In a multiple-document frame a pulldown's bar is the frame's menu, and
  // the window takes the rectangle measured for it.
  const bool frame_bar = bar && wsys::GetMdiFrame() != nullptr;
  int rect[4] = {0, 0, 0, 0};
  if (frame_bar) {
    win32::HMENU menu = nullptr;
    if (new_format) wsys::MenuBuildNewPulldown(0, menu);
    else wsys::MenuBuildBar(0, menu);
    wsys::SetFrameMenu(window, menu);
    zw_menu_bar_size(menu, placement, size, rect);
  }
  if (wsys::DlgCreate(window, zw_text_arg(title, n).c_str(), nullptr, 0, 0, RECT{0, 0, 2, height}) != 1) {
    wsys::MenuDiscardDefinition();
    status = 10;
    return;
  }
  if (!frame_bar) {
    const wsys::Status st =
        new_format ? wsys::DlgAttachNewMenu(window, bar ? 0 : 1, 0) : wsys::DlgAttachMenu(window, bar ? 0 : 1);
    if (st != 1) {
      status = 10;
      return;
    }
  }
  const bool automatic = size.width == 0 && size.height == 0;
  if (!frame_bar) zw_place_window(window, placement, size, rect);
  move_to_units(window, rect);
  if (frame_bar) {
    wsys::FormSetWindowFocus(window);
  } else {
    if (automatic && bar) zw_fit_menu_bar(window);
    show_and_focus(window);
  }
  status = 0;
}
}  // namespace

void ZWPDOPEN(const int& kind, const int& window, vm::CFStr title, const int& n, Placement& placement, WindowSize& size,
              int& status) {
  open_pulldown(false, kind, window, title, n, placement, size, status);
}

void ZWNPOPEN(const int& kind, const int& window, vm::CFStr title, const int& n, Placement& placement, WindowSize& size,
              int& status) {
  open_pulldown(true, kind, window, title, n, placement, size, status);
}

void ZWPDCLOSE(const int& window) {
  wsys::MenuRemoveButtonPopups(window);
  wsys::FormCloseWindow(window);
}
void ZWMXCLOSE(const int& window) { wsys::FormCloseWindow(window); }

// ---- message dialog and popup list ----------------------------------------------

void ZWMSGOPEN(const int&) { wsys::MessageDialogOpen(); }

void ZWMSGLINE(const int& n, vm::CFStr text, int& status) {
  status = wsys::MessageDialogAddLine(zw_text_arg(text, n).c_str()) == 1 ? 0 : -2;
}

int ZWMSGWAIT() { return wsys::MessageDialogWait(); }

void ZWPOPITEM(vm::CFStr text, const int& index, const int& n) {
  if (index >= 0) wsys::PopupListAddItem(zw_text_arg(text, n).c_str());
  else zw_title_keep(zw_text_arg(text, n));
}

void ZWPOPOPEN(const int& x, const int& y, const int& window, int& status) {
  const std::string title = zw_title_take();
  const bool at = x > 0 || y > 0;
  const wsys::Status st = wsys::PopupListOpen(window, title.c_str(), at ? x : 0, at ? y : 0);
  if (st != 1) {
    status = -1;
    return;
  }
  if (HWND w = wsys::PopupListWindow()) win32::SetFocus(w);
  status = 0;
}

void ZWPOPCLOSE(const int&) { wsys::PopupListRun(); }

void zw_popup_select(int index) { wsys::PopupListSelect(index); }

void ZWCTLPOS(const int& control, const int& window, int& x, int& y) {
  HWND w = nullptr;
  RECT r{};
  if (wsys::DlgControlHwnd(window, s16(control), w) != 1 || !win32::GetWindowRect(w, &r)) return;
  x = r.left;
  y = r.bottom;
}

void ZWFOCUSGET(const int& window, int& control) {
  std::int16_t c = 0;
  if (wsys::DlgGetFocusControl(window, c) == 1) control = c;
}

// ---- matrix menus -----------------------------------------------------------------

void ZWMXITEM(vm::CFStr text, const int& index, const int& n) {
  if (index >= 0) wsys::ButtonGridAddItem(zw_text_arg(text, n).c_str());
  else zw_title_keep(zw_text_arg(text, n));
}

void ZWMXOPEN(const int& direction, const int& window, vm::CFStr caption, const int& n, const int& default_placement,
              Placement& placement, WindowSize& size, int& status) {
  if (default_placement == 0 || default_placement == 1) {
    const int at = default_placement == 0 ? 12 : 13;
    placement.mode = at;
    placement.anchor = -1;
    placement.reference = at;
  }
  const std::string title = zw_title_take();
  if (!create_dialog(window, zw_text_arg(caption, n), 40, 40)) {
    wsys::ButtonGridClear();
    status = 10;
    return;
  }
  wsys::ButtonGridCreate(window, direction, title.c_str());
  zw_placement_store(window, placement, size);
  ZWSHOW();
  status = 0;
}

// ---- timed message --------------------------------------------------------------

// On a terminal the pause of a timed message is a plain wait.
void zw_cmdtim(const char* text, int length, int seconds) { vm::cmdtimC(text, length, std::min(seconds, 3600)); }

void ZWTIMMSG(vm::CFStr text, const int& seconds, const int& mode) {
  const std::string t = text.p ? std::string(text.p, static_cast<std::size_t>(std::max(text.n, 0))) : "";
  if (mode == 0) {
    vm::informC(t.c_str());
    zw_cmdtim(" ", 1, seconds);
    return;
  }
  if (wsys::DlgCreate(kMessageWindow, "Message", nullptr, 0, 0, RECT{0, 0, 0, 0}) != 1) return;
  wsys::FormCreateDisplay(kMessageWindow, kMessageText, t.c_str(), 1, 1, s16(static_cast<int>(t.size())));
  HWND w = dialog_window(kMessageWindow);
  HWND label = nullptr;
  RECT edges{};
  if (wsys::DlgControlHwnd(kMessageWindow, kMessageText, label) == 1) win32::GetWindowRect(label, &edges);
  const int screen_w = win32::GetSystemMetrics(win32::SM_CXSCREEN);
  const int screen_h = win32::GetSystemMetrics(win32::SM_CYSCREEN);
  const int text_w = edges.right - edges.left, text_h = edges.bottom - edges.top;
  const int left = (screen_w - text_w) / 2 - 2, top = (screen_h - text_h) / 2 - 2;
  if (w) {
    win32::MoveWindow(w, left, top, edges.right + 5, edges.bottom + 5, TRUE);
    win32::ShowWindow(w, win32::SW_SHOW);
    win32::SetTimer(w, 1, static_cast<win32::UINT>(std::max(seconds, 0)) * 1000u, nullptr);
  }
  int control = 0, window = 0, state = 0;
  ZWWAIT(control, window, state);
  wsys::FormCloseWindow(kMessageWindow);
}

// ---- enabling ---------------------------------------------------------------------

void ZWCTLENABLE(const int& window, const int& control, const int& state) {
  wsys::FormEnableControls(window, s16(control), state);
}
void ZWITEMENABLE(const int& window, const int& item, const int& state) {
  wsys::FormEnableMenuItem(window, item, state);
}
void ZWBARENABLE(const int& window, const int& item, const int& state) {
  // Headers are numbered from 1, the bar's entries by position from 0.
  wsys::FormEnableMenuBarItem(window, item - 1, state);
}

void ZWPLACE(const int& flag) { wsys::DlgSetPlacementFlag(flag); }

}  // namespace zep
