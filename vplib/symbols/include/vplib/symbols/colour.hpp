// Colour models and the display colour map.
//
// Models (32-bit reals): hue H in degrees 0..360, -1 for a grey; lightness,
// saturation and value 0..1; R, G, B 0..1 in the HLS and HSV routines, C, M, Y
// 0..1 with C = 1 - R. The colour word is three 32-bit integers read as six
// 16-bit values (kind and C, M and Y, K and tint; the first of each pair in the
// high half). A negative kind marks a process colour in 1/320 percent
// (0..32000 = 0..100 %), a kind of 0 or more a device colour index.
//
// The colour map (ColourMapLayout) is one record for the run: at most 8192
// slots laid out from slot 0 as fixed colours, free slots, a grey ramp and a
// colour cube, each slot kept as R, G, B and H, S, V, and matched against in
// one of four match spaces (0 "2HSV", 1 "HSV", 2 "RGB", 3 "HUE").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vplib/kernel.hpp"

namespace vp {

// ---- colour words ---------------------------------------------------------
// The kernel's colour (vplib/iglsta.hpp); CLRHDW and HDWCLR, which read and
// write a device colour index, are the kernel's (vplib/kernel.hpp).
using ColourWord = Colour;

// The six 16-bit values of a colour word, in order: kind, C, M, Y, K, tint.
std::array<std::int16_t, 6> colour_word_values(const ColourWord& word);
ColourWord colour_word_pack(const std::array<std::int16_t, 6>& values);

// ---- colour model conversions ---------------------------------------------
float HLSVAL(float m1, float m2, float hue);
void HLSRGB(float h, float l, float s, float& r, float& g, float& b);
void HLSCMY(float h, float l, float s, float& c, float& m, float& y);
void RGBHLS(float r, float g, float b, float& h, float& l, float& s);
void HSVRGB(float h, float s, float v, float& r, float& g, float& b);
void HSVCMY(float h, float s, float v, float& c, float& m, float& y);
void RGBHSV(float r, float g, float b, float& h, float& s, float& v);
// Process colour of a colour word in percent (K folded into C, M, Y); status -1
// for a device colour index.
void CLRCMY(const ColourWord& word, float& c, float& m, float& y, float& tint, std::int32_t& status);
// The same as R, G, B 0..255.
void CLRRGB(const ColourWord& word, float& r, float& g, float& b, float& tint, std::int32_t& status);
// Colour word of C, M, Y and tint in percent; status -1, -2, -3 or -10 for the
// last of C, M, Y, tint outside 0..100 (nothing else is done then).
void CMYCLR(float c, float m, float y, float tint, ColourWord& word, std::int32_t& status);

// ---- CMYK colour words (the first halfword negative) -----------------------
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

// ---- colour map -----------------------------------------------------------
struct ColourMapLayout {
  static constexpr int kMaxSlots = 8192;
  int total = 0;
  int fixed = 0, free = 0, grey = 0, cube = 0;
  int cube_side = 0;
  int free_start = 0, grey_start = 0, cube_start = 0;
  int match_start = 0, match_end = -1;  // inclusive
  std::vector<int> r, g, b;
  std::vector<float> h, s, v;
  std::vector<int> state;                             // -1 undefined, 1 cube colour, 2 defined
  std::vector<int> in_use;                            // kept by the users
  std::array<std::array<int, 256>, 3> cube_lookup{};  // red, green, blue terms
  int match_space = 0;
  float threshold = 0.0001f;
  bool initialised = false;
  bool defaults_built = false;
  std::array<std::array<int, 3>, 64> defaults{};
  int default_fixed_count = 8;
};

// The one colour map of the run.
ColourMapLayout& colour_map();

int clrm_layout(int& fixed, int& grey, int& cube, int& total, int& reserved, int max);
int clrm_init(int fixed, int cube, int total, int reserved, int max);
int clrm_cube_count();
int clrm_free_count();
int clrm_level_count();
int clrm_define(int i, int r, int g, int b);
int clrm_define_slot0(int r, int g, int b);
void CLRZRO(int& r, int& g, int& b);
int clrm_alloc(int r, int g, int b);
int clrm_alloc_many(int count, std::span<int> indices, std::span<const std::uint8_t> rs,
                    std::span<const std::uint8_t> gs, std::span<const std::uint8_t> bs);
void clrm_release_unused();
void clrm_release_all();
void clrm_get_default(int i, int& r, int& g, int& b);
void CLRDFL(int& i, int& r, int& g, int& b);
int clrm_match(int r, int g, int b, float& distance);
int clrm_match_2hsv(int r, int g, int b, float& distance);
int clrm_match_hsv(int r, int g, int b, float& distance);
int clrm_match_rgb(int r, int g, int b, float& distance);
int clrm_match_hue(int r, int g, int b, float& distance);
int clrm_match_near(int r, int g, int b, float& distance);
int clrm_near_2hsv(int r, int g, int b, float& distance);
int clrm_near_hsv(int r, int g, int b, float& distance);
int clrm_near_rgb(int r, int g, int b, float& distance);
int clrm_near_hue(int r, int g, int b, float& distance);
void clrm_prompt_space();
// The distance between a colour and a slot in a match space (0..3).
float clrm_distance(int space, int r, int g, int b, int slot);
// The cube slot of a colour (channels clamped to 0..255), or -1 without a cube.
int clrm_cube_slot(int r, int g, int b);

int cube_root_floor(int a);
int int_log2(int a);
// h a fraction of a turn 0..1, or -1 for a grey.
void rgb_to_hsv(int r, int g, int b, float& h, float& s, float& v);
void cmyk_to_rgb(int c, int m, int y, int k, int& r, int& g, int& b);
void rgb_to_cmy(float r, float g, float b, float& c, float& m, float& y);

}  // namespace vp
