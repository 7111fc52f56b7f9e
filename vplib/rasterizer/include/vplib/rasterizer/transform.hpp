// Font requests made into the transformation the font kinds and the scan
// converter use: a 2 x 2 matrix from the font's design space to device
// pixels, its orientation class, the per-axis scale records, the sub-pixel
// precision and the quality level. An unchanged request costs nothing.
#pragma once

#include <cstdint>

#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

enum : int {
  kMatrixTooLarge = 603,
  kAxisShift = 604,
  kBadSlant = 606,
  kSingular = 608,
};

// One axis's scale record.
struct AxisRecord {
  std::int16_t units = 0;  // design units per pixel
  std::int16_t twice = 0;
  std::int16_t mantissa = 0, half = 0;
  std::int16_t shift = 0;  // 0..14
  std::int32_t thickening = 0;
  std::int32_t bias[4] = {0, 0, 0, 0};  // half - thickening, half + thickening, half, half
  std::int32_t standard = 0;            // the standard value and its precomputed results
  std::int32_t std_snapped[4] = {0, 0, 0, 0}, std_pixel[4] = {0, 0, 0, 0};
  std::int32_t spare = 0;
};

struct Transform {
  double m11 = 0, m12 = 0, m21 = 0, m22 = 0;
  int orientation = 0;  // 0 arbitrary, 1 upright, 2 and 4 quarter turns, 3 upside down; negative mirrored
  bool mirrored = false;
  AxisRecord x, y;
  int precision = 0;
  std::int32_t unit = 0, half = 0, mask = 0;
  int round_shift_x = 0, round_shift_y = 0;
  std::int32_t round_bit_x = 0, round_bit_y = 0;
  int quality = 1;
  bool thickening_given = false, thickening_applied = false;
  bool above_small_threshold = false;
  int small_threshold = 13;
  std::int32_t vref = 0;     // the resident font's vertical reference offset, scaled
  int orientation_code = 0;  // set by composite characters, 0..7
};
extern Transform fr_transform;
// The slant word the character build sets per character; 0x20000 means
// the request's own slant.
extern std::int32_t fr_slant_word;
// The resident kind's composite-part marker.
extern int fr_composite_part;

int fr_select_font(const FontRequest& request, OpenFont& font);
int fr_set_font(const FontRequest& request, OpenFont& font);
int fr_build_matrix(const FontRequest& request, double divisor, OpenFont& font);
int fr_setup_transform(const FontRequest& request, OpenFont& font);
void fr_reorient(Transform& t);
int fr_setup_axis(AxisRecord& axis, double units, double thickening);
std::int32_t fr_setup_precision(int s);
int fr_precision_shift(std::int32_t v);
// Forgets the remembered selection (the next request is set up anew).
void fr_forget_selection();

// Scaling of design values to pixels through an axis record.
std::int32_t fs_scale_coord(std::int16_t v, const AxisRecord& axis, int bias);
std::int32_t fs_scale_coord_std(std::int16_t v, const AxisRecord& axis, int bias);
// The snapped design value and pixel value of the last scaling.
std::int16_t fs_last_snapped();
std::int16_t fs_last_pixel();

}  // namespace vp::fr
