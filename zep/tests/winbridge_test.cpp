// The window bridge of menus and forms against our Windows layer: texts in
// and out, form windows with their controls, picks through scripted input,
// menus from the store, placement, the popup list, message dialog and the
// timed message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/units.hpp"
#include "widgets/bridge.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/fit.hpp"
#include "widgets/formctl.hpp"
#include "widgets/formloop.hpp"
#include "driver/canvas.hpp"
#include "driver/line.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/msgdlg.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"
#include "zep/choosers.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "screenmenus.hpp"
#include "zep/state_transfer.hpp"
#include "vmbase/sfile.hpp"
#include "zep/winbridge.hpp"
#include "zep/workers.hpp"
#include "zep/registration.hpp"
#include "zep/reader.hpp"
#include "../src/line_text.hpp"
#include "zep/screenforms.hpp"
#include "zep/services.hpp"
#include "zep/threads.hpp"
#include "zep/smgsys.hpp"
#include "zep/host_graphics.hpp"
#include "vmbase/statusline.hpp"
#include "../src/functions.hpp"
#include "zep/show.hpp"

namespace zep {
namespace {

using win32::HWND;
using win32::RECT;

class Bridge : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    wsys::MessageDialogsResetForTest();
    wsys::MenuDiscardDefinition();
    wsys::FitClear();
    wsys::bridge() = wsys::DefaultWidgetBridge();
    wsys::KeyedListResetForTest();
    win32::kernel::reset_for_test();
    wsys::MdiFrameResetForTest();
    wsys::DialogResetForTest();
    wsys::DialogControlsResetForTest();
    wsys::form_pick() = wsys::FormPick{};
    wsys::FormClearModeless();
    wsys::ResetChoiceButtonIds();
    zw_reset_for_test();
    sm2_reset_for_test();
    zw_install();
    win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
  }
  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "messages:\n%s\n", text().c_str());
    win32::input::set_script("");
    win32::input::set_exhausted_handler(nullptr);
    wsys::ButtonGridClear();
    set_enable_window_side(EnableWindowSide{});
    Kernel::TearDown();
  }
  struct Pick {
    int control = -5, window = -5, state = -5;
  };
  static Pick wait(const char* script) {
    win32::input::set_script(script);
    Pick p;
    ZWWAIT(p.control, p.window, p.state);
    return p;
  }
  static void control(int window, int kind, int id, const std::string& label, int row, float low = 0, float high = 0,
                      int length = 20) {
    int st = -7;
    ZWCTLNEW(window, label, static_cast<int>(label.size()), "", 0, length, 20, low, high, 1.0f, 1, row, kind, 0, id,
             st);
    ASSERT_EQ(st, 0) << "kind " << kind;
  }
  testkit::TempDir dir_;
};

constexpr int kForm = kFmOffset + 1;

TEST_F(Bridge, TextArgumentsAreCutToTheUsedAndDeclaredLengths) {
  const std::string long_text(3000, 'x');
  struct Case {
    std::string text;
    int declared, used;
    std::size_t expected;
  } cases[] = {
      {"abcdef", 6, -3, 0},
      {"abcdef", 6, 4, 4},
      {"abcdef", 3, 6, 3},
      {long_text, 3000, 3000, 2047},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zw_text_arg(vm::CFStr(c.text.data(), c.declared), c.used), c.text.substr(0, c.expected));
  }
}

TEST_F(Bridge, FontFaceAndSizeFromTheEnvironment) {
  struct Case {
    const char *face, *size;
    std::string expected_face;
    int expected_size;
  } cases[] = {
      {nullptr, nullptr, "", 0},
      {"Arial", "10", "Arial", 10},
      {"A face name that is longer than thirty-one", "9", "", 9},
  };
  for (const Case& c : cases) {
    if (c.face) setenv("VOKMEROFONTNAME", c.face, 1);
    else unsetenv("VOKMEROFONTNAME");
    if (c.size) setenv("VOKMEROFONTSIZE", c.size, 1);
    else unsetenv("VOKMEROFONTSIZE");
    std::string face;
    int size = -1;
    zw_font_from_env(face, size);
    EXPECT_EQ(face, c.expected_face);
    EXPECT_EQ(size, c.expected_size);
  }
  unsetenv("VOKMEROFONTNAME");
  unsetenv("VOKMEROFONTSIZE");
}

TEST_F(Bridge, FormWindowControlsValuesAndPicks) {
  Placement place;
  place.mode = -99999;
  WindowSize size;
  int st = -7;
  ZWFMOPEN(3, 30, kForm, "Form", 4, place, size, st, 0);
  ASSERT_EQ(st, 0);
  control(kForm, 1, 1, "", 1);
  control(kForm, 13, 2, "", 2);
  vm::shwaddC("red");
  vm::shwaddC("green");
  vm::shwaddC("blue");
  control(kForm, 10, 3, "", 3, 3, 3);
  control(kForm, 4, 4, "Apply", 6);
  st = -7;
  ZWCTLNEW(kForm, "", 0, "", 0, 1, 1, 0, 0, 0, 1, 7, 9, 0, 5, st);
  EXPECT_EQ(st, -7) << "kind 9 makes nothing and leaves the status";
  ZWCTLNEW(kForm, "", 0, "", 0, 1, 1, 0, 0, 0, 1, 8, 77, 0, 6, st);
  EXPECT_EQ(st, 10) << "an unknown kind";
  ZWSHOW();
  EXPECT_EQ(size.filled, 0);
  EXPECT_GT(size.width, 0) << "the size used is written back";
  EXPECT_GT(size.height, 0);
  int x = -1, y = -1, h = -1, w = -1;
  ZWRECT(kForm, x, y, h, w, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_GT(w, 0);
  ZWRECT(kForm + 5, x, y, h, w, st);
  EXPECT_EQ(st, -1);

  // set, then get
  struct Case {
    int control;
    std::string text;
    int n, set_status, get_status;
    std::string got;
    int got_n;
  } cases[] = {
      {1, "hello", 5, 0, 0, "hello", 5},    // input
      {2, "", 5, 0, 0, "", 1},              // check box, n = 5 checks
      {2, "", 0, 0, 0, "", 0},              // n = 0 clears
      {3, "green", 5, 0, 0, "green", 5},    // list entry
      {3, "purple", 6, -1, 0, "green", 5},  // no such entry: the selection stays
      {9, "x", 1, 10, 10, "", -3},          // no such control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    SCOPED_TRACE(c.text);
    st = 0;
    ZWCTLSET(c.text, c.n, c.control, kForm, st);
    EXPECT_EQ(st, c.set_status);
    char out[64];
    std::memset(out, '#', sizeof out);
    int n = -3;
    ZWCTLGET(vm::FStr(out), n, c.control, kForm, st);
    EXPECT_EQ(st, c.get_status);
    EXPECT_EQ(n, c.got_n);
    if (c.get_status == 0 && c.control != 2) {
      EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.got);
    }
  }
  int number = -1;
  ZWLSTSEL(number, 3, kForm, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(number, 1);
  ZWLSTSEL(number, 1, kForm, st);
  EXPECT_EQ(st, -1) << "not a list";
  ZWLSTSEL(number, 9, kForm, st);
  EXPECT_EQ(st, -3);
  ZWLSTFILL(kForm, 1, "", 0, 1, st);
  EXPECT_EQ(st, -1);
  ZWLSTFILL(kForm, 9, "", 0, 1, st);
  EXPECT_EQ(st, 10);

  const Pick p = wait("click #4");
  EXPECT_EQ(p.window, kForm);
  EXPECT_EQ(p.control, 4);
  EXPECT_EQ(p.state, 1001);
  const Pick closed = wait("close \"Form\"");
  EXPECT_EQ(closed.control, -99);
  EXPECT_EQ(closed.state, -99);
}

TEST_F(Bridge, NewFormatPulldownIsBuiltFromTheStore) {
  const std::string file = dir_ / "newpd.menu";
  testkit::spit(file, testkit::slurp(std::string(VOK_SOURCE_DIR) + "/tests/data/menus/newpd.menu"));
  int unit = 0, st = 0;
  MNOPEN(file, unit, st);
  ASSERT_EQ(st, 0);
  MNVLID(unit, file, 0, st);
  ASSERT_EQ(st, 8);
  PDREAD(unit, 8, st);
  ASSERT_EQ(st, 0);
  int index = 1, kind = 0, length = 0, state = 0;
  char text[64];
  PDHGET(index, kind, vm::FStr(text), length, state);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), "File");
  PDHGET(index, kind, vm::FStr(text), length, state);
  EXPECT_EQ(kind, -5) << "the end of the menu";

  Placement place;
  place.mode = 0;
  place.x = 100;
  place.y = 100;
  WindowSize size;
  const int window = kPdOffset + 1;
  ZWNPOPEN(8, window, "Tools", 5, place, size, st);
  ASSERT_EQ(st, 0);
  const Pick p = wait("menu File>More>Save");
  EXPECT_EQ(p.window, window);
  EXPECT_EQ(p.control, 4) << "its place in the store's choices: Open, the separator, More, Save";
  EXPECT_EQ(p.state, 0);
  ZWPDCLOSE(window);
  int x = 0, y = 0, h = 0, w = 0;
  ZWRECT(window, x, y, h, w, st);
  EXPECT_EQ(st, -1) << "closed";
}

TEST_F(Bridge, OldPulldownFromHeadersAndItems) {
  ZWPDHEADER("File", 0, 4, 2, 1);
  ZWPDITEM("Open", 0, 4);
  ZWPDITEM("Close", 1, 5);
  Placement place;
  place.mode = -1;
  WindowSize size;
  int st = -7;
  ZWPDOPEN(1, kPdOffset + 2, "Menu", 4, place, size, st);
  ASSERT_EQ(st, 0);
  const Pick p = wait("menu File>Close");
  EXPECT_EQ(p.window, kPdOffset + 2);
  EXPECT_EQ(p.control, 2) << "choice number + 1";
}

TEST_F(Bridge, AutomaticPulldownFitsItsMenuBar) {
  for (const char* version : {"nt:4.0", "nt:3.51"}) {
    SCOPED_TRACE(version);
    ::setenv("VMW32_VERSION", version, 1);
    TearDown();
    SetUp();  // the layer reads the version afresh
    int i = 0;
    for (const std::string h : {"File", "Edit", "View", "Window", "Help"}) {
      ZWPDHEADER(h, i, static_cast<int>(h.size()), 1, i + 1);
      ++i;
    }
    for (int j = 0; j < i; ++j) ZWPDITEM("Item", j, 4);
    Placement place;
    place.mode = -99999;
    WindowSize size;
    int st = -7;
    ZWPDOPEN(1, kPdOffset + 3, "Bar", 3, place, size, st);
    ASSERT_EQ(st, 0);
    HWND w = nullptr;
    ASSERT_EQ(wsys::DlgGetHwnd(kPdOffset + 3, w), 1);
    RECT window{}, client{}, help{};
    win32::GetWindowRect(w, &window);
    win32::GetClientRect(w, &client);
    ASSERT_TRUE(win32::GetMenuItemRect(w, win32::GetMenu(w), 4, &help));
    EXPECT_LT(window.right, win32::GetSystemMetrics(win32::SM_CXSCREEN)) << "narrower than the screen";
    if (std::string(version) == "nt:4.0") {
      EXPECT_EQ(window.right, help.right + win32::GetSystemMetrics(win32::SM_CXFRAME) + 20);
    } else {
      // (our layer never wraps a bar, so only the lowering shows)
      EXPECT_EQ(client.bottom - client.top, 0) << "lowered until the bar fills it";
    }
    ZWPDCLOSE(kPdOffset + 3);
  }
  ::unsetenv("VMW32_VERSION");
}

// In a multiple-document frame a pulldown's bar becomes the frame's menu;
// its window, not shown, takes the rectangle measured on the dummy window,
// which is gone afterwards. A sidebar still gets its buttons and is shown.
TEST_F(Bridge, PulldownInTheFrameGivesTheFrameItsBar) {
  wsys::canvas_options().mdiApplication = 1;
  ASSERT_EQ(wsys::CreateMdiFrame(), 1);
  ASSERT_NE(wsys::GetMdiFrame(), nullptr);
  ZWPDHEADER("File", 0, 4, 1, 1);
  ZWPDHEADER("Edit", 1, 4, 1, 2);
  ZWPDITEM("Open", 0, 4);
  ZWPDITEM("Copy", 1, 4);
  Placement place;
  place.mode = -99999;
  WindowSize size;
  int st = -7;
  ZWPDOPEN(1, kPdOffset + 4, "Bar", 3, place, size, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(wsys::GetFrameMenuOwner(), kPdOffset + 4);
  EXPECT_EQ(win32::GetMenuItemCount(win32::GetMenu(wsys::GetMdiFrame())), 2);
  HWND dummy = nullptr;
  EXPECT_NE(wsys::DlgGetHwnd(kDummyWindow, dummy), 1) << "the dummy is closed";
  HWND w = nullptr;
  ASSERT_EQ(wsys::DlgGetHwnd(kPdOffset + 4, w), 1);
  EXPECT_NE(size.width, 0) << "the size record is filled on the dummy";
  EXPECT_NE(size.height, 0);
  EXPECT_EQ(win32::GetMenuItemCount(win32::GetMenu(wsys::GetMdiFrame())), 2) << "the bar outlives the dummy";
  EXPECT_EQ(win32::GetMenu(w), nullptr);
  ZWPDCLOSE(kPdOffset + 4);

  ZWPDHEADER("Draw", 0, 4, 0, 0);
  size = WindowSize{};
  ZWPDOPEN(2, kPdOffset + 5, "Side", 4, place, size, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(wsys::DlgGetHwnd(kPdOffset + 5, w), 1);
  EXPECT_TRUE(win32::IsWindowVisible(w));
  ZWPDCLOSE(kPdOffset + 5);
  wsys::DestroyMdiFrame();
  wsys::canvas_options().mdiApplication = 0;
}

TEST_F(Bridge, CascadeAndAnchoredPlacement) {
  Placement place;
  WindowSize size;
  int st = 0;
  ZWFMOPEN(1, 1, kForm, "F", 1, place, size, st, 0);
  ASSERT_EQ(st, 0);
  wsys::DlgSetRect(kForm, RECT{0, 0, 100, 60});
  std::int16_t sw = 0, sh = 0;
  ASSERT_EQ(wsys::DlgScreenSizeInUnits(kForm, sw, sh), 1);
  int rect[4];
  wsys::DlgSetRect(kForm, RECT{0, 0, 10, 6});  // small enough to stand anywhere
  place.mode = -1;
  std::vector<int> lefts;
  for (int i = 0; i < 20; ++i) {
    WindowSize auto_size;
    zw_place_window(kForm, place, auto_size, rect);
    lefts.push_back(rect[0]);
    EXPECT_EQ(rect[1], std::min(rect[0], sh - 6)) << "kept on the screen";
    EXPECT_EQ(auto_size.width, 10);
    EXPECT_EQ(auto_size.height, 6);
  }
  EXPECT_EQ(lefts[0], 50);
  EXPECT_EQ(lefts[1], 75);
  EXPECT_EQ(lefts[18], 500);
  EXPECT_EQ(lefts[19], 50) << "back to the start after 500";
  wsys::DlgSetRect(kForm, RECT{0, 0, 100, 60});

  struct Case {
    Placement p;
    int left, top;
  } cases[] = {
      {{12, 0, 0, -1, 12, 0, 0}, sw / 2 - 50, 0},              // upper centre at the screen's upper centre
      {{19, 0, 0, -1, 19, 0, 0}, sw - 100, sh - 60},           // lower right corner at the screen's
      {{15, 0, 0, 4711, 15, 0, 0}, sw / 2 - 50, sh / 2 - 30},  // a missing anchor is the screen
      {{0, 100000, 0, -1, 0, 0, 0}, sw - 100, 0},              // past the right edge: moved left
      {{6, 7, 9, -1, 11, 0, 0}, 7, 9},                         // offset from the upper left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.mode);
    WindowSize auto_size;
    zw_place_window(kForm, c.p, auto_size, rect);
    EXPECT_EQ(rect[0], c.left);
    EXPECT_EQ(rect[1], c.top);
    EXPECT_EQ(rect[2] - rect[0], 100);
    EXPECT_EQ(rect[3] - rect[1], 60);
  }
  // taller than the screen: its bottom on the screen's bottom edge
  wsys::DlgSetRect(kForm, RECT{0, 0, 100, sh + 40});
  WindowSize auto_size;
  place.mode = -99999;
  zw_place_window(kForm, place, auto_size, rect);
  EXPECT_EQ(rect[3], sh);
}

TEST_F(Bridge, PopupListTitleAndPick) {
  ZWPOPITEM("Colours", -1, 7);
  for (const std::string e : {"red", "green", "blue"}) ZWPOPITEM(e, 0, static_cast<int>(e.size()));
  int st = -7;
  ZWPOPOPEN(0, 0, kPopupWindow, st);
  ASSERT_EQ(st, 0);
  char title[32] = {};
  win32::GetWindowTextA(wsys::PopupListWindow(), title, static_cast<int>(sizeof title));
  EXPECT_STREQ(title, "Colours");
  EXPECT_EQ(zw_title_take(), "") << "the title was taken";
  const Pick p = wait("dblclick \"green\"");
  EXPECT_EQ(p.window, kPopupWindow);
  EXPECT_EQ(p.control, 2);
  ZWPOPOPEN(0, 0, kPopupWindow, st);
  const Pick cancelled = wait("click \"Cancel\"");
  EXPECT_EQ(cancelled.control, -99);
  EXPECT_EQ(cancelled.state, 0);
}

TEST_F(Bridge, MessageDialogWithoutAWindowAndTimedMessages) {
  int st = 0;
  ZWMSGLINE(4, "line", st);
  EXPECT_EQ(st, -2) << "no message dialog is open";
  EXPECT_EQ(ZWMSGWAIT(), 0);

  ZWTIMMSG("Working", 0, 0);
  EXPECT_NE(text().find("Working"), std::string::npos) << "mode 0 writes a message";
  HWND w = nullptr;
  EXPECT_NE(wsys::DlgGetHwnd(kMessageWindow, w), 1) << "and opens no window";

  ZWTIMMSG("Please wait", 2, 1);  // the timer ends the wait
  EXPECT_NE(wsys::DlgGetHwnd(kMessageWindow, w), 1) << "closed afterwards";
}

TEST_F(Bridge, EnablingByNameReachesTheWindow) {
  Placement place;
  WindowSize size;
  int st = 0;
  ZWFMOPEN(1, 1, kForm, "F", 1, place, size, st, 0);
  control(kForm, 4, 4, "Apply", 1);
  ZWSHOW();
  ZWCTLENABLE(kForm, 4, 0);
  HWND button = nullptr;
  ASSERT_EQ(wsys::DlgControlHwnd(kForm, 4, button), 1);
  EXPECT_FALSE(win32::IsWindowEnabled(button));
  ZWCTLENABLE(kForm, 4, 1);
  EXPECT_TRUE(win32::IsWindowEnabled(button));
}

// Reads a fixture menu into its store and makes it current; its id.
int stored(const testkit::TempDir& dir, const std::string& name, int kind) {
  const std::string file = dir / name;
  testkit::spit(file, testkit::slurp(std::string(VOK_SOURCE_DIR) + "/tests/data/menus/" + name));
  int unit = 0, st = 0, id = 0;
  MNOPEN(file, unit, st);
  EXPECT_EQ(st, 0);
  MNVLID(unit, file, kind, st);
  if (kind == 3) MXREAD(unit, st);
  else PDREAD(unit, kind, st);
  EXPECT_EQ(st, 0);
  if (kind == 3) MXSTOR(file, "T", id);
  else PDSTOR(file, "T", id);
  return id;
}

using ScreenMenus = Bridge;

TEST_F(ScreenMenus, ShownMenusAndTheirIdentifiers) {
  const int pd = stored(dir_, "tools.menu", 1);
  struct Case {
    int id;
    bool on;
  } before[] = {{pd, false}, {kKyOffset + 1, true}, {2000000, false}, {kMxOffset + 1, false}, {kFmOffset + 1, false}};
  for (const Case& c : before) EXPECT_EQ(SM2QON(c.id), c.on) << c.id;
  int st = -7;
  SM2MNI(pd, 1, "", st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(SM2QON(pd));
  EXPECT_EQ(sm2sys.pd_count, 1);
  SM2MNE(kMxOffset + 5, 0);  // not shown: nothing changes
  EXPECT_EQ(sm2sys.pd_count, 1);
  SM2MNE(pd, 0);
  EXPECT_FALSE(SM2QON(pd));
  EXPECT_EQ(sm2sys.pd_count, 0);
  SM2MNE(pd, 0);
  EXPECT_EQ(sm2sys.pd_count, 0) << "never below 0";
}

TEST_F(ScreenMenus, PicksGiveTheChosenActions) {
  const int pd = stored(dir_, "tools.menu", 1);
  int st = -7;
  const int place[7] = {0, 100, 100, -1, 0, 0, 0}, size[3] = {0, 0, 0};
  SM2MNA(place, size, "Tools menu");
  SM2MNI(pd, 1, "", st);
  ASSERT_EQ(st, 0);
  const int mx = stored(dir_, "grid.menu", 3);
  SM2MNA(place, size, "Grid");
  SM2MNI(mx, 3, "", st);
  ASSERT_EQ(st, 0);
  char title[32] = {};
  HWND w = nullptr;
  ASSERT_EQ(wsys::DlgGetHwnd(pd, w), 1);
  win32::GetWindowTextA(w, title, static_cast<int>(sizeof title));
  EXPECT_STREQ(title, "Tools menu") << "the stripe is the title";

  const int ids[2] = {pd, mx};
  struct Case {
    const char* script;
    int picked;
    std::string action;
    int status;
  } cases[] = {
      {"menu Edit>Copy", pd, "copy.zep", 0},
      {"menu Edit>Paste all", pd, "paste", 0},
      {"click \"Draw\"", mx, "draw.zep", 0},
      {"close \"Grid\"", mx, "", -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    win32::input::set_script(c.script);
    char action[128];
    int picked = 0, length = -1;
    SM2MNG(2, ids, picked, vm::FStr(action), length, st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(picked, c.picked);
    EXPECT_EQ(std::string(action, static_cast<std::size_t>(std::max(length, 0))), c.action);
  }
  EXPECT_EQ(sm2sys.w[21], 0) << "no window is left enabled";
}

// Before a wait the forms-refresh flag that the received state set is
// cleared, and the symbol windows marked for redraw are drawn again.
std::vector<int>& redrawn_kinds() {
  static std::vector<int> kinds;
  return kinds;
}

TEST_F(ScreenMenus, AWaitClearsTheFormsRefreshAndRedrawsMarkedSymbolWindows) {
  const int pd = stored(dir_, "tools.menu", 1);
  int st = -7;
  SM2MNI(pd, 1, "", st);
  ASSERT_EQ(st, 0);
  redrawn_kinds().clear();
  set_symbol_windows_redraw([](int kind) { redrawn_kinds().push_back(kind); });
  SMGRFS();
  win32::input::set_script("menu Edit>Copy");
  char action[128];
  int picked = 0, length = -1;
  SM2MNG(1, &pd, picked, vm::FStr(action), length, st);
  set_symbol_windows_redraw(nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(SMGRFQ(), 0) << "the lists are rebuilt once after a hand-over, not at every refresh";
  EXPECT_EQ(redrawn_kinds(), std::vector<int>{0});
}

// With more than one thread, a menu source waits on every menu that may take
// the focus; when another thread's menu answers, that thread goes on.
TEST_F(ScreenMenus, AMenuOfAnotherThreadAnswersAndItsThreadGoesOn) {
  smgsys.display_class = 2;
  const int place[7] = {0, 100, 100, -1, 0, 0, 0}, size[3] = {0, 0, 0};
  int st = -7;
  const int pd = stored(dir_, "tools.menu", 1);
  SM2MNA(place, size, "Tools menu");
  SM2MNI(pd, 1, "", st);
  ASSERT_EQ(st, 0);
  const int mx = stored(dir_, "grid.menu", 3);
  SM2MNA(place, size, "Grid");
  SM2MNI(mx, 3, "", st);
  ASSERT_EQ(st, 0);
  const auto menu_thread = [](const char* name, int type, int id) {
    int status = 0, slot = 0;
    THRCRE(std::string_view(name), status);
    EXPECT_EQ(status, 0);
    source.filtyp = type;
    source.qalpha = 1;
    source.menuid = id;
    THRTYP(type, id);
    THRLOK(std::string_view(name), slot);
    return slot;
  };
  const int tools = menu_thread("tools", 21, pd);
  const int grid = menu_thread("grid", 23, mx);
  THRCTX(tools);
  ASSERT_EQ(source.menuid, pd);
  win32::input::set_script("click \"Draw\"");
  char line[1024];
  int len = 0;
  SRCRDL(line, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(std::max(len, 0))), "draw.zep");
  EXPECT_EQ(thread.current, grid);
  EXPECT_EQ(source.menuid, mx);
}

// SHOW &THREAD &POSITION and &SIZE answer the rectangle of the window of the
// thread's menu: its left and top, its width and height; "0,0" for a thread
// that has none.
TEST_F(ScreenMenus, ShowThreadGivesThePositionAndSizeOfTheThreadsMenuWindow) {
  smgsys.display_class = 2;
  const int place[7] = {0, 120, 80, 0, 0, 0, 0}, size[3] = {0, 0, 0};
  int st = -7;
  const int pd = stored(dir_, "tools.menu", 1);
  SM2MNA(place, size, "Tools menu");
  SM2MNI(pd, 1, "", st);
  ASSERT_EQ(st, 0);
  for (const char* name : {"tools", "plain"}) {
    THRCRE(std::string_view(name), st);
    ASSERT_EQ(st, 0);
  }
  int slot = 0;
  THRLOK(std::string_view("tools"), slot);
  THRCTX(slot);
  THRTYP(21, pd);
  int x = 0, y = 0, h = 0, w = 0;
  ZWRECT(pd, x, y, h, w, st);
  ASSERT_EQ(st, 0);
  auto show = [](const std::string& what) {
    char answer[1024];
    int len = 0, status = -7;
    ZEPSHO(what, answer, 1024, len, status);
    EXPECT_EQ(status, 0) << what;
    return std::string(answer, static_cast<std::size_t>(std::max(len, 0)));
  };
  EXPECT_EQ(show("&THREAD &POSITION tools"), std::to_string(x) + "," + std::to_string(y));
  EXPECT_EQ(show("&THREAD &SIZE tools"), std::to_string(w) + "," + std::to_string(h));
  EXPECT_NE(show("&THREAD &SIZE tools"), "0,0");
  EXPECT_EQ(show("&THREAD &POSITION plain"), "0,0");
  EXPECT_EQ(show("&THREAD &SIZE nosuch"), "0,0");
}

// While a screen menu waits for a pick, messages switched off (the
// information messages, or all of them) are shown, and switched off again
// once the menu has answered.
TEST_F(ScreenMenus, MessagesSwitchedOffAreShownWhileTheMenuWaits) {
  smgsys.display_class = 2;
  const int place[7] = {0, 100, 100, -1, 0, 0, 0}, size[3] = {0, 0, 0};
  int st = -7;
  const int pd = stored(dir_, "tools.menu", 1);
  SM2MNA(place, size, "Tools menu");
  SM2MNI(pd, 1, "", st);
  ASSERT_EQ(st, 0);
  source.filtyp = 21;
  source.qalpha = 1;
  source.menuid = pd;
  struct Case {
    int meson, msgall;
  } cases[] = {{0, 0}, {1, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "meson " << c.meson << " msgall " << c.msgall);
    zepcmn.m.w.meson = c.meson;
    zepcmn.m.w.msgall = c.msgall;
    vm::MESON();
    if (c.msgall) vm::MESOFF(1);
    else if (!c.meson) vm::MESOFF(0);
    const bool info_before = vm::base::info_enabled(), all_before = vm::base::all_enabled();
    reader.noflush = 1;
    bool info_while_waiting = false, all_while_waiting = false;
    win32::input::set_exhausted_handler([&](const std::string&) {
      info_while_waiting = vm::base::info_enabled();
      all_while_waiting = vm::base::all_enabled();
    });
    win32::input::set_script("");
    char line[1024];
    int len = 0;
    SRCRDL(line, len, st);
    win32::input::set_exhausted_handler([](const std::string& m) { ADD_FAILURE() << m; });
    EXPECT_TRUE(info_while_waiting);
    EXPECT_TRUE(all_while_waiting);
    EXPECT_EQ(vm::base::info_enabled(), info_before) << "put back afterwards";
    EXPECT_EQ(vm::base::all_enabled(), all_before);
    EXPECT_EQ(reader.noflush, 0);
    source.filtyp = 21;
    source.qalpha = 1;
    source.menuid = pd;
  }
  vm::MESON();
}

// The empty list's notice: OK and Enter answer 0, only a cancel -99.
TEST_F(ScreenMenus, NothingToSelectAnswersZeroUnlessCancelled) {
  smgsys.display_class = 2;
  chooser_list_reset();
  const struct {
    const char* script;
    int flags, pick;
  } cases[] = {
      {"click \"OK\"", 0, 0},
      {"key Enter", 0, 0},
      {"key Enter", kFlagNone, 0},
      {"click \"Cancel\"", 0, kPickCancel},
      {"close \"Nothing to select\"", 0, kPickCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    win32::input::set_script(c.script);
    int pick = 7;
    SMGPOP(0, 80, c.flags, {}, "", pick);
    EXPECT_EQ(pick, c.pick);
    EXPECT_EQ(wsys::PopupListWindow(), nullptr) << "the list is closed";
  }
}

TEST_F(ScreenMenus, ShownMenusTravelAndOpenAgainAtTheirPlaces) {
  smgsys.display_class = 2;
  stored(dir_, "tools.menu", 1);  // record 1 stays in the store, not shown
  const int pd = stored(dir_, "tools.menu", 1);
  int st = 0, copy = pd;
  PDCOPY(dir_ / "tools.menu", "T", copy);  // record 3 is never shown either
  PDLOAD(pd);
  const int place[7] = {0, 120, 90, -1, 0, 0, 0}, size[3] = {0, 0, 0};
  SM2MNA(place, size, "Tools");
  SM2MNI(pd, 1, "", st);
  const int mx = stored(dir_, "grid.menu", 3);
  const int place2[7] = {0, 300, 200, -1, 0, 0, 0};
  SM2MNA(place2, size, "Grid");
  SM2MNI(mx, 3, "", st);
  ASSERT_EQ(pd, kPdOffset + 2);
  ASSERT_EQ(mx, kMxOffset + 1);
  int before[2][4], after[2][4];
  for (int i : {0, 1}) ZWRECT(i == 0 ? pd : mx, before[i][0], before[i][1], before[i][2], before[i][3], st);

  const std::string sfile = dir_ / "arg";
  vm::SSETFIL(sfile);
  vm::SCREAT();
  SMGSND();
  vm::SCLOSE();
  EXPECT_FALSE(SM2QON(pd)) << "the send ends the shown menus";
  EXPECT_FALSE(SM2QON(mx));
  HWND w = nullptr;
  EXPECT_NE(wsys::DlgGetHwnd(pd, w), 1);
  PDQIT();
  MXQIT();
  KYQIT();
  FMQIT();
  // The receiving program has not set a terminal device: the receive
  // connects the window system's callbacks itself.
  wsys::bridge() = wsys::DefaultWidgetBridge();
  vm::SSETFIL(sfile);
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  SMGRCV();
  vm::SCLOSE();
  EXPECT_EQ(wsys::bridge().pdHeaderGet, &zw_pd_header_get);
  EXPECT_EQ(wsys::bridge().gridButtonRect, &zw_grid_button_rect);
  EXPECT_TRUE(SM2QON(pd));
  EXPECT_TRUE(SM2QON(mx));
  EXPECT_EQ(sm2sys.pd_count, 1);
  EXPECT_EQ(sm2sys.mx_count, 1);
  for (int i : {0, 1}) {
    ZWRECT(i == 0 ? pd : mx, after[i][0], after[i][1], after[i][2], after[i][3], st);
    ASSERT_EQ(st, 0);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(after[i][k], before[i][k], 4) << "menu " << i << " word " << k;
  }
  char title[32] = {};
  ASSERT_EQ(wsys::DlgGetHwnd(mx, w), 1);
  win32::GetWindowTextA(w, title, static_cast<int>(sizeof title));
  EXPECT_STREQ(title, "Grid") << "with its stripe";
}

// A form read from its file and shown: what its controls show once it
// started, and the variables it gives back when its button ends it.
TEST_F(ScreenMenus, FormStartsFromItsVariablesAndGivesThemBack) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(smgsys.display_class, 2);
  const std::string file = dir_ / "shared.menu";
  testkit::spit(file, testkit::slurp(std::string(VOK_SOURCE_DIR) + "/tests/data/menus/shared.menu"));
  ZEPSVR("NAME", "Bo");
  ZEPSVR("SURE", "yes");  // neither .TRUE. nor .FALSE.
  ZEPSVR("KIND", "9");    // matches no choice
  int id = 0;
  SMGMNI(id, file, "T", 7, st);
  ASSERT_EQ(st, 0) << text();
  ASSERT_TRUE(SM2QON(id));
  // The form started as the wait for a pick starts it.
  char action[256];
  int length = 0;
  FM2BEGIN(id, 1, vm::FStr(action), length, st);
  EXPECT_EQ(length, 0);
  char t[64];
  int n = 0;
  ZWCTLGET(vm::FStr(t), n, 3, id, st);
  EXPECT_EQ(std::string(t, static_cast<std::size_t>(std::max(n, 0))), "Bo") << "the display of the same variable";
  ZWCTLGET(vm::FStr(t), n, 5, id, st);
  EXPECT_EQ(n, 0) << "shown unchecked";
  ZWCTLGET(vm::FStr(t), n, 7, id, st);
  EXPECT_EQ(n, 1) << "the first choice";
  win32::input::set_script("click #2\nkey End\ntype x\nclick \"Apply\"\n");
  int picked = 0;
  SMGMNG(1, &id, picked, vm::FStr(action), length, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(picked, id);
  // The typed value is taken first: its command, then the button's text.
  EXPECT_EQ(std::string(action, static_cast<std::size_t>(std::max(length, 0))), "&SET NAME Box; done");
  char v[64];
  for (auto [name, value] : {std::pair{"SURE", ".FALSE."}, {"KIND", "1"}, {"NAME", "Box"}}) {
    ZEPGVR(std::string_view(name), vm::FStr(v), n);
    EXPECT_EQ(std::string(v, static_cast<std::size_t>(std::max(n, 0))), value) << name;
  }
  SMGMNE(id, 1);
  EXPECT_FALSE(SM2QON(id));
}

TEST_F(ScreenMenus, TheFirstEntryOfAChoiceListIsASelectedEntry) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  const std::string file = dir_ / "choice.menu";
  testkit::spit(file,
                "7 Pick\n %s\n %go\n%s INPUT S 8 SCROLL YES CHOICE -PAIRS a 1 b 2 -VAR val\n"
                "%go BUTTON RETURN Go done\n");
  char action[256], v[64];
  int length = 0, n = 0;
  auto value = [&] {
    ZEPGVR(std::string_view("VAL"), vm::FStr(v), n);
    return std::string(v, static_cast<std::size_t>(std::max(n, 0)));
  };
  for (const auto& [entry, expected] : {std::pair{"a", "1"}, {"b", "2"}}) {
    SCOPED_TRACE(entry);
    ZEPSVR("S", std::string(entry));
    int id = 0;
    SMGMNI(id, file, "T", 7, st);
    ASSERT_EQ(st, 0) << text();
    FM2BEGIN(id, 1, vm::FStr(action), length, st);
    EXPECT_EQ(value(), expected) << "the entry the list stands on at the start";
    // Picked again: the value is unchanged, the selected entry is taken.
    ZEPSVR("VAL", "none");
    FL2GET(1, st);
    EXPECT_EQ(st, 99);
    EXPECT_EQ(value(), expected);
    SMGMNE(id, 1);
  }
}

TEST_F(ScreenMenus, AStatusMessageBringsTheDrawingBufferToTheScreen) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  const std::string file = dir_ / "message.menu";
  testkit::spit(file, "7 Message\n %go\n%go BUTTON RETURN Go done\n");
  int id = 0;
  SMGMNI(id, file, "T", 7, st);
  ASSERT_EQ(st, 0) << text();
  char action[256];
  int length = 0;
  FM2BEGIN(id, 1, vm::FStr(action), length, st);
  const win32::POINT line[2] = {{1, 1}, {20, 20}};
  ASSERT_EQ(wsys::LineBufferAdd(2, line), 1);
  ASSERT_GT(wsys::LineBufferLineCount(), 0);
  FL2MSG("Working...");
  EXPECT_EQ(wsys::LineBufferLineCount(), 0) << "the held lines were drawn";
  EXPECT_EQ(fl2sys().message_shown, 1);
  SMGMNE(id, 1);
}

TEST_F(ScreenMenus, AListsChangeCheckAsksItsDateAndLeavesTheEntriesAlone) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  const std::filesystem::path folder = dir_ / "lists";
  std::filesystem::create_directories(folder);
  testkit::spit(folder / "a.txt", "a");
  testkit::spit(folder / "b.txt", "b");
  const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(folder, then);
  const std::string file = dir_ / "files.menu";
  testkit::spit(file, "7 Files\n %pick\n %go\n%pick INPUT PICK 20 SCROLL YES ROWS 3 FILE " +
                          (folder / "?.txt").string() + "\n%go BUTTON RETURN Apply done\n");
  int id = 0;
  SMGMNI(id, file, "T", 7, st);
  ASSERT_EQ(st, 0) << text();
  char action[256];
  int length = 0;
  FM2BEGIN(id, 1, vm::FStr(action), length, st);
  ASSERT_NE(fm(fmw::kLss, 1), 0) << "the list keeps its folder's date";
  EXPECT_EQ(funget.count, 2);
  // Asking whether the folder changed builds no list into the entries.
  funget.count = 42;
  EXPECT_FALSE(FL2QCH(1));
  EXPECT_EQ(funget.count, 42);
  testkit::spit(folder / "c.txt", "c");
  std::filesystem::last_write_time(folder, then + std::chrono::minutes(30));
  EXPECT_TRUE(FL2QCH(1));
  EXPECT_EQ(funget.count, 42);
  // A folder whose date cannot be had any more leaves the list alone.
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(FL2QCH(1));
  // A list built empty: the status line that told of the update is cleared.
  std::filesystem::create_directories(folder);
  std::string first;
  int n = 0;
  FL2SCR(1, 1, first, n, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(fl2sys().message_shown, 0);
  SMGMNE(id, 1);
}

TEST_F(ScreenMenus, PromptsGoThroughFormsWhileMessagesArePoppedUp) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  vm::SETMES(3, 1);
  char reply[1024];
  int n = 0;
  win32::input::set_script("type Anna\nclick \"OK\"\n");
  FUNRSP("Your name", " ", 1, vm::FStr(reply), n, st);
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(std::max(n, 0))), "Anna");
  win32::input::set_script("click \"OK\"\n");
  FUNRSP("Your name", "nobody", 1, vm::FStr(reply), n, st);
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(std::max(n, 0))), "nobody") << "nothing typed";
  // The form's field offers the default with its quotes removed.
  win32::input::set_script("click \"OK\"\n");
  FUNRSP("Your name", "'Ann Lee'", 1, vm::FStr(reply), n, st);
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(std::max(n, 0))), "Ann Lee");
  EXPECT_EQ(win32::input::steps_left(), 0);
  win32::input::set_script("click \"NO\"\n");
  FUNQRY("'Go on'", ".TRUE.", vm::FStr(reply), n, st);
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(std::max(n, 0))), ".FALSE.");
  vm::SETMES(3, 0);
}

// On the display GETSYMBOL shows the symbols themselves: its NONE button
// answers nothing, OTHER asks for a number, which the range checks.
TEST_F(ScreenMenus, SymbolsAreChosenOnTheDisplayFromTheSymbolForm) {
  int st = 0;
  SMGDEV("9999", st);
  ASSERT_EQ(st, 0);
  set_graphics_device_query([] { return 9999; });
  SymbolOptions o;
  FUNASY(std::vector<std::string>{"-MARKER", "-RANGE", "1-3", "-NONE", "-OTHER"}, o, st);
  ASSERT_EQ(st, 0);
  std::string answer = "x";
  win32::input::set_script("click \"none\"\n");
  FUNSYM(o, answer, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(answer, "");
  vm::SETMES(3, 1);  // the typed number through the reply form
  win32::input::set_script("click \"other\"\ntype 7\nclick \"OK\"\ntype 3\nclick \"OK\"\n");
  FUNSYM(o, answer, st);
  vm::SETMES(3, 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(answer, "3");
  EXPECT_EQ(win32::input::steps_left(), 0);
  set_graphics_device_query(nullptr);
}

TEST_F(ScreenMenus, DialogLines) {
  for (auto [given, taken] : {std::pair{3, 5}, {0, 0}, {40, 40}, {5, 5}, {1, 5}}) {
    SM2DAL(given);
    EXPECT_EQ(sm2sys.w[2], taken) << given;
  }
}

// Once the input waits at the end of its script, the lines of the message
// dialog go into `lines` and the dialog is quit.
void catch_message_window(std::vector<std::string>& lines) {
  win32::input::set_script("");
  win32::input::set_exhausted_handler([&lines](const std::string&) {
    HWND w = wsys::MessageDialogWindow();
    const auto n = win32::SendDlgItemMessage(w, 1001, win32::LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char buf[256] = {};
      win32::SendDlgItemMessage(w, 1001, win32::LB_GETTEXT, static_cast<win32::WPARAM>(i),
                                reinterpret_cast<win32::LPARAM>(buf));
      lines.emplace_back(buf);
    }
    win32::SendMessage(w, win32::WM_COMMAND, 1004, 0);  // Quit
  });
}

// The lines of the message dialog when SMGFIL waits at the end of its file.
std::vector<std::string> shown_file(vm::CFStr file, int unit, int& status) {
  std::vector<std::string> lines;
  catch_message_window(lines);
  SMGFIL(file, unit, 0, status);
  return lines;
}

TEST_F(Bridge, FileInTheMessageWindowFromItsStartAndItsReadError) {
  smgsys.display_class = 2;
  const std::string path = dir_ / "shown.txt";
  testkit::spit(path, "first   \nsecond\n");
  int status = 7;
  EXPECT_EQ(shown_file(path, 0, status), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vm::base::open_file_count(), 0) << "the file SMGFIL opened is closed";

  // A unit of the caller's is read again from its start and left open.
  int unit = 0;
  vm::AOPEN(unit, path, status);
  ASSERT_EQ(status, 0);
  std::string skipped;
  vm::base::unit_read_line(unit, skipped);
  EXPECT_EQ(shown_file(path, unit, status), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(vm::base::unit_is_open(unit));
  vm::ACLOSE(unit);

  // A unit that cannot be read (one opened for writing) shows the error line.
  vm::LUNGET(unit);
  ASSERT_EQ(vm::base::unit_open(unit, dir_ / "written.txt", vm::base::UnitMode::Create), 0);
  EXPECT_EQ(shown_file(path, unit, status), (std::vector<std::string>{"********** ERROR READING FILE *********"}));
  EXPECT_EQ(status, -4);
  vm::base::unit_close(unit);
  vm::LUNGIV(unit);

  EXPECT_EQ(shown_file(dir_ / "none.txt", 0, status), std::vector<std::string>{});
  EXPECT_NE(status, 0) << "the open's failure is returned";
}

// &POPUP shows its file in the message window; a file that cannot be opened
// fails the directive.
TEST_F(Bridge, PopupDirectiveShowsItsFile) {
  int reg = 0;
  ZEPREG(reg);
  smgsys.display_class = 2;
  zepcmn.m.w.termset = 1;
  const std::string path = dir_ / "popup.txt";
  testkit::spit(path, "one\ntwo\n");
  auto popup = [](const std::string& line, int& status) {
    text::set_current_line(line);
    ZEPDIR(status);
  };
  std::vector<std::string> lines;
  catch_message_window(lines);
  int status = 7;
  popup("&POPUP " + path + " 1 2", status);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(cap_.contains("Cannot open file")) << text();
  EXPECT_EQ(vm::base::open_file_count(), 0);
  lines.clear();
  popup("&POPUP " + std::string(dir_ / "none.txt"), status);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(cap_.contains("Cannot open file")) << text();
  zepcmn.m.w.termset = 0;
}

}  // namespace
}  // namespace zep
