// The shared window resources as the window system asks for them by id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmvokres/vokres.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"

namespace {

using namespace win32;

class VokresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::reset_for_test();
    vm::VM_DLL_LINK("vmvokres");
    module_ = GetModuleHandleA("vmvokres");
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { kernel::reset_for_test(); }
  HMODULE module_ = nullptr;
};

std::string item_text(HMENU m, int i) {
  char t[128] = {};
  GetMenuStringA(m, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
  return t;
}

std::vector<int>* g_commands = nullptr;
LRESULT record_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && g_commands) g_commands->push_back(LOWORD(w));
  return DefWindowProcA(h, m, w, l);
}

TEST_F(VokresTest, AcceleratorsGiveThePanZoomCommands) {
  WNDCLASSA wc;
  wc.lpfnWndProc = record_proc;
  wc.lpszClassName = "Canvas";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "Canvas", "c", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  HACCEL keys = LoadAcceleratorsA(module_, MAKEINTRESOURCE(0x67));
  ASSERT_NE(keys, nullptr);
  std::vector<int> commands;
  g_commands = &commands;
  const std::string letters = "WAVXIOEGFTRD";
  // The Ctrl state comes from the scripted key; a bare key is not translated.
  std::string script;
  for (char c : letters) script += std::string("key Ctrl+") + c + "\n";
  script += "key W\n";
  win32::input::set_script(script);
  MSG m;
  int keys_down = 0;
  while (keys_down < static_cast<int>(letters.size()) + 1 && GetMessageA(&m, nullptr, 0, 0) == TRUE) {
    if (m.message == WM_KEYDOWN) ++keys_down;
    if (TranslateAcceleratorA(h, keys, &m)) continue;
    DispatchMessageA(&m);
  }
  g_commands = nullptr;
  std::vector<int> want;
  for (int id = 1001; id <= 1012; ++id) want.push_back(id);
  EXPECT_EQ(commands, want);
}

TEST_F(VokresTest, Menus) {
  HMENU panzoom = LoadMenuA(module_, MAKEINTRESOURCE(0x66));
  ASSERT_NE(panzoom, nullptr);
  ASSERT_EQ(GetMenuItemCount(panzoom), 1);
  EXPECT_EQ(item_text(panzoom, 0), "&Pan/Zoom");
  HMENU items = GetSubMenu(panzoom, 0);
  ASSERT_EQ(GetMenuItemCount(items), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(GetMenuItemID(items, i), static_cast<UINT>(1001 + i));
  EXPECT_EQ(item_text(items, 0), "&Create\tCtrl+w");
  EXPECT_EQ(item_text(items, 11), "&Quit\tCtrl+d");
  HMENU frame = LoadMenuA(module_, MAKEINTRESOURCE(0x73));
  ASSERT_NE(frame, nullptr);
  ASSERT_GE(GetMenuItemCount(frame), 4);
  EXPECT_EQ(item_text(frame, 3), "&Window");
  for (UINT id : {1001u, 1002u, 4001u, 4002u, 40013u})
    EXPECT_NE(GetMenuState(frame, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
}

TEST_F(VokresTest, TemplatesIconsAndCursors) {
  for (int id : {1000, 1100, 118}) EXPECT_NE(FindDialogResource(module_, id), nullptr) << id;
  const DialogTemplate* about = FindDialogResource(module_, 118);
  bool ok_button = false;
  for (int i = 0; i < about->count; ++i) ok_button = ok_button || about->items[i].id == IDOK;
  EXPECT_TRUE(ok_button);
  for (int id : {0x65, 0x66, 0x67}) EXPECT_NE(LoadIconA(module_, MAKEINTRESOURCE(id)), nullptr) << id;
  for (int id : {106, 107, 108, 109, 110, 111, 112, 113, 114, 200})
    EXPECT_NE(LoadCursorA(module_, MAKEINTRESOURCE(id)), nullptr) << id;
  EXPECT_EQ(LoadCursorA(module_, MAKEINTRESOURCE(115)), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);
  EXPECT_EQ(DialogBoxParamA(module_, MAKEINTRESOURCE(999), nullptr, nullptr, 0), -1);
}

}  // namespace
