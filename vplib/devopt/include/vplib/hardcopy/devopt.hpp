// Device option files, printer layout files and the hardcopy colour tables.
//
// The option table is one per process: keyword lines read from a device
// option file, asked by keyword and kind of value (0 text, 1 integer, 2 real)
// by every hardcopy driver. Statuses are small positive numbers and outputs
// are left as they were on failure, so callers preset their defaults. The
// upper-case forms take blank-padded texts and report through a trailing
// status argument.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vplib/iglsta.hpp"

namespace vp {

// ---- option table ----
// 0, 1 table full (or, for a file, cannot be opened), 2 pool full.
int opt_read_stdin();
int opt_read_file(const char* path);
// Reads option lines from an open stream (what both readers do after
// opening); `reader` 0 standard input, 1 file, selects the environment slots.
int opt_read_stream(std::FILE* f, int reader);
void opt_clear();
int opt_add_line(const char* line);
int opt_get(const char* keyword, int& occurrence, int& value, int& kind, std::string& text, int& ivalue, float& rvalue);
int opt_get_text(const char* keyword, std::string& text);
int opt_get_int(const char* keyword, int& ivalue);
int opt_get_real(const char* keyword, float& rvalue);
int opt_get_pen(int& pen, int& c, int& m, int& y, int& k, float& tint, std::string& name);
void opt_get_pass(int& pass, std::string& spot, std::array<float, 8>& angles, std::array<std::string, 8>& includes);
int opt_get_font_kind(int font);
int opt_ask_int();
// Bytes of the option pool in use (for tests of the pool limit).
int opt_pool_used();

void OPTSTD(int& status);
void OPTFIL(vm::CFStr path, int& status);
void OPTCLR();
void OPTLIN(vm::CFStr line, int& status);
void OPTGET(vm::CFStr keyword, int& occurrence, int& value, int& kind, vm::FStr text, int& ivalue, float& rvalue,
            int& status);
void OPTCHR(vm::CFStr keyword, vm::FStr text, int& status);
void OPTINT(vm::CFStr keyword, int& ivalue, int& status);
void OPTREL(vm::CFStr keyword, float& rvalue, int& status);
void OPTPEN(int& pen, int& c, int& m, int& y, int& k, float& tint, vm::FStr name, int& status);
void OPTPAS(int& pass, vm::FStr spot, std::span<float, 8> angles, std::span<vm::FStr, 8> includes);
void OPTFNT(int font, int& kind);
void OPTASK(int& ivalue);

// ---- layout file ----
int lay_open(const char* path, int& resolution, int& second, std::string& word, int& third);
void lay_close();
int lay_section_line(const char* header, long& cursor, std::string& line);
int lay_paper(const char* paper, int& x1, int& y1, int& x2, int& y2);
int lay_screen(int resolution, int screen, std::array<float, 5>& first, std::array<float, 5>& second);

void LAYOPN(vm::CFStr path, int& resolution, int& second, vm::FStr word, int& third, int& status);
void LAYCLS();
void LAYLIN(vm::CFStr header, long& cursor, vm::FStr line, int& status);
void LAYPAP(vm::CFStr paper, int& x1, int& y1, int& x2, int& y2, int& status);
void LAYSCR(int resolution, int screen, std::array<float, 5>& first, std::array<float, 5>& second, int& status);

// ---- calibration curves ----
struct CurvePoint {
  float x = 0, y = 0;
};
// 0, or 1 when the file cannot be opened.
int cal_read_file(const char* name);
void cal_apply_cmyk(float c, float m, float y, float k, float& co, float& mo, float& yo, float& ko);
float cal_curve_value(std::span<const CurvePoint> points, float v);
// Empties the four curves (the start state).
void cal_reset();

void CALRDF(vm::CFStr name, int& status);
void CALCMY(float c, float m, float y, float k, float& co, float& mo, float& yo, float& ko);
void CALCRV(std::span<const CurvePoint> points, int count, float v, float& result);

// ---- pen table ----
inline constexpr int kPenCount = 8192;
void pen_read_table(const char* name);
void pen_read_file(vm::CFStr name);
int pen_define(int kind, int pen, float a, float b, float c);
int pen_define_once(int kind, int pen, float a, float b, float c);
using PenColourFn = void (*)(int pen, int r, int g, int b, void* data);
using PenEntryFn = void (*)(int pen, void* data);
void pen_send(int pen, PenColourFn colour, PenEntryFn entry, void* data);
void pen_send_list(std::span<const int> pens, PenColourFn colour, void* data);
void pen_map_colour(int sign, const Colour& in, Colour& out);
void pen_map_colour_low(int sign, const Colour& in, Colour& out);
int cgm_rgb_of_colour(const Colour& word, int& r, int& g, int& b);
// Whether pen I of the main table is defined, and its colour.
bool pen_colour(int pen, int& r, int& g, int& b);

// ---- colour-file forms ----
void CFLCMY(vm::CFStr name, double tint, Colour& word, int& status);
void CFLNAM(const Colour& word, vm::FStr name, float& tint, int& status);
void CFLSPC(const Colour& word, vm::FStr text, int& status);
void CFLDSC(const Colour& word, vm::FStr text, int& status);
void CFLNRM(vm::CFStr name, vm::FStr out);
void CFLCHK(int& status);

}  // namespace vp
