// The current symbols of the four kinds (text, shade, marker, line), their
// context values and the views over the symbol tables: existence, the
// vertical extent of a symbol's sample, the queries by code, the text
// written with the current text symbol, the pen, the shade tile reset and
// the font check. The marker row table lives here; the text, shade and line
// tables are vplib/ctxsys, vplib/images and vplib/symbols.
//
// Arguments are taken by reference; a status is 0 on success.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "vplib/iglsta.hpp"

namespace mc {

inline constexpr int kSymbolSlots = 1060;

// One row (layer) of a marker symbol.
struct MarkerRow {
  std::array<float, 2> offset{};  // x, y, page units
  std::array<float, 2> size{};    // x, y
  float angle = 0.0f;
  float pen = 0.0f;  // 0 or less: the current pen
  vp::Colour colour{};
  int font = 0;  // below 0: the row is not drawn
  int cap = 0, join = 0;
  int character = 0;
  int mask_type = 0;
  float mask_size = 0.0f;
  vp::Colour mask_colour{};
};

// The marker table and the marker context, one record for the run. Rows and
// symbol numbers count from 1 (index 0 unused); first[n] is 0 or less for an
// undefined symbol.
struct CmkCmn {
  int current = 0;
  float rotation = 0.0f;
  float scale_x = 0.0f, scale_y = 0.0f;
  float offset_x = 0.0f, offset_y = 0.0f;
  int unset = 0;      // context value 11: nothing sets it
  int plot_hold = 1;  // 1 while no drawing pass holds plot recording
  int drape = 0, drape_pending = 0;
  int row_count = 0;
  std::array<int, kSymbolSlots + 1> first{};
  std::array<int, kSymbolSlots + 1> owner{};  // by row
  std::array<MarkerRow, kSymbolSlots + 1> rows{};
};
extern CmkCmn cmkcmn;

// ---- current symbols ----
// (CSHSYM, CSHEXI, CSHSCL are the shade table's, CLNSYM the line table's.)
void CMKSYM(const int& n);
void CMKEXI(const int& n, int& exists);
void CLNEXI(const int& n, int& exists);
// Vertical extent (low, high) of the sample of symbol N in page units;
// status -1 for a number outside 1..1060 or an undefined symbol.
void CTXGSZ(const int& n, std::array<float, 2>& extent, int& status);
void CSHGSZ(const int& n, std::array<float, 2>& extent, int& status);
void CMKGSZ(const int& n, std::array<float, 2>& extent, int& status);
void CLNGSZ(const int& n, std::array<float, 2>& extent, int& status);
void CLNSCL(const float& s);
void CMKSCL(const float& s);
void CMKROT(const float& a);

// ---- queries by code; a code out of range ends the run ----
// (VALCTX, VALCSH with VALCSS and VALCLN are the tables' own.)
float VALCMK(const int& code);
void VALCTS(const int& code, float& value);
void VALCNS(const int& code, float& value);
void VALCKS(const int& code, float& value);

// ---- text with the current text symbol ----
void CTXFNT(const int& font);
// Writes the first N characters of TEXT at the current position.
void CTEXT3(const int& n, std::string_view text);

// ---- shade tiles, fonts (the pen is vp::PENGET) ----
void CSHTCL();
void FNTCHK(const int& font, int& ok);

// ---- the symbol editing interface of tests and tools ----
// Adds a row to symbol N of KIND ("TEXT", "SHADE", "MARKER", "LINE") from
// FIELD=VALUE words (field names in lower case with hyphens, pairs as A,B,
// colours as a hardware index). A text symbol has one slot: each call
// changes its fields. Returns an empty text, or a message for a bad kind, number, field
// or value.
std::string symbol_define(std::string_view kind, int n, std::string_view fields);

}  // namespace mc
