// Canvas windows: a frame of class "CanvasDialogClass" (top-level, or an MDI
// child under the frame window of the multiple-document mode) around a
// drawing area of class "CanvasClass" above an optional drawing status line,
// with the "&Pan/Zoom" menu, the registry of open canvas windows (keyed list
// 13), the cursor shown over drawing areas and the measure read-out.
#pragma once
#include <cstdint>
#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kCanvasWindowMarker = 101;
constexpr int kMeasureVertices = 600;

struct CanvasWindowRecord {
  HWND frame = nullptr;
  HWND area = nullptr;
  std::int32_t classCode = 0;
  std::int16_t id = 0;
  std::int16_t marker = kCanvasWindowMarker;
};

// The options read whenever they are needed: VOKWINDOWSTATS (a drawing
// status line and read-out under each drawing area) and VOKPANZOOM (the
// Pan/Zoom menu); each is on unless its value begins with "off".
int WindowStatsOn();
int PanZoomOn();

struct MeasureState {
  float anchorX = 0, anchorY = 0, dx = 0, dy = 0, distance = 0, radius = 0, area = 0;
  int polygon = 0;
  std::int16_t count = 0, skip = 0;
  float x[kMeasureVertices]{}, y[kMeasureVertices]{};
  char text[256]{};
};
MeasureState& measure_state();

Status OpenCanvas(const char* title, const RECT& rect, std::int32_t classCode, std::int32_t coordMode, int panZoom,
                  std::int16_t& id);
Status CreateCanvasWindow(HWND parent, const RECT& rect, HWND& frame, HWND& area);
Status RegisterCanvasDialogClass();
Status RegisterCanvasClass();
LRESULT CanvasWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
Status BuildPanZoomMenu(HWND frame);
Status HandleCanvasCommand(HWND frame, WPARAM command);

// What a Pan/Zoom command parks while it waits for points.
struct InteractionSave {
  std::int16_t cursor = 0;
  std::int16_t bands = 0;
  double size = 0;
  int drag = 0, pan = 0, brush = 0;
  double anchorX = 0, anchorY = 0;
};
InteractionSave BeginMenuInteraction(const CanvasWindowRecord& record);
void EndMenuInteraction(const CanvasWindowRecord& record, const InteractionSave& saved);
// Waits for one pick: the window number of its canvas, its code, and the
// anchor its click has set, in input coordinates.
void WaitForCanvasPick(int& canvas, int& code, double& x, double& y);
Status LayoutCanvasWindow(HWND frame);
Status ActivateCanvasWindow(HWND frame);
Status DeactivateCanvasWindow(HWND frame);

Status RegisterCanvasWindow(HWND frame, HWND area, std::int32_t classCode, std::int16_t& id);
Status FindCanvasWindowByFrame(HWND frame, CanvasWindowRecord*& record);
Status FindCanvasWindowById(std::int16_t id, CanvasWindowRecord*& record);
Status FreeCanvasWindowRecord(CanvasWindowRecord* record);

Status CloseCanvasWindow(HWND frame);
Status CloseAllCanvasWindows();

Status SetPanZoomMenuState(HWND frame, int enable);
Status SetPanZoomMenuByClass(std::int32_t classCode, int enable);
Status EnablePanZoomPopupByClass(std::int32_t classCode, int enable);

Status RaiseCanvasWindow(std::int16_t id);
Status ProtectMainCanvasWindow(std::int16_t id);
Status ShowCanvasWindow(std::int16_t id, int show);
Status SetCanvasWindowHeight(std::int16_t id, std::int16_t height);
Status GetCanvasFrameWindow(std::int16_t id, HWND& frame);

Status ResetCanvasIds();
// The next free id 0..98 after the last one handed out; -1 when every id is
// held by an open canvas window.
std::int16_t NextCanvasId();
Status SetNextCanvasOnTop(int flag);
HWND GetActiveCanvasWindow();
Status SetCanvasCursorId(std::int16_t id);
std::int16_t GetCanvasCursorId();
// The cursor resource of a cursor id; 0 for an id without one.
int CanvasCursorResource(std::int16_t id);

// The main canvas, which the user cannot close; -1 while there is none.
std::int16_t GetMainCanvas();
void SetMainCanvas(std::int16_t id);

void ShowMeasure(HWND area, float x, float y, int type);
void MeasureAnchorCallback(float x, float y);
int CanvasCursorCallback(HWND area);
void GetMeasureAnchor(float& x, float& y);
void SetPolygonMeasure(int flag);
void RecordMeasureVertex(float x, float y);
// 0 with no vertex (the area is left as it was); else 1 and the area.
int MeasurePolygonArea(float x, float y);

// Forgets every record and module value without touching windows (tests).
void CanvasWindowResetForTest();

}  // namespace wsys
