// The scaling engine's shared conventions: the pending numeric error and the
// helpers that set it, the outline sink through which outlines leave the
// font kinds, and the engine state the flattening and the scan converter
// work on (current point, sub-pixel precision, clamp box, counting pass).
//
// Statuses are 16-bit codes in the low half of an int (0 success); nothing
// here prints or throws.
#pragma once

#include <cstdint>

namespace vp::fr {

// Numeric errors left pending by the helpers.
inline constexpr int kErrRange = 9000;
inline constexpr int kErrDivide = 9005;

// The character request record filled during a build and handed to the
// sink's begin-character operation.
struct CharRequest {
  std::uint16_t mode = 0;  // 0 bitmap, 1 lines, 2 quadratic, 3 cubic outline
  std::int16_t contours = 0;
  std::uint16_t point_capacity = 0;
  std::uint16_t step_capacity = 0;
  std::int32_t body_size = 0;
  std::int16_t x_unit = 0, y_unit = 0;  // one pixel in sub-pixel units, times 8
  std::int16_t advance = 0;
  std::int32_t bounds[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  std::int16_t origin_rounding[2] = {0, 0};
  std::int32_t extrema = 0;
  std::int32_t frame[4] = {0, 0, 0, 0};  // xmin, xmax, ymin, ymax
  std::int32_t lines = 0, curves = 0, thirds = 0;
  std::int16_t origin[2] = {0, 0};
  std::int32_t design_box[4] = {0, 0, 0, 0};  // xmin, xmax, ymin, ymax
  std::int16_t units_per_em[2] = {8782, 8782};
};

// The eight operations an outline goes through, installed as a whole
// before a character is emitted.
struct OutlineSink {
  int (*begin_char)(const CharRequest& request) = nullptr;
  int (*end_char)(int contours) = nullptr;
  void (*begin_contour)(int flag) = nullptr;
  void (*end_contour)() = nullptr;
  int (*move_to)(std::int32_t x, std::int32_t y) = nullptr;
  int (*line_to)(std::int32_t x, std::int32_t y) = nullptr;
  int (*quad_to)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = nullptr;
  int (*cubic_to)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                  std::int32_t y3) = nullptr;
};

// What the engine keeps while a character is emitted.
struct EngineState {
  int pending_error = 0;
  OutlineSink sink;
  std::int32_t cur_x = 0, cur_y = 0;     // end of the last segment
  int precision = 6;                     // fraction bits s of sub-pixel units
  int font_kind = 0x2000;                // kind bits of the current font (0 resident)
  int x_shift = 0;                       // the front's x shift (resident arcs)
  std::int32_t clamp[4] = {0, 0, 0, 0};  // device box: xmin, ymin, xmax, ymax
  // The counting pass: lines to come and the curves still to count.
  bool counting = false;
  std::int32_t line_total = 0, quad_count = 0, cubic_count = 0;
};
extern EngineState fs_state;

// Numeric helpers (conversions truncate toward zero).
double fs_fixed_to_float(std::int32_t v, std::int16_t n);
std::int16_t fs_trunc_short(double x);
std::int32_t fs_trunc_long(double x);
double fs_safe_div(double a, double b);
std::int16_t fs_float_to_fixed(double x, std::int16_t& shift);

// Block reads from font files: 1 when a seek to the offset lands there and
// exactly `size` bytes are read; a new buffer-pool block holding them, or
// null (a failed read releases it).
int fs_read_block(int fd, std::uint32_t offset, std::uint16_t size, void* buffer);
void* fs_load_block(int fd, std::uint16_t size, std::uint32_t offset);

// Curve flattening into the sink's line-to operation, from the current
// point; each returns 0 or the first failing status of a line.
int fs_flatten_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
int fs_flatten_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                     std::int32_t y3);
int fs_resident_arc(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t zx,
                    std::int32_t zy);

}  // namespace vp::fr
