// The drawing context of every rubber-band shape: a solid one-pixel pen in
// the cross-hair colour and the exclusive-or raster mode in the window's
// context, taken on construction and put back on destruction. Hollow bands
// (boxes, circles) also select the null brush.
#pragma once
#include <cstdint>

#include "driver/canvas.hpp"
#include "driver/line.hpp"

namespace wsys {

class BandPen {
 public:
  BandPen(HWND window, bool hollow) : window_(window) {
    pen_ = win32::CreatePen(win32::PS_SOLID, 1, canvas_options().crosshairColour);
    CheckedGetDC(window_, dc_);
    if (!dc_) return;
    CheckedSelectPen(dc_, pen_, old_pen_);
    SetRubberRop(dc_, old_rop_);
    if (hollow) SelectNullBrush(dc_, old_brush_);
  }
  ~BandPen() {
    if (dc_) {
      CheckedSetRop(dc_, old_rop_);
      if (old_brush_) CheckedRestoreBrush(dc_, old_brush_);
      if (old_pen_) CheckedRestorePen(dc_, old_pen_);
      CheckedReleaseDC(window_, dc_);
    }
    if (pen_) win32::DeleteObject(pen_);
  }
  BandPen(const BandPen&) = delete;
  BandPen& operator=(const BandPen&) = delete;

  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  win32::HPEN pen_ = nullptr;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr;
  std::int16_t old_rop_ = 0;
};

inline int LastError() { return static_cast<int>(win32::GetLastError()); }

// The polyline of a band with its failure report.
inline void BandPolyline(HDC dc, const POINT* points, int count, const char* unit, int line) {
  if (!win32::Polyline(dc, points, count)) ReportWin32Error(unit, line, "Polyline", LastError());
}

}  // namespace wsys
