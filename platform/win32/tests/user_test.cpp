// The window calls in process: the window tree and its destruction, the
// queue and its filters, timers on the virtual clock, running out of input,
// message boxes, painting on the screen, accelerators, dialogs, menus and
// controls driven by scripted input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <filesystem>

#include "testkit/temp_dir.hpp"
#include "win32/gdi.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"

namespace {

using namespace win32;

// Each test's window procedure reaches its state through this.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> g_handler;

// Without a handler the window behaves by default, which covers messages sent before a test
// installs one. A handler replaces that behaviour entirely, so it has to end in a default
// procedure itself for whatever it doesn't consume.
LRESULT test_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_handler) return g_handler(h, m, w, l);
  return DefWindowProcA(h, m, w, l);
}

// Tests run the window layer in their own process and drive it with scripted input. They share
// process-wide state, namely the environment, the kernel layer and g_handler, so SetUp and
// TearDown bring it back to a known point around each test. A test usually creates windows,
// installs a handler that records what arrives, sets a script and pumps. Running out of input is
// noted in exhausted_, where a test can demand it or rule it out.
class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is cleared ahead of the reset, so that settings from the caller's shell
    // can't answer boxes or feed input to a test.
    unsetenv("VMW32_INPUT");
    unsetenv("VMW32_SNAP");
    unsetenv("VMW32_MSGBOX");
    // A wait with no script would open the session's display.
    unsetenv("DISPLAY");
    unsetenv("VMW32_DISPLAY");
    kernel::reset_for_test();
    g_handler = nullptr;
    input::set_exhausted_handler([this](const std::string& m) { exhausted_.push_back(m); });
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = test_proc;
    // A system colour is given as its index plus one, because index zero would otherwise look like
    // having no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "TestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    // Handlers capture locals of the test body by reference, and these are gone by now. The
    // handler must therefore be dropped before the reset, during which a message could still reach
    // it.
    g_handler = nullptr;
    kernel::reset_for_test();
  }
  HWND top(const char* title, int x = 100, int y = 100, int w = 300, int h = 200, HMENU menu = nullptr) {
    return CreateWindowExA(0, "TestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, menu, nullptr,
                           nullptr);
  }
  // For a child window the menu argument carries the control's id, which comes back in the low
  // word of its WM_COMMAND.
  HWND child(HWND parent, const char* cls, const char* text, int id, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  }
  // Dispatches until the queue is empty and the script has no step left.
  void pump() {
    MSG m;
    // PeekMessageA is used because GetMessageA on an empty queue with nothing to wait for would
    // report exhausted input. The guard bounds the number of waits; if it is ever used up, the
    // function returns with steps still left.
    for (int guard = 0; guard < 100000; ++guard) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      if (input::steps_left() == 0) return;
      Sleep(1);  // a wait: the next step comes in
    }
  }
  std::vector<std::string> exhausted_;
};

TEST_F(UserTest, WindowsDestroyedInAnyOrderLeaveNoHandle) {
  // Each case destroys a parent with two children at some point; afterwards
  // no handle of the three is a window and the layer goes on working.
  struct Case {
    const char* name;
    std::function<void(HWND parent, HWND a, HWND b)> destroy;
  };
  const Case cases[] = {
      {"parent first", [](HWND p, HWND, HWND) { DestroyWindow(p); }},
      {"children first",
       [](HWND p, HWND a, HWND b) {
         DestroyWindow(b);
         DestroyWindow(a);
         DestroyWindow(p);
       }},
      {"twice",
       [](HWND p, HWND a, HWND) {
         DestroyWindow(a);
         DestroyWindow(p);
         EXPECT_FALSE(DestroyWindow(p));
       }},
  };
  // The cases share one layer without a reset in between, so damage left by one order of
  // destruction can show up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND p = top("Parent");
    HWND a = child(p, "TestWindow", "a", 1, 0, 0, 0, 50, 50);
    HWND b = child(p, "TestWindow", "b", 2, 0, 60, 0, 50, 50);
    ASSERT_TRUE(p && a && b);
    c.destroy(p, a, b);
    for (HWND h : {p, a, b}) EXPECT_FALSE(IsWindow(h));
    // The focus and the active window must not go on naming a handle that has just died.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
  }
}

TEST_F(UserTest, WindowDestroysItsParentInsideItsOwnMessages) {
  // A button's click makes its parent destroy the whole tree while the
  // button's procedure is still running; WM_DESTROY of each window comes
  // once, and a window destroying itself in its own WM_DESTROY is harmless.
  HWND p = top("Parent");
  HWND button = child(p, "BUTTON", "Go", 7, BS_PUSHBUTTON, 10, 10, 80, 24);
  // This child uses the test class, so its WM_DESTROY reaches the handler. The button has a
  // procedure of its own and is not counted, hence two and not three.
  HWND other = child(p, "TestWindow", "x", 8, 0, 100, 10, 40, 40);
  int destroyed = 0;
  // The click arrives as a WM_COMMAND to the parent, sent from within the button's own processing,
  // so the tree disappears beneath a call that still has to return. The destruction inside
  // WM_DESTROY would raise the count if it sent the message again, and the default procedure is
  // then called for a window already on its way out.
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COMMAND && LOWORD(w) == 7) DestroyWindow(p);
    if (m == WM_DESTROY) {
      ++destroyed;
      DestroyWindow(h);
    }
    return DefWindowProcA(h, m, w, l);
  };
  input::set_script("click \"Go\"\n");
  pump();
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(button));
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(destroyed, 2);  // the parent and its test child
  // Messages posted to a destroyed window fail.
  EXPECT_FALSE(PostMessageA(p, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageA(button, WM_USER, 0, 0), 0);
}

TEST_F(UserTest, TenSecondTimerFiresAtOnceOnTheVirtualClock) {
  HWND h = top("Timer");
  // The call is expected to answer plain 1; the timer's id 5 comes back in wParam of its message.
  ASSERT_EQ(SetTimer(h, 5, 10000, nullptr), 1u);
  const DWORD start = GetTickCount();
  const auto real = std::chrono::steady_clock::now();
  MSG m;
  // Other messages, such as painting, may come before the timer's, so the loop dispatches until it
  // sees WM_TIMER. The ASSERT stops it if GetMessageA fails.
  do {
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    DispatchMessageA(&m);
  } while (m.message != WM_TIMER);
  EXPECT_EQ(m.hwnd, h);
  EXPECT_EQ(m.wParam, 5u);
  // The two clocks are set against each other: at least 10000 ms pass on the virtual one while
  // less than a second passes on the real one.
  EXPECT_GE(GetTickCount() - start, 10000u);
  EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(1));
  EXPECT_TRUE(exhausted_.empty());
  // Once killed, nothing is left to wait for.
  EXPECT_TRUE(KillTimer(h, 5));
  // With no timer, no script and an empty queue nothing could ever arrive, so the call returns -1
  // instead of blocking and reports this once.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
  ASSERT_EQ(exhausted_.size(), 1u);
  EXPECT_NE(exhausted_[0].find("no input left"), std::string::npos);
}

TEST_F(UserTest, ATickingTimerWithoutInputEndsAndSnapsOnlyChanges) {
  testkit::TempDir dir;
  setenv("VMW32_SNAP", dir.path().c_str(), 1);
  // SetUp has already reset the layer without a snapshot directory, so it is reset again with the
  // variable set. The handler is installed again and a class registered after that, since this
  // test doesn't rely on what SetUp prepared.
  kernel::reset_for_test();
  input::set_exhausted_handler([this](const std::string& m) { exhausted_.push_back(m); });
  WNDCLASSA wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Ticking";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "Ticking", "Ticking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  SetTimer(h, 1, 10, nullptr);
  const auto start = std::chrono::steady_clock::now();
  MSG m;
  long ticks = 0;
  // The comparison with TRUE matters: the -1 that ends the input is non-zero and would keep a
  // plain truth test looping.
  while (GetMessageA(&m, nullptr, 0, 0) == TRUE) {
    ticks += m.message == WM_TIMER;
    DispatchMessageA(&m);
  }
  unsetenv("VMW32_SNAP");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // More than 1000 ticks of 10 ms make over ten seconds of virtual time, yet the loop must also
  // come to an end by itself.
  EXPECT_GT(ticks, 1000);
  ASSERT_EQ(exhausted_.size(), 1u);
  long files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  // The ticks don't change the picture, so at most three snapshots may exist after more than a
  // thousand of them. At least one must, or the upper bound would prove nothing.
  EXPECT_GE(files, 1);
  EXPECT_LE(files, 3);
}

TEST_F(UserTest, WaitStepAdvancesTheClockAndFiresDueTimers) {
  HWND h = top("Timer");
  SetTimer(h, 1, 300, nullptr);
  input::set_script("wait 1000\n");
  MSG m;
  // The range filter passes over whatever else is queued, so the first message returned is the
  // timer's. The timer was due at 300 ms, but the wait step is taken whole, and the clock already
  // shows 1000 or more when the message arrives.
  ASSERT_EQ(GetMessageA(&m, nullptr, WM_TIMER, WM_TIMER), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_GE(GetTickCount(), 1000u);
}

TEST_F(UserTest, SleepSpinningWithoutInputEnds) {
  // A polling loop (peek, then sleep) with no script ends in a bounded time.
  MSG m;
  int sleeps = 0;
  // The cap on sleeps only matters if exhaustion is never reported; the loop then stops anyway and
  // the size check below fails.
  while (exhausted_.empty() && sleeps < 100000) {
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(250);
      ++sleeps;
    }
  }
  ASSERT_EQ(exhausted_.size(), 1u);
  EXPECT_NE(exhausted_[0].find("no input left"), std::string::npos);
}

TEST_F(UserTest, MouseStepsGoWhereWindowsSendsThem) {
  HWND h = top("Mouse", 100, 100, 300, 200);
  POINT origin{0, 0};
  // Scripts take screen positions while mouse messages carry client ones. The client's origin
  // links the two, whatever the size of caption and border.
  ClientToScreen(h, &origin);
  std::vector<std::string> seen;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // These macros keep the sign. Read as a plain low word, a client x of -20 would come out as
    // 65516.
    const auto at = std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp));
    switch (m) {
      case WM_LBUTTONDOWN:
        // Capture taken here keeps the moves and the release coming to this window once the
        // pointer has left it.
        SetCapture(w);
        seen.push_back("down " + at + " " + std::to_string(wp));
        break;
      case WM_LBUTTONUP:
        ReleaseCapture();
        seen.push_back("up " + at);
        break;
      case WM_MOUSEMOVE:
        if (wp & MK_LBUTTON) seen.push_back("drag " + at);
        break;
      case WM_RBUTTONDOWN: seen.push_back("rdown " + at); break;
      case WM_CONTEXTMENU: seen.push_back("context " + at); break;
      case WM_LBUTTONDBLCLK: seen.push_back("dbl " + at); break;
      default: break;
    }
    return DefWindowProcA(w, m, wp, lp);
  };
  auto screen = [&](int x, int y) { return std::to_string(origin.x + x) + "," + std::to_string(origin.y + y); };
  // The release outside the window still comes to it while it holds the
  // capture (at a negative client position).
  input::set_script("drag " + screen(10, 10) + " " + screen(-20, 30) + "\nrclick " + screen(5, 6) + "\nclick " +
                    screen(7, 8) + " shift ctrl\ndblclick " + screen(3, 4) + "\n");
  pump();
  // The drag reports its midpoint and its end: from 10,10 to -20,30 that is -5,20 and then -20,30.
  // The 13 is the left button 1 plus Shift 4 plus Control 8. WM_CONTEXTMENU carries screen
  // coordinates, unlike the others. The second press of the double click comes as WM_LBUTTONDBLCLK
  // because the class has CS_DBLCLKS.
  const std::vector<std::string> want = {
      "down 10,10 1", "drag -5,20", "drag -20,30", "up -20,30", "rdown 5,6", "context " + screen(5, 6),
      "down 7,8 13",  "up 7,8",     "down 3,4 1",  "up 3,4",    "dbl 3,4",   "up 3,4"};
  EXPECT_EQ(seen, want);
}

TEST_F(UserTest, MessageBoxAnswers) {
  struct Case {
    const char* script;
    const char* env;
    UINT type;
    int want;
  };
  // A scripted answer comes first, then the variable, then the default button. An "ok" given to a
  // Yes/No box counts as Yes.
  const Case cases[] = {
      {"answer no\n", nullptr, MB_YESNO | MB_ICONEXCLAMATION, IDNO},
      {"", nullptr, MB_YESNO, IDYES},
      {"", "no", MB_YESNO, IDNO},
      {"answer yes\n", "no", MB_YESNO, IDYES},  // the script wins
      {"answer cancel\n", nullptr, MB_OKCANCEL, IDCANCEL},
      {"answer ok\n", nullptr, MB_YESNO, IDYES},
      {"", nullptr, MB_OK, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + "/" + (c.env ? c.env : "-"));
    // The variable is removed when a case has none, or the "no" of one case would decide the next.
    if (c.env) setenv("VMW32_MSGBOX", c.env, 1);
    else unsetenv("VMW32_MSGBOX");
    input::set_script(c.script);
    EXPECT_EQ(MessageBoxA(nullptr, "Continue execution?", "Windows API Error", c.type), c.want);
    // The box must use up its answer, as a leftover step would go to whatever asks for input next.
    EXPECT_EQ(input::steps_left(), 0);
  }
  unsetenv("VMW32_MSGBOX");
}

TEST_F(UserTest, QueueFiltersByWindowAndRange) {
  HWND a = top("A"), b = top("B", 500);
  // Leave only what the test posts.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  PostMessageA(a, WM_USER + 1, 1, 0);
  PostMessageA(b, WM_USER + 2, 2, 0);
  PostMessageA(a, WM_USER + 3, 3, 0);
  // PM_NOREMOVE leaves B's message queued. With 1 for A, 2 for B and 3 for A posted, this sees 2,
  // the range filter then takes 3 ahead of its elders, the window filter takes 1, and the
  // unfiltered call finds 2 still there.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // A destroyed window's posted messages go with it.
  PostMessageA(a, WM_USER, 0, 0);
  DestroyWindow(a);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(m.hwnd, a);
}

TEST_F(UserTest, PaintingReachesTheScreenAndUncoveredAreasRepaint) {
  HWND back = top("Back", 100, 100, 300, 200);
  int paints = 0;
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PAINT && h == back) ++paints;
    return DefWindowProcA(h, m, w, l);
  };
  pump();
  HDC screen = GetDC(nullptr);
  // Caption of the active window and the face-coloured client.
  EXPECT_EQ(GetPixel(screen, 150, 110), GetSysColor(COLOR_ACTIVECAPTION));
  // The point (250,250) lies in Back's client and will also be covered by Front, which spans 200
  // to 300 across and 200 to 280 down. The caption point (150,110) stays uncovered throughout, so
  // its colour follows activation alone.
  EXPECT_EQ(GetPixel(screen, 250, 250), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 128, 128));  // the desktop
  // The count is taken before Front exists, so that a repaint caused by its coming and going shows
  // as an increase.
  const int before = paints;
  HWND front = top("Front", 200, 200, 100, 80);
  pump();
  EXPECT_EQ(GetPixel(screen, 150, 110), GetSysColor(COLOR_INACTIVECAPTION));
  DestroyWindow(front);
  pump();
  EXPECT_GT(paints, before);
  EXPECT_EQ(GetPixel(screen, 250, 250), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(screen, 150, 110), GetSysColor(COLOR_ACTIVECAPTION));
  ReleaseDC(nullptr, screen);
}

TEST_F(UserTest, WindowDcDrawsOnlyWhereTheWindowShows) {
  HWND under = top("Under", 100, 100, 300, 200);
  HWND over = top("Over", 150, 150, 100, 100);
  pump();
  HDC dc = GetDC(under);
  RECT all;
  GetClientRect(under, &all);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The fill covers the whole client, including the part beneath Over, so it is the window's
  // clipping that has to keep the red off Over.
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(under, dc);
  HDC screen = GetDC(nullptr);
  RECT r;
  GetWindowRect(over, &r);
  // Over's centre is about (200,200), well inside Under's bounds, so an unclipped fill would have
  // turned it red.
  EXPECT_NE(GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(255, 0, 0));
  POINT p{5, 5};
  ClientToScreen(under, &p);
  EXPECT_EQ(GetPixel(screen, p.x, p.y), RGB(255, 0, 0));
  ReleaseDC(nullptr, screen);
}

TEST_F(UserTest, AcceleratorsNeedTheirModifiers) {
  HWND h = top("Keys");
  // The virtual key after VK_F1 is F2. Modifiers must match exactly: W without Control is plain
  // typing, and F2 with Shift is not the second entry.
  const ACCEL table[] = {{FVIRTKEY | FCONTROL | FNOINVERT, 'W', 1001}, {FVIRTKEY | FNOINVERT, VK_F1 + 1, 1002}};
  HACCEL keys = CreateAcceleratorTableA(table, 2);
  std::vector<std::pair<int, int>> commands;
  std::vector<WPARAM> chars;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) commands.push_back({LOWORD(wp), HIWORD(wp)});
    if (m == WM_CHAR) chars.push_back(wp);
    return DefWindowProcA(w, m, wp, lp);
  };
  input::set_script("key Ctrl+W\nkey w\nkey F2\nkey Shift+F2\n");
  MSG m;
  // This loop replaces pump because accelerators have to be tried before TranslateMessage. A key
  // they take skips the rest and so never becomes a WM_CHAR. GetMessageA is reached only while a
  // step or a message remains, which keeps it from running dry.
  while (input::steps_left() > 0 || PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageA(&m, nullptr, 0, 0) != TRUE) break;
    if (TranslateAcceleratorA(h, keys, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The 1 in the high word marks a command that came from an accelerator; one from a menu would
  // carry 0.
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{1001, 1}, {1002, 1}}));
  EXPECT_EQ(chars, std::vector<WPARAM>{'w'});
  // A greyed menu item of the command takes the key but sends nothing.
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING | MF_GRAYED, 1001, "&Create");
  SetMenu(h, bar);
  commands.clear();
  input::set_script("key Ctrl+W\n");
  while (input::steps_left() > 0 || PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageA(&m, nullptr, 0, 0) != TRUE) break;
    if (TranslateAcceleratorA(h, keys, &m)) continue;
    DispatchMessageA(&m);
  }
  EXPECT_TRUE(commands.empty());
}

// A dialog of our own template: Tab, arrows, Enter and Escape.
constexpr DialogItemTemplate kItems[] = {
    {"BUTTON", "&Apply", 10, 5, 5, 40, 14, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | WS_VISIBLE},
    {"BUTTON", "Skipped", 11, 5, 25, 40, 14, BS_PUSHBUTTON | WS_VISIBLE},
    {"BUTTON", "Red", 12, 5, 45, 40, 12, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON | WS_VISIBLE},
    {"BUTTON", "Green", 13, 5, 60, 40, 12, BS_AUTORADIOBUTTON | WS_VISIBLE},
    {"EDIT", "", 14, 60, 5, 60, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VISIBLE},
    {"BUTTON", "OK", IDOK, 60, 60, 40, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON | WS_VISIBLE},
    {"BUTTON", "Cancel", IDCANCEL, 105, 60, 40, 14, WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE},
};
// The last value is the number of entries in kItems and has to change with that table. The style
// leaves out WS_VISIBLE, which the focus test adds to a copy.
constexpr DialogTemplate kDialog{"Test dialog",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 10,
                                 10,
                                 150,
                                 80,
                                 "MS Sans Serif",
                                 8,
                                 kItems,
                                 7};

// Points to the log of the case being run and is null between cases, when clicks go unrecorded.
std::vector<std::string>* g_log = nullptr;

// Every click is logged as the control's id and the text then in edit 14, which shows what had
// been typed by that moment. The result combines the closing button with the radio state: OK is 1,
// and with Green checked it becomes 1 + 100 = 101.
INT_PTR dialog_proc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    char text[64] = {};
    GetDlgItemTextA(h, 14, text, sizeof text);
    if (g_log) g_log->push_back(std::to_string(LOWORD(w)) + ":" + text);
    if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)
      EndDialog(h, LOWORD(w) + 100 * static_cast<int>(IsDlgButtonChecked(h, 13)));
    return TRUE;
  }
  return FALSE;
}

TEST_F(UserTest, DialogKeyboardInterface) {
  struct Case {
    const char* script;
    INT_PTR result;
    std::vector<std::string> log;
  };
  // In the second case the focus goes from Apply to the radio group, which Tab treats as one stop,
  // and then to the edit, so "hi" lands there before Enter presses OK. In the last one Shift+Tab
  // wraps backwards from Apply to Cancel.
  const Case cases[] = {
      // Tab skips the button without WS_TABSTOP; arrows move in the radio
      // group and check the radio they reach; Enter is the default button.
      {"key Tab\nkey Down\nkey Enter\n", IDOK + 100, {"13:", "1:"}},
      {"key Tab\nkey Tab\ntype hi\nkey Enter\n", IDOK, {"1:hi"}},
      {"key Escape\n", IDCANCEL, {"2:"}},
      {"key Space\nkey Escape\n", IDCANCEL, {"10:", "2:"}},  // the focus starts on the first tab stop
      {"click \"Green\"\nclick \"Cancel\"\n", IDCANCEL + 100, {"13:", "2:"}},
      {"key Shift+Tab\nkey Space\n", IDCANCEL, {"2:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> log;
    g_log = &log;
    input::set_script(c.script);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kDialog, nullptr, dialog_proc, 0), c.result);
    EXPECT_EQ(log, c.log);
    // The log lives for one turn of the loop, so the pointer must not outlast it.
    g_log = nullptr;
  }
  EXPECT_TRUE(exhausted_.empty());
}

// Returning TRUE from WM_INITDIALOG would let the dialog move the focus to its first tab stop and
// undo the SetFocus here.
INT_PTR focus_edit_proc(HWND h, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    SetFocus(GetDlgItem(h, 14));
    return FALSE;  // the focus stays where the procedure put it
  }
  return FALSE;
}

TEST_F(UserTest, FocusSetWhileADialogStartsIsTheOnlyFocus) {
  // The template is constant, so the style is changed in a copy, which still refers to the same
  // item table.
  DialogTemplate t = kDialog;
  t.style |= WS_VISIBLE;
  HWND d = CreateDialogIndirectParamA(nullptr, &t, nullptr, focus_edit_proc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 14));
  // No button is left drawing a focus it lost while the dialog activated.
  for (int id : {10, 12, IDOK, IDCANCEL}) EXPECT_FALSE(SendDlgItemMessageA(d, id, BM_GETSTATE, 0, 0) & BST_FOCUS) << id;
  DestroyWindow(d);
}

TEST_F(UserTest, ModalDialogOutOfInputFailsAndReenablesItsOwner) {
  HWND owner = top("Owner");
  input::set_script("");
  // With no input nothing can press a button, so the modal loop has to give up with -1. The owner
  // is disabled while such a dialog runs, and this failing way out must enable it again too.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kDialog, owner, dialog_proc, 0), -1);
  ASSERT_EQ(exhausted_.size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(UserTest, MenusByCommandAndPosition) {
  // The table is flat: MF_POPUP opens a level and MF_END marks the last entry of one. Out closes
  // Zoom and Redraw closes View, so the bar holds File and View, and View holds Zoom and Redraw.
  const MenuItemTemplate items[] = {{MF_POPUP, 0, "&File"}, {0, 101, "&Open\tCtrl+O"}, {MF_SEPARATOR, 0, ""},
                                    {MF_END, 102, "&Quit"}, {MF_POPUP, 0, "&View"},    {MF_POPUP, 0, "&Zoom"},
                                    {0, 201, "In"},         {MF_END, 202, "Out"},      {MF_END, 203, "&Redraw"}};
  HMODULE program = GetModuleHandleA(nullptr);
  RegisterMenuResource(program, 7, items, 9);
  HMENU bar = LoadMenuA(program, MAKEINTRESOURCE(7));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(LoadMenuA(program, MAKEINTRESOURCE(8)), nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU view = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemCount(view), 2);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(view, 0), 1), 202u);
  // By command, the search reaches into the popups.
  EXPECT_EQ(EnableMenuItem(bar, 202, MF_GRAYED), MF_ENABLED);
  // The call returns the state before the change, so this one reports the grey that the line above
  // set.
  EXPECT_EQ(EnableMenuItem(bar, 202, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(bar, 101, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_CHECKED);
  EnableMenuItem(bar, 101, MF_GRAYED);
  // Checked and greyed are separate bits, and greying must not clear the check.
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(DeleteMenu(bar, 203, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(bar, 203, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(view), 1);
  // A window's menu bar goes with the window.
  HWND h = top("Menus", 100, 100, 300, 200, bar);
  EXPECT_EQ(GetMenu(h), bar);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));
}

TEST_F(UserTest, MenuStepsChooseFromTheBarAndFromPopups) {
  // The file popup hangs on the bar, while the second popup belongs to no window and is shown by
  // TrackPopupMenu further down.
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), popup = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Save");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(popup, MF_STRING, 301, "First");
  AppendMenuA(popup, MF_STRING, 302, "Second");
  HWND h = top("Menus", 100, 100, 300, 200, bar);
  std::vector<int> commands;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
    return DefWindowProcA(w, m, wp, lp);
  };
  // A greyed item sends nothing; a click on the bar opens the popup.
  input::set_script("menu File>Save\nmenu File>Open\nclick \"File\"\nclick \"Open\"\n");
  pump();
  // Open arrives twice, once by its menu path and once by two clicks; the greyed Save adds
  // nothing.
  EXPECT_EQ(commands, (std::vector<int>{101, 101}));
  struct Case {
    const char* script;
    BOOL result;
  };
  for (const Case& c : {Case{"click \"Second\"\n", 302}, Case{"key Escape\n", 0}, Case{"menu First\n", 301},
                        Case{"click 5,5\n", 0}, Case{"key Down\nkey Down\nkey Enter\n", 302}}) {
    SCOPED_TRACE(c.script);
    input::set_script(c.script);
    // With TPM_RETURNCMD the chosen id is the return value, and 0 means the menu was dismissed. A
    // click at 5,5 misses the popup opened at 300,300 and closes it; two Downs pass First and stop
    // on Second, giving 302.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 300, 300, 0, h, nullptr), c.result);
    EXPECT_TRUE(exhausted_.empty()) << exhausted_.front();
  }
}

TEST_F(UserTest, SystemMenuAndTheCloseCommand) {
  HWND h = top("Sys");
  // FALSE asks for this window's own copy of the system menu, so the entries added below don't
  // affect other windows.
  HMENU sys = GetSystemMenu(h, FALSE);
  AppendMenuA(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(sys, MF_STRING, 9999, "Always On &Top");
  std::vector<WPARAM> commands;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_SYSCOMMAND) commands.push_back(wp);
    return DefWindowProcA(w, m, wp, lp);
  };
  RECT r;
  GetWindowRect(h, &r);
  // Twelve pixels in from the window's corner is a point on the system menu button.
  const std::string button = std::to_string(r.left + 12) + "," + std::to_string(r.top + 12);
  // The system menu's button opens it; its items come as WM_SYSCOMMAND.
  input::set_script("click " + button + "\nmenu Always On Top\n");
  pump();
  EXPECT_EQ(commands, std::vector<WPARAM>{9999});
  // With Close greyed, neither the script nor Alt+F4 closes the window.
  EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // Both ways of closing must respect the greyed item. Enabling it again and repeating the close
  // step then shows that the grey state was what held the window open.
  input::set_script("close \"Sys\"\nkey Alt+F4\n");
  pump();
  EXPECT_TRUE(IsWindow(h));
  EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  input::set_script("close \"Sys\"\n");
  pump();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(exhausted_.empty());
}

TEST_F(UserTest, MdiChildrenListCascadeTileAndClose) {
  HMENU bar = CreateMenu(), windows = CreatePopupMenu();
  AppendMenuA(windows, MF_STRING, 1001, "&Cascade");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), "&Window");
  HWND frame = top("Frame", 0, 0, 800, 600, bar);
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = windows;
  // Children are numbered from this id in order of creation, so A answers to command 50000 and B
  // to 50001.
  ccs.idFirstChild = 50000;
  RECT fr;
  GetClientRect(frame, &fr);
  HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, fr.right,
                                fr.bottom, frame, nullptr, nullptr, &ccs);
  ASSERT_NE(client, nullptr);
  // The handler needs the client's handle, so it is installed after that window exists. It also
  // has to be there before the first child is created, so that the child's earliest messages reach
  // the MDI default procedure. The client has its own class and doesn't come through here.
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (h == frame) return DefFrameProcA(h, client, m, w, l);
    return DefMDIChildProcA(h, m, w, l);
  };
  HWND a = CreateMDIWindowA("TestWindow", "A", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, client,
                            nullptr, 0);
  HWND b = CreateMDIWindowA("TestWindow", "B", 0, 10, 10, 200, 150, client, nullptr, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetParent(a), client);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), b);
  // Reads the window menu by position and marks a checked entry with a star. The empty string is
  // the separator set between the menu's own items and the list of children.
  auto list = [&]() {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(windows); ++i) {
      char t[64] = {};
      GetMenuStringA(windows, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
      const bool checked = GetMenuState(windows, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
      out.push_back(std::string(t) + (checked ? "*" : ""));
    }
    return out;
  };
  EXPECT_EQ(list(), (std::vector<std::string>{"&Cascade", "", "&1 A", "&2 B*"}));
  // Only the active child's caption shows active.
  pump();
  RECT ca, cb;
  GetWindowRect(a, &ca);
  GetWindowRect(b, &cb);
  HDC screen = GetDC(nullptr);
  // B, created last, is active. The second point lies 40 pixels right of B at the height of A's
  // caption, where B can't cover it.
  EXPECT_EQ(GetPixel(screen, cb.left + 60, cb.top + 8), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(GetPixel(screen, cb.right + 40, ca.top + 8), GetSysColor(COLOR_INACTIVECAPTION));
  ReleaseDC(nullptr, screen);
  SendMessageA(client, WM_MDICASCADE, 0, 0);
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(rb.left - ra.left, 24);
  SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  RECT cr;
  GetClientRect(client, &cr);
  // Horizontal tiling stacks the children: both take the full client width and share the height
  // equally.
  EXPECT_EQ(ra.right - ra.left, cr.right);
  EXPECT_EQ(ra.bottom - ra.top, rb.bottom - rb.top);
  // The window list's command activates; closing the active child leaves
  // the other one active.
  SendMessageA(frame, WM_COMMAND, 50000, 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), a);
  input::set_script("close \"A\"\n");
  pump();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), b);
  // The list is numbered afresh after a close, so B moves from 2 to 1.
  EXPECT_EQ(list(), (std::vector<std::string>{"&Cascade", "", "&1 B*"}));
  DestroyWindow(frame);
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(UserTest, AdjustWindowRectGivesTheClientAreaAsked) {
  struct Case {
    DWORD style, ex;
    bool menu;
  };
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&One");
  for (const Case& c : {Case{WS_OVERLAPPEDWINDOW, 0, false}, Case{WS_OVERLAPPEDWINDOW, 0, true},
                        Case{WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, false},
                        Case{WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, false}, Case{WS_POPUP, 0, false},
                        Case{WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE, false}}) {
    SCOPED_TRACE(c.style);
    // The rectangle starts as the wanted client area, 321 x 123 at (50,60), and is grown to the
    // outer window, which is then created from it. A bare WS_POPUP has no frame to add.
    RECT r{50, 60, 50 + 321, 60 + 123};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex));
    HWND h = CreateWindowExA(c.ex, "TestWindow", "t", c.style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             nullptr, c.menu ? bar : nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 321);
    EXPECT_EQ(client.bottom, 123);
    // The origin is checked as well as the size, because a border added on the wrong side would
    // still give the right width and height.
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 60);
    if (c.menu) SetMenu(h, nullptr);  // the bar outlives this window
    DestroyWindow(h);
  }
  DestroyMenu(bar);
}

TEST_F(UserTest, SubclassedControlsAndOwnerDrawnButtons) {
  HWND h = top("Sub");
  HWND edit = child(h, "EDIT", "", 1, WS_BORDER | WS_TABSTOP, 10, 10, 100, 22);
  HWND owner_drawn = child(h, "BUTTON", "Own", 2, BS_OWNERDRAW | WS_TABSTOP, 10, 40, 60, 24);
  // A lambda turned into a plain function pointer can't capture, so the old procedure and the
  // counter are static. The counter is set back to zero since it outlives a run of the test.
  static WNDPROC original = nullptr;
  static int chars = 0;
  chars = 0;
  // The call returns the procedure it replaces. The new one has to pass everything on to it, or
  // the edit would stop working as an edit.
  original = reinterpret_cast<WNDPROC>(SetWindowLongA(
      edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_CHAR) ++chars;
        return CallWindowProcA(original, w, m, wp, lp);
      })));
  ASSERT_NE(original, nullptr);
  std::vector<UINT> states;
  std::vector<int> clicks;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // The button's owner is asked to draw it, so the message arrives at the parent. TRUE says it
    // has been handled.
    if (m == WM_DRAWITEM) {
      auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      EXPECT_EQ(di->CtlType, ODT_BUTTON);
      EXPECT_EQ(di->hwndItem, owner_drawn);
      states.push_back(di->itemState);
      return TRUE;
    }
    if (m == WM_COMMAND) clicks.push_back(LOWORD(wp));
    return DefWindowProcA(w, m, wp, lp);
  };
  SetFocus(edit);
  input::set_script("type abc\nclick #2\n");
  pump();
  char text[8] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(chars, 3);
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), 2), clicks.end());
  ASSERT_FALSE(states.empty());
  // A single drawing must carry both flags, pressed and focused, which happens while the button is
  // held down by the click.
  EXPECT_NE(std::find_if(states.begin(), states.end(), [](UINT s) { return (s & ODS_SELECTED) && (s & ODS_FOCUS); }),
            states.end());
}

TEST_F(UserTest, EditAndListControls) {
  HWND h = top("Controls");
  HWND edit = child(h, "EDIT", "", 1, WS_BORDER, 10, 10, 120, 22);
  HWND list = child(h, "LISTBOX", "", 2, WS_BORDER | LBS_NOTIFY, 10, 40, 120, 60);
  std::vector<int> codes;
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) codes.push_back(HIWORD(wp));
    return DefWindowProcA(w, m, wp, lp);
  };
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  SetFocus(edit);
  // The limit of 3 keeps "abc" and reports the excess as EN_MAXTEXT. Left puts the caret before c,
  // Backspace removes b, and End followed by z gives "acz".
  input::set_script("type abcdef\nkey Left\nkey Backspace\nkey End\ntype z\n");
  pump();
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "acz");
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
  // The list lacks LBS_SORT, so entries keep the order of insertion, and the indexes checked below
  // depend on it: beta 0, alpha 1, alphabet 2, gamma 3.
  for (const char* e : {"beta", "alpha", "alphabet", "gamma"})
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  // Starting at -1 searches from the first entry. The exact search ignores case but needs the
  // whole string, so "alph" fails, whereas LB_SELECTSTRING accepts the prefix "gam".
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alph")), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gam")), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  char item[16] = {};
  // The result is the length without the terminating null, 8 for "alphabet".
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(item)), 8);
  EXPECT_STREQ(item, "alphabet");
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(item)), LB_ERR);
  // Keys move the selection and notify.
  codes.clear();
  input::set_script("click \"beta\"\nkey Down\nkey Home\n");
  pump();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // The selection goes from 3 to 0 by the click, to 1 by Down and back to 0 by Home, one
  // notification for each. The click also gives the list the focus that the keys need.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 3);
}

TEST_F(UserTest, ModalLoopsEndWhenTheirOwnerGoesAway) {
  // A popup menu whose owner is destroyed by a timer while it is open ends.
  HWND h = top("Owner");
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 1, "Only");
  // The timer is the only event to come, as the script is empty. The menu's own loop must
  // therefore let timers through and notice afterwards that its owner is gone.
  SetTimer(h, 9, 100, nullptr);
  g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) DestroyWindow(w);
    return DefWindowProcA(w, m, wp, lp);
  };
  input::set_script("");
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, h, nullptr), 0);
  EXPECT_FALSE(IsWindow(h));
  // The menu has to end because its owner died, not because the input ran out, which would also
  // have closed it.
  EXPECT_TRUE(exhausted_.empty());
  // No window ever owned this popup as its menu, so destroying the owner didn't free it.
  DestroyMenu(popup);
}

}  // namespace
