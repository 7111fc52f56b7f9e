// What the entry-point tests share: every module of the driver back at its
// start, and the stand-ins of the graphics code recording.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "driver/input.hpp"
#include "driver/pump.hpp"
#include "driver/rubber.hpp"
#include "widgets/mdidlg.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"

namespace wsys::entrytest {

inline const char* const kOptionVariables[] = {
    "CANVASCOLOR", "USEBACKINGSTORE", "VOKUSEDRAWBUFFER", "VOKMAXBUFPOINTS", "VOKMAXBUFARCS",  "VOKMDIAPP",
    "VMPEN",       "VOKDYNAMICPAN",   "CROSSHAIRCOLOR",   "VOKPANZOOM",      "VOKWINDOWSTATS", "VMW32_FAIL"};

class EntryFixture : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    int flag = 1;
    VMWINCLOSE(flag);
    if (GetMdiFrame()) win32::DestroyWindow(GetMdiFrame());
    reset();
  }
  static void reset() {
    for (const char* v : kOptionVariables) ::unsetenv(v);
    EntryResetForTest();
    CanvasResetForTest();
    KeyedListResetForTest();
    CanvasWindowResetForTest();
    MdiFrameResetForTest();
    InputResetForTest();
    PumpResetForTest();
    DisplayListResetForTest();
    win32::kernel::reset_for_test();
    win32::input::set_script("");
    win32::input::set_exhausted_handler(nullptr);
    ResetGraphicsCallbacks();
    ResetCanvasIds();
  }
  // Calls recorded since the last look, then forgets them.
  static std::vector<std::string> calls() {
    std::vector<std::string> c = RecordedCallbacks();
    const_cast<std::vector<std::string>&>(RecordedCallbacks()).clear();
    return c;
  }
  static int init(int kind = 4) {
    int status = -1;
    VMWININIT(kind, status);
    return status;
  }
  static int create(const char* title, int cls = 1, int mode = 1) {
    std::string t = title;
    int reserved = 0, place[7] = {-99999, 0, 0, 0, 0, 0, 0}, size[3] = {1, 200, 150}, winno = -5, status = -5;
    CREATECANVAS(t.data(), static_cast<int>(t.size()), reserved, place, size, cls, mode, nullptr, winno, status);
    return winno;
  }
  static HWND frame(int id) {
    HWND f = nullptr;
    GetCanvasFrameWindow(static_cast<std::int16_t>(id), f);
    return f;
  }
  static HWND area(int id) {
    HWND a = nullptr;
    CanvasGetWindow(static_cast<std::int16_t>(id), a);
    return a;
  }
};

}  // namespace wsys::entrytest
