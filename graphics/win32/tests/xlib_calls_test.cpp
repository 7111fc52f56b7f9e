#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "vmbase/msg.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "xlib/error.hpp"
#include "xlib/wrappers.hpp"

namespace {

using namespace wsys;

// The line of `needle` in a source file of the library, 1-based.
int line_of(const std::string& unit_file, const std::string& needle) {
  std::ifstream in(std::string(VOK_SOURCE_DIR) + "/" + unit_file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (line.find(needle) != std::string::npos) return n;
  return -1;
}

class CheckedCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("VMW32_FAIL");
    ::unsetenv("VMW32_MSGBOX");
    win32::kernel::reset_for_test();
    win32::input::set_script("");
  }
  void TearDown() override {
    ::unsetenv("VMW32_FAIL");
    win32::kernel::reset_for_test();
  }
  static void fail(const char* spec) {
    ::setenv("VMW32_FAIL", spec, 1);
    win32::kernel::reset_for_test();
  }
};

TEST_F(CheckedCalls, FailingGetDCIsReportedWithUnitLineAndSystemText) {
  fail("GetDC:6");
  win32::input::set_script("answer yes\n");
  ::testing::internal::CaptureStderr();
  HDC dc = reinterpret_cast<HDC>(1);
  EXPECT_EQ(CheckedGetDC(nullptr, dc), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dc, nullptr);
  const int line = line_of("xlib/drawutil.cpp", "dc = win32::GetDC(window);");
  ASSERT_GT(line, 0);
  EXPECT_NE(err.find("Windows API Error: graphics/win32/xlib/drawutil: Error 6 from GetDC on line " +
                     std::to_string(line) + ":\n"),
            std::string::npos)
      << err;
  // The system's text for code 6 follows, then a blank line and the question.
  EXPECT_NE(err.find("handle"), std::string::npos) << err;
  EXPECT_NE(err.find("\n\nContinue execution?"), std::string::npos) << err;
  EXPECT_NE(err.find("(answered yes)"), std::string::npos);
}

TEST_F(CheckedCalls, CodeWithoutSystemTextNamesTheReporterItself) {
  win32::input::set_script("answer yes\n");
  ::testing::internal::CaptureStderr();
  ReportWin32Error("graphics/win32/xlib/window", 12, "GetWindowRect", 0x7A11);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("graphics/win32/xlib/window: Error 31249 from GetWindowRect on line 12:\n"
                     "Unable to obtain error message text! \ngraphics/win32/xlib/error: Error "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" from FormatMessage on line " +
                     std::to_string(line_of("xlib/error.cpp", "win32::FormatMessage(0x1128"))),
            std::string::npos)
      << err;
}

// No ends the process at once with exit code 1: no fatal report, and the
// exit handler (which would end with 0 and a status file) is not entered.
TEST_F(CheckedCalls, AnsweringNoEndsTheProgramWithExitCodeOne) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture messages;
  win32::input::set_script("answer no\n");
  ::testing::internal::CaptureStderr();
  int code = -1;
  try {
    ReportWin32Error("graphics/win32/xlib/drawutil", 1, "GetDC", 6);
  } catch (const vm::base::ProcessExit& e) {
    code = e.code;
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1) << "-1: the program went on after No";
  EXPECT_TRUE(messages.messages().empty()) << messages.text();
}

TEST_F(CheckedCalls, NullObjectsSelectNothingWithoutReport) {
  HDC dc = win32::CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ old = reinterpret_cast<HGDIOBJ>(7);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CheckedSelectBrush(dc, nullptr, old), 0);
  EXPECT_EQ(CheckedSelectPen(dc, nullptr, old), 0);
  EXPECT_EQ(CheckedSelectObject(dc, nullptr), 0);
  EXPECT_EQ(CheckedRestoreBrush(dc, nullptr), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(old, reinterpret_cast<HGDIOBJ>(7));
  // A real brush is selected and the previous one handed out.
  HBRUSH brush = win32::CreateSolidBrush(win32::RGB(1, 2, 3));
  EXPECT_EQ(CheckedSelectBrush(dc, brush, old), 1);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(CheckedRestoreBrush(dc, old), 1);
  win32::DeleteObject(brush);
  EXPECT_EQ(CheckedDeleteDC(dc), 1);
}

TEST_F(CheckedCalls, WrappersThatAlwaysAnswerOneKeepTheFailedResult) {
  HWND w = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VSCROLL, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC screen = win32::GetDC(nullptr);
  fail("SelectObject:87,CreateCompatibleDC:8,SetScrollRange:5");
  win32::input::set_script("answer yes\nanswer yes\nanswer yes\n");
  HGDIOBJ old = reinterpret_cast<HGDIOBJ>(1);
  HDC made = reinterpret_cast<HDC>(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SelectNullBrush(screen, old), 1);
  EXPECT_EQ(CheckedCreateCompatibleDC(screen, made), 1);
  EXPECT_EQ(SetWindowScrollRange(w, 1, 0, 10), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(made, nullptr);
  for (const char* call : {"graphics/win32/xlib/drawutil: Error 87 from SelectObject",
                           "graphics/win32/xlib/drawutil: Error 8 from CreateCompatibleDC",
                           "graphics/win32/xlib/scrollbar: Error 5 from SetScrollRange"})
    EXPECT_NE(err.find(call), std::string::npos) << call << "\n" << err;
  win32::ReleaseDC(nullptr, screen);
}

TEST_F(CheckedCalls, MenuDialogAndShellWrappers) {
  EXPECT_EQ(CheckedDestroyMenu(nullptr), 0);
  // A template the resources do not hold.
  win32::input::set_script("answer yes\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CheckedDialogBox(nullptr, 4242, nullptr), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("graphics/win32/xlib/dialog: Error"), std::string::npos);

  struct Version {
    const char* spec;
    int expected;
  } versions[] = {{"nt:4.0", 1}, {"nt:5.0", 0}, {"nt:3.51", 0}, {"windows:4.10", 1}, {"win32s:3.1", 0}};
  for (const Version& v : versions) {
    ::setenv("VMW32_VERSION", v.spec, 1);
    win32::kernel::reset_for_test();
    EXPECT_EQ(HasNewShell(), v.expected) << v.spec;
  }
  ::unsetenv("VMW32_VERSION");
}

TEST_F(CheckedCalls, MenuCheckStateMustBeExactlyChecked) {
  HWND w = win32::CreateWindowEx(0, "STATIC", "m", win32::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HMENU bar = win32::CreateMenu();
  win32::AppendMenu(bar, win32::MF_STRING, 10, "A");
  win32::AppendMenu(bar, win32::MF_STRING, 11, "B");
  ASSERT_EQ(CheckedSetMenu(w, bar), 1);
  CheckMenuCommand(w, 10, 1);
  CheckMenuCommand(w, 11, 1);
  EnableMenuCommand(w, 11, 0);
  EXPECT_EQ(IsMenuCommandChecked(w, 10), 1);
  EXPECT_EQ(IsMenuCommandChecked(w, 11), 0);  // checked and greyed
  CheckMenuCommand(w, 10, 0);
  EXPECT_EQ(IsMenuCommandChecked(w, 10), 0);
  EXPECT_EQ(CheckedDeleteMenu(w, 10), 1);
  win32::DestroyWindow(w);
}

}  // namespace
