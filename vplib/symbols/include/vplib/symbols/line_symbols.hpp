// The line-symbol table, its upkeep, the five symbol drawers, the layer
// dispatcher and the line drawing with the current symbol.
//
// A line symbol (1..1060) is a stack of layers, each a row of the table;
// the rows of one symbol are consecutive. Rows and symbols are 1-based.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vplib/iglsta.hpp"

namespace vp {

inline constexpr int kLineSymbols = 1060;  // symbol numbers 1..1060, and rows in all

// One layer as the dispatcher receives it (the 21 words of a layer record).
struct LayerRecord {
  int type = 0;  // 1..11; 0 or less: a deleted row
  Colour colour{};
  float offset = 0.0f;    // signed distance of the layer's centre line
  float width = 0.0f;     // outer width of the figure; marker size for markers
  float inner = 0.0f;     // inner (clear) width
  float interval = 0.0f;  // length of one pattern unit
  std::array<char, 16> pattern{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int parameter = 0;                     // dash pattern, marker, closed-ends or side-swap flag by type
  std::array<float, 2> marker_offset{};  // along and across the line
  float pen = 0.0f;                      // 0 or less: the current pen
  int cap = 0, join = 0;                 // 0..2
  float corner_angle = 0.0f;             // degrees
  float offset_style = 0.0f;
  float tolerance = -1.0f;  // percent; negative: keep the previous line's interval
};

struct LineSymbolRow {
  int symbol = 0;  // the symbol that owns the row
  int layer = 0;   // layer number within the symbol
  LayerRecord record;
};

struct Clncmn {
  int current = 0;                               // the symbol line drawing uses, 0 = none
  std::array<int, kLineSymbols> first_row{};     // by symbol - 1; 0 = undefined
  int row_count = 0;                             // rows in use
  std::array<LineSymbolRow, kLineSymbols> rows;  // by row - 1
  int weed = 0;                                  // non-zero: weed lines before drawing
  float weed_tolerance = -1.0f;                  // negative: the pen width
  int weed_method = 1;                           // 2: band weeding
  float scale = 1.0f;                            // factor applied to the lengths of a layer
  int layer_selector = 0;                        // 0 = all layers
  int batched = 0;                               // symbol of the batched drawing state

  LineSymbolRow& row(int r) { return rows[static_cast<std::size_t>(r - 1)]; }
  const LineSymbolRow& row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
  int& first(int symbol) { return first_row[static_cast<std::size_t>(symbol - 1)]; }
};

// The one line-symbol table of the run.
extern Clncmn clncmn;

// Compacts the table: rows of type above 0 move down in order, the first
// rows are recomputed and the row count is the rows kept.
void CLNFIX();
// Deletes symbol SYM (its rows become type 0 until CLNFIX). Numbers outside
// 1..1060 are ignored.
void CLNDEL(int sym);
// The colour of the current symbol's layer chosen by the layer selector (the
// last layer with selector 0); COLOUR is unchanged for an undefined symbol.
void CLNGCL(Colour& colour);
// Sets the weed switch.
void CLNWED(int flag);
// Makes SYM (0..1060) the current line symbol, 0 when out of range.
void CLNSYM(int sym);
// Defines symbol SYM with LAYERS (layer numbers 1, 2, ... in order),
// replacing an earlier definition; the table is compacted when rows run
// short. 0 when defined; 1 for a symbol outside 1..1060 or no layers; 2 when
// the table has no room for them.
int define_line_symbol(int sym, std::span<const LayerRecord> layers);

// The drawers: parameter vector P, the 16 pattern characters, the pen width
// and the line of N points.
void DBLLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy);
void HZDLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy);
void DOTLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy);
void MRKLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy);
void HRDLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy,
            int dash_pattern);

// Sets the kernel's line colour, dash pattern, pen, cap and join from a
// layer record and calls the drawer of its type.
void CLNDRW(const LayerRecord& record, int n, std::span<const double> xy);
// Draws a line of N points (map coordinates; negative N draws it backwards)
// with the current line symbol: weeding, then one layer record per layer.
// STATUS is 0, or 1 when there is no current symbol.
void CLINE(int n, std::span<const double> xy, int& status);

// Map composition's line entry: once installed, CLINE hands every line to
// it (the draping test, projection, canvases and page coordinates); null
// restores the drawing above.
using LineEntryFn = void(int n, std::span<const double> xy, int& status);
void set_line_entry(LineEntryFn* fn);
// Told each generator call CLNDRW makes: its name, parameter vector and the
// number of points (null: nobody listens).
using GeneratorTapFn = void(std::string_view name, std::span<const float> p, int n);
void set_generator_tap(GeneratorTapFn* fn);

// Current line-symbol values by code 1..30: the context (11 weed tolerance,
// 12 1.0 when weeding is on, 13 scale, 14 layer selector, 15 words of the
// saved line state) always; with a current symbol, 3 the symbol and the
// fields of its first row (1 colour as a device index or -1, 2 pattern
// number, 4 and 26 pen, 5 width, 6 second width, 7 interval, 8 layer, 9
// offset, 10 type, 22 and 23 marker offsets, 24 cap, 25 join, 27 angle, 28
// offset style, 29 tolerance, 30 the weeding method). Other codes give 0; a
// code outside 1..30 ends the program with "BAD ITYPE (VALCLN)".
float VALCLN(int code);
// The symbol size factor: SIZE itself, or for a negative SIZE its map units
// divided by the map scale.
float SYMSCL(float size);
// The current pen width (0 when none is set).
float PENGET();

}  // namespace vp
