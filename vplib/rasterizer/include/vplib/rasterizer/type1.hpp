// The Type 1 font kind: font programs in the binary segmented form, the text
// form with a hexadecimal eexec section and the text form with a raw one.
// Loading keeps the font matrix, the style markers, the bounding box, the
// Private dictionary's hint values and the subroutines; charstrings are read
// from the file on demand, glyph by glyph, and kept. Their interpretation
// goes through the font's transformation and hint maps into the outline
// store (the character buffer), from which outlines are replayed.
//
// The encryption and the charstring language are those of the Adobe Type 1
// Font Format (1990), chapters 6 to 8.
#pragma once

#include <cstdint>
#include <string_view>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

enum : int {
  kT1BadMatrix = 301,
  kT1NoEncrypted = 302,
  kT1NoPrivate = 303,
  kT1BadLenIV = 304,
  kT1BadStdVW = 305,
  kT1BadStdHW = 306,
  kT1BadBlueValues = 307,
  kT1BadOtherBlues = 308,
  kT1BadBlueScale = 309,
  kT1BadBlueShift = 310,
  kT1BadSubrs = 312,
  kT1SubrIndex = 313,
  kT1BadCharStrings = 314,
  kT1TooManyGlyphs = 315,
  kT1NoSubrTable = 316,
  kT1NoSubrMemory = 317,
  kT1NoCharTable = 318,
  kT1NoNameMemory = 319,
  kT1NoCharMemory = 320,
  kT1CannotOpen = 324,
  kT1CannotRead = 325,  // also an operator without meaning
  kT1NoComponent = 326,
  kT1HintsFull = 327,
  kT1StoreFull = 328,
  kT1NotInTable = 333,
  kT1NoGlyphName = 334,
  kT1BadStemSnapH = 337,
  kT1BadStemSnapV = 338,
  kT1BadBBox = 348,
  // Malformed charstrings.
  kT1StackOverflow = 340,
  kT1CallOverflow = 341,
  kT1StackUnderflow = 342,
  kT1DivideByZero = 343,
  kT1PastEnd = 344,
  kT1NestedSeac = 345,
  kT1GlyphAbsent = 64,
};

// One charstring of the CharStrings dictionary: one buffer-pool block
// holds the glyph name, its terminating NUL and then the charstring's
// bytes, so that an entry costs 16 bytes of table and one block.
struct T1CharString {
  char* name = nullptr;  // the entry's block; null for an entry not yet loaded
  std::uint32_t count = 0;
  std::uint16_t name_length = 0;
  std::uint8_t decrypted = 0;
  std::uint8_t* bytes() const { return name ? reinterpret_cast<std::uint8_t*>(name) + name_length + 1 : nullptr; }
};

// One subroutine.
struct T1Subr {
  std::uint8_t* bytes = nullptr;  // null for an index the font never defined
  std::uint32_t count = 0;
  std::uint8_t decrypted = 0;
};

// A stem snap class in device units.
struct T1SnapClass {
  std::int32_t low = 0, high = 0, width = 0;
};

// The kind data of a Type 1 open font.
struct T1Font {
  T1CharString* charstrings = nullptr;
  T1Subr* subrs = nullptr;
  std::int16_t subr_count = 0;
  std::int16_t declared = 0;
  std::int16_t loaded = 0;
  std::int16_t std_scaled[2] = {0, 0};  // StdHW, StdVW in device units
  std::int16_t len_iv = 4;
  std::int16_t std_hw = 0, std_vw = 0;
  std::int16_t snap_h_count = 0, snap_v_count = 0;
  std::int16_t snaps[24] = {};      // StemSnapH in the first 12, StemSnapV in the last 12
  std::int32_t zone_pos[12] = {};   // bottom zones in the first 6, top zones in the last 6
  T1SnapClass classes[2][12] = {};  // horizontal stems (y), vertical stems (x)
  std::int16_t class_count[2] = {0, 0};
  std::int32_t x_scale = 0, y_scale = 0;
  std::int32_t flex_x_scale = 0, flex_y_scale = 0;
  std::int16_t bottom_zones = 0, top_zones = 0;
  std::int16_t zones[24] = {};  // bottom pairs in the first 12, top pairs in the last 12
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  std::int32_t blue_scale = 1298;
  std::int16_t hinting = 1;
  std::int16_t blue_shift = 7;
  std::int16_t blue_fuzz = 1;
  std::int16_t tcase = 0, overshoot = 8, min_stem = 16, snap_margin = 8, merge_threshold = 0, snap_distance = 0;
  bool floating = false;  // the floating-point transformation
  std::int16_t bbox[4] = {0, 0, 0, 0};
  double matrix[6] = {0.001, 0, 0, 0.001, 0, 0};
  T1CharString* current = nullptr;
  std::uint32_t cs_offset = 0;
  std::uint16_t cs_key = 0;
  std::int16_t hex = 0;
  std::uint32_t section_end = 0xFFFFFFFFu;  // end of the encrypted segment (binary form)
  char path[256] = {};
};

// The font's Type 1 state (null for a font of another kind or closed).
T1Font* fs_t1_font(OpenFont& font);
// The steps of loading, on the reader started over the font's file: the
// whole font after its first six bytes were looked at (the clear part, the
// encrypted section and its Private dictionary), the Subrs array after
// "Subrs", and the CharStrings set-up after "CharStrings". 0 or the status.
int fs_t1_parse_font(T1Font& t, OpenFont& font);
int fs_t1_read_subrs(T1Font& t);
int fs_t1_read_charstrings(T1Font& t);

// The seven operations (slots 0 to 6).
int fs_t1_load(const void* path, OpenFont& font);
int fs_t1_unload(OpenFont& font);
int fs_t1_setup(OpenFont& font, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
int fs_t1_select_char(OpenFont& font, std::uint32_t number);
int fs_t1_build_outline(OpenFont& font, CharRequest& request);
int fs_t1_replay_outline(OpenFont& font, std::int32_t x, std::int32_t y);
int fs_t1_advance(OpenFont& font);
extern const FontKindOps fs_t1_ops;
void fs_t1_install();

// Charstring decryption in place (key 4330).
void fs_t1_decrypt_charstring(std::uint8_t* bytes, std::uint32_t count);

// The reader of font programs (one font at a time).
enum : int { kTokInteger = 1, kTokReal = 2, kTokString = 4, kTokName = 5, kTokBrace = 6 };
struct T1Token {
  char text[1024] = {};
  std::uint16_t length = 0;
  int kind = 0;
  std::int32_t integer = 0;
  double real = 0;
  std::string_view view() const { return {text, length}; }
};
const T1Token& fs_t1_token();
int fs_t1_next_token();
// Points the reader at an open file: hexadecimal section or raw, the eexec
// key, decryption on or off, the end of the encrypted section.
void fs_t1_reader_start(int fd, bool hex, std::uint16_t key, bool decrypt, std::uint32_t section_end);
// One byte of input (-1 at its end).
int fs_t1_read_byte();
// The file position of the next unread byte and the key there.
std::uint32_t fs_t1_reader_offset();
std::uint16_t fs_t1_reader_key();

// Glyph selection: by glyph name, the charstrings read on demand.
int fs_t1_fetch_glyph(OpenFont& font, std::string_view wanted);
T1CharString* fs_t1_std_glyph(OpenFont& font, int code);
std::string_view fs_t1_std_name(int code);  // the standard encoding ("" when unassigned)

// Transformation and hints.
void fs_t1_transform(const T1Font& t, std::int32_t x, std::int32_t y, std::int32_t& ox, std::int32_t& oy);
void fs_t1_hints_reset(const T1Font& t);
int fs_t1_vstem(const T1Font& t, std::int32_t x0, std::int32_t x1);
int fs_t1_hstem(const T1Font& t, std::int32_t y0, std::int32_t y1);
int fs_t1_vstem3(const T1Font& t, const std::int32_t v[6]);
int fs_t1_hstem3(const T1Font& t, const std::int32_t v[6]);
void fs_t1_hints_finish(const T1Font& t);
// The device width of a stem from edge P0 to edge P1 along AXIS (0 font y,
// 1 font x): rounded to a pixel or snapped to a stem class, at least one
// pixel, with the sign of the scaled width.
std::int32_t fs_t1_stem_width(const T1Font& t, int axis, std::int32_t p0, std::int32_t p1);

// The charstring interpreter: 0 or a status; `width_only` stops at the
// width operator.
int fs_t1_run_charstring(OpenFont& font, T1CharString& glyph, bool width_only);
// The request record the last run filled.
const CharRequest& fs_t1_request();
// Runs with the identity transformation and no hints and sends the outline,
// in font units, to the sink (the outline tool's test seam); 0 or a status.
int fs_t1_font_units_outline(OpenFont& font, std::uint32_t number, std::int32_t& advance);

}  // namespace vp::fr
