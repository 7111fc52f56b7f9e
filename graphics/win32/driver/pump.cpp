#include "driver/pump.hpp"

#include "driver/callbacks.hpp"
#include "driver/canvasdlg.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

constexpr int kAcceleratorTable = 0x67;
win32::HACCEL g_pump_table = nullptr;

win32::HACCEL load_table() {
  return win32::LoadAccelerators(ResourceModule(), win32::MAKEINTRESOURCE(kAcceleratorTable));
}

bool iac_polled() {
  auto& f = graphics_callbacks().iac_poll_active;
  return f && f();
}

// Dispatches one message unless it is an accelerator of the active canvas
// window.
void dispatch(win32::MSG& msg, win32::HACCEL table) {
  HWND active = GetActiveCanvasWindow();
  if (active && table && win32::TranslateAccelerator(active, table, &msg)) return;
  win32::TranslateMessage(&msg);
  win32::DispatchMessage(&msg);
}

}  // namespace

PickRecord& pick_record() {
  static PickRecord p;
  return p;
}

void DriverMessageLoop(std::int16_t& canvas, std::int16_t& button, std::int16_t& x, std::int16_t& y) {
  PickRecord& p = pick_record();
  p = PickRecord{};
  if (auto& f = graphics_callbacks().poll_iac_reply) f();
  win32::HACCEL table = load_table();
  while (p.looping == 1) {
    win32::MSG msg{};
    if (!iac_polled() || win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_NOREMOVE)) {
      // A failed wait (the input ran out and the program goes on) ends it.
      if (win32::GetMessage(&msg, nullptr, 0, 0) == -1) break;
      dispatch(msg, table);
    } else {
      auto& check = graphics_callbacks().check_iac_port;
      if (check && check()) break;
      win32::Sleep(250);
    }
  }
  const PickRecord got = p.looping == 1 ? PickRecord{} : p;
  canvas = got.canvas, button = got.button, x = got.x, y = got.y;
  p.looping = 1;
}

void EndPick(std::int16_t canvas, std::int16_t button, std::int16_t x, std::int16_t y) {
  PickRecord& p = pick_record();
  p.canvas = canvas, p.button = button, p.x = x, p.y = y;
  p.looping = 0;
}

int PumpMessages() {
  win32::MSG msg{};
  while (win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
    if (!g_pump_table) g_pump_table = load_table();
    dispatch(msg, g_pump_table);
  }
  return 0;
}

void DiscardMouseMessages() {
  win32::MSG msg{};
  while (win32::PeekMessage(&msg, nullptr, win32::WM_LBUTTONDOWN, win32::WM_MBUTTONDBLCLK, win32::PM_REMOVE)) {
  }
}

void PumpResetForTest() {
  pick_record() = PickRecord{};
  g_pump_table = nullptr;
}

}  // namespace wsys
