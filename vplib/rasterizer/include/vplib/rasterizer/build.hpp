// Building one character in the selected font and delivering it as an
// outline record or a bitmap record from the character cache; the
// per-character selection, the frame, the outline sink that writes outline
// records and the bitmap renderer around the scan converter; the front's
// character, width and fit requests; and the rasterizer's interface
// entries.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

enum : int {
  kNoBitmapMemory = 63,
  kEmptyBitmap = 72,
  kNoOutlineMemory = 93,
  kBitmapTooLarge = 600,
  kNoMetrics = 605,
  kBadUnit = 1,
  kNoUnit = 9,
  kNoDirectory = 3,
  kNameTooLong = 51,
  kSymsetUnselectable = 54,
  kWidthBuffer = 71,
  kBadSide = 81,
  kNoFitData = 97,
};

inline constexpr std::uint32_t kMaxBitmapBytes = 4194255;

// The bitmap record: the cache's image head, then the header fields and
// the rows (top row first, leftmost pixel in the high bit).
struct BitmapRecord {
  CharImage head;  // head.bpr bytes per row, head.rows rows
  std::int16_t left_blank = 0, top_blank = 0;
  std::int16_t width_minus_1 = 0, rows = 0;
  std::int32_t x_origin = 0, y_origin = 0;  // sixteenths of a pixel
  std::int16_t advance = 0, units_x = 8782, units_y = 8782;
  std::uint8_t* bits() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

// The outline record: the image head, the header and the body (contour
// directory, points of 32-bit x and y in sub-pixel units, step codes:
// 0 move, 1 line, 2 quadratic, 3 cubic).
struct OutlineRecord {
  CharImage head;
  std::int32_t body_size = 0;
  std::int16_t one = 1;
  std::int32_t xmin = 0, ymax = 0, xmax = 0, ymin = 0;
  std::int16_t x_unit = 0, y_unit = 0;  // one pixel, times 8
  std::int16_t advance = 0, units_x = 8782, units_y = 8782;
  std::uint8_t* body() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

// One contour of an outline record's body.
struct OutlineContour {
  int steps = 0, points = 0, orientation = 0;
  const std::uint8_t* codes = nullptr;
  const std::int32_t* xy = nullptr;  // points * 2 values
};
int fs_outline_contours(OutlineRecord& r);
OutlineContour fs_outline_contour(OutlineRecord& r, int i);

// The frame fs_make_char computes for a character.
struct CharFrame {
  std::int16_t bpr = 0, rows = 0;
  std::int16_t pixel_xmax = 0, pixel_ymax = 0;
  std::int32_t x_origin = 0, y_origin = 0;
  std::int16_t advance = 0, units_x = 8782, units_y = 8782;
};

// Per-character selection, build and rendering.
int fs_select_char(const FontRequest& request, std::uint32_t code);
int fs_make_char(const FontRequest& request, std::uint32_t code, CharFrame& frame);
int fs_size_outline();
int fs_render_outline(OutlineRecord*& result);
int fs_render_outline_into(OutlineRecord& record);
int fs_render_bitmap(BitmapRecord*& result);
int fs_emit_char();
int fs_quad_to_cubic(std::int32_t cx, std::int32_t cy, std::int32_t ex, std::int32_t ey);
std::uint32_t fs_res_frame(CharFrame& frame);

// The outline sink of outline records.
int fs_out_begin_char(const CharRequest& request);
int fs_out_end_char(int contours);
void fs_out_begin_contour(int orientation);
void fs_out_end_contour();
int fs_out_move(std::int32_t x, std::int32_t y);
int fs_out_line(std::int32_t x, std::int32_t y);
int fs_out_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
int fs_out_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3);
// The record the outline sink writes into (null before its first begin).
OutlineRecord* fs_out_record();
// Gives the sink's record back to the cache, for a record no caller took.
void fs_out_release();

// The character request record of the last build.
extern CharRequest fs_request;

// The front's requests.
int fr_make_char(const FontRequest& request, std::uint32_t code, CharImage*& result);
void fr_empty_result(const FontRequest& request, CharImage* result);
std::int32_t fr_char_width(std::uint32_t code);
int fr_char_fit(int side, std::uint32_t code, std::uint8_t* left, std::uint8_t* right);
std::int32_t fr_pair_fit(int side, std::uint32_t first, std::uint32_t second);

// The rasterizer's interface entries.
struct RasterConfig {
  std::uint16_t bitmap_unit = 1;  // bytes, 1 to 4
  std::uint16_t file_limit = 8;
  std::string_view directory_dir;
  std::string_view font_dir;
  std::uint16_t size_threshold = 4096;
};
struct KernPair {
  std::uint16_t first = 0, second = 0;
  std::int32_t value = 0;
};
int fri_init();
int fri_configure(const RasterConfig& config);
int fri_enter();
int fri_exit();
int fri_set_font(const FontRequest& request);
int fri_get_char(std::uint32_t code, CharImage*& image, std::int16_t override);
int fri_pair_kerning(int side, int count, KernPair* pairs);
int fri_make_char(std::uint32_t code, CharImage*& result, std::int16_t override);
int fri_char_widths(std::uint32_t first, int count, int capacity, std::int16_t* out);
int fri_drop_font(FontRequest& request);
// The forwarding entries the outline text engine calls.
int fri_configure_entry(const RasterConfig& config);
int fri_set_font_entry(const FontRequest& request);
int fri_make_char_entry(std::uint32_t code, CharImage*& result, std::int16_t override);
int fri_pair_kerning_entry(int side, int count, KernPair* pairs);

// Counters of the interface (characters built and cache hits).
struct FriCounters {
  long builds = 0, hits = 0;
};
extern FriCounters fri_counters;

}  // namespace vp::fr
