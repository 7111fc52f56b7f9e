// Canvas input: the window procedure of every drawing area, which keeps the
// backing bitmap in step with the window, moves the rubber bands with the
// mouse and turns buttons and digit keys into picks; and the track, drag,
// pan and brush modes that change what the mouse does.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

struct BrushBuffer {
  std::int16_t maximum = 0;
  int* count = nullptr;
  double* xs = nullptr;
  double* ys = nullptr;
};

struct InputState {
  int dragMode = 0;
  double dragX = 0, dragY = 0;
  int panMode = 0;
  POINT panAnchor{}, panPoint{};
  int brushMode = 0;
  BrushBuffer brush;
  int hasBrush = 0;
  POINT lastBrush{-25, -25};
  COLORREF brushColour = 0;
  std::int16_t brushWidth = 0;
  POINT lastMouse{};
  std::int16_t lastKey = 0;
  int sizeGuard = 0;
};
InputState& input_state();

// Setting a mode clears what it keeps (drag start, pan anchor, brush).
void SetDragMode(int flag);
void SetPanMode(int flag);
void SetBrushMode(int flag);
void SetBrushBuffer(std::int16_t maximum, int* count, double* xs, double* ys);

// Button number of a button message with its modifier keys: left 1,
// middle 2, right 3; Shift adds 3, Control 6 (Control counts when both).
std::int16_t PickButton(UINT message, WPARAM wparam);

LRESULT CanvasOnMouseMove(HWND window, WPARAM wparam, std::int16_t x, std::int16_t y);
LRESULT CanvasOnButtonDown(HWND window, UINT message, WPARAM wparam, std::int16_t x, std::int16_t y);
LRESULT CanvasOnButtonUp(HWND window, std::int16_t x, std::int16_t y);
LRESULT CanvasOnChar(HWND window, WPARAM character);
void CanvasOnSetFocus(HWND window);
void CanvasOnKillFocus(HWND window);
int CanvasOnSetCursor(HWND window);
void CanvasReportPick(HWND window, std::int16_t button, std::int16_t x, std::int16_t y);
void CanvasResendMouse(HWND window);
std::int16_t TakeLastKey();

Status DragBegin(HWND window, std::int16_t x, std::int16_t y);
Status DragMove(HWND window, std::int16_t x, std::int16_t y);
Status DragEnd(HWND window, std::int16_t x, std::int16_t y);
Status PanMove(HWND window, std::int16_t x, std::int16_t y);
Status PanShow(HWND window, int dx, int dy);
Status PanEnd(HWND window, int cancel);
Status BrushAddPoint(HWND window, std::int16_t x, std::int16_t y);
// The pen of a brush stroke: geometric, solid in the brush colour, as wide
// in pixels as the brush width (map units) along x through the current
// canvas's map and kernel transformations, at least 1. The caller deletes
// it.
HPEN BrushMakePen();
void BrushEnd(std::int16_t button);

void InputResetForTest();

}  // namespace wsys
