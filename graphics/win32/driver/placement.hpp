// Where a new canvas window goes: a placement record (absolute, cascaded,
// or relative to the screen, the main canvas, another canvas or a dialog)
// and a size record give its screen rectangle, kept on the screen.
// All arithmetic is on 16-bit integers; halves truncate towards zero.
#pragma once
#include <cstdint>
#include "xlib/error.hpp"

namespace wsys {

// kind, x, y, reference, anchor, offset x, offset y
struct WindowPlacement {
  std::int32_t kind = -99999, x = 0, y = 0, reference = -1, anchor = 0, offsetX = 0, offsetY = 0;
};
// kind (1: the height is the whole window, else the menu bar is added),
// width, height
struct WindowSize {
  std::int32_t kind = 0, width = 0, height = 0;
};

Status PlaceWindowRect(const WindowPlacement& placement, WindowSize& size, RECT& rect);
Status ClampWindowSize(WindowSize& size, std::int16_t& width, std::int16_t& height);
Status PlaceWindowOrigin(const WindowPlacement& placement, std::int16_t width, std::int16_t height, std::int16_t& x,
                         std::int16_t& y);
Status DefaultWindowRect(int kind, WindowSize& size);
Status NextCascadeOffset(std::int16_t& offset);
Status ReferencePoint(std::int32_t reference, std::int32_t anchor, std::int16_t offset_x, std::int16_t offset_y,
                      std::int16_t& px, std::int16_t& py, std::int16_t& width, std::int16_t& height);
Status AnchorWindow(std::int16_t width, std::int16_t height, std::int32_t kind, std::int16_t px, std::int16_t py,
                    std::int16_t ref_width, std::int16_t ref_height, std::int16_t x, std::int16_t y,
                    std::int16_t& out_x, std::int16_t& out_y);

// The window of a dialog id; the dialog layer installs its own look-up
// (none is installed: no dialog window is found).
using DialogWindowLookup = HWND (*)(std::int32_t dialog_id);
void SetDialogWindowLookup(DialogWindowLookup lookup);

void PlacementResetForTest();
}  // namespace wsys
