// Drawing a route system's routes or sections, in one of two modes: line
// mode draws each along its arcs on the map, shifted sideways by its offset;
// strip-map mode draws each as a bar on a graph of measure against strip,
// one strip per route, numbered in ascending route identifier.
//
// The phases run open, init (per coverage), symbols, draw (per canvas and
// coverage), end; the switch routines send each to the current mode. The
// drawing state (and in strip-map mode the graph) saved by the symbols
// phase is restored by the end phase.
//
// Symbol and offset per route or section come from attribute items; a
// symbol 1000 leaves the current symbol in place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace vp {

// Saved by the symbols phase.
struct SavedDrawing {
  int units = 0, line = 0, text = 0, position = 0, marker = 0;
  float text_angle = 0, marker_angle = 0;
  std::array<std::int32_t, 3> text_colour{};
};
struct SavedGraph {
  std::array<double, 4> extent{};
  std::array<float, 4> limits{};
  int clip = 0;
};

// The line mode's state (sdcmn; its weed switch and tolerance are the
// shared drawing state's, read by WEDPTS) and the strip map's (sgcmn; its
// measure range is the shared state's, read by SEGCLP).
struct RouteDrawing {
  // line mode
  double tolerance = 1e35;
  double small_tolerance = 9e-18;
  bool line_saved = false;
  // strip-map mode, set from outside this system
  int strip_map = 0;
  bool min_fixed = false, max_fixed = false;
  std::array<float, 4> graph_limits{};
  // strip-map mode
  bool hash_open = false;
  std::unordered_map<std::int32_t, int> strips;  // route identifier -> strip
  std::vector<std::int32_t> ids;                 // by strip number (index 0 unused)
  double strip_count = 1.0;
  std::size_t sort_next = 0;  // the strip numbering sort: the next id read
  int sort_strip = 0;         // and the last strip number given
  double lowest_y = 0.0;
  float measure_min = 1e35f, measure_max = -1e35f;
  bool strip_saved = false;
  SavedDrawing saved;
  SavedGraph graph;
};
RouteDrawing& route_drawing();

int SMSTAT();
void SWOPEN(int& status);
void SWINIT(vm::CFStr coverage, vm::CFStr route_system, int& status);
void SWSYMB(int& status);
void SWEND();

void SDOPEN(int& status);
void SDINIT(vm::CFStr coverage);
void SDSYMB(int& status);
void SDEND();
double SDTOL();
// One line-mode piece: N points (x, y pairs) of length LENGTH (0: a point
// event of three points); MARKER draws a point event as a marker turned by
// ANGLE_MODE (1 the line's direction, 2 that less 90 degrees).
void SEGDLN(int n, std::span<const double> points, double length, int marker, int angle_mode, int symbol, double offset,
            int& status);

void SGOPEN(int& status);
void SGINIT(vm::CFStr coverage, vm::CFStr route_system, int& status);
void SGSYMB(int& status);
// SGSYMB's sort of the ids: the next id of the channel (END at the last),
// the ascending order, and the strip numbers 1, 2, 3, ... given in it.
void SGSRTIN(const int& length, std::int32_t* record, int& end);
int SGSRTCMP(const std::int32_t* a, const std::int32_t* b);
void SGSRTOUT(const int& length, const std::int32_t* record);
void SGEND();
float SEGTOL();
void SEGIDX(std::int32_t id, int& strip, int& status);
void SEGGLN(float from, float to, int strip, int symbol, double offset, int point, int angle_mode, int& status);

// Collects the routes of the route system not collected yet as strips
// NSTRIP, NSTRIP + 1, ... and widens LOW and HIGH to their measures.
void SECEXT(vm::CFStr coverage, vm::CFStr route_system, int& nstrip, float& low, float& high, int& status);

// Routes (CDWRLN) or sections (CDWSLN). Items blank: none; COLOUR_FLAG 1
// draws every symbol in COLOUR (through line symbol 1002).
void CDWRLN(vm::CFStr coverage, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status);
void CDWSLN(vm::CFStr coverage, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status);

// Class-item channels: the value of a numeric item (directly or through a
// lookup table's LOOKUP_ITEM) as a class number.
void CLAOPN(int& channel, vm::CFStr coverage, int feature_class, vm::CFStr route_system, vm::CFStr item,
            vm::CFStr table, vm::CFStr lookup_item, int& status);
void CLAIGT(int channel, int record, int& value, int& status);
void CLACLS(int channel);

// Line-symbol table: a copy of symbol N as symbol M; the colour of the
// current symbol's rows of the selected layer (every row when 0).
void CLNCPY(int n, int m, int& status);
void CLNTRU(const std::array<std::int32_t, 3>& colour);

}  // namespace vp
