// Drawing in map coordinates with the current symbols: the polygon, marker
// and line entries with their draping hooks, the marker back end, the line
// back end with its fast path and line batching.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapcomp/shade_drawing.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace mc {

// The line context's drawing state.
struct LineDrawing {
  int batching = 0;
  int attributes_cached = 0;
  int cached_symbol = 0;
  int project = 1;
  int multi_canvas = 1;
  int grouping = 1;
  int cached_units = 0;
  int plot_hold = 1;
  int drape = 0, drape_pending = 0;
};
LineDrawing& line_drawing();

// ---- entries ----
void CPOLY(int n, const double* x, const double* y);
void CMARK(double x, double y, int k);
void CLINE(int n, std::span<const double> xy, int& status);

// ---- back ends ----
// (The polygon back end CPOLY2 is mapcomp/shade_drawing.hpp's.)
void CMARK2(double x, double y, int k);
// One marker row at a page point; REC is the 18-word marker row record.
struct MarkerRecord {
  int font = 0, character = 0;
  vp::Colour colour{};
  float size_x = 0, size_y = 0, angle = 0, offset_x = 0, offset_y = 0, pen = 0;
  int cap = 0, join = 0, mask_type = 0;
  float mask_size = 0;
  vp::Colour mask_colour{};
};
void CMKDRW(double x, double y, const MarkerRecord& rec, int& status);
void CLINE2(int n, std::span<const double> xy, int& status);
void CLNBAT(int on);
void BATDRW(int on);

// ---- draping hooks: nothing to drape onto ----
void DRPLIN(std::span<const double> xy, int n, int mode, int flag);
void DRPMRK(const double (&point)[3]);
void DRPPLY(int n, const double* x, const double* y);
// The page setters' hook and the draping value query (always 0.0).
void DRPPGE(float x1, float y1, float x2, float y2);
double DRPVAL(int code);

// (OVPMRK and LDRPNT are mapcomp/overposting.hpp's.)

// The calls of the drawing routines, one line each ("NAME a b ..."), while
// recording is on: the kernel primitives and the generators they reach.
void record_calls(bool on);
std::vector<std::string>& recorded_calls();
// Adds LINE to the recorded calls while recording is on.
void record_call(std::string line);

// Points the shade table's and the line table's entries at this library.
void install_symbol_drawing();

}  // namespace mc
