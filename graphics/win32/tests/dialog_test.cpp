// Dialog windows and their controls: the registry, fonts and units, commands
// turned into picks, enabling, closing, and the controls' keys and clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "dialog_fixture.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/fit.hpp"
#include "xlib/units.hpp"
#include "widgets/formloop.hpp"
#include "widgets/mdidlg.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

class Dialogs : public DialogFixture {};

TEST_F(Dialogs, CreateRegistersOnceAndPlacesTheWindowInDialogUnits) {
  HWND w = open(5, RECT{8, 16, 208, 116});
  ASSERT_NE(w, nullptr);
  char name[32] = {};
  win32::GetClassNameA(w, name, sizeof name);
  EXPECT_STREQ(name, "DialogClass");
  DialogRecord* r = record(5);
  EXPECT_EQ(r->font, nullptr);
  EXPECT_EQ(r->state->style, 0x00CF0000u);
  // no font: the base units are the window's default font's
  std::int16_t bx = 0, by = 0;
  ASSERT_EQ(GetDlgBaseUnits(w, nullptr, bx, by), 1);
  EXPECT_EQ(r->state->baseX, bx);
  EXPECT_EQ(r->state->baseY, by);
  ASSERT_GT(bx, 0);
  RECT px{};
  win32::GetWindowRect(w, &px);
  EXPECT_EQ(px.left, win32::MulDiv(8, bx, 4));
  EXPECT_EQ(px.top, win32::MulDiv(16, by, 8));
  EXPECT_EQ(px.right, win32::MulDiv(208, bx, 4));
  EXPECT_EQ(px.bottom, win32::MulDiv(116, by, 8));

  EXPECT_EQ(DlgCreate(5, "Again", nullptr, 0, 0, RECT{0, 0, 10, 10}), 0) << "an id already open";
  EXPECT_EQ(dialog_count(), 1);
  HWND none = nullptr;
  RECT rect{};
  EXPECT_EQ(DlgGetHwnd(6, none), 0);
  EXPECT_EQ(DlgSetRect(6, rect), 0);
  EXPECT_EQ(DlgEnable(6, 0), 0);
  EXPECT_EQ(DlgCreateControl(kPushButton, 6, 1, "x", 0, RECT{-1, -1, -1, -1}), 0);
  EXPECT_EQ(DlgControlKind(5, 1), -1);
}

TEST_F(Dialogs, AFaceTheSystemReplacesGivesNoFontAndKeepsTheDefaultUnits) {
  HWND w = open(1);
  const std::int16_t bx = record(1)->state->baseX;
  EXPECT_EQ(DlgSetFont(1, "No Such Face At All", 12), 1);
  EXPECT_EQ(record(1)->font, nullptr);
  EXPECT_EQ(record(1)->state->baseX, bx);
  EXPECT_EQ(DlgCreateControl(kPushButton, 1, 3, "OK", 0, RECT{-1, -1, -1, -1}), 1);
  win32::SendMessage(control(1, 3), win32::BM_CLICK, 0, 0);
  EXPECT_NE(w, nullptr);
}

TEST_F(Dialogs, CommandsBecomePicks) {
  open(4);
  struct Case {
    int command;
    int code;
    int control, state;
  } cases[] = {
      {3000, 0, 3000, 1001}, {3001, 0, 1, 0},      {24999, 0, 21999, 0},  {25000, 0, 25000, 1001},
      {25001, 0, -1, 1001},  {25002, 1, -2, 1001}, {1001, 0, 1001, 1001}, {7, 1, 7, 1001},
  };
  for (const Case& c : cases) {
    arm();
    win32::SendMessage(record(4)->window, win32::WM_COMMAND, win32::MAKEWPARAM(c.command, c.code), 0);
    EXPECT_EQ(form_pick().running, 0) << c.command;
    EXPECT_EQ(form_pick().window, 4) << c.command;
    EXPECT_EQ(form_pick().control, c.control) << c.command;
    EXPECT_EQ(form_pick().state, c.state) << c.command;
  }
  arm();
  win32::SendMessage(record(4)->window, win32::WM_COMMAND, win32::MAKEWPARAM(12, 5), 0);
  EXPECT_EQ(form_pick().running, 1) << "other notifications end nothing";

  win32::SetTimer(record(4)->window, 1, 10, nullptr);
  win32::SendMessage(record(4)->window, win32::WM_TIMER, 1, 0);
  EXPECT_EQ(form_pick().running, 0);
  expect_pick(0, 0, 0);
}

TEST_F(Dialogs, MenuBarItemsGrayedBeforeDisablingStayGrayed) {
  open(1);
  open(2);
  for (std::int32_t id : {1, 2}) {
    HMENU bar = win32::CreateMenu();
    for (const char* label : {"File", "Edit", "View"}) win32::AppendMenu(bar, win32::MF_STRING, 0, label);
    win32::EnableMenuItem(bar, 1, win32::MF_BYPOSITION | win32::MF_GRAYED);
    record(id)->state->menu = bar;
    win32::SetMenu(record(id)->window, bar);
  }
  auto grayed = [](std::int32_t id, UINT pos) {
    return (win32::GetMenuState(record(id)->state->menu, pos, win32::MF_BYPOSITION) & win32::MF_GRAYED) != 0;
  };
  ASSERT_EQ(DlgEnable(1, 0), 1);
  for (UINT pos = 0; pos < 3; ++pos) EXPECT_TRUE(grayed(1, pos));
  ASSERT_EQ(DlgEnable(1, 1), 1);
  EXPECT_FALSE(grayed(1, 0));
  EXPECT_TRUE(grayed(1, 1)) << "grayed on its own before";
  EXPECT_FALSE(grayed(1, 2));

  // a second disabling of all records every item as grayed
  ASSERT_EQ(DlgEnableAll(0), 1);
  ASSERT_EQ(DlgEnableAll(0), 1);
  for (std::int32_t id : {1, 2}) {
    ASSERT_EQ(DlgEnable(id, 1), 1);
    for (UINT pos = 0; pos < 3; ++pos) EXPECT_TRUE(grayed(id, pos)) << id << " " << pos;
  }
}

TEST_F(Dialogs, AlwaysOnTopFollowsTheFlagAndTheSystemMenu) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    DlgSetPlacementFlag(flag);
    HWND w = open(10 + flag);
    HMENU system = win32::GetSystemMenu(w, FALSE);
    auto checked = [&] {
      return (win32::GetMenuState(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND) & win32::MF_CHECKED) != 0;
    };
    auto topmost = [&] { return (win32::GetWindowLong(w, win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST) != 0; };
    EXPECT_EQ(checked(), flag == 1);
    EXPECT_EQ(topmost(), flag == 1);
    win32::SendMessage(w, win32::WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
    EXPECT_EQ(checked(), flag == 0);
    EXPECT_EQ(topmost(), flag == 0);
  }
}

TEST_F(Dialogs, AlwaysOnTopCountsOnlyAnExactlyCheckedItemAsChecked) {
  // A checked item that is also greyed reads as unchecked: the command
  // checks it and puts the dialog on top rather than taking it off.
  DlgSetPlacementFlag(1);
  HWND w = open(12);
  HMENU system = win32::GetSystemMenu(w, FALSE);
  win32::EnableMenuItem(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND | win32::MF_GRAYED);
  SetWindowTopmost(w, 0);
  win32::SendMessage(w, win32::WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
  EXPECT_NE(win32::GetMenuState(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND) & win32::MF_CHECKED, 0u);
  EXPECT_NE(win32::GetWindowLong(w, win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST, 0);
}

TEST_F(Dialogs, ClosingOneLeavesTheOthersDisabledAndReportsTheClose) {
  HWND a = open(1);
  HWND b = open(2);
  HWND c = open(3);
  ASSERT_EQ(DlgCreateControl(kEditControl, 2, 5, nullptr, 0, RECT{-1, -1, -1, -1}), 1);
  ASSERT_EQ(DlgCreateControl(kPushButton, 2, 6, "Go", 0, RECT{-1, 20, -1, -1}), 1);
  arm();
  win32::SendMessage(b, win32::WM_CLOSE, 0, 0);
  expect_pick(2, -99, -99);
  EXPECT_FALSE(win32::IsWindow(b));
  EXPECT_EQ(dialog_count(), 2);
  for (std::int32_t id : {1, 3}) EXPECT_EQ(record(id)->state->enabled, 0) << id;
  // the others close in any order, the last one too
  win32::SendMessage(c, win32::WM_CLOSE, 0, 0);
  expect_pick(3, -99, -99);
  win32::SendMessage(a, win32::WM_CLOSE, 0, 0);
  expect_pick(1, -99, -99);
  EXPECT_EQ(dialog_count(), 0);
  EXPECT_NE(KeyedListFirst(kDialogList), 1);
}

TEST_F(Dialogs, ClosingAWindowThatIsNoDialogShowsTheSystemError) {
  HWND stray = win32::CreateWindowEx(0, "static", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(stray, nullptr);
  // a window of the dialog class without a record
  open(1);
  HWND w = record(1)->window;
  DialogRecord* r = record(1);
  ASSERT_EQ(DialogRecordDestroy(r), 1);
  arm();
  testing::internal::CaptureStderr();
  win32::SendMessage(w, win32::WM_CLOSE, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("_sClose_Dialog"), std::string::npos) << err;
  EXPECT_NE(err.find("1104"), std::string::npos) << err;
  EXPECT_TRUE(win32::IsWindow(w)) << "left open";
  EXPECT_EQ(form_pick().running, 1);
  win32::DestroyWindow(w);
  win32::DestroyWindow(stray);
}

TEST_F(Dialogs, FocusIsSavedOnDeactivationAndGivenBack) {
  HWND w = open(1);
  ASSERT_EQ(DlgCreateControl(kEditControl, 1, 1, nullptr, 0, RECT{-1, -1, -1, -1}), 1);
  ASSERT_EQ(DlgCreateControl(kEditControl, 1, 2, nullptr, 0, RECT{-1, 20, -1, -1}), 1);
  win32::SetFocus(control(1, 2));
  win32::SendMessage(w, win32::WM_ACTIVATE, 0, 0);
  std::int16_t id = 0;
  ASSERT_EQ(DlgGetFocusControl(1, id), 1);
  EXPECT_EQ(id, 2);
  win32::SetFocus(control(1, 1));
  win32::SendMessage(w, win32::WM_ACTIVATE, 1, 0);
  EXPECT_EQ(win32::GetFocus(), control(1, 2));
  ASSERT_EQ(DlgSetFocusControl(1, 1), 1);
  ASSERT_EQ(DlgGetFocusControl(1, id), 1);
  EXPECT_EQ(id, 1);
}

// ---- controls ----

TEST_F(Dialogs, ControlsTakeTheirClassDefaultsAndGrowToTheirLabels) {
  open(1);
  const std::int16_t bx = record(1)->state->baseX;
  const std::int16_t by = record(1)->state->baseY;
  struct Case {
    int kind;
    const char* window_class;
    std::uint32_t style;
  } cases[] = {{kPushButton, "button", 0x50010000},     {kDefPushButton, "button", 0x50030001},
               {kCheckBox, "button", 0x50010003},       {kRadioButton, "button", 0x50000009},
               {kGroupBox, "button", 0x50020007},       {kTextControl, "static", 0x50020000},
               {kListBoxControl, "listbox", 0x50A10001}};
  std::int16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(DlgCreateControl(c.kind, 1, id, nullptr, 0, RECT{-1, -1, -1, -1}), 1);
    HWND w = control(1, id);
    char name[32] = {};
    win32::GetClassNameA(w, name, sizeof name);
    EXPECT_STRCASEEQ(name, c.window_class);
    EXPECT_EQ(static_cast<std::uint32_t>(win32::GetWindowLong(w, win32::GWL_STYLE)) & c.style, c.style);
    EXPECT_EQ(DlgControlKind(1, id), c.kind);
    RECT px{};
    win32::GetWindowRect(w, &px);
    win32::POINT origin{0, 0};
    win32::ClientToScreen(record(1)->window, &origin);
    const ControlClassInfo& info = ControlClassAt(c.kind);
    RECT expect{0, 0, win32::MulDiv(info.width, bx, 4), win32::MulDiv(info.height, by, 8)};
    CheckedAdjustWindowRect(expect, c.style);
    EXPECT_EQ(px.left - origin.x, expect.left);
    EXPECT_EQ(px.top - origin.y, expect.top);
    EXPECT_EQ(px.right - px.left, expect.right - expect.left);
    EXPECT_EQ(px.bottom - px.top, expect.bottom - expect.top);
    ++id;
  }
  EXPECT_EQ(DlgCreateControl(kPushButton, 1, 1, "dup", 0, RECT{-1, -1, -1, -1}), 0) << "an id already used";

  const char* label = "A label far wider than the forty units of its rectangle";
  ASSERT_EQ(DlgCreateControl(kPushButton, 1, 50, label, 0, RECT{0, 0, 40, 14}), 1);
  HWND w = control(1, 50);
  HDC dc = win32::GetDC(w);
  win32::SIZE size{};
  win32::GetTextExtentPoint(dc, label, static_cast<int>(std::strlen(label)), &size);
  win32::ReleaseDC(w, dc);
  RECT px{};
  win32::GetWindowRect(w, &px);
  EXPECT_EQ(px.right - px.left, size.cx + 2);

  RECT extent{};
  ASSERT_EQ(DlgControlsExtent(record(1)->controlList, extent), 1);
  EXPECT_EQ(extent.left, 0);
  EXPECT_GE(extent.right, 80);
}

TEST_F(Dialogs, KeysAndClicksOnControlsGivePicks) {
  HWND w = open(1);
  ASSERT_EQ(DlgCreateControl(kEditControl, 1, 10, nullptr, 0, RECT{0, 0, 60, 14}), 1);
  ASSERT_EQ(DlgCreateControl(kCheckBox, 1, 11, "Check", 0, RECT{0, 20, 60, 34}), 1);
  ASSERT_EQ(DlgCreateControl(kPushButton, 1, 12, "Plain", 0, RECT{0, 40, 60, 54}), 1);

  // Enter on a check box with no default push button does nothing
  arm();
  win32::SendMessage(control(1, 11), win32::WM_KEYDOWN, 13, 0);
  pump();
  EXPECT_EQ(form_pick().running, 1);
  // but a push button that has the focus is pressed by Enter, and Tab and
  // Shift+Tab hand the focus round the controls that take it
  win32::SetFocus(control(1, 12));
  arm();
  win32::SendMessage(control(1, 12), win32::WM_KEYDOWN, 13, 0);
  pump();
  expect_pick(1, 12, 1001);
  win32::input::set_exhausted_handler([](const std::string&) {});  // the wait ends when the keys are taken
  for (const auto& [script, focus] : {std::pair{"key Tab", 10}, std::pair{"key Shift+Tab", 11}}) {
    SCOPED_TRACE(script);
    win32::SetFocus(control(1, 12));
    win32::input::set_script(script);
    arm();
    win32::MSG msg{};
    while (form_pick().running && win32::GetMessage(&msg, nullptr, 0, 0) > 0) {
      win32::TranslateMessage(&msg);
      win32::DispatchMessage(&msg);
    }
    EXPECT_EQ(form_pick().running, 1) << "no pick";
    EXPECT_EQ(win32::GetFocus(), control(1, focus));
  }

  ASSERT_EQ(DlgCreateControl(kDefPushButton, 1, 13, "OK", 0, RECT{0, 60, 60, 74}), 1);
  struct Case {
    std::int16_t focus;  // 0: where the last case left it
    const char* script;
    int control, state;
  } cases[] = {
      {0, "click #12", 12, 1001},   // a push button
      {0, "click #11", 11, 1001},   // a check box
      {0, "click #10", 10, 1001},   // an edit clicked
      {0, "key Enter", 10, 1000},   // then Enter in it
      {0, "key Tab", 10, 1000},     // or Tab
      {0, "rclick #12", 12, 1002},  // the right button
      {11, "key Enter", 13, 1001},  // Enter on a check box: the default button
      {12, "key Tab", 13, 1001},
  };
  win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    if (c.focus) win32::SetFocus(control(1, c.focus));
    win32::input::set_script(c.script);
    arm();
    win32::MSG msg{};
    while (form_pick().running && win32::GetMessage(&msg, nullptr, 0, 0) > 0) {
      win32::TranslateMessage(&msg);
      win32::DispatchMessage(&msg);
    }
    expect_pick(1, c.control, c.state);
  }
  // a second click on the edit last pressed reports nothing
  DialogControlsResetForTest();
  arm();
  win32::SendMessage(control(1, 10), win32::WM_LBUTTONDOWN, 0, 0);
  pump();
  expect_pick(1, 10, 1001);
  arm();
  win32::SendMessage(control(1, 10), win32::WM_LBUTTONDOWN, 0, 0);
  pump();
  EXPECT_EQ(form_pick().running, 1);
  EXPECT_NE(w, nullptr);
}

TEST_F(Dialogs, ArrowKeysMoveRoundTheGroupAndCheckRadioButtons) {
  open(1);
  // a group box, three radio buttons of one choice, then a default button
  ASSERT_EQ(DlgCreateControl(kGroupBox, 1, 1, "Choice", 0, RECT{0, 0, 100, 80}), 1);
  ASSERT_EQ(DlgCreateControl(kRadioButton, 1, 2, "a", win32::WS_GROUP, RECT{4, 10, 60, 24}), 1);
  ASSERT_EQ(DlgCreateControl(kRadioButton, 1, 3, "b", 0, RECT{4, 30, 60, 44}), 1);
  ASSERT_EQ(DlgCreateControl(kRadioButton, 1, 4, "c", 0, RECT{4, 50, 60, 64}), 1);
  ASSERT_EQ(DlgCreateControl(kDefPushButton, 1, 5, "OK", 0, RECT{0, 90, 60, 104}), 1);
  auto checked = [&](std::int16_t id) { return win32::SendMessage(control(1, id), win32::BM_GETCHECK, 0, 0); };
  struct Case {
    std::int16_t from;
    WPARAM key;
    std::int16_t to;
  } cases[] = {
      {2, 39, 3}, {3, 40, 4},  // next within the group
      {4, 39, 2},              // past the last: back to the first, checked
      {2, 37, 4},              // previous from the first: the last of the group
      {4, 38, 3},              // previous
      {5, 39, 5},              // a group of one keeps the focus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    win32::SetFocus(control(1, c.from));
    if (DlgControlKind(1, c.from) == kRadioButton) SetButtonCheck(control(1, c.from), 1);
    win32::SendMessage(control(1, c.from), win32::WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(win32::GetFocus(), control(1, c.to));
    if (DlgControlKind(1, c.to) == kRadioButton && c.to != c.from) {
      EXPECT_EQ(checked(c.to), 1);
      EXPECT_EQ(checked(c.from), 0);
    }
  }
}

TEST_F(Dialogs, ReEnablingKeepsAControlDisabledOnItsOwn) {
  open(1);
  ASSERT_EQ(DlgCreateControl(kPushButton, 1, 1, "a", 0, RECT{-1, -1, -1, -1}), 1);
  ASSERT_EQ(DlgCreateControl(kPushButton, 1, 2, "b", 0, RECT{-1, 20, -1, -1}), 1);
  ASSERT_EQ(DlgCreateControl(kTextControl, 1, 3, "t", 0, RECT{-1, 40, -1, -1}), 1);
  ASSERT_EQ(DlgEnableControl(1, 2, 0), 1);
  ASSERT_EQ(DlgEnable(1, 0), 1);
  EXPECT_FALSE(win32::IsWindowEnabled(control(1, 1)));
  EXPECT_TRUE(win32::IsWindowEnabled(control(1, 3))) << "texts are left alone";
  ASSERT_EQ(DlgEnable(1, 1), 1);
  EXPECT_TRUE(win32::IsWindowEnabled(control(1, 1)));
  EXPECT_FALSE(win32::IsWindowEnabled(control(1, 2)));
  std::int32_t flag = -1;
  ASSERT_EQ(DlgControlEnabledFlag(1, 2, flag), 1);
  EXPECT_EQ(flag, 0);
}

TEST_F(Dialogs, AFontReplacesTheUnitsAndReplacesTheControls) {
  open(1, RECT{0, 0, 160, 100});
  ASSERT_EQ(DlgCreateControl(kPushButton, 1, 1, nullptr, 0, RECT{8, 8, 88, 24}), 1);
  const RECT before = [] {
    ControlRecord* c = nullptr;
    ControlFind(record(1)->controlList, 1, c);
    return c->layout->rect;
  }();
  char face[32] = {};
  HDC dc = win32::GetDC(record(1)->window);
  win32::GetTextFace(dc, sizeof face, face);
  win32::ReleaseDC(record(1)->window, dc);
  ASSERT_EQ(DlgSetFont(1, face, 20), 1);
  ASSERT_NE(record(1)->font, nullptr) << face;
  std::int16_t bx = 0, by = 0;
  ASSERT_EQ(GetDlgBaseUnits(record(1)->window, record(1)->font, bx, by), 1);
  EXPECT_EQ(record(1)->state->baseX, bx);
  EXPECT_EQ(record(1)->state->baseY, by);
  RECT px{};
  win32::GetWindowRect(control(1, 1), &px);
  EXPECT_EQ(px.right - px.left, win32::MulDiv(before.right, bx, 4) - win32::MulDiv(before.left, bx, 4));
}

TEST_F(Dialogs, ButtonGridsLeaveARowForTheTitleAndClearTheirLabels) {
  open(1);
  const std::int16_t by = record(1)->state->baseY;
  const auto gap = static_cast<std::int32_t>(by * 0.63f);
  for (int orientation : {1, 0}) {
    SCOPED_TRACE(orientation);
    for (const char* label : {"One", "Three", "Sixteen"}) ASSERT_EQ(ButtonGridAddItem(label), 1);
    std::int16_t longest = 0, total = 0;
    ASSERT_EQ(ButtonGridMeasure(longest, total), 1);
    EXPECT_EQ(longest, 7);
    EXPECT_EQ(total, 15);
    DlgDestroyControls(record(1)->controlList);
    ASSERT_EQ(ButtonGridCreate(1, orientation, "Title"), 1);
    EXPECT_EQ(DlgControlKind(1, 1000), kTextControl);
    RECT title_cell{};
    FitCellRect(record(1)->state->baseX, by, 1, 1, 1, 5, title_cell);
    RECT title{};
    GetWindowRectInParent(control(1, 1000), title);
    EXPECT_EQ(title.left, title_cell.left);
    EXPECT_EQ(title.top, title_cell.top + (title_cell.bottom - title_cell.top - by) / 2);
    FitClear();  // the title and the three buttons were registered
    RECT first{};
    win32::GetWindowRect(control(1, 1), &first);
    RECT second{};
    win32::GetWindowRect(control(1, 2), &second);
    win32::POINT origin{0, 0};
    win32::ClientToScreen(record(1)->window, &origin);
    const int rows_down = orientation == 1 ? 3 : 2;  // a vertical grid leaves one empty row
    EXPECT_NEAR(first.top - origin.y, (rows_down - 1) * by + rows_down * gap, 2);
    if (orientation == 1) EXPECT_GT(second.top, first.top);
    else EXPECT_EQ(second.top, first.top);
    ASSERT_EQ(ButtonGridMeasure(longest, total), 1);
    EXPECT_EQ(total, 0) << "the grid is emptied";
  }
}

}  // namespace
}  // namespace wsys
