// The message dialog and the popup list through scripted input.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.hpp"
#include "widgets/msgdlg.hpp"

namespace wsys {
namespace {

class MessageDialogs : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  }
  void TearDown() override {
    if (HWND w = MessageDialogWindow()) win32::SendMessage(w, win32::WM_COMMAND, 1004, 0);
    if (PopupListWindow()) PopupListRun();
    DialogFixture::TearDown();
  }
  static bool enabled(std::int16_t id) { return win32::IsWindowEnabled(win32::GetDlgItem(MessageDialogWindow(), id)); }
  struct Pick {
    std::int32_t window;
    std::int16_t control, state;
  };
  static Pick wait(const char* script) {
    win32::input::set_script(script);
    Pick p{-5, -5, -5};
    FormMessageLoop(p.window, p.control, p.state);
    return p;
  }
};

TEST_F(MessageDialogs, FortyLinesStopOnceAtTheThirtySixth) {
  ASSERT_EQ(MessageDialogOpen(), 1);
  EXPECT_FALSE(enabled(1003));
  EXPECT_FALSE(enabled(1002));
  EXPECT_TRUE(enabled(1004));
  win32::input::set_script("click \"Continue\"");
  for (int i = 1; i <= 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MessageDialogAddLine(("line " + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(win32::input::steps_left(), i < 36 ? 1 : 0) << "the wait takes the click";
    if (i == 36) {
      EXPECT_FALSE(enabled(1003)) << "Continue goes back off";
      EXPECT_TRUE(enabled(1002));
    }
  }
  EXPECT_EQ(win32::SendDlgItemMessage(MessageDialogWindow(), 1001, win32::LB_GETCOUNT, 0, 0), 40);
  // the end of the output waits too, with Continue and Pause off
  win32::input::set_script("click \"Quit\"");
  EXPECT_EQ(MessageDialogWait(), -2);
  EXPECT_EQ(MessageDialogWindow(), nullptr);
  EXPECT_EQ(MessageDialogWait(), 0) << "not open";
  EXPECT_EQ(MessageDialogAddLine("late"), -2);
}

TEST_F(MessageDialogs, QuitOrTheCloseBoxAtTheStopEndsTheOutput) {
  for (const char* script : {"click \"Quit\"", "close \"VOK\""}) {
    SCOPED_TRACE(script);
    ASSERT_EQ(MessageDialogOpen(), 1);
    win32::input::set_script(script);
    for (int i = 1; i < 36; ++i) ASSERT_EQ(MessageDialogAddLine("x"), 1);
    EXPECT_EQ(MessageDialogAddLine("36"), -2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MessageDialogAddLine("more"), -2);
    EXPECT_EQ(FormModeless(), nullptr) << "the loop's modeless dialog is let go";
  }
}

TEST_F(MessageDialogs, PauseHoldsTheOutputUntilContinue) {
  ASSERT_EQ(MessageDialogOpen(), 1);
  HWND dialog = MessageDialogWindow();
  ASSERT_EQ(MessageDialogAddLine("one"), 1);
  // a click on Pause arrives while a line is added
  win32::PostMessage(dialog, win32::WM_COMMAND, 1002, 0);
  win32::input::set_script("click \"Continue\"");
  EXPECT_EQ(MessageDialogAddLine("two"), 1);
  EXPECT_EQ(win32::input::steps_left(), 0);
  // a Quit chosen in a pause ends the next line
  win32::PostMessage(dialog, win32::WM_COMMAND, 1002, 0);
  win32::input::set_script("click \"Quit\"");
  EXPECT_EQ(MessageDialogAddLine("three"), 1);
  EXPECT_EQ(MessageDialogAddLine("four"), -2);
}

TEST_F(MessageDialogs, OnlyOneModelessDialogAtATime) {
  ASSERT_EQ(MessageDialogOpen(), 1);
  EXPECT_EQ(PopupListOpen(5, nullptr, 0, 0), 0);
  EXPECT_EQ(MessageDialogOpen(), 0);
  EXPECT_EQ(PopupListWindow(), nullptr);
  win32::SendMessage(MessageDialogWindow(), win32::WM_CLOSE, 0, 0);
  EXPECT_EQ(MessageDialogWindow(), nullptr);
  ASSERT_EQ(PopupListOpen(5, nullptr, 0, 0), 1);
  EXPECT_EQ(MessageDialogOpen(), 0);
}

TEST_F(MessageDialogs, PopupListPicks) {
  struct Case {
    const char* script;
    int entries;
    std::int16_t control;
  } cases[] = {
      {"dblclick \"third\"", 4, 3}, {"click \"second\"\nclick \"OK\"", 4, 2},
      {"click \"Cancel\"", 4, -99}, {"click \"OK\"", 4, 1},  // the first entry is selected when it opens
      {"click \"OK\"", 0, -99},     {"close \"Popup\"", 2, -99},
  };
  const char* names[] = {"first", "second", "third", "fourth"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    for (int i = 0; i < c.entries; ++i) ASSERT_EQ(PopupListAddItem(names[i]), 1);
    ASSERT_EQ(PopupListOpen(12, nullptr, 0, 0), 1);
    EXPECT_NE(KeyedListFirst(kPopupEntryList), 1) << "the entries moved into the list";
    EXPECT_EQ(win32::SendDlgItemMessage(PopupListWindow(), 1101, win32::LB_GETCOUNT, 0, 0), c.entries);
    const Pick p = wait(c.script);
    EXPECT_EQ(p.window, 12);
    EXPECT_EQ(p.control, c.control);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(PopupListWindow(), nullptr);
    EXPECT_EQ(FormModeless(), nullptr);
  }
  // dismissed by program, open or not
  ASSERT_EQ(PopupListAddItem("only"), 1);
  ASSERT_EQ(PopupListOpen(13, "Choose", 0, 0), 1);
  char title[16] = {};
  win32::GetWindowTextA(PopupListWindow(), title, sizeof title);
  EXPECT_STREQ(title, "Choose");
  arm();
  ASSERT_EQ(PopupListRun(), 1);
  expect_pick(13, -99, 0);
  EXPECT_EQ(PopupListWindow(), nullptr);
  arm();
  ASSERT_EQ(PopupListRun(), 1);
  expect_pick(13, -99, 0);
}

TEST_F(MessageDialogs, APopupIsCentredOrPlacedAtItsCorner) {
  struct Case {
    int x, y;
    bool centred;
  } cases[] = {{0, 0, true}, {10, 0, false}, {0, 25, false}, {300, 200, false}, {-5, 0, true}};
  const int sw = win32::GetSystemMetrics(win32::SM_CXSCREEN), sh = win32::GetSystemMetrics(win32::SM_CYSCREEN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_EQ(PopupListOpen(1, nullptr, c.x, c.y), 1);
    RECT r{};
    win32::GetWindowRect(PopupListWindow(), &r);
    if (c.centred) {
      EXPECT_NEAR((r.left + r.right) / 2, sw / 2, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, sh / 2, 1);
    } else {
      EXPECT_EQ(r.left, c.x);
      EXPECT_EQ(r.top, c.y);
    }
    // it stays on top, and Always On Top turns that off
    EXPECT_TRUE(win32::GetWindowLong(PopupListWindow(), win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST);
    win32::SendMessage(PopupListWindow(), win32::WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
    EXPECT_FALSE(win32::GetWindowLong(PopupListWindow(), win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST);
    PopupListRun();
  }
}

}  // namespace
}  // namespace wsys
