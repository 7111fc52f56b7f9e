// The frame window of the multiple-document mode: a top-level window with a
// menu bar around an MDI client, under which canvases and dialogs are
// created. The frame can show a dialog's menu and hands that menu's
// commands to the widget message loop for the dialog.
#pragma once
#include <cstdint>
#include "xlib/error.hpp"

namespace wsys {

struct MdiFrameState {
  HWND frame = nullptr;
  HWND client = nullptr;
  std::int32_t menuOwner = 0;
  HMENU defaultMenu = nullptr;
};

Status CreateMdiFrame();
Status DestroyMdiFrame();
Status SetFrameMenu(std::int32_t owner, HMENU menu);
Status RestoreFrameMenu();
HWND GetMdiFrame();
void SetMdiFrame(HWND window);
HWND GetMdiClient();
void SetMdiClient(HWND window);
std::int32_t GetFrameMenuOwner();
void SetFrameMenuOwner(std::int32_t owner);
Status RegisterMdiFrameClass();
LRESULT MdiFrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
Status ForwardFrameCommand(WPARAM command);
win32::INT_PTR MdiAboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Forgets the frame without touching windows (for tests).
void MdiFrameResetForTest();
}  // namespace wsys
