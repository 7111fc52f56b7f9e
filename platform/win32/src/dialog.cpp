// Resources of modules (menus, accelerator tables, dialog templates,
// pictures), cursors and icons, template dialogs (modeless and modal), the
// dialog item helpers and message boxes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>

#include "user_internal.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

struct Resources {
  std::map<std::pair<std::string, int>, std::vector<MenuItemTemplate>> menus;
  std::map<std::pair<std::string, int>, std::vector<ACCEL>> accels;
  std::map<std::pair<std::string, int>, DialogTemplate> dialogs;
  std::map<std::pair<std::string, int>, const PictureTemplate*> icons, cursors;
};

// Resources belong to the modules, which outlive the window state.
Resources& res() {
  static Resources r;
  return r;
}

// The system's own pictures.
constexpr const char* kArrow[] = {"#               ", "##              ", "#.#             ", "#..#            ",
                                  "#...#           ", "#....#          ", "#.....#         ", "#......#        ",
                                  "#.......#       ", "#........#      ", "#.....#####     ", "#..#..#         ",
                                  "#.# #..#        ", "##  #..#        ", "#    #..#       ", "     #..#       ",
                                  "      ##        "};
constexpr const char* kIbeam[] = {"###.###", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
                                  "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "###.###"};
constexpr const char* kWait[] = {"###########", "#.........#", " #.......# ", "  #.....#  ",
                                 "   #...#   ", "    #.#    ", "   #...#   ", "  #..#..#  ",
                                 " #..###..# ", "#..#####..#", "###########"};
constexpr const char* kCross[] = {"    #    ", "    #    ", "    #    ", "    #    ", "#########",
                                  "    #    ", "    #    ", "    #    ", "    #    "};
constexpr const char* kAppIcon[] = {"################", "#oooooooooooooo#", "################", "#..............#",
                                    "#..............#", "#..............#", "#..............#", "#..............#",
                                    "#..............#", "#..............#", "#..............#", "#..............#",
                                    "#..............#", "#..............#", "#..............#", "################"};
constexpr PictureTemplate kSysArrow{16, 17, kArrow, 0, 0};
constexpr PictureTemplate kSysIbeam{7, 12, kIbeam, 3, 6};
constexpr PictureTemplate kSysWait{11, 11, kWait, 5, 5};
constexpr PictureTemplate kSysCross{9, 9, kCross, 4, 4};
constexpr PictureTemplate kSysIcon{16, 16, kAppIcon, 0, 0};

HICON make_picture(const PictureTemplate& t) {
  auto p = std::make_unique<Picture>();
  p->width = std::max(0, t.width);
  p->height = std::max(0, t.height);
  p->hot_x = t.hot_x;
  p->hot_y = t.hot_y;
  p->shared = true;
  p->rgb.assign(static_cast<std::size_t>(p->width) * p->height, 0xFF000000u);
  for (int y = 0; y < p->height && t.rows; ++y) {
    const char* row = t.rows[y];
    for (int x = 0; x < p->width && row && row[x]; ++x) {
      std::uint32_t v = 0xFF000000u;
      switch (row[x]) {
        case '#': v = 0x000000; break;
        case '.': v = 0xFFFFFF; break;
        case 'o': v = 0x808080; break;
        case 'r': v = 0xFF0000; break;
        case 'g': v = 0x008000; break;
        case 'b': v = 0x000080; break;
        case 'y': v = 0xFFFF00; break;
        default: break;
      }
      p->rgb[static_cast<std::size_t>(y) * p->width + x] = v;
    }
  }
  return static_cast<HICON>(handles().add(std::move(p)));
}

HICON cached_picture(const std::string& key, int id, const PictureTemplate& t, bool cursor) {
  auto& cache = us().pictures;
  const auto k = std::make_tuple(key, id, cursor);
  auto it = cache.find(k);
  if (it != cache.end() && handles().find(it->second)) return it->second;
  HICON h = make_picture(t);
  cache[k] = h;
  return h;
}

HICON load_picture(HINSTANCE module, LPCSTR name, bool cursor) {
  const int id = resource_id(name);
  if (!module) {
    const PictureTemplate* t = nullptr;
    if (cursor) {
      switch (id) {
        case IDC_ARROW_ID: t = &kSysArrow; break;
        case IDC_IBEAM_ID: t = &kSysIbeam; break;
        case IDC_WAIT_ID: t = &kSysWait; break;
        case IDC_CROSS_ID: t = &kSysCross; break;
        default: break;
      }
    } else if (id >= IDI_APPLICATION_ID && id <= IDI_INFORMATION_ID) {
      t = &kSysIcon;
    }
    if (!t) return fail<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
    return cached_picture("", id, *t, cursor);
  }
  const PictureTemplate* t = find_picture_resource(module, id, cursor);
  if (!t) return fail<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  return cached_picture(module_key(module), id, *t, cursor);
}

// ---- dialogs ----

std::pair<int, int> base_units(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  SIZE z{0, 0};
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32A(dc, letters, 52, &z);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return {std::max(1, static_cast<int>((z.cx / 26 + 1) / 2)), std::max(1, static_cast<int>(tm.tmHeight))};
}

INT_PTR call_dlgproc(DLGPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto& u = us();
  ++u.call_depth;
  const INT_PTR r = proc(h, msg, wp, lp);
  if (--u.call_depth == 0) u.graveyard.clear();
  return r;
}

void ensure_dialog_class() {
  WNDCLASSA probe;
  if (GetClassInfoA(nullptr, "#32770", &probe)) return;
  WNDCLASSA wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefDlgProcA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "#32770";
  RegisterClassA(&wc);
}

HWND create_dialog(HINSTANCE module, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t) return fail<HWND>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  ensure_dialog_class();
  HFONT font = nullptr;
  if ((t->style & DS_SETFONT) && t->font) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(t->point_size, 96, 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, t->font, LF_FACESIZE - 1);
    font = CreateFontIndirectA(&lf);
  }
  // Named copies: a lambda may not capture structured bindings in every
  // compiler the tree is built with.
  const auto units = base_units(font);
  const int bx = units.first, by = units.second;
  auto dlu = [&](RECT r) {
    return RECT{MulDiv(r.left, bx, 4), MulDiv(r.top, by, 8), MulDiv(r.right, bx, 4), MulDiv(r.bottom, by, 8)};
  };
  const DWORD style = t->style & ~(WS_VISIBLE | DS_SETFONT | DS_MODALFRAME | DS_CENTER);
  const DWORD ex = (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  RECT cr = dlu({0, 0, t->cx, t->cy});
  RECT wr = cr;
  AdjustWindowRectEx(&wr, style, FALSE, ex);
  POINT at = {MulDiv(t->x, bx, 4), MulDiv(t->y, by, 8)};
  if (style & WS_CHILD) {
    // A child dialog sits in its parent's client area.
  } else if (owner) {
    ClientToScreen(owner, &at);
  }
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (t->style & DS_CENTER) {
    at = {(1280 - width) / 2, (1024 - height) / 2};
  }
  HWND h = CreateWindowExA(ex, "#32770", t->caption, style, at.x, at.y, width, height, owner, nullptr, module, nullptr);
  if (!h) return nullptr;
  Window* w = win(h);
  w->is_dialog = true;
  w->dlgproc = proc;
  w->font = font;
  for (int i = 0; i < t->count && t->items; ++i) {
    const DialogItemTemplate& it = t->items[i];
    const RECT r = dlu({it.x, it.y, it.x + it.cx, it.y + it.cy});
    HWND c = CreateWindowExA(0, it.window_class, it.text, (it.style | WS_CHILD), r.left, r.top, r.right - r.left,
                             r.bottom - r.top, h, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(it.id)), module,
                             nullptr);
    if (c && font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && strcasecmp(it.window_class, "BUTTON") == 0 && win(h))
      win(h)->def_id = it.id;
    if (!win(h)) return nullptr;
  }
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  const LRESULT focus = proc ? call_dlgproc(proc, h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) : TRUE;
  if (!win(h)) return nullptr;
  if (focus && first) {
    win(h)->dialog_focus = first;
  } else if (us().focus && IsChild(h, us().focus)) {
    win(h)->dialog_focus = us().focus;
  }
  if ((t->style & WS_VISIBLE) && win(h)) ShowWindow(h, SW_SHOWNORMAL);
  if (win(h) && focus && first && win(first) && us().active == h) SetFocus(first);
  return win(h) ? h : nullptr;
}

INT_PTR run_modal(HWND h, HWND owner) {
  if (!h) return -1;
  const bool owner_enabled = owner && IsWindowEnabled(owner);
  if (owner_enabled) EnableWindow(owner, FALSE);
  if (win(h) && !(win(h)->style & WS_VISIBLE)) ShowWindow(h, SW_SHOWNORMAL);
  if (win(h) && win(h)->dialog_focus && win(win(h)->dialog_focus)) SetFocus(win(h)->dialog_focus);
  const bool ok = modal_loop([&]() { return !win(h) || win(h)->dialog_ended; }, h);
  INT_PTR result = -1;
  if (Window* w = win(h)) result = ok ? w->dialog_result : -1;
  if (owner_enabled && win(owner)) EnableWindow(owner, TRUE);
  if (win(h)) DestroyWindow(h);
  if (owner && win(owner)) activate(owner, false);
  return result;
}

}  // namespace

std::string module_key(HMODULE m) {
  if (!m) return "";
  auto name = module_name(m);
  return name ? *name : "?";
}

int resource_id(LPCSTR name) {
  if (!name) return -1;
  if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] == '#') return std::atoi(name + 1);
  return -1;
}

const std::vector<MenuItemTemplate>* find_menu_resource(HMODULE m, int id) {
  auto it = res().menus.find({module_key(m), id});
  return it == res().menus.end() ? nullptr : &it->second;
}

const std::vector<ACCEL>* find_accel_resource(HMODULE m, int id) {
  auto it = res().accels.find({module_key(m), id});
  return it == res().accels.end() ? nullptr : &it->second;
}

const PictureTemplate* find_picture_resource(HMODULE m, int id, bool cursor) {
  auto& map = cursor ? res().cursors : res().icons;
  auto it = map.find({module_key(m), id});
  return it == map.end() ? nullptr : it->second;
}

}  // namespace win32::detail

namespace win32 {
using namespace detail;

void RegisterMenuResource(HMODULE module, int id, const MenuItemTemplate* items, int count) {
  if (!items || count <= 0) return;
  res().menus[{module_key(module), id}] = std::vector<MenuItemTemplate>(items, items + count);
}

void RegisterAcceleratorResource(HMODULE module, int id, const ACCEL* entries, int count) {
  if (!entries || count <= 0) return;
  res().accels[{module_key(module), id}] = std::vector<ACCEL>(entries, entries + count);
}

void RegisterDialogResource(HMODULE module, int id, const DialogTemplate* tmpl) {
  if (tmpl) res().dialogs[{module_key(module), id}] = *tmpl;
}

void RegisterIconResource(HMODULE module, int id, const PictureTemplate* picture) {
  if (picture) res().icons[{module_key(module), id}] = picture;
}

void RegisterCursorResource(HMODULE module, int id, const PictureTemplate* picture) {
  if (picture) res().cursors[{module_key(module), id}] = picture;
}

const DialogTemplate* FindDialogResource(HMODULE module, int id) {
  auto it = res().dialogs.find({module_key(module), id});
  return it == res().dialogs.end() ? nullptr : &it->second;
}

// ---- cursors and icons ----

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
  if (kernel::injected_failure("LoadCursor")) return nullptr;
  return load_picture(module, name, true);
}

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
  if (kernel::injected_failure("LoadIcon")) return nullptr;
  return load_picture(module, name, false);
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR old = us().cursor;
  us().cursor = handles().get<Picture>(cursor, Kind::Picture) ? cursor : nullptr;
  return old;
}

HCURSOR GetCursor() { return us().cursor; }

BOOL GetCursorPos(POINT* p) {
  if (kernel::injected_failure("GetCursorPos")) return FALSE;
  if (!p) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  *p = us().cursor_pos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (kernel::injected_failure("SetCursorPos")) return FALSE;
  us().cursor_pos = {std::clamp(x, 0, 1279), std::clamp(y, 0, 1023)};
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  Picture* p = handles().get<Picture>(icon, Kind::Picture);
  if (!p) return FALSE;
  if (!p->shared) handles().remove(icon);
  return TRUE;
}
BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  Picture* p = handles().get<Picture>(icon, Kind::Picture);
  if (!p || !dc_of(dc)) return FALSE;
  for (int j = 0; j < p->height; ++j)
    for (int i = 0; i < p->width; ++i) {
      const std::uint32_t v = p->rgb[static_cast<std::size_t>(j) * p->width + i];
      if (v & 0xFF000000u) continue;
      SetPixel(dc, x + i, y + j, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  return TRUE;
}

// ---- dialogs ----

HWND CreateDialogIndirectParamA(HINSTANCE module, const DialogTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (kernel::injected_failure("CreateDialogParam")) return nullptr;
  return create_dialog(module, tmpl, owner, proc, param);
}

HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (kernel::injected_failure("CreateDialogParam")) return nullptr;
  return create_dialog(module, FindDialogResource(module, resource_id(name)), owner, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE module, const DialogTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (kernel::injected_failure("DialogBoxParam")) return -1;
  if (!tmpl) return fail<INT_PTR>(ERROR_RESOURCE_NAME_NOT_FOUND, -1);
  DialogTemplate t = *tmpl;
  t.style |= WS_VISIBLE;
  return run_modal(create_dialog(module, &t, owner, proc, param), owner);
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (kernel::injected_failure("DialogBoxParam")) return -1;
  const DialogTemplate* t = FindDialogResource(module, resource_id(name));
  if (!t) return fail<INT_PTR>(ERROR_RESOURCE_NAME_NOT_FOUND, -1);
  return DialogBoxIndirectParamA(module, t, owner, proc, param);
}

BOOL EndDialog(HWND h, INT_PTR result) {
  Window* w = win(h);
  if (!w || !w->is_dialog) return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  w->dialog_ended = true;
  w->dialog_result = result;
  ShowWindow(h, SW_HIDE);
  return TRUE;
}

LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  if (w->dlgproc) {
    w->msg_result = 0;
    const INT_PTR r = call_dlgproc(w->dlgproc, h, msg, wp, lp);
    if (!(w = win(h))) return r;
    if (r) {
      switch (msg) {
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG: return r;
        default: return w->msg_result;
      }
    }
  }
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        if (us().focus && IsChild(h, us().focus)) w->dialog_focus = us().focus;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS: {
      HWND f = w->dialog_focus;
      if (!win(f) || !IsChild(h, f) || !IsWindowEnabled(f)) f = GetNextDlgTabItem(h, nullptr, FALSE);
      if (f && win(f) && us().focus != f && !(us().focus && IsChild(f, us().focus))) SetFocus(f);
      return 0;
    }
    case WM_KILLFOCUS: return 0;
    case DM_GETDEFID: return static_cast<LRESULT>(MAKELONG(w->def_id, DC_HASDEFID));
    case DM_SETDEFID: w->def_id = static_cast<WORD>(wp); return TRUE;
    case WM_COMMAND:
    case WM_INITDIALOG: return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  if (kernel::injected_failure("SetDlgItemText")) return FALSE;
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && size > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  char buf[32];
  if (is_signed) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed) {
  char buf[64] = {};
  GetDlgItemTextA(dialog, id, buf, sizeof buf);
  char* end = nullptr;
  const long v = std::strtol(buf, &end, 10);
  const bool good = end && end != buf && *end == '\0' && (is_signed || v >= 0);
  if (ok) *ok = good ? TRUE : FALSE;
  return good ? static_cast<UINT>(v) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  if (kernel::injected_failure("CheckDlgButton")) return FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!win(dialog)) return FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  Window* w = win(dialog);
  if (!w || !rect) return FALSE;
  const auto [bx, by] = base_units(w->font);
  *rect = {MulDiv(rect->left, bx, 4), MulDiv(rect->top, by, 8), MulDiv(rect->right, bx, 4),
           MulDiv(rect->bottom, by, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  const auto [bx, by] = base_units(nullptr);
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by)));
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  if (kernel::injected_failure("MessageBox")) return 0;
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
  const int answer = message_box_answer(type);
  const char* name = answer == IDYES      ? "yes"
                     : answer == IDNO     ? "no"
                     : answer == IDOK     ? "ok"
                     : answer == IDCANCEL ? "cancel"
                     : answer == IDABORT  ? "abort"
                     : answer == IDRETRY  ? "retry"
                                          : "ignore";
  std::fprintf(stderr, "(answered %s)\n", name);
  std::fflush(stderr);
  return answer;
}

}  // namespace win32
