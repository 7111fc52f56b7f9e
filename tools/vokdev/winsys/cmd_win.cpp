// Windows layer checks:
//   vokdev win draw SCRIPT OUT.png   draws SCRIPT (one graphics call a line)
//                                    into a memory DC and writes the bitmap
//   vokdev win controls              a window of the standard controls, run
//                                    on scripted input (VMW32_INPUT); prints
//                                    its commands, scrolls and final state
//   vokdev win template ID           a dialog template of the shared window
//                                    resources, in dialog units
//   vokdev win popup ENTRY...        the popup list dialog, run modally;
//                                    prints the entry picked
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vmvokres/vokres.hpp"
#include "vokdev.hpp"
#include "win32/draw_script.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "winsys_script.hpp"

namespace {

using namespace win32;

int usage() {
  std::fprintf(stderr,
               "usage: vokdev win draw SCRIPT OUT.png | controls | template ID | popup ENTRY... | run SCRIPT | bitmap "
               "FILE OUT.png\n");
  return 2;
}

int draw(const std::vector<std::string>& args) {
  if (args.size() != 3) return usage();
  std::ifstream in(args[1]);
  if (!in) {
    std::fprintf(stderr, "vokdev win: cannot open %s\n", args[1].c_str());
    return 1;
  }
  std::string error;
  const std::string out = args[2];
  const bool ok = run_draw_script(
      in, [&](HDC dc, std::string& why) { return SavePng(dc, out, why); }, error);
  if (!ok) {
    std::fprintf(stderr, "vokdev win: %s: %s\n", args[1].c_str(), error.c_str());
    return 1;
  }
  return 0;
}

HMODULE resources() {
  vm::VM_DLL_LINK("vmvokres");
  return GetModuleHandleA("vmvokres");
}

// ---- the controls window ----

constexpr int kPush = 1, kCheck = 2, kOne = 3, kTwo = 4, kEdit = 5, kList = 6, kStatic = 7, kScroll = 8;
constexpr int kOpen = 101, kQuit = 102;
bool g_done = false;

void print_state(HWND h) {
  const UINT check = IsDlgButtonChecked(h, kCheck);
  const int radio = IsDlgButtonChecked(h, kOne) ? kOne : IsDlgButtonChecked(h, kTwo) ? kTwo : 0;
  char text[256] = {};
  GetDlgItemTextA(h, kEdit, text, sizeof text);
  const auto list = SendDlgItemMessageA(h, kList, LB_GETCURSEL, 0, 0);
  const int scroll = GetScrollPos(GetDlgItem(h, kScroll), SB_CTL);
  std::printf("state check=%u radio=%d edit=\"%s\" list=%ld scroll=%d\n", check, radio, text, static_cast<long>(list),
              scroll);
  std::fflush(stdout);
}

LRESULT controls_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      std::printf("command %d %d\n", LOWORD(wp), HIWORD(wp));
      std::fflush(stdout);
      if (LOWORD(wp) == kQuit && lp == 0) {
        print_state(h);
        DestroyWindow(h);
      }
      return 0;
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lp);
      int pos = GetScrollPos(bar, SB_CTL);
      switch (LOWORD(wp)) {
        case SB_LINELEFT: --pos; break;
        case SB_LINERIGHT: ++pos; break;
        case SB_PAGELEFT: pos -= 3; break;
        case SB_PAGERIGHT: pos += 3; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = HIWORD(wp); break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = 10; break;
        default: break;
      }
      SetScrollPos(bar, SB_CTL, pos, TRUE);
      std::printf("scroll %d %d\n", LOWORD(wp), GetScrollPos(bar, SB_CTL));
      std::fflush(stdout);
      return 0;
    }
    case WM_CLOSE:
      print_state(h);
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      g_done = true;
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

int controls() {
  HMODULE res = resources();
  WNDCLASSA wc;
  wc.lpfnWndProc = controls_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "VokdevControls";
  wc.hIcon = LoadIconA(res, MAKEINTRESOURCE(0x65));
  RegisterClassA(&wc);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kOpen, "&Open");
  AppendMenuA(file, MF_STRING, kQuit, "&Quit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND main = CreateWindowExA(0, "VokdevControls", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 440, 300,
                              nullptr, bar, nullptr, nullptr);
  if (!main) {
    std::fprintf(stderr, "vokdev win: cannot create the window (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  struct Child {
    const char* cls;
    const char* text;
    int id;
    DWORD style;
    int x, y, w, h;
  };
  const Child kids[] = {
      {"BUTTON", "Push", kPush, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 10, 10, 90, 26},
      {"BUTTON", "Check", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 46, 110, 22},
      {"BUTTON", "One", kOne, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 10, 74, 90, 22},
      {"BUTTON", "Two", kTwo, BS_AUTORADIOBUTTON, 10, 98, 90, 22},
      {"EDIT", "", kEdit, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 140, 10, 170, 24},
      {"LISTBOX", "", kList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 140, 44, 170, 90},
      {"STATIC", "Static text", kStatic, SS_LEFT | WS_GROUP, 10, 140, 200, 20},
      {"SCROLLBAR", "", kScroll, SBS_HORZ | WS_TABSTOP | WS_GROUP, 10, 170, 300, 16},
  };
  for (const Child& c : kids)
    if (!CreateWindowExA(0, c.cls, c.text, c.style | WS_CHILD | WS_VISIBLE, c.x, c.y, c.w, c.h, main,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)), nullptr, nullptr)) {
      std::fprintf(stderr, "vokdev win: cannot create control %d\n", c.id);
      return 1;
    }
  for (const char* entry : {"alpha", "beta", "gamma"})
    SendDlgItemMessageA(main, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SetScrollRange(GetDlgItem(main, kScroll), SB_CTL, 0, 10, TRUE);
  SetFocus(GetDlgItem(main, kPush));
  HACCEL keys = LoadAcceleratorsA(res, MAKEINTRESOURCE(0x67));
  MSG m;
  while (!g_done) {
    const BOOL r = GetMessageA(&m, nullptr, 0, 0);
    if (r <= 0) break;
    if (IsWindow(main) && TranslateAcceleratorA(main, keys, &m)) continue;
    if (IsWindow(main) && IsDialogMessageA(main, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}

// ---- dialog templates ----

int show_template(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  char* end = nullptr;
  const long id = std::strtol(args[1].c_str(), &end, 0);
  if (args[1].empty() || *end) return usage();
  const DialogTemplate* t = FindDialogResource(resources(), static_cast<int>(id));
  if (!t) {
    std::fprintf(stderr, "vokdev win: no dialog template %s\n", args[1].c_str());
    return 1;
  }
  std::printf("dialog %ld \"%s\" %d %d %d %d 0x%08X \"%s\" %u\n", id, t->caption, t->x, t->y, t->cx, t->cy,
              static_cast<unsigned>(t->style), t->font ? t->font : "", static_cast<unsigned>(t->point_size));
  for (int i = 0; i < t->count; ++i) {
    const DialogItemTemplate& c = t->items[i];
    std::printf("control %u %s \"%s\" %d %d %d %d 0x%08X\n", static_cast<unsigned>(c.id), c.window_class, c.text, c.x,
                c.y, c.cx, c.cy, static_cast<unsigned>(c.style));
  }
  return 0;
}

// ---- the popup list ----

INT_PTR popup_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      for (const std::string& e : *reinterpret_cast<const std::vector<std::string>*>(lp))
        SendDlgItemMessageA(h, 1101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
      SendDlgItemMessageA(h, 1101, LB_SETCURSEL, 0, 0);
      SetFocus(GetDlgItem(h, 1101));
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == 1102 || (id == 1101 && HIWORD(wp) == LBN_DBLCLK)) {
        const auto sel = SendDlgItemMessageA(h, 1101, LB_GETCURSEL, 0, 0);
        EndDialog(h, sel >= 0 ? sel + 1 : 0);
        return TRUE;
      }
      if (id == 1103 || id == IDCANCEL) {
        EndDialog(h, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(h, 0); return TRUE;
    default: return FALSE;
  }
}

int popup(const std::vector<std::string>& args) {
  const std::vector<std::string> entries(args.begin() + 1, args.end());
  const INT_PTR r =
      DialogBoxParamA(resources(), MAKEINTRESOURCE(1100), nullptr, popup_proc, reinterpret_cast<LPARAM>(&entries));
  if (r < 0) {
    std::fprintf(stderr, "vokdev win: the popup list failed (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  if (r == 0) std::printf("cancelled\n");
  else std::printf("picked %ld \"%s\"\n", static_cast<long>(r), entries[static_cast<std::size_t>(r - 1)].c_str());
  return 0;
}

int run_win(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (args[0] == "draw") return draw(args);
  if (args[0] == "controls" && args.size() == 1) return controls();
  if (args[0] == "template") return show_template(args);
  if (args[0] == "popup") return popup(args);
  if (args[0] == "run" || args[0] == "bitmap") return vokdev::winsys::dispatch(args);
  return usage();
}

}  // namespace

VOKDEV_COMMAND("win", run_win,
               "win draw SCRIPT OUT.png | controls | template ID | popup ENTRY... | run SCRIPT | bitmap FILE OUT.png");
