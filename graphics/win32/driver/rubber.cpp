#include "driver/rubber.hpp"

#include <type_traits>

#include "driver/band_pen.hpp"
#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {

// The line band is drawn by the line unit.
constexpr const char* kLineUnit = "graphics/win32/driver/line";
constexpr std::int16_t kAllKinds = 383;

double g_update_x = 0, g_update_y = 0;
double g_anchor_x = 0, g_anchor_y = 0;
int g_track = 0;

bool any_active(const CanvasRecord& r) {
  return r.circleBand.active || r.crosshairBand.active || r.boxBand.active || r.lineBand.active ||
         r.polygonBand.active || r.fixedCircleBand.active || r.parallelBand.active;
}

// The bands that have an anchor.
bool any_anchored(const CanvasRecord& r) {
  return r.circleBand.active || r.lineBand.active || r.boxBand.active || r.parallelBand.active || r.polygonBand.active;
}

std::int16_t expand(std::int16_t flags) { return (flags & kBandAll) ? kAllKinds : flags; }

// Erases every band of every canvas, then hands each flagged active band
// of every canvas to `off`, in the order circle, fixed circle, cross-hair,
// box, parallel lines, line, polygon and the box again for its fixed ratio.
template <class Off>
Status erase_and_switch_off(std::int16_t flags, Off off) {
  flags = expand(flags);
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    RubberBandErase(r->window);
    if ((flags & kBandCircle) && r->circleBand.active) off(r->circleBand);
    if ((flags & kBandFixedCircle) && r->fixedCircleBand.active) off(r->fixedCircleBand);
    if ((flags & kBandCrosshair) && r->crosshairBand.active) off(r->crosshairBand);
    if ((flags & kBandBox) && r->boxBand.active) off(r->boxBand);
    if ((flags & kBandParallel) && r->parallelBand.active) off(r->parallelBand);
    if ((flags & kBandLine) && r->lineBand.active) off(r->lineBand);
    if ((flags & kBandPolygon) && r->polygonBand.active) off(r->polygonBand);
    if ((flags & kBandRatioBox) && r->boxBand.active) off(r->boxBand);
  }
  return 1;
}

}  // namespace

int& TrackModeFlag() { return g_track; }

void RubberBandLastUpdate(double& x, double& y) {
  x = g_update_x;
  y = g_update_y;
}
void RubberBandLastAnchor(double& x, double& y) {
  x = g_anchor_x;
  y = g_anchor_y;
}

Status RubberBandArm(std::int16_t flags, double size) {
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    if (flags & kBandCircle) r->circleBand.active = 1;
    if ((flags & kBandCrosshair) && !r->boxBand.active) r->crosshairBand.active = 1;
    if ((flags & kBandBox) && !r->crosshairBand.active) r->boxBand.active = 1;
    if (flags & kBandLine) r->lineBand.active = 1;
    if (flags & kBandPolygon) r->polygonBand.active = 1;
    if ((flags & kBandRatioBox) && !r->crosshairBand.active) {
      r->boxBand.active = 1;
      r->boxBand.fixed_ratio = 1;
      r->boxBand.ratio = size;
    }
    if ((flags & kBandParallel) && !r->crosshairBand.active) r->parallelBand.active = 1;
    if (flags & kBandFixedCircle) {
      r->fixedCircleBand.active = 1;
      r->fixedCircleBand.radius_input = size;
      std::int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
      CanvasToPixel(*r, r->coordMode, size, 0, x1, y1);
      CanvasToPixel(*r, r->coordMode, 0, 0, x0, y0);
      const int d = x1 - x0;
      r->fixedCircleBand.radius = static_cast<std::int16_t>(d < 0 ? -d : d);
    }
  }
  return 1;
}

Status RubberBandCancel(std::int16_t flags) {
  return erase_and_switch_off(flags, [](auto& band) { band = std::remove_reference_t<decltype(band)>{}; });
}

Status RubberBandSuspend(std::int16_t flags) {
  return erase_and_switch_off(flags, [](auto& band) { band.active = 0; });
}

Status RubberBandQuery(std::int16_t id, std::int16_t& flags, double& size) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st != 1) return st;
  int f = 0;
  size = 0;
  if (r->circleBand.active) f |= kBandCircle;
  if (r->crosshairBand.active) f |= kBandCrosshair;
  if (r->boxBand.active) {
    f |= kBandBox;
    if (r->boxBand.fixed_ratio == 1) {
      f |= kBandRatioBox;
      size = r->boxBand.ratio;
    }
  }
  if (r->lineBand.active) f |= kBandLine;
  if (r->parallelBand.active) f |= kBandParallel;
  if (r->polygonBand.active) f |= kBandPolygon;
  if (r->fixedCircleBand.active) {
    f |= kBandFixedCircle;
    size = r->fixedCircleBand.radius_input;
  }
  flags = static_cast<std::int16_t>(f);
  return 1;
}

Status RubberBandSetAnchor(HWND window, double x, double y) {
  CanvasRecord* own = nullptr;
  const Status found = CanvasFindByWindow(window, own);
  if (found != 1) return found;
  const int mode = own->coordMode;
  const AnchorCallback callback = own->anchorCallback;
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    if (!any_anchored(*r)) continue;
    std::int16_t px = 0, py = 0;
    const Status st = CanvasToPixel(*r, mode, x, y, px, py);
    if (st != 1) return st;
    const POINT p{px, py};
    if (r->circleBand.active) {
      r->circleBand.centre_x = x, r->circleBand.centre_y = y;
      r->circleBand.centre = p;
    }
    if (r->boxBand.active) {
      r->boxBand.anchor_x = x, r->boxBand.anchor_y = y;
      r->boxBand.anchor = p;
    }
    if (r->parallelBand.active) {
      ParallelBand& b = r->parallelBand;
      if (b.first_set == 0) {
        b.x1 = x, b.y1 = y;
        b.first = p;
        b.first_set = 1;
      }
      b.x2 = x, b.y2 = y;
      b.second = p;
    }
    if (r->lineBand.active) {
      r->lineBand.anchor_x = x, r->lineBand.anchor_y = y;
      r->lineBand.anchor = p;
    }
    if (r->polygonBand.active) {
      PolygonBand& b = r->polygonBand;
      if (b.started == 0) {
        b.first_x = x, b.first_y = y;
        b.first = p;
        b.started = 1;
      }
      b.current_x = x, b.current_y = y;
      b.current = p;
    }
  }
  g_anchor_x = x;
  g_anchor_y = y;
  if (callback) callback(static_cast<float>(x), static_cast<float>(y));
  return 1;
}

Status RubberBandUpdate(HWND window, double x, double y) {
  g_update_x = x;
  g_update_y = y;
  CanvasRecord* own = nullptr;
  const Status found = CanvasFindByWindow(window, own);
  if (found != 1) return found;
  const int mode = own->coordMode;
  const ReadoutCallback readout = own->readoutCallback;
  int kind = kReadoutNone;
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    if (!any_active(*r)) continue;
    std::int16_t px = 0, py = 0;
    const Status st = CanvasToPixel(*r, mode, x, y, px, py);
    if (st != 1) return st;
    HWND w = r->window;
    if (r->crosshairBand.active) CrosshairBandMove(w, px, py, r->crosshairBand.vertical, r->crosshairBand.horizontal);
    if (r->circleBand.active) {
      CircleBandMove(w, px, py, r->circleBand.centre, r->circleBand.last);
      kind = kReadoutCircle;
    }
    if (r->fixedCircleBand.active) FixedCircleBandMove(w, px, py, r->fixedCircleBand.radius, r->fixedCircleBand.last);
    if (r->boxBand.active) {
      if (r->boxBand.fixed_ratio == 1)
        RatioBoxBandMove(w, px, py, r->boxBand.ratio, r->boxBand.anchor, r->boxBand.last);
      else BoxBandMove(w, px, py, r->boxBand.anchor, r->boxBand.last);
      kind = kReadoutBox;
    }
    if (r->lineBand.active) {
      LineBandMove(w, px, py, r->lineBand.anchor, r->lineBand.last);
      kind = kReadoutLine;
    }
    if (r->polygonBand.active) {
      PolygonBandMove(w, px, py, r->polygonBand.first, r->polygonBand.current, r->polygonBand.last);
      kind = kReadoutPolygon;
    }
    if (r->parallelBand.active) {
      ParallelBandMove(w, px, py, r->parallelBand.first, r->parallelBand.second, r->parallelBand.last);
      kind = kReadoutPolygon;
    }
    CanvasScrollNotify(*r);
  }
  if (g_track) {
    double tx = x, ty = y;
    cb_edtcur(tx, ty);
  }
  if (readout) readout(window, static_cast<float>(x), static_cast<float>(y), kind);
  return 1;
}

Status RubberBandErase(HWND window) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  if (r->crosshairBand.active) CrosshairBandErase(window, r->crosshairBand.vertical, r->crosshairBand.horizontal);
  if (r->circleBand.active) CircleBandErase(window, r->circleBand.last);
  if (r->fixedCircleBand.active) CircleBandErase(window, r->fixedCircleBand.last);
  if (r->boxBand.active) BoxBandErase(window, r->boxBand.last);
  if (r->lineBand.active) LineBandErase(window, r->lineBand.last);
  if (r->polygonBand.active) PolygonBandErase(window, r->polygonBand.last);
  if (r->parallelBand.active) ParallelBandErase(window, r->parallelBand.last);
  CanvasScrollNotify(*r);
  return 1;
}

Status RubberBandReproject() {
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    if (!any_anchored(*r)) continue;
    auto convert = [r](double x, double y, POINT& p) {
      std::int16_t px = 0, py = 0;
      const Status st = CanvasToPixel(*r, r->coordMode, x, y, px, py);
      if (st == 1) p = POINT{px, py};
      return st;
    };
    Status st = 1;
    if (st == 1 && r->circleBand.active)
      st = convert(r->circleBand.centre_x, r->circleBand.centre_y, r->circleBand.centre);
    if (st == 1 && r->boxBand.active) st = convert(r->boxBand.anchor_x, r->boxBand.anchor_y, r->boxBand.anchor);
    if (st == 1 && r->parallelBand.active) {
      st = convert(r->parallelBand.x1, r->parallelBand.y1, r->parallelBand.first);
      if (st == 1) st = convert(r->parallelBand.x2, r->parallelBand.y2, r->parallelBand.second);
    }
    if (st == 1 && r->lineBand.active) st = convert(r->lineBand.anchor_x, r->lineBand.anchor_y, r->lineBand.anchor);
    if (st == 1 && r->polygonBand.active) {
      st = convert(r->polygonBand.first_x, r->polygonBand.first_y, r->polygonBand.first);
      if (st == 1) st = convert(r->polygonBand.current_x, r->polygonBand.current_y, r->polygonBand.current);
    }
    if (st != 1) return st;
  }
  return 1;
}

Status CanvasPositionCursor(std::int16_t id, double x, double y, int set_anchor) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) return 0;
  HWND window = r->window;
  if (set_anchor == 1) {
    const Status st = RubberBandSetAnchor(window, x, y);
    if (st != 1) return st;
  }
  return RubberBandUpdate(window, x, y);
}

Status CanvasTrackPixel(HWND window, std::int16_t px, std::int16_t py) {
  double x = 0, y = 0;
  const Status st = CanvasPixelsToInput(window, px, py, x, y);
  if (st != 1) return st;
  return RubberBandUpdate(window, x, y);
}

Status CanvasSetAnchorAtPixel(HWND window, std::int16_t px, std::int16_t py) {
  double x = 0, y = 0;
  const Status st = CanvasPixelsToInput(window, px, py, x, y);
  if (st != 1) return st;
  return RubberBandSetAnchor(window, x, y);
}

Status LineBandMove(HWND window, std::int16_t x, std::int16_t y, POINT anchor, POINT segment[2]) {
  const POINT old_segment[2] = {segment[0], segment[1]};
  segment[0] = anchor;
  segment[1] = POINT{x, y};
  return LineBandDraw(window, old_segment, segment);
}

Status LineBandDraw(HWND window, const POINT old_segment[2], const POINT new_segment[2]) {
  BandPen band(window, false);
  if (!band.dc()) return 1;
  BandPolyline(band.dc(), old_segment, 2, kLineUnit, 756);
  BandPolyline(band.dc(), new_segment, 2, kLineUnit, 759);
  return 1;
}

Status LineBandErase(HWND window, POINT segment[2]) {
  {
    BandPen band(window, false);
    if (band.dc()) BandPolyline(band.dc(), segment, 2, kLineUnit, 65);
  }
  segment[0] = segment[1] = POINT{};
  return 1;
}

void RubberResetForTest() {
  g_update_x = g_update_y = g_anchor_x = g_anchor_y = 0;
  g_track = 0;
}

}  // namespace wsys
