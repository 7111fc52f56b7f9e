// Bitmap-scroll controls: a dialog control that shows the backing bitmap of
// a hidden scroll canvas, scrolls it vertically and hands picks in it to the
// symbol window drawn there.
#pragma once
#include <cstdint>
#include <vector>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kBmScrollMarker = 103;

struct BmScrollRecord {
  std::int16_t controlId = 0;
  HWND owner = nullptr;
  HWND control = nullptr;
  HWND canvas = nullptr;
  win32::HBITMAP bitmap = nullptr;
  std::int16_t x = 0, y = 0;
  RECT rect{};
  std::int32_t scrolling = 0;
  std::int16_t canvasId = 0;
  std::int16_t maximum = 0;
  std::int16_t bitmapWidth = 0, bitmapHeight = 0;
  std::int16_t marker = kBmScrollMarker;
};

HWND BmScrollCreate(HWND owner, std::int16_t id, const RECT& rect, int scrolling);
Status BmScrollCanvasId(HWND owner, std::int16_t id, std::int16_t& canvas_id);
Status BmScrollCheck(HWND owner, std::int16_t id);
Status BmScrollFitCanvas(HWND control);
Status BmScrollSymbolText(HWND owner, std::int16_t id, char* text, int length);
Status BmScrollSetBitmap(std::int16_t canvas_id, win32::HBITMAP bitmap);
Status BmScrollDestroy(HWND owner, std::int16_t id);
Status BmScrollDestroyAll(HWND owner);
Status BmScrollExtent(HWND owner, RECT& rect);
Status BmScrollRegisterClass();
Status ScrollCanvasRegisterClass();
LRESULT BmScrollWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
Status BmScrollAddRecord(HWND owner, std::int16_t id);
Status BmScrollFind(HWND owner, std::int16_t id, BmScrollRecord*& record);
Status BmScrollFindByWindow(HWND control, BmScrollRecord*& record);
Status BmScrollFindByCanvas(std::int16_t canvas_id, BmScrollRecord*& record);
Status BmScrollUnlink(HWND owner, std::int16_t id);
Status BmScrollOnKey(HWND window, WPARAM key);
Status BmScrollOnVScroll(HWND window, int code, int thumb);
Status BmScrollOnButton(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
Status BmScrollPaint(HWND window);
Status BmScrollUpdateRange(BmScrollRecord& record);
// The hidden scroll canvas of a control: its window and canvas id.
Status ScrollCanvasCreate(HWND owner, std::int16_t id, const RECT& rect, int scrolling, HWND& window,
                          std::int16_t& canvas_id);

// The canvas ids the scroll canvases hold.
std::vector<int> BmScrollCanvasIds();

// The dialog id of a dialog window; the dialog layer installs its own
// look-up (none installed: 0).
using DialogIdLookup = std::int32_t (*)(HWND dialog);
void SetDialogIdLookup(DialogIdLookup lookup);

}  // namespace wsys
