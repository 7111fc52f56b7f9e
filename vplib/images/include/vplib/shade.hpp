// The shade symbol table: fill symbols 1..1060, each of one or more layer
// entries, kept in one shared record for the run (cshcmn); the routines that
// create, copy, delete, edit, read and compact it; shadeset files; the state
// array that saves and restores it; the attribute setters and the query by
// code; and value-argument entry points for callers written in C style.
//
// Routines take their arguments by reference; a status argument is 0 on
// success.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vplib/iglsta.hpp"

namespace vp {

inline constexpr int kShadeMax = 1060;

// The entry record of CSHPUT and CSHGET: 23 four-byte words and the tile
// name, 108 bytes. REAL words hold the bits of a 32-bit float.
struct ShadeRecord {
  std::array<std::int32_t, 23> w{};
  std::array<char, 16> tile{};
};
static_assert(sizeof(ShadeRecord) == 108);

// Words of the entry record.
enum ShadeWord : int {
  kShType = 0,
  kShPattern = 1,
  kShColour = 2,  // 2..4
  kShInt1 = 5,
  kShInt2 = 6,
  kShReal1 = 7,
  kShDist1 = 8,  // dist1..dist6 at 8..13
  kShReal2 = 14,
  kShDist7 = 15,  // dist7, dist8 at 15, 16
  kShPen = 17,
  kShInt3 = 18,
  kShInt4 = 19,
  kShColour2 = 20,  // 20..22
};

float shade_real(const ShadeRecord& r, int word);
void shade_set_real(ShadeRecord& r, int word, float v);
Colour shade_colour_words(const ShadeRecord& r, int word);
void shade_set_colour_words(ShadeRecord& r, int word, const Colour& c);
// A tile name from text: cut or blank-padded to 16 characters.
void shade_set_tile(ShadeRecord& r, std::string_view name);

struct ShadeEntry {
  std::int32_t symbol = 0, layer = 0;
  ShadeRecord rec;
};

// The shared state record of the table; entries and `first` count from 1.
struct ShadeTable {
  std::int32_t polyflag = 0, drape = 0, drapesetup = 0;
  float aux_real = 0, scale = 0;
  std::array<ShadeEntry, kShadeMax + 1> entry{};
  std::array<std::int32_t, kShadeMax + 1> first{};
  std::int32_t cursym = 0, count = 0, curlay = 0;
};
extern ShadeTable cshcmn;

// The tile-name table (cshtil).
struct ShadeTiles {
  std::array<std::array<char, 16>, 100> name{};
  std::array<std::int32_t, 100> length{};
  std::int32_t in_use = 0, next_slot = 0, not_found = 0;
};
extern ShadeTiles cshtil;

// ---- the table ----
void CSHINI();
void CSHNEW();
void CSHDEL(const int& symbol);
void CSHCRE(const int& symbol, int& status);
void CSHCPY(const int& from, const int& to, int& status);
void CSHLAY(const int& layer);
void CSHPUT(const int& symbol, const int& layer, const ShadeRecord& record, int& status);
void CSHGET(int& symbol, int& layer, ShadeRecord& record, int& status);
void CSHGCL(Colour& colour);
void CSHFIX();
// Colours as three colour words each (six 16-bit values, the first of each
// pair in the high half).
void CSHRMP(const int& first, const int& n, const Colour& start, const Colour& end);
void CPATCH(const double& x1, const double& y1, const double& x2, const double& y2);

// ---- attributes of the current symbol and the query by code ----
// Marks the windows that show shade symbols for redraw (kind 3 and a symbol,
// -1 for all); the window system installs what it does.
void SYWMRK(const int& kind, const int& symbol);
using SywmrkFn = void(int kind, int symbol);
void set_sywmrk(SywmrkFn* fn);
void CSHEXI(const int& symbol, int& flag);
void CSHSYM(const int& symbol);
void CSHTRU(const Colour& colour);
void CSHPAT(const int& value);
void CSHTYP(const int& type);
void CSHSCL(const float& scale);
float VALCSH(const int& code);
void VALCSS(const int& code, float& value);
void CPOLY(const int& n, const double* x, const double* y);
// Map composition's polygon entry: once installed, CPOLY hands every polygon
// to it; null restores the record below.
using PolygonEntryFn = void(int n, const double* x, const double* y);
void set_polygon_entry(PolygonEntryFn* fn);
// Adds a polygon to the record of polygons given to CPOLY.
void record_shade_polygon(int n, const double* x, const double* y);
// The polygons CPOLY was given, oldest first, until cleared.
struct ShadePolygon {
  int symbol = 0;
  std::vector<double> x, y;
};
std::vector<ShadePolygon>& shade_polygons();

// ---- shadeset files ----
void CSHVER(vm::CFStr name, vm::FStr resolved, int& record_length, int& status);
void CSHSET(vm::CFStr name, int& status);

// ---- the state array ----
void CSHSAV(std::int32_t* array, const int& size, int& used);
void CSHRST(const std::int32_t* array, const int& size);
// The number of entries of an array that CSHRST takes, or -1 for one it
// refuses (an unknown mark, words used that do not fit the array or the
// entry size, more entries than the table holds, a symbol outside 0..1060,
// which would index past the table).
int shade_state_entries(const std::int32_t* array, int size);

// ---- value-argument entry points ----
int cshexiC(int symbol);
void cshdelC(int symbol);
void cshiniC();
void cshnewC();
void cshlayC(int layer);
void cshsymC(int symbol);
void cshrmpC(int first, int n, const std::int16_t* start, const std::int16_t* end);
int cshsetC(const char* name);
void cshtruC(const std::int32_t* colour);
int cshputC(int symbol, int layer, const ShadeRecord* record);
int cshgetC(int symbol, int layer, ShadeRecord* record);
float valcshC(int code);
void cshsavC(std::int32_t* array, int size, int* used);
void cshrstC(const std::int32_t* array, int size);
void cpatchC(const double* corners);
void cshgclC(std::int32_t* colour);
void cpolyC(int n, const double* x, const double* y);
void cshtypC(int type);
int cshcpyC(int from, int to);

}  // namespace vp
