#include "widgets/mdidlg.hpp"

#include "driver/canvas.hpp"
#include "widgets/formloop.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/mdidlg";
constexpr const char* kClass = "VMMDIClass";
constexpr int kFrameMenuId = 0x73;
constexpr int kAboutTemplate = 118;

MdiFrameState& state() {
  static MdiFrameState s;
  return s;
}

void forget_frame() {
  state().frame = nullptr;
  state().client = nullptr;
  state().menuOwner = 0;
}
}  // namespace

HWND GetMdiFrame() { return state().frame; }
void SetMdiFrame(HWND window) { state().frame = window; }
HWND GetMdiClient() { return state().client; }
void SetMdiClient(HWND window) { state().client = window; }
std::int32_t GetFrameMenuOwner() { return state().menuOwner; }
void SetFrameMenuOwner(std::int32_t owner) { state().menuOwner = owner; }

void MdiFrameResetForTest() { state() = MdiFrameState{}; }

Status RegisterMdiFrameClass() {
  win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
  win32::WNDCLASSA known{};
  if (win32::GetClassInfo(module, kClass, &known)) return 1;
  win32::WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = MdiFrameWndProc;
  wc.hInstance = module;
  wc.hIcon = win32::LoadIcon(nullptr, win32::IDI_APPLICATION);
  wc.hCursor = win32::LoadCursor(nullptr, win32::IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t{1});
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = kClass;
  if (!win32::RegisterClass(&wc))
    ReportWin32Error(kUnit, __LINE__ - 1, "RegisterClass", static_cast<int>(win32::GetLastError()));
  return 1;
}

Status CreateMdiFrame() {
  MdiFrameState& s = state();
  if (!canvas_options().mdiApplication || s.frame) return 1;
  s.defaultMenu = win32::LoadMenu(ResourceModule(), win32::MAKEINTRESOURCE(kFrameMenuId));
  if (const Status r = RegisterMdiFrameClass(); r != 1) return r;
  const RECT rect{0, 0, 1000, 700};
  HWND frame = CheckedCreateWindow(kClass, "VOK/MERO", win32::WS_OVERLAPPEDWINDOW, rect, nullptr, s.defaultMenu);
  if (!frame) return 0;
  RECT client_rect{};
  CheckedGetClientRect(frame, client_rect);
  win32::CLIENTCREATESTRUCT create{};
  create.hWindowMenu = win32::GetSubMenu(win32::GetMenu(frame), 3);
  create.idFirstChild = 1;
  HWND client = win32::CreateWindowEx(
      0, "MDICLIENT", nullptr,
      win32::WS_CHILD | win32::WS_VISIBLE | win32::WS_CLIPCHILDREN | win32::MDIS_ALLCHILDSTYLES, client_rect.left,
      client_rect.top, client_rect.right - client_rect.left, client_rect.bottom - client_rect.top, frame, nullptr,
      win32::GetModuleHandle(nullptr), &create);
  if (!client) return 0;
  s.frame = frame;
  s.client = client;
  win32::ShowWindow(frame, win32::SW_SHOWDEFAULT);
  return 1;
}

Status DestroyMdiFrame() {
  if (const Status r = CheckedDestroyWindow(state().frame); r != 1) return r;
  forget_frame();
  FormEndLoop(0, 0, 0);
  return 1;
}

Status SetFrameMenu(std::int32_t owner, HMENU menu) {
  const Status r = CheckedSetMenu(state().frame, menu);
  if (r != 1) return r;
  state().menuOwner = owner;
  return 1;
}

Status RestoreFrameMenu() { return SetFrameMenu(0, state().defaultMenu); }

Status ForwardFrameCommand(WPARAM command) {
  int id = static_cast<std::int16_t>(win32::LOWORD(command));
  if (id > 25000) id = 25000 - id;
  FormEndLoop(state().menuOwner, id, 1001);
  return 1;
}

LRESULT MdiFrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MdiFrameState& s = state();
  switch (message) {
    case win32::WM_SIZE: {
      RECT rect{};
      win32::GetClientRect(window, &rect);
      win32::SetWindowPos(s.client, win32::HWND_BOTTOM, rect.left, rect.top, rect.right, rect.bottom, 0);
      return 1;
    }
    case win32::WM_CLOSE: DestroyMdiFrame(); return 0;
    case win32::WM_DESTROY: forget_frame(); break;
    case win32::WM_COMMAND:
      if (s.menuOwner) {
        ForwardFrameCommand(wparam);
        break;
      }
      switch (win32::LOWORD(wparam)) {
        case 1001: win32::SendMessage(s.client, win32::WM_MDICASCADE, 0, 0); break;
        case 1002: win32::SendMessage(s.client, win32::WM_MDITILE, win32::MDITILE_HORIZONTAL, 0); break;
        case 4001: win32::WinHelp(window, "", win32::HELP_CONTENTS, 0); break;
        case 4002: CheckedDialogBox(window, kAboutTemplate, MdiAboutDlgProc); break;
        case 40013: DestroyMdiFrame(); break;
        default: break;
      }
      break;
    default: break;
  }
  return win32::DefFrameProc(window, s.client, message, wparam, lparam);
}

win32::INT_PTR MdiAboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case win32::WM_INITDIALOG: CentreWindow(dialog); return TRUE;
    case win32::WM_COMMAND:
      if (win32::LOWORD(wparam) == win32::IDOK) {
        win32::EndDialog(dialog, win32::IDOK);
        return TRUE;
      }
      return FALSE;
    case win32::WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == win32::SC_CLOSE) {
        win32::EndDialog(dialog, win32::IDOK);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace wsys
