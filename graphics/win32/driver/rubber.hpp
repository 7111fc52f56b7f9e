// Rubber bands: shapes that follow the cursor from an anchor while the
// graphics code asks for positions, drawn and erased with an exclusive or in
// the cross-hair colour, in the window only. Every canvas has one state per
// band kind; bands are armed, cancelled and suspended on every canvas at
// once. Anchors and moving ends come in input coordinates (the canvas's
// coordMode) and are kept both so and in pixels.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

// Band kinds, one bit each.
enum BandKind : std::int16_t {
  kBandCircle = 1,
  kBandCrosshair = 2,
  kBandBox = 4,
  kBandLine = 8,
  kBandPolygon = 16,
  kBandRatioBox = 32,
  kBandFixedCircle = 64,
  kBandAll = 128,  // stands for 383 in cancel and suspend
  kBandParallel = 256,
};

// Read-out kinds handed to the read-out callback.
enum ReadoutKind : int { kReadoutLine = 0, kReadoutBox = 1, kReadoutCircle = 2, kReadoutPolygon = 3, kReadoutNone = 4 };

// size: the aspect ratio of the box (32) or the radius of the fixed circle
// in input units (64).
Status RubberBandArm(std::int16_t flags, double size);
Status RubberBandCancel(std::int16_t flags);
Status RubberBandSuspend(std::int16_t flags);
// The active kinds of a canvas; size the box's ratio or the fixed circle's
// radius in input units, so that arming with what the query gave keeps both.
Status RubberBandQuery(std::int16_t id, std::int16_t& flags, double& size);
Status RubberBandSetAnchor(HWND window, double x, double y);
Status RubberBandUpdate(HWND window, double x, double y);
Status RubberBandErase(HWND window);
Status RubberBandReproject();
Status CanvasPositionCursor(std::int16_t id, double x, double y, int set_anchor);
Status CanvasTrackPixel(HWND window, std::int16_t px, std::int16_t py);
Status CanvasSetAnchorAtPixel(HWND window, std::int16_t px, std::int16_t py);
Status LineBandMove(HWND window, std::int16_t x, std::int16_t y, POINT anchor, POINT segment[2]);
Status LineBandDraw(HWND window, const POINT old_segment[2], const POINT new_segment[2]);
Status LineBandErase(HWND window, POINT segment[2]);

// Input coordinates of the latest update and of the latest anchor.
void RubberBandLastUpdate(double& x, double& y);
void RubberBandLastAnchor(double& x, double& y);

// 1 while track mode is on: every band update calls the cursor hook.
int& TrackModeFlag();

// Back to the state at program start (for tests).
void RubberResetForTest();

}  // namespace wsys
