// The outline font and symbol engine: text and marker symbols in the
// outline fonts of the font index (INTELLIFONT, POSTSCRIPT and TRUETYPE),
// measured, positioned character by character and drawn through the
// rasterizer for the graphics kernel, the display and the hardcopy drivers.
//
// Sizes and positions inside the engine are device units (dots); the
// resolutions are dots per inch; a point is 1/72.3 inch; a font's design
// units are 8782 per em. One engine per process, on the program's thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vplib/iglsta.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"

namespace vp {

// The text state, read and written whole (40 bytes).
struct OutlineTextState {
  std::int32_t codeset = 1;     // 1 values go through the code set; 0 symbol mode
  float vsize = 12.0f;          // character height
  float hsize = 12.0f;          // character width
  float slant = 0.0f;           // radians
  float rotation = 0.0f;        // radians, counter-clockwise
  std::int32_t spacing = 0;     // 0 fixed; 1 proportional; 2, 3 pair kerning (side 0, 1)
  std::int32_t direction = 0;   // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top
  std::int32_t point_mode = 1;  // metric requests at 12 points, scaled
  float expansion = 1.0f;       // factor on all positions; 0 counts as 1
  float gap = 0.2f;             // gap of stacked proportional characters, times the vertical size
};
static_assert(sizeof(OutlineTextState) == 40);

// The position and kerning arrays hold this many characters; longer
// strings are cut there with a message.
inline constexpr int kOfMaxChars = 1024;

// ---- opening, state and font requests ----
// 0; 1 code-set file, 2 font index, 3 to 5 the rasterizer's start.
int of_open(int file_limit);
int of_close();
bool of_is_open();
void of_set_resolution(int x, int y);
void of_resolution(int& x, int& y);
void of_get_state(OutlineTextState& state);
void of_put_state(const OutlineTextState& state);
// The output form of the next character request: 0 bitmap, 1 to 3 outlines.
void of_set_output_form(int form);
int of_output_form();
int of_select_fontset(std::string_view name);
int of_select_fonts(std::span<const std::string> names);
// 0 when the name is defined and not a DAZ font, else 1.
int of_name_usable(std::string_view name);
// 0; 1 the member's font is of kind DAZ; 2 no font set is current or the
// rasterizer refused the request.
int of_set_request(int member, bool upright);
// The kind of the member last requested (0 INTELLIFONT, 1 POSTSCRIPT,
// 2 TRUETYPE, 3 DAZ).
int of_member_kind();
// Code and member of a character value as the engine draws it: through the
// code set (a blank mapping to code 32 becomes code 1752) or, in symbol
// mode, the value itself with member 2.
void of_code_of(std::uint32_t value, std::int32_t& code, int& member);
// The space codes, which have no outline.
bool of_is_space_code(std::int32_t code);

// ---- metrics and positions (device units) ----
double of_char_metrics(std::uint32_t value, double& extent, double& minimum);
int of_pair_kerns(int count, std::span<const std::uint32_t> values, std::span<double> kerns);
// POS and OFFSETS have room for count + 1 values.
int of_advances(int count, std::span<const std::uint32_t> values, std::span<double> pos, std::span<double> offsets);
int of_fit(int count, double width, std::span<double> pos);
int of_rotate(int count, std::span<double> xs, std::span<double> ys);
// 0; 1 advances failed; 2 fitting failed; 3 no font set current. XS and YS
// have room for count values (at most kOfMaxChars are filled).
int of_char_positions(int count, std::span<const std::uint32_t> values, double width, double x0, double y0,
                      std::span<double> xs, std::span<double> ys);
int of_text_extent(int count, std::span<const std::uint32_t> values, double width, double& xmin, double& ymin,
                   double& xmax, double& ymax);
int of_char_exists(std::uint32_t value);
std::string of_replace_text(std::string_view path, std::string_view old_text, std::string_view new_text);

// ---- character outlines, boxes and bitmaps ----
struct GlyphPolygon {
  int points = 0;
  const float* xy = nullptr;  // x, y pairs
  int codes = 0;
  const std::int16_t* code = nullptr;  // 0 move, 1 line, 2 quadratic, 3 cubic
};
inline constexpr int kOfMaxLoops = 72;
inline constexpr int kOfMaxPoints = 1875;
inline constexpr int kOfMaxCodes = 2500;
// Mode 0, 1 or 2 selects output form 1, 2 or 3; 10 added keeps every loop a
// polygon of its own. 0; 1 bad mode; 2 no outline; 3 more points or codes
// than the work buffer holds; 4 too many loops. POLYS has room for 72.
int of_char_loops(int mode, std::uint32_t value, double x, double y, int& count, std::span<GlyphPolygon> polys);
// 0; -1 value without code; 1 space code or no outline.
int of_char_box(std::uint32_t value, double x, double y, double& xmin, double& ymin, double& xmax, double& ymax);
inline constexpr int kOfMaxBoxPoints = 512;
// 0; 1 positions failed; -1 no character has a box. XS and YS have room for
// 512 points; an outline of more is cut there.
int of_box_outline(int count, std::span<const std::uint32_t> values, double width, double x0, double y0, bool stepped,
                   double margin, int& n, std::span<double> xs, std::span<double> ys);
struct CharBitmap {
  float x = 0, y = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  Bitmap bitmap;
};
// 0 (also for a value without code, with an empty record); -1 space code;
// 2 character cannot be built; 3 bitmap not made; 4 padding refused;
// 5 growing failed.
int of_char_bitmap(std::uint32_t value, double x, double y, int halo, CharBitmap& out);
// Swaps the bytes of each 16-bit word of N bytes.
void of_swap_bitmap_bytes(unsigned char* bits, std::size_t n);

// ---- drivers the drawing entries call back ----
// The hardcopy drivers sit above the engine; they install these when a
// document begins.
struct OfDriverHooks {
  // A polygon of the metafile driver (UPDPLG): count, x y pairs.
  void (*polygon)(int n, std::span<const std::int32_t> xy) = nullptr;
  // A character outline piece of the PostScript driver: PSTGLY (write) and
  // PSTBBX (measure).
  void (*glyph)(int n, std::span<const std::int32_t> xy, int q, std::span<const std::int16_t> codes) = nullptr;
  void (*glyph_box)(int n, std::span<const std::int32_t> xy, int q, std::span<const std::int16_t> codes) = nullptr;
  // A character bitmap as a pattern fill: PSTPFL (driver 1), WMFPFL (2).
  void (*ps_pattern_fill)(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x, int y) = nullptr;
  void (*wmf_pattern_fill)(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x,
                           int y) = nullptr;
};
void of_set_driver_hooks(const OfDriverHooks* hooks);

// Installs the engine's entries in the graphics kernel, so that the
// kernel's text in an outline font of the font index is measured and drawn
// by the engine (opened on the installation's files at the kernel's first
// question, when the program has not opened it).
void install_outline_text();
// Opens the engine on the installation's code set and font index when the
// program has not opened it (tried once): true when it is open.
bool of_ready();

// ---- by-reference entries ----
void OFOPEN(int& status);
void OFCLOS(int& status);
void OFSRES(const int& x, const int& y, int& status);
void OFSSYM(const int& flag);
void OFSALN(const int& direction);
void OFFNTS(const int& n, int& status);
void OFEXIS(const int& n, int& result);
void OFLDFN(const int& n, vm::CFStr name, int& status);
void OFSYEX(const int& value, int& result);
void OFMEAS(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& slant, const float& rotation, const float& expansion, float& width,
            int& status);
void OFCWID(const int& first, const int& second, const int& kind, const float& size1, const float& size2,
            const float& slant, const float& expansion, float& width, int& status);

// Drawing entries.
void OFTEXT(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, const float& x,
            const float& y, const float& unit, int& status);
void OFTXRT(const int& value, const float& size1, const float& size2, const float& angle, const float& x,
            const float& y, int& status);
// The background of a string at (x, y) inches. Sizes above 0 (inches, with
// the spacing kind, rotation, slant and expansion beside them) fill the text
// state first, as a driver's text needs; sizes of 0 keep the state the
// calling entry filled.
void OFOUTL(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, const float& x,
            const float& y);
void OFBMTX(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, Colour& colour,
            const int& x, const int& y, int& status);
void OFWMTX(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const int& x, const int& y, int& status);
void OFPSGL(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const int& x, const int& y,
            const int& what, int& status);
void OFBMPS(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const Colour& colour, const int& x,
            const int& y, const int& driver, int& status);
void OFSSTA(const int& mode, const float& halo, const float& a1, const float& a2, const Colour& background,
            const Colour& text, const float& unit, const float& canvas_height, const float& device);
void OFSDEV(const int& driver);
void OFSHOL(const int& flag);

// The background settings as OFSSTA left them (for the drivers and tests).
struct OfBackground {
  int mode = 0;
  float halo = 0;
  Colour background{};
  Colour text{};
  float unit = 100;
  int canvas_height = 0;
  int device = 0;
  int driver = 0;
  int hollow = 0;
};
const OfBackground& of_background();

}  // namespace vp
