// Filled polygons and the polygon rubber band.
#include <vector>

#include "driver/band_pen.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/polygon";

// The pen, the brush, the tile colours and the inverting mode of a fill,
// selected on construction and put back on destruction.
class FillAttributes {
 public:
  FillAttributes(HDC dc, HPEN pen, HBRUSH brush, int xor_flag, int tile, COLORREF text, COLORREF back)
      : dc_(dc), tile_(tile), xor_(xor_flag) {
    CheckedSelectPen(dc_, pen, old_pen_);
    CheckedSelectBrush(dc_, brush, old_brush_);
    if (tile_ == 1) {
      CheckedSetTextColor(dc_, text, old_text_);
      CheckedSetBkColor(dc_, back, old_back_);
    }
    if (xor_ == 1) SetRopNot(dc_, old_rop_);
  }
  ~FillAttributes() {
    if (old_pen_) CheckedRestorePen(dc_, old_pen_);
    if (old_brush_) CheckedRestoreBrush(dc_, old_brush_);
    if (tile_ == 1) {
      CheckedRestoreTextColor(dc_, old_text_);
      CheckedRestoreBkColor(dc_, old_back_);
    }
    if (xor_ == 1) CheckedSetRop(dc_, old_rop_);
  }
  FillAttributes(const FillAttributes&) = delete;
  FillAttributes& operator=(const FillAttributes&) = delete;

 private:
  HDC dc_;
  int tile_, xor_;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr;
  COLORREF old_text_ = 0, old_back_ = 0;
  std::int16_t old_rop_ = 0;
};

std::vector<POINT> shifted(const POINT* points, int count, int dx, int dy) {
  std::vector<POINT> out(points, points + count);
  for (POINT& p : out) p.x += dx, p.y += dy;
  return out;
}

// Two points drawn when the first and the third coincide (one vertex so
// far), else all three.
int band_points(const POINT p[3]) { return p[0].x == p[2].x && p[0].y == p[2].y ? 2 : 3; }

}  // namespace

Status PolygonFill(HWND window, const POINT* points, int count, HPEN pen, HBRUSH brush, int xor_flag, int backing,
                   HBITMAP bitmap, int tile, COLORREF tile_text, COLORREF tile_back) {
  if (CanvasBatchOpen()) {
    const Status st = PolygonFillBatch(points, count, tile, tile_text, tile_back);
    if (st == 1) return st;
  }
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 1;
  HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  {
    FillAttributes a(dc, pen, brush, xor_flag, tile, tile_text, tile_back);
    if (!win32::Polygon(dc, points, count)) ReportWin32Error(kUnit, 146, "Polygon", LastError());
  }
  if (backing == 1) {
    DrawIntoBacking(dc, window, bitmap, [&](HDC mem, int dx, int dy) {
      const std::vector<POINT> moved = shifted(points, count, dx, dy);
      FillAttributes a(mem, pen, brush, xor_flag, tile, tile_text, tile_back);
      if (!win32::Polygon(mem, moved.data(), count)) ReportWin32Error(kUnit, 186, "Polygon", LastError());
    });
  }
  RestoreDisplayPalette(dc, palette);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status PolygonFillBatch(const POINT* points, int count, int tile, COLORREF tile_text, COLORREF tile_back) {
  DrawBatchState b;
  if (GetDrawBatch(b) != 1) return 0;
  // The batch's contexts hold the canvas's pen and fill brush already.
  auto fill = [&](HDC dc, const POINT* p, int line) {
    COLORREF old_text = 0, old_back = 0;
    if (tile == 1) {
      CheckedSetTextColor(dc, tile_text, old_text);
      CheckedSetBkColor(dc, tile_back, old_back);
    }
    if (!win32::Polygon(dc, p, count)) ReportWin32Error(kUnit, line, "Polygon", LastError());
    if (tile == 1) {
      CheckedRestoreTextColor(dc, old_text);
      CheckedRestoreBkColor(dc, old_back);
    }
  };
  fill(b.windowDC, points, 241);
  if (b.backingStore == 1 && b.memoryDC) {
    int dx = 0, dy = 0;
    PanningOffset(b.window, dx, dy);
    const std::vector<POINT> moved = shifted(points, count, dx, dy);
    fill(b.memoryDC, moved.data(), 270);
  }
  return 1;
}

Status PolygonFillMasked(HWND window, const POINT* points, int count, HPEN pen, HBRUSH brush, int xor_flag, int backing,
                         HBITMAP bitmap, COLORREF colour) {
  if (!points || count < 1) return 0;
  // The mask is laid from the window's origin out to the largest x and y.
  int width = points[0].x, height = points[0].y;
  for (int i = 1; i < count; ++i) {
    if (points[i].x > width) width = points[i].x;
    if (points[i].y > height) height = points[i].y;
  }
  HBITMAP mask = win32::CreateBitmap(width, height, 1, 1, nullptr);
  if (!mask) return 0;
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) {
    win32::DeleteObject(mask);
    return 0;
  }
  HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  HDC mask_dc = win32::CreateCompatibleDC(dc);
  HGDIOBJ old_mask = win32::SelectObject(mask_dc, mask);
  win32::PatBlt(mask_dc, 0, 0, width, height, win32::BLACKNESS);
  // 1 where the polygon covers a set pixel of the pattern: the pattern's
  // clear pixels take the new context's text colour (black), its set pixels
  // the background colour (white).
  HGDIOBJ old_pen = nullptr;
  SelectNullPen(mask_dc, old_pen);
  HGDIOBJ old_brush = win32::SelectObject(mask_dc, win32::GetStockObject(win32::WHITE_BRUSH));
  win32::Polygon(mask_dc, points, count);
  if (old_brush) win32::SelectObject(mask_dc, old_brush);
  HGDIOBJ before_pattern = nullptr;
  CheckedSelectBrush(mask_dc, brush, before_pattern);
  win32::Polygon(mask_dc, points, count);
  if (before_pattern) CheckedRestoreBrush(mask_dc, before_pattern);
  if (old_pen) CheckedRestorePen(mask_dc, old_pen);

  auto paint = [&](HDC target, int x, int y) {
    HGDIOBJ target_pen = nullptr;
    CheckedSelectPen(target, pen, target_pen);
    std::int16_t old_rop = 0;
    if (xor_flag == 1) SetRopNot(target, old_rop);
    COLORREF old_back = 0, old_text = 0;
    CheckedSetBkColor(target, win32::PALETTERGB(0, 0, 0), old_back);
    CheckedSetTextColor(target, win32::PALETTERGB(255, 255, 255), old_text);
    win32::BitBlt(target, x, y, width, height, mask_dc, 0, 0, win32::SRCAND);
    CheckedRestoreBkColor(target, colour);
    CheckedRestoreTextColor(target, win32::PALETTERGB(0, 0, 0));
    win32::BitBlt(target, x, y, width, height, mask_dc, 0, 0, win32::SRCPAINT);
    CheckedRestoreBkColor(target, old_back);
    CheckedRestoreTextColor(target, old_text);
    if (target_pen) CheckedRestorePen(target, target_pen);
    if (xor_flag == 1) CheckedSetRop(target, old_rop);
  };
  paint(dc, 0, 0);
  if (backing == 1) DrawIntoBacking(dc, window, bitmap, paint);
  if (old_mask) win32::SelectObject(mask_dc, old_mask);
  win32::DeleteObject(mask);
  win32::DeleteDC(mask_dc);
  RestoreDisplayPalette(dc, palette);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status PolygonBandMove(HWND window, std::int16_t x, std::int16_t y, POINT first, POINT current, POINT last[3]) {
  const POINT old_points[3] = {last[0], last[1], last[2]};
  last[0] = first;
  last[1] = POINT{x, y};
  last[2] = current;
  return PolygonBandDraw(window, old_points, last);
}

Status PolygonBandDraw(HWND window, const POINT old_points[3], const POINT new_points[3]) {
  BandPen band(window, false);
  if (!band.dc()) return 1;
  BandPolyline(band.dc(), old_points, band_points(old_points), kUnit, 480);
  BandPolyline(band.dc(), new_points, band_points(new_points), kUnit, 490);
  return 1;
}

Status PolygonBandErase(HWND window, POINT last[3]) {
  {
    BandPen band(window, false);
    if (band.dc()) BandPolyline(band.dc(), last, band_points(last), kUnit, 81);
  }
  last[0] = last[1] = last[2] = POINT{};
  return 1;
}

}  // namespace wsys
