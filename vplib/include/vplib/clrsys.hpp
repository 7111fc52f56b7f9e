// Colour words and the named-colour file of map composition: the CMYK form
// of a colour word, and colour names, specifications and descriptions read
// from the colour file ($VMCOLORFILE, else the installation's "colorfile").
// Colour words hold six 16-bit values, the first of each pair in the high
// half (vplib/symbols/colour.hpp); 32000 is 100 per cent.
#pragma once

#include <string>
#include <string_view>

#include "vplib/iglsta.hpp"

namespace vp {

// C, M, Y, K in per cent (negative = absent) and the tint of a CMYK word;
// status -1 and nothing else for a device colour index.
void CLRCMYK(const Colour& word, float& c, float& m, float& y, float& k, float& tint, int& status);
// Packs C, M, Y, K (0..100 or -1) and the tint (0..100) into a CMYK word;
// status -1 to -4 for a bad component, -10 for a bad tint.
void CMYKCLR(float c, float m, float y, float k, float tint, Colour& word, int& status);
// A CMYK word from R, G, B (0..255) and the tint (0..100); status -1 to -3 for
// a bad component, -10 for a bad tint (the last failing check wins).
void RGBCLR(float r, float g, float b, float tint, Colour& word, int& status);

// Entries that take values, for callers that pass numbers rather than
// addresses: the doubles are narrowed to reals, the colour word and the
// outputs are addresses.
void hlsrgbC(double h, double l, double s, float* r, float* g, float* b);
void rgbhlsC(double r, double g, double b, float* h, float* l, float* s);
void hsvrgbC(double h, double s, double v, float* r, float* g, float* b);
void hsvcmyC(double h, double s, double v, float* c, float* m, float* y);
void rgbhsvC(double r, double g, double b, float* h, float* s, float* v);
void rgbclrC(double r, double g, double b, float tint, Colour* word, int* err);
void cmyclrC(double c, double m, double y, float tint, Colour* word, int* err);
void clrcmyC(const Colour* word, float* c, float* m, float* y, float* tint, int* err);
void clrcmykC(const Colour* word, float* c, float* m, float* y, float* k, float* tint, int* err);
void clrrgbC(const Colour* word, float* r, float* g, float* b, float* tint, int* err);
void hdwclrC(int index, Colour* word, int* err);

// 0 found, 1 no colour file, 2 no line of that name.
int clrfile_cmyk_by_name(const char* name, double tint, Colour& word);
int clrfile_color_name(const Colour& word, std::string& name, float& tint);
int clrfile_color_spec(const Colour& word, std::string& text);
int clrfile_color_describe(const Colour& word, std::string& text);
int clrfile_check_env();
int clrfile_normalize_name(std::string_view name, std::string& out);
int clrfile_names_equal(std::string_view a, std::string_view b);
// 0 for a colour line (four numbers and a name), 1 otherwise.
int clrfile_parse_line(std::string_view line, float values[4], std::string& name);
// 0 and the name of the first line whose values lie within 0.01 of VALUES.
int clrfile_name_by_cmyk(const float values[4], std::string& name);

}  // namespace vp
