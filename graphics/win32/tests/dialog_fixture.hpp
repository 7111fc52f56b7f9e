// A fixture for tests of dialogs: a fresh layer, dialogs opened and shown,
// a pump and the pick expected.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/formctl.hpp"
#include "widgets/bridge.hpp"
#include "widgets/fit.hpp"
#include "widgets/formloop.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/msgdlg.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDialogsResetForTest();
    MenuDiscardDefinition();
    FitClear();
    bridge() = DefaultWidgetBridge();
    KeyedListResetForTest();
    win32::kernel::reset_for_test();
    MdiFrameResetForTest();
    DialogResetForTest();
    DialogControlsResetForTest();
    form_pick() = FormPick{};
    FormClearModeless();
    ResetChoiceButtonIds();
  }
  void TearDown() override {
    win32::input::set_script("");
    win32::input::set_exhausted_handler(nullptr);
    ButtonGridClear();
  }
  static HWND open(std::int32_t id, const RECT& rect = RECT{10, 10, 200, 120}) {
    EXPECT_EQ(DlgCreate(id, "Form", nullptr, 0, 0, rect), 1);
    HWND w = nullptr;
    DlgGetHwnd(id, w);
    win32::ShowWindow(w, win32::SW_SHOW);  // the form layer shows its dialogs
    return w;
  }
  static HWND control(std::int32_t dialog, std::int16_t id) {
    HWND w = nullptr;
    DlgControlHwnd(dialog, id, w);
    return w;
  }
  static DialogRecord* record(std::int32_t id) {
    DialogRecord* r = nullptr;
    EXPECT_EQ(DialogFind(id, r), 1);
    return r;
  }
  // Dispatches until a pick ends the wait or the queue runs dry.
  static void pump() {
    win32::MSG msg{};
    while (win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
      win32::TranslateMessage(&msg);
      win32::DispatchMessage(&msg);
    }
  }
  static void expect_pick(std::int32_t w, std::int32_t c, std::int32_t s) {
    EXPECT_EQ(form_pick().window, w);
    EXPECT_EQ(form_pick().control, c);
    EXPECT_EQ(form_pick().state, s);
  }
  static void arm() { form_pick() = FormPick{1, 77, 77, 77}; }
  static int dialog_count() {
    int n = 0;
    if (KeyedListFirst(kDialogList) != 1) return 0;
    while (KeyedListCurrent(kDialogList)) {
      ++n;
      if (KeyedListStep(kDialogList, 0) == 2) break;
    }
    return n;
  }
};

}  // namespace wsys
