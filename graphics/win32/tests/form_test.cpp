// The widget message loop through scripted input, and the values of form
// fields: choices, check boxes, lists and texts.
#include <gtest/gtest.h>

#include "dialog_fixture.hpp"
#include "driver/callbacks.hpp"
#include "vmbase/showbuf.hpp"
#include "widgets/fit.hpp"
#include "xlib/units.hpp"

#include <cstdlib>

namespace wsys {
namespace {

class Forms : public DialogFixture {
 protected:
  void TearDown() override {
    ResetGraphicsCallbacks();
    vm::SHWFRE();
    FitClear();
    ::unsetenv("VM_MULTIBYTEWIDTH");
    DialogFixture::TearDown();
  }
  // A choice field `field` with further buttons 601 ... as the form layer
  // makes them.
  static void make_choice(std::int32_t dialog, std::int16_t field, int n, int top = 40) {
    ASSERT_EQ(DlgCreateControl(kRadioButton, dialog, field, "first", win32::WS_GROUP, RECT{0, top, 40, top + 12}), 1);
    for (int i = 2; i <= n; ++i) {
      std::int16_t id = 0;
      ASSERT_EQ(ChoiceButtonAdd(dialog, field, static_cast<std::int16_t>(i), id), 1);
      ASSERT_EQ(DlgCreateControl(kRadioButton, dialog, id, "next", 0, RECT{44 * (i - 1), top, 44 * i, top + 12}), 1);
    }
  }
  struct Pick {
    std::int32_t window;
    std::int16_t control, state;
  };
  static Pick wait(const char* script) {
    win32::input::set_script(script);
    Pick p{-5, -5, -5};
    const std::int16_t answer = FormMessageLoop(p.window, p.control, p.state);
    EXPECT_EQ(answer, p.state);
    return p;
  }
};

TEST_F(Forms, ScriptedInputEndsTheLoopWithThePick) {
  HWND w = open(7, RECT{10, 10, 300, 200});
  ASSERT_EQ(DlgCreateControl(kPushButton, 7, 1, "Apply", 0, RECT{0, 0, 60, 14}), 1);
  ASSERT_EQ(DlgCreateControl(kEditControl, 7, 2, nullptr, 0, RECT{0, 20, 60, 34}), 1);
  make_choice(7, 3, 3);
  HMENU bar = win32::CreateMenu();
  HMENU popup = win32::CreatePopupMenu();
  win32::AppendMenu(popup, win32::MF_STRING, 3003, "Third");
  win32::AppendMenu(bar, win32::MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), "File");
  win32::AppendMenu(bar, win32::MF_STRING, 25002, "Quit");
  ASSERT_TRUE(win32::SetMenu(w, bar));
  win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });

  struct Case {
    const char* script;
    std::int32_t window;
    std::int16_t control, state;
  } cases[] = {
      {"click #1", 7, 1, 1001},                                  // a button
      {"click #2", 7, 2, 1001},                                  // an edit clicked
      {"key Enter", 7, 2, 1000},                                 // then Enter
      {"rclick #1", 7, 1, 1002},                                 // the right button
      {"click #602", 7, 3, 1001},                                // a radio button of a choice: the choice field
      {"click #3", 7, 3, 1001},   {"menu File>Third", 7, 3, 0},  // a menu item
      {"menu Quit", 7, -2, 1001},                                // a bar item without popup
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Pick p = wait(c.script);
    EXPECT_EQ(p.window, c.window);
    EXPECT_EQ(p.control, c.control);
    EXPECT_EQ(p.state, c.state);
  }
  // timer 1 with no input left
  win32::SetTimer(w, 1, 500, nullptr);
  Pick p = wait("");
  EXPECT_EQ(p.window, 0);
  EXPECT_EQ(p.control, 0);
  EXPECT_EQ(p.state, 0);
  EXPECT_EQ(win32::KillTimer(w, 1), FALSE) << "the timer is killed";
  // the close box
  p = wait("close \"Form\"");
  EXPECT_EQ(p.window, 7);
  EXPECT_EQ(p.control, -99);
  EXPECT_EQ(p.state, -99);
  EXPECT_FALSE(win32::IsWindow(w));
}

TEST_F(Forms, ControlsAbove600WithoutAChoiceGiveControlZero) {
  HWND w = open(2);
  make_choice(2, 5, 2);  // takes 601
  ASSERT_EQ(DlgCreateControl(kPushButton, 2, 700, "Loose", 0, RECT{0, 0, 60, 14}), 1);
  win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  Pick p = wait("click #700");
  EXPECT_EQ(p.window, 2);
  EXPECT_EQ(p.control, 0);
  EXPECT_EQ(p.state, 1001);
  p = wait("click #601");
  EXPECT_EQ(p.control, 5);
  EXPECT_NE(w, nullptr);
}

TEST_F(Forms, ACommandOnTheLinkEndsTheWait) {
  open(1);
  int polls = 0;
  graphics_callbacks().iac_poll_active = [] { return true; };
  graphics_callbacks().check_iac_port = [&polls] { return ++polls == 3; };
  Pick p{};
  EXPECT_EQ(FormMessageLoop(p.window, p.control, p.state), 0);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(p.window, 0);
  EXPECT_EQ(p.control, 0);
}

TEST_F(Forms, ChoiceButtonIdsRunFrom601AndWrapTo600) {
  std::int16_t first = NextChoiceButtonId();
  EXPECT_EQ(first, 601);
  std::int16_t id = first;
  for (int i = 0; i < 31999 - 601; ++i) id = NextChoiceButtonId();
  EXPECT_EQ(id, 31999);
  EXPECT_EQ(NextChoiceButtonId(), 600);
  EXPECT_EQ(NextChoiceButtonId(), 601);
}

TEST_F(Forms, ChoicesSetAndGetByIndex) {
  open(1);
  make_choice(1, 10, 3);
  make_choice(1, 20, 2, 60);
  std::int16_t index = -1;
  EXPECT_EQ(FormGetChoice(1, 10, index), 0) << "none checked";
  EXPECT_EQ(index, -1);
  struct Case {
    std::int16_t set, got;
  } cases[] = {{3, 3}, {2, 2}, {1, 1}, {3, 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(FormSetChoice(1, 10, c.set), 1);
    ASSERT_EQ(FormGetChoice(1, 10, index), 1);
    EXPECT_EQ(index, c.got);
    int checked = 0;
    for (std::int16_t id : {10, 601, 602}) checked += IsDlgButtonOn(record(1)->window, id);
    EXPECT_EQ(checked, 1) << "one button of the field";
  }
  EXPECT_EQ(FormSetChoice(1, 10, 4), 0) << "no such choice";
  ASSERT_EQ(FormGetChoice(1, 10, index), 1);
  EXPECT_EQ(index, 3);
  ASSERT_EQ(FormSetChoice(1, 20, 2), 1);
  ASSERT_EQ(FormGetChoice(1, 10, index), 1);
  EXPECT_EQ(index, 3) << "another field leaves this one";

  // disabling a field disables its further buttons too
  ASSERT_EQ(FormEnableControls(1, 10, 0), 1);
  for (std::int16_t id : {10, 601, 602}) EXPECT_FALSE(win32::IsWindowEnabled(control(1, id))) << id;
  EXPECT_TRUE(win32::IsWindowEnabled(control(1, 20)));
  ASSERT_EQ(FormEnableControls(1, 10, 1), 1);
  for (std::int16_t id : {10, 601, 602}) EXPECT_TRUE(win32::IsWindowEnabled(control(1, id))) << id;

  std::int16_t field = 0;
  ASSERT_EQ(ChoiceGroupOfButton(1, 603, field), 1);
  EXPECT_EQ(field, 20);
  EXPECT_EQ(ChoiceGroupOfButton(2, 603, field), 0) << "by dialog";
}

TEST_F(Forms, ClosingADialogReleasesItsChoiceButtonsOnly) {
  HWND a = open(1);
  open(2);
  make_choice(1, 10, 3);
  make_choice(2, 10, 2);
  make_choice(1, 11, 2, 60);
  win32::SendMessage(a, win32::WM_CLOSE, 0, 0);
  std::int16_t field = 0;
  for (std::int16_t id : {601, 602, 604}) EXPECT_EQ(ChoiceGroupOfButton(1, id, field), 0) << id;
  ASSERT_EQ(ChoiceGroupOfButton(2, 603, field), 1);
  EXPECT_EQ(field, 10);
  ASSERT_EQ(FormCloseWindow(2), 1);
  EXPECT_NE(KeyedListFirst(kFormControlList), 1) << "the list goes with its last record";
  EXPECT_NE(KeyedListFirst(kDialogList), 1);
}

TEST_F(Forms, FieldValues) {
  open(1);
  ASSERT_EQ(DlgCreateControl(kEditControl, 1, 1, nullptr, 0, RECT{0, 0, 80, 14}), 1);
  ASSERT_EQ(DlgCreateControl(kCheckBox, 1, 2, nullptr, 0, RECT{0, 20, 20, 34}), 1);
  ASSERT_EQ(DlgCreateControl(kListBoxControl, 1, 3, nullptr, win32::WS_HSCROLL, RECT{0, 40, 80, 100}), 1);
  ASSERT_EQ(FormSetInputText(1, 1, "hello"), 1);
  char text[8] = {};
  ASSERT_EQ(FormGetInputText(1, 1, text, sizeof text), 1);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(FormSetInputText(1, 9, "x"), 0);
  EXPECT_EQ(FormGetInputText(9, 1, text, sizeof text), 0);

  std::int32_t state = -1;
  ASSERT_EQ(FormSetCheckBox(1, 2, 1), 1);
  ASSERT_EQ(FormGetCheckBox(1, 2, state), 1);
  EXPECT_EQ(state, 1);
  ASSERT_EQ(FormSetCheckBox(1, 2, 0), 1);
  ASSERT_EQ(FormGetCheckBox(1, 2, state), 1);
  EXPECT_EQ(state, 0);

  HWND dialog = record(1)->window;
  std::int16_t index = -1;
  EXPECT_EQ(FormListCount(1, 3, index), 0) << "no selection";
  EXPECT_EQ(index, -1);
  for (const char* entry : {"alpha", "beta", "gamma", "delta", "epsilon"}) ListBoxAddString(dialog, 3, entry);
  ASSERT_EQ(FormSetList(1, 3, "delta"), 1);
  ASSERT_EQ(FormListCount(1, 3, index), 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(FormSetList(1, 3, "zeta"), 0);
  ASSERT_EQ(FormListCount(1, 3, index), 1);
  EXPECT_EQ(index, 3) << "an unknown text leaves the selection";
  // the caret, not the selection
  win32::SendMessage(control(1, 3), win32::LB_SETCARETINDEX, 1, 0);
  char entry[16] = {};
  ASSERT_EQ(FormGetList(1, 3, entry, sizeof entry - 1), 1);
  EXPECT_STREQ(entry, "beta");

  RECT screen{};
  ASSERT_EQ(FormScreenRect(screen), 1);
  RECT units{};
  ASSERT_EQ(FormClientSize(1, units), 1);
  EXPECT_EQ(units.right, win32::MulDiv(screen.right, 4, record(1)->state->baseX));
  EXPECT_EQ(units.bottom, win32::MulDiv(screen.bottom, 8, record(1)->state->baseY));
}

TEST_F(Forms, ChoicesAreMadeFromTheShowBuffer) {
  open(1);
  const std::int16_t cw = record(1)->state->baseX;
  for (const char* label : {"one", "to   ", "three"}) vm::shwaddC(label);
  ASSERT_EQ(FormCreateChoice(1, 10, 3, 2, 5), 1);
  EXPECT_EQ(vm::shwcntC(), 0) << "freed";
  const std::int16_t ids[] = {10, 601, 602};
  const int columns[] = {5, 11, 16};
  const char* labels[] = {"one", "to", "three"};
  for (int i = 0; i < 3; ++i) {
    RECT r{};
    GetWindowRectInParent(control(1, ids[i]), r);
    EXPECT_EQ(r.left, cw * (columns[i] - 1)) << i;
    char text[16] = {};
    win32::GetWindowTextA(control(1, ids[i]), text, sizeof text);
    EXPECT_STREQ(text, labels[i]);
  }
  ASSERT_EQ(FormSetChoice(1, 10, 1), 1);
  std::int16_t index = 0;
  ASSERT_EQ(FormGetChoice(1, 10, index), 1);
  EXPECT_EQ(index, 1);
  RECT bounds{};
  ASSERT_EQ(FitFormLayout(cw, record(1)->state->baseY, 1, bounds), 1);
  RECT a{}, b{};
  GetWindowRectInParent(control(1, 10), a);
  GetWindowRectInParent(control(1, 601), b);
  EXPECT_EQ(b.left, a.right + 1) << "lined up after their leader";
}

TEST_F(Forms, FieldsAreMadeAndRegisteredForFitting) {
  open(1);
  const std::int16_t cw = record(1)->state->baseX;
  ::setenv("VM_MULTIBYTEWIDTH", "On", 1);
  ASSERT_EQ(FormCreateInput(1, 1, "abc", 5, 1, 1, 10), 1);
  ASSERT_EQ(FormCreatePasswordInput(1, 2, "", 8, 2, 1, 10), 1);
  RECT r{};
  GetWindowRectInParent(control(1, 1), r);
  EXPECT_EQ(r.right - r.left, 11 * cw) << "a single-byte code set keeps the width";
  GetWindowRectInParent(control(1, 2), r);
  EXPECT_EQ(r.right - r.left, 11 * cw);
  EXPECT_TRUE(win32::GetWindowLong(control(1, 2), win32::GWL_STYLE) & win32::ES_PASSWORD);
  win32::SendMessage(control(1, 1), win32::WM_CHAR, 'd', 0);
  win32::SendMessage(control(1, 1), win32::WM_CHAR, 'e', 0);
  win32::SendMessage(control(1, 1), win32::WM_CHAR, 'f', 0);
  char text[16] = {};
  ASSERT_EQ(FormGetInputText(1, 1, text, sizeof text), 1);
  EXPECT_EQ(std::strlen(text), 5u) << text << ": the limit holds";

  ASSERT_EQ(FormCreateDisplay(1, 3, "Shown", 3, 1, 10), 1);
  ASSERT_EQ(FormCreateButton(1, 4, "Press", 4, 1, 2), 1);
  ASSERT_EQ(FormCreateCheckBox(1, 5, 5, 1), 1);
  ASSERT_EQ(FormCreateList(1, 6, "", 6, 1, 10, 3), 1);
  for (const char* line : {"alpha  ", "beta"}) vm::shwaddC(line);
  ASSERT_EQ(FormFillList(1, 6, 0), 1);
  EXPECT_EQ(win32::SendMessage(control(1, 6), win32::LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(vm::shwcntC(), 2) << "n = 0 leaves the show buffer";
  ASSERT_EQ(FormFillList(1, 6, 2), 1);
  EXPECT_EQ(vm::shwcntC(), 0);
  EXPECT_EQ(win32::SendMessage(control(1, 6), win32::LB_GETCOUNT, 0, 0), 2);
  std::int16_t index = -1;
  ASSERT_EQ(FormListCount(1, 6, index), 1);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(FormSetList(1, 6, "alpha"), 1) << "trailing blanks removed";
  EXPECT_EQ(FormCreateButton(1, 4, "Again", 7, 1, 2), 0);

  int registered = 0;
  if (KeyedListFirst(kFittedControlList) == 1) do
      ++registered;
    while (KeyedListStep(kFittedControlList, 0) != 2);
  EXPECT_EQ(registered, 6);
  ASSERT_EQ(DlgFitToContents(1), 1);
  RECT client{};
  win32::GetClientRect(record(1)->window, &client);
  GetWindowRectInParent(control(1, 6), r);
  EXPECT_GE(client.bottom, r.bottom);
  EXPECT_NE(KeyedListFirst(kFittedControlList), 1);

  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"on", true},   {"ON", true},   {"oN ", true}, {"onward", true},
               {"off", false}, {" on", false}, {"o", false}};
  for (const Case& c : cases) {
    ::setenv("VM_MULTIBYTEWIDTH", c.value, 1);
    EXPECT_EQ(MultibyteWidthOn(), c.on) << c.value;
  }
}

// A fitted form with a menu bar is taller by the bar, so that its last row
// stays inside the client area (and can be clicked).
TEST_F(Forms, AFittedFormWithAMenuBarKeepsItsLastRowInside) {
  int heights[2] = {};
  for (const bool bar : {false, true}) {
    SCOPED_TRACE(bar ? "with a menu bar" : "without");
    const std::int32_t id = bar ? 2 : 1;
    open(id);
    if (bar) {
      HMENU menu = win32::CreateMenu();
      win32::AppendMenu(menu, win32::MF_STRING, 25002, "Quit");
      ASSERT_TRUE(win32::SetMenu(record(id)->window, menu));
    }
    ASSERT_EQ(FormCreateDisplay(id, 1, "First", 1, 1, 10), 1);
    ASSERT_EQ(FormCreateInput(id, 2, "x", 5, 3, 1, 10), 1);
    ASSERT_EQ(FormCreateButton(id, 3, "Last", 6, 1, 6), 1);
    ASSERT_EQ(DlgFitToContents(id), 1);
    RECT client{}, last{}, window{};
    win32::GetClientRect(record(id)->window, &client);
    GetWindowRectInParent(control(id, 3), last);
    EXPECT_GE(client.bottom, last.bottom) << "the last row is inside";
    win32::GetWindowRect(record(id)->window, &window);
    heights[bar] = window.bottom - window.top;
  }
  // Within the rounding to dialog units.
  EXPECT_NEAR(heights[1] - heights[0], win32::GetSystemMetrics(win32::SM_CYMENU), 2);
}

}  // namespace
}  // namespace wsys
